#include "core/factory/CObjectFactory.h"
#include "core/vprotocal/hta_frame/QuickFileCommand.h"

using namespace quickFileRequest;

// Checks the CRC-32 of a range of a quick file; the host reads the result with query 008d.
class CHostToArmFrame000803 : public CQuickFileCommand {
  public:
    using CQuickFileCommand::CQuickFileCommand;

    FrameList localProcess() override {
        auto head = getDataCopiedVector(kHeadSize, 0);
        logFrame();
        const EQuickFileType type = CQuickFile::byte2QuickFileType(head[kOffType]);
        spdlog::info("{}:SQuickFileOpCrc fileType={}, fileFeature={:n}, startAddr={}, opLen={}, crc={}",
                     getClassName(), static_cast<int>(type),
                     spdlog::to_hex(head.begin() + kOffFeature, head.begin() + kOffFeature + 15),
                     fieldOf(head, kOffStart), fieldOf(head, kOffLength), fieldOf(head, kOffValue));
        if (type == EQuickFileType_Invalid) {
            return {};
        }
        const auto feature = featureOf(head);
        runOperation(type, feature, EQuickFileOp_Crc, std::move(head));
        return {};
    }
};

REGISTER_CLASS_BY_NAME(CHostToArmFrame000803);
