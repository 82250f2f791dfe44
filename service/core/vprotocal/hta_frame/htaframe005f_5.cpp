#include "core/vprotocal/hta_frame/htaframe005f_5.h"

#include <spdlog/spdlog.h>

#include "core/factory/CObjectFactory.h"
#include "module/base/simulator/CBasicData.h"

using namespace inputGroupCommand;

namespace {
constexpr size_t kOffNameLength = 0;
constexpr size_t kOffName = 4;
// Behind the name: a 12-byte entry head whose byte 4 is the input count, then the entries.
constexpr size_t kEntryHeadSize = 12;
constexpr size_t kEntryHeadOffCount = 4;
}  // namespace

FrameList CHostToArmFrame005f05::localProcess() {
    logFrame();
    const uint32_t length = getDataCopied<uint32_t>(kOffNameLength);
    if (length > kMaxNameLength) {
        spdlog::error("CHostToArmFrame005f05 group nameLen:{} is too long", length);
        return answer(EReturnStatus_invalidParam, 0);
    }
    const auto field = getDataCopiedVector(length, kOffName);
    tagSInputGroupNameSetting name{getEncodingString(field.data(), field.size(), EncodeMode_UTF8)};
    spdlog::info("CHostToArmFrame005f05  group nameLen:{}, nameStr:{}", length, name.name);
    CBasicData* basic = basicData();
    if (basic == nullptr) {
        return answer(static_cast<tagEReturnStatus>(kNoDeviceStatus), 0);
    }
    uint8_t id = 0;
    if (!basic->NewInputGroup(id)) {
        return answer(EReturnStatus_createFailed, 0);
    }
    const bool nameChanged = basic->SetInputGroupName(id, name);
    const uint64_t entryHead = kOffName + uint64_t{length};
    tagSInputGroupInputInfoSetting inputs{readEntries(
        entryHead + kEntryHeadSize, getDataCopied<uint8_t>(entryHead + kEntryHeadOffCount), kLongEntrySize)};
    const bool inputsChanged = basic->SetInputGroupInputInfo(id, inputs);
    if (nameChanged || inputsChanged) {
        announceAndSave(true, basic);
    }
    return answer(EReturnStatus_success, id);
}

REGISTER_CLASS_BY_NAME(CHostToArmFrame005f05);
