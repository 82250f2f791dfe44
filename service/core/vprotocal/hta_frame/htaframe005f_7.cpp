#include <algorithm>

#include <spdlog/spdlog.h>

#include "core/factory/CObjectFactory.h"
#include "core/vprotocal/hta_frame/htaframe005f_5.h"
#include "module/base/simulator/CBasicData.h"
#include "platform/ByteOrder.h"

using namespace inputGroupCommand;

namespace {
constexpr size_t kOffGroup = 0;
constexpr size_t kOffHeadLength = 4;
constexpr size_t kOffHead = 8;
// Of the head at most these bytes are read: the count, then the entry length at 4.
constexpr size_t kHeadReadBytes = 8;
constexpr size_t kHeadOffCount = 0;
constexpr size_t kHeadOffEntryLength = 4;
}  // namespace

// Replaces an input group's inputs; the request says itself how long its head and entries are.
class CHostToArmFrame005f07 : public CHostToArmFrame005f05 {
  public:
    using CHostToArmFrame005f05::CHostToArmFrame005f05;

    FrameList localProcess() override {
        logFrame();
        const uint8_t group = getDataCopied<uint8_t>(kOffGroup);
        const uint32_t headLength = getDataCopied<uint32_t>(kOffHeadLength);
        const auto head = getDataCopiedVector(std::min<size_t>(headLength, kHeadReadBytes), kOffHead);
        std::vector<uint8_t> headBytes(kHeadReadBytes, 0);
        std::copy(head.begin(), head.end(), headBytes.begin());
        const uint8_t count = headBytes[kHeadOffCount];
        const uint32_t entryLength = bytes::getLE32(headBytes.data() + kHeadOffEntryLength);
        spdlog::info("{}: SSetIGInputHeaderV2 groupId={}, inputCnt={}", getClassName(), group, count);
        // 64-bit offsets: a stated head or entry length near 4 GiB cannot wrap back into the request.
        tagSInputGroupInputInfoSetting inputs{
            readEntries(uint64_t{kOffHead} + headLength, count, entryLength)};
        CBasicData* basic = basicData();
        if (basic != nullptr && basic->SetInputGroupInputInfo(group, inputs)) {
            announceAndSave(false, basic);
        }
        return {};
    }
};

REGISTER_CLASS_BY_NAME(CHostToArmFrame005f07);
