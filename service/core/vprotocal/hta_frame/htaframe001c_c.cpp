#include "core/factory/CObjectFactory.h"
#include "core/vprotocal/hta_frame/FileNoticeCommand.h"

// Export of the central-control button layout.
class CHostToArmFrame001c0c : public CFileNoticeCommand {
  public:
    using CFileNoticeCommand::CFileNoticeCommand;

    FrameList localProcess() override {
        spdlog::info("{}: export control web button file", getClassName());
        queueExport(EFileImportExportType_ButtonLayout);
        return {};
    }
};

REGISTER_CLASS_BY_NAME(CHostToArmFrame001c0c);
