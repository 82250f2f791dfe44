#include "core/factory/CObjectFactory.h"
#include "core/vprotocal/hta_frame/FileNoticeCommand.h"

namespace {
constexpr size_t kOffSlot = 0;
constexpr size_t kOffBoardType = 2;
}  // namespace

// Import or export of the central-control button layout: 001c0b and 001c0c name a board, which is
// only logged; 001c13 and 001c14 name none.
template <bool Import, bool WithBoard>
class CHostToArmFrame001cLayout : public CFileNoticeCommand {
  public:
    using CFileNoticeCommand::CFileNoticeCommand;

    FrameList localProcess() override {
        const char* verb = Import ? "import" : "export";
        if (WithBoard) {
            logFrame();
            spdlog::info("{}: {} control web button file slot=0x{:02x}, boardType=0x{:02x}", getClassName(),
                         verb, getDataCopied<uint16_t>(kOffSlot), getDataCopied<uint8_t>(kOffBoardType));
        } else {
            spdlog::info("{}: {} control web button file", getClassName(), verb);
        }
        if (Import) {
            queueImport(EFileImportExportType_ButtonLayout);
        } else {
            queueExport(EFileImportExportType_ButtonLayout);
        }
        return {};
    }
};

using CHostToArmFrame001c0b = CHostToArmFrame001cLayout<true, true>;
using CHostToArmFrame001c0c = CHostToArmFrame001cLayout<false, true>;
using CHostToArmFrame001c13 = CHostToArmFrame001cLayout<true, false>;
using CHostToArmFrame001c14 = CHostToArmFrame001cLayout<false, false>;

REGISTER_CLASS_BY_NAME(CHostToArmFrame001c0b);
REGISTER_CLASS_BY_NAME(CHostToArmFrame001c0c);
REGISTER_CLASS_BY_NAME(CHostToArmFrame001c13);
REGISTER_CLASS_BY_NAME(CHostToArmFrame001c14);
