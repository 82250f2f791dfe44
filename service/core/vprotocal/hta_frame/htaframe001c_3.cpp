#include "core/factory/CObjectFactory.h"
#include "core/vprotocal/hta_frame/FileNoticeCommand.h"

namespace {
constexpr size_t kOffKind = 0;
constexpr size_t kOffIndex = 4;
}  // namespace

// Export of one parameter backup, named by its kind and the index its archive name carries.
class CHostToArmFrame001c03 : public CFileNoticeCommand {
  public:
    using CFileNoticeCommand::CFileNoticeCommand;

    FrameList localProcess() override {
        logFrame();
        const uint8_t kind = getDataCopied<uint8_t>(kOffKind);
        const uint32_t index = getDataCopied<uint32_t>(kOffIndex);
        spdlog::info("CHostToArmFrame001c03 export backup file type:{}, id is {}", kind, index);
        queue(std::make_shared<CExportBackUpFile>(kind, index, m_cmdId, sourceInterface(), nullptr));
        return {};
    }
};

REGISTER_CLASS_BY_NAME(CHostToArmFrame001c03);
