#include "core/factory/CObjectFactory.h"
#include "core/vprotocal/hta_frame/QuickFileCommand.h"

namespace {
constexpr size_t kHeadSize = 24;
}  // namespace

// Deletes a quick file (and its folder).
class CHostToArmFrame000801 : public CQuickFileCommand {
  public:
    using CQuickFileCommand::CQuickFileCommand;

    FrameList localProcess() override {
        auto head = getDataCopiedVector(kHeadSize, 0);
        logFrame();
        const EQuickFileType type = CQuickFile::byte2QuickFileType(head[quickFileRequest::kOffType]);
        if (type == EQuickFileType_Invalid) {
            return {};
        }
        const auto feature = featureOf(head);
        runOperation(type, feature, EQuickFileOp_Delete, std::move(head));
        return {};
    }
};

REGISTER_CLASS_BY_NAME(CHostToArmFrame000801);
