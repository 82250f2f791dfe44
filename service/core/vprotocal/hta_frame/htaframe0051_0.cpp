#include <spdlog/spdlog.h>

#include "core/factory/CObjectFactory.h"
#include "core/vprotocal/hta_frame/CHostToArmFrameGroups.h"
#include "core/vprotocal/hta_frame/FactoryResetResend.h"
#include "module/audio/CAudioWorker.h"
#include "module/base/simulator/CBasicData.h"
#include "module/base/simulator/CDeviceSimulatorHelper.h"
#include "module/monitor/OrreryMonitorMessage.h"
#include "module/paramBackup/CResetFactory.h"
#include "module/subBoard/IO/input/CInputBoardIPx2Simulator.h"
#include "module/subBoard/IO/input/CStationLogoEvent.h"
#include "module/subBoard/IpBoard/ipcDetectAnswer.h"
#include "module/subBoard/base/CSubBoardDirectory.h"
#include "module/subBoard/base/SubBoardMessages.h"
#include "module/toFpgaFrame/CArmToFpgaFrame.h"
#include "runtime/app/CCenterManager.h"
#include "runtime/messager/SelfMessager.h"
#include "runtime/worker/CWorkerManager.h"

namespace {
constexpr size_t kRequestSize = 4;
constexpr uint8_t kBitKeepNetwork = 0x01;
constexpr uint8_t kBitModelB = 0x02;
constexpr uint8_t kBitModelC = 0x04;
constexpr uint8_t kBitKeepWebUsers = 0x08;
// Every factory reset deletes the parameter backups.
constexpr uint8_t kKeepBackups = 0;

int bit(uint8_t flags, uint8_t mask) {
    return (flags & mask) != 0 ? 1 : 0;
}
}  // namespace

std::set<EFpgaParam>& factoryResetResend::kinds() {
    static std::set<EFpgaParam> resend;
    return resend;
}

// Factory reset: the long work goes to the worker pool, every component resets itself on the
// synchronous "factoryReset" message, then the device model, the camera boards, the station logo
// and the audio are brought back here, in this order.
class CHostToArmFrame005100 : public CHostToArmFrame00 {
  public:
    using CHostToArmFrame00::CHostToArmFrame00;

    FrameList localProcess() override {
        logFrame();
        const uint8_t flags = getDataCopiedVector(kRequestSize, 0)[0];
        spdlog::info("{}: flags 0x{:02x}", getClassName(), flags);
        CDeviceSimulatorHelper* helper = CDeviceSimulatorHelper::current();
        if (helper == nullptr) {
            return {};
        }
        auto worker = std::make_shared<CResetFactory>(m_cmdId, sourceInterface(), nullptr);
        worker->setKeepNetwork(bit(flags, kBitKeepNetwork) != 0);
        worker->setKeepUser(bit(flags, kBitKeepWebUsers) != 0);
        runWorker(worker, EVENT_RUN_ASYNC);

        Msg::SFactoryReset message;
        message.keepBackups = kKeepBackups;
        message.keepNetwork = static_cast<uint8_t>(bit(flags, kBitKeepNetwork));
        message.cmdId = m_cmdId;
        message.iface = sourceInterface();
        SelfMessager::publish_sync<Msg::SFactoryReset>("factoryReset", message);

        helper->restorefactorysettings(bit(flags, kBitKeepNetwork), bit(flags, kBitModelB),
                                       bit(flags, kBitModelC), bit(flags, kBitKeepWebUsers), kKeepBackups, 0,
                                       tagSInterface{});
        factoryResetResend::kinds() = CArmToFpgaFrame::getParamFlagToFpgaWhenResetFactory();
        // \todo the fibre output modes (push 00a5) follow once the fibre boards report them.

        for (CInputBoardIPx2Simulator* board : subBoardDirectory::all<CInputBoardIPx2Simulator*>(true)) {
            resetCameraBoard(*helper, *board);
        }
        runWorker(
            std::make_shared<CStationLogoEvent>(CStationLogoEvent::kOpPowerOn, 0, tagSInterface{}, nullptr),
            EVENT_RUN_SYNC);
        CAudioWorker(EAudioCmdType_Reset, m_cmdId, sourceInterface()).run();
        SelfMessager::publish_without_parameter<void>(
            OrreryMonitorMessage::topicOf(OrreryMonitorMessage::EOrreryMonitorOP_RestoreFactory));
        return {};
    }

  private:
    static void runWorker(const std::shared_ptr<CBaseEvent>& event, EEventRunMode mode) {
        CWorkerManager* workers = CCenterManager::getInstance().getWorkerManager();
        try {
            if (workers == nullptr || !workers->run(event, mode)) {
                spdlog::error("CHostToArmFrame005100: worker event not run");
            }
        } catch (const std::exception& e) {
            spdlog::error("CHostToArmFrame005100: worker event not run: {}", e.what());
        }
    }

    // The camera board's cameras back to none; the hosts hear the camera list at once.
    void resetCameraBoard(CDeviceSimulatorHelper& helper, CInputBoardIPx2Simulator& board) {
        // \todo Init and initPort of the camera board and its 0021/0029 pushes come with its model.
        auto count = std::make_shared<CUpload0086>();
        pushToHost({count});
        auto cameras = std::make_shared<CUpload38b1>();
        if (CBasicData* basic = helper.getBasicData()) {
            cameras->SetVibIpcs(basic->getIpcListData().GetVibIpcVector());
        }
        cameras->setCmdIDAndInterface(m_cmdId, sourceInterface());
        IDataToHost::pushSharedPtrToHost({cameras}, UM_Direct);
        board.notifySaveThread();
    }
};

REGISTER_CLASS_BY_NAME(CHostToArmFrame005100);
