#include "core/factory/CObjectFactory.h"
#include "core/vprotocal/hta_frame/FileNoticeCommand.h"

// Import of the central-control button layout.
class CHostToArmFrame001c13 : public CFileNoticeCommand {
  public:
    using CFileNoticeCommand::CFileNoticeCommand;

    FrameList localProcess() override {
        spdlog::info("{}: import control web button file ", getClassName());
        queueImport(EFileImportExportType_ButtonLayout);
        return {};
    }
};

REGISTER_CLASS_BY_NAME(CHostToArmFrame001c13);
