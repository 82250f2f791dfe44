#include "core/factory/CObjectFactory.h"
#include "core/vprotocal/hta_frame/QuickFileCommand.h"

using namespace quickFileRequest;

namespace {
// The file may be at most this large: a host cannot make the device reserve more storage.
constexpr uint32_t kMaxFileSize = 8u * 1024 * 1024;
}  // namespace

// Writes a range of a quick file (created when missing).
class CHostToArmFrame000802 : public CQuickFileCommand {
  public:
    using CQuickFileCommand::CQuickFileCommand;

    FrameList localProcess() override {
        const auto head = getDataCopiedVector(kHeadSize, 0);
        logFrame();
        const EQuickFileType type = CQuickFile::byte2QuickFileType(head[kOffType]);
        const uint32_t start = fieldOf(head, kOffStart);
        const uint32_t length = fieldOf(head, kOffLength);
        const uint32_t total = fieldOf(head, kOffValue);
        spdlog::info(
            "CHostToArmFrame000802 {}:SQuickFileOpWrite fileType={}, fileFeature={:n}, startAddr={}, "
            "opLen={}, "
            "fileSize={}",
            getClassName(), static_cast<int>(type),
            spdlog::to_hex(head.begin() + kOffFeature, head.begin() + kOffFeature + 15), start, length,
            total);
        if (type == EQuickFileType_Invalid) {
            return {};
        }
        // The data must really be there, and the file stays within its limit.
        if (payloadPresent(kHeadSize) < length || total > kMaxFileSize) {
            spdlog::error("{}: write refused: {} data bytes of {} present, file size {} (at most {})",
                          getClassName(), payloadPresent(kHeadSize), length, total, kMaxFileSize);
            return {};
        }
        runOperation(type, featureOf(head), EQuickFileOp_Write, getDataCopiedVector(kHeadSize + length, 0));
        return {};
    }
};

REGISTER_CLASS_BY_NAME(CHostToArmFrame000802);
