#include "core/factory/CObjectFactory.h"
#include "core/vprotocal/hta_frame/FileNoticeCommand.h"
#include "module/base/simulator/CDeviceSimulatorHelper.h"
#include "module/dualMachine/CDualMachineHoStandby.h"

namespace {
constexpr size_t kRequestSize = 3;
constexpr size_t kOffKind = 0;
constexpr size_t kOffWorkMode = 1;
constexpr size_t kOffBackEnable = 2;
}  // namespace

// Import notice with the dual-machine standby settings the import is to keep.
class CHostToArmFrame001c01 : public CFileNoticeCommand {
  public:
    using CFileNoticeCommand::CFileNoticeCommand;

    FrameList localProcess() override {
        logFrame();
        const auto request = getDataCopiedVector(kRequestSize, 0);
        const uint8_t kind = request[kOffKind];
        const uint8_t workMode = request[kOffWorkMode];
        const uint8_t backEnable = request[kOffBackEnable];
        spdlog::info("CHostToArmFrame001c01 SFileImportNotice, filetype:{} isHost{} dualBackUpEnable{} ",
                     kind, workMode, backEnable);
        CDeviceSimulatorHelper* helper = CDeviceSimulatorHelper::current();
        if (CDualMachineHoStandby* standby =
                helper != nullptr ? helper->getDualMachineHoStandby() : nullptr) {
            standby->setFuncEnable(backEnable);
            standby->setWorkMode(workMode);
        }
        // \todo the standby settings push (01b2) joins this one with the standby's answers.
        pushToHost({"CUpload0060"});
        auto worker = std::make_shared<CImportFileNotify>(kind, m_cmdId, sourceInterface(), nullptr);
        worker->setDualBackupWorkMode(workMode);
        worker->setDualBackupBackEnable(backEnable);
        queue(worker);
        return {};
    }
};

REGISTER_CLASS_BY_NAME(CHostToArmFrame001c01);
