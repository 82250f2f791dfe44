#include "core/factory/CObjectFactory.h"
#include "core/vprotocal/hta_frame/FileNoticeCommand.h"

// Export notice of a file kind.
class CHostToArmFrame001c02 : public CFileNoticeCommand {
  public:
    using CFileNoticeCommand::CFileNoticeCommand;

    FrameList localProcess() override {
        logFrame();
        const uint8_t kind = getDataCopied<uint8_t>(0);
        spdlog::info("CHostToArmFrame001c02 SFileImportNotice, filetype:{}", kind);
        queueExport(kind);
        return {};
    }
};

REGISTER_CLASS_BY_NAME(CHostToArmFrame001c02);
