#include "core/factory/CObjectFactory.h"
#include "core/vprotocal/hta_frame/QuickFileCommand.h"

using namespace quickFileRequest;

namespace {
constexpr size_t kReadHeadSize = 32;
}  // namespace

// Reads a range of a quick file; the answer carries the bytes and their CRC-32.
class CHostToArmFrame000804 : public CQuickFileCommand {
  public:
    using CQuickFileCommand::CQuickFileCommand;

    FrameList localProcess() override {
        auto head = getDataCopiedVector(kReadHeadSize, 0);
        logFrame();
        const EQuickFileType type = CQuickFile::byte2QuickFileType(head[kOffType]);
        spdlog::info("{}:SQuickFileOpRead fileType={}, fileFeature={:n}, startAddr={}, opLen={}",
                     getClassName(), static_cast<int>(type),
                     spdlog::to_hex(head.begin() + kOffFeature, head.begin() + kOffFeature + 15),
                     fieldOf(head, kOffStart), fieldOf(head, kOffLength));
        if (type == EQuickFileType_Invalid) {
            return {};
        }
        const auto feature = featureOf(head);
        runOperation(type, feature, EQuickFileOp_Read, std::move(head));
        return {};
    }
};

REGISTER_CLASS_BY_NAME(CHostToArmFrame000804);
