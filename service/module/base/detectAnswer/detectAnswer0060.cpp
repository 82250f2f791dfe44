#include <cmath>
#include <cstring>
#include <typeinfo>

#include <spdlog/spdlog.h>

#include "core/factory/CObjectFactory.h"
#include "core/loop/CLibevent.h"
#include "module/base/detectAnswer/CCoreAnswerSource.h"
#include "module/base/detectAnswer/CoreDetectAnswers.h"
#include "platform/ByteOrder.h"
#include "runtime/app/CCenterManager.h"
#include "runtime/services/CConfigParamManager.h"

namespace {

constexpr uint32_t bit(int n) {
    return 1u << n;
}
constexpr uint32_t bits(int from, int to) {
    uint32_t m = 0;
    for (int i = from; i <= to; ++i) {
        m |= bit(i);
    }
    return m;
}

// Which bits of the function-support words the host sees, and which it always sees set.
constexpr uint32_t kFunc1Copied =
    bits(0, 3) | bits(5, 12) | bits(14, 17) | bit(19) | bit(20) | bit(22) | bit(27) | bit(30);
constexpr uint32_t kFunc1Set = bit(4);
constexpr uint32_t kFunc2Copied = bits(4, 7) | bit(12) | bit(15) | bit(21) | bit(28) | bit(30) | bit(31);
constexpr uint32_t kFunc2Set = bit(10) | bit(14);
constexpr uint32_t kFunc3Copied = bits(1, 16) | bit(18) | bit(20) | bit(22);
constexpr uint32_t kFunc3Set = bit(29) | bit(30);
constexpr uint32_t kFunc4Copied = bits(1, 12);
constexpr uint32_t kFunc4Set = bit(10) | bit(12) | bit(21) | bit(25) | bit(27) | bit(28) | bit(30);
constexpr uint8_t kModelsCopyingFunc3Bit21[] = {35, 38};
constexpr uint8_t kCapabilityBytes[8] = {0xAF, 0x2D, 0x2E, 0x0C, 0x99, 0x2F, 0xAF, 0x9D};
constexpr uint16_t kDefaultPresetCnt = 200;
constexpr size_t kDeviceNameBytes = 64;
// The password part of the login record (after the flag and the 32-byte account) never leaves
// the device.
constexpr size_t kAccountRecordSize = 49;
constexpr size_t kPasswordOffsetInRecord = 33;
const std::string kEth0 = "eth0";

uint32_t supportWord(const std::vector<uint8_t>& rec, size_t offset) {
    return rec.size() >= offset + 4 ? bytes::getLE32(rec.data() + offset) : 0;
}

uint16_t readCalibrateInterval(const char* key) {
    uint16_t v = CDetect0060::kDefaultCalibrateInterval;
    if (CConfigParamManager* cfg = CCenterManager::getInstance().getConfigParamManager()) {
        v = cfg->getAs<uint16_t>(key, CDetect0060::kDefaultCalibrateInterval);
    }
    return std::max(v, CDetect0060::kMinCalibrateInterval);
}

}  // namespace

uint32_t CDetect0060::doDetect() {
    spdlog::info("{}::{}", typeid(*this).name(), "doDetect");
    uint32_t offset = 0;
    uint8_t* p = nextRecord(offset, kBlockSize, "tagSAnsProcessorBasicInfo");
    if (p == nullptr) {
        return offset;
    }
    spdlog::info("{} ProcessorBasicInfo is 300? it's {}", "doDetect", kBlockSize);
    auto src = coreAnswerSource();
    writeBlockHeader(p, m_detectCode, kBlockSize);
    p[15] = 0xFF;
    const uint8_t model = src->getDeviceType();
    p[16] = model;
    p[17] = g_SUB_VERSION;
    p[18] = g_MAIN_VERSION;

    const uint8_t outputType = src->getOutputType();
    const uint32_t rtFlag = src->getRealTimeChangeFlag();
    SNetworkState eth0;
    src->getNetworkState(kEth0, eth0);
    uint16_t state = outputType & 0x01;
    state |= static_cast<uint16_t>(rtFlag & (bit(4) | bit(6) | bit(11)));
    state |= eth0.bytes[0] ? bit(7) : 0;
    state |= src->isUDiskConnected(1) ? bit(12) : 0;
    state |= src->isUDiskConnected(2) ? bit(13) : 0;
    bytes::putLE16(p + 19, state);

    const std::vector<uint8_t> support = src->getFunctionSupportFlag();
    const uint32_t w0 = supportWord(support, 0);
    uint32_t f1 = (w0 & kFunc1Copied) | kFunc1Set;
    if ((outputType & 0x01) == 0) {
        f1 |= w0 & bit(13);
    }
    bytes::putLE32(p + 23, f1);
    const uint8_t maxGroups = src->getMaxOutputGroupCnt();
    p[28] = maxGroups;
    p[29] = src->getMaxLayerCnt();
    bytes::putLE16(p + 30, src->getAllOutputBoardMaxNetportCnt());
    const auto portCnt = src->getOutputPortCntInfo();
    p[32] = static_cast<uint8_t>(bytes::getLE32(portCnt.data() + 16));
    p[33] = 40;
    bytes::putLE16(p + 34, 0x0909);
    bytes::putLE16(p + 36, src->getFirstGroupMaxPresetCnt().value_or(kDefaultPresetCnt));
    p[40] = src->getOutputGroupCount();
    p[41] = src->getCurrentGroupLayerCount();
    bytes::putLE16(p + 42, static_cast<uint16_t>(bytes::getLE32(portCnt.data() + 4)));

    const uint32_t w5 = supportWord(support, 5);
    uint32_t f2 = (w5 & kFunc2Copied) | kFunc2Set;
    if (w5 & bit(26)) {
        f2 |= bit(27);
    }
    bytes::putLE32(p + 52, f2);

    auto account = src->getDeviceUserAccountPassword();
    std::memset(account.data() + kPasswordOffsetInRecord, 0, kAccountRecordSize - kPasswordOffsetInRecord);
    std::memcpy(p + 57, account.data(), kAccountRecordSize);
    const std::string name = src->getDeviceName();
    std::memcpy(p + 106, name.data(), std::min(name.size(), kDeviceNameBytes));

    bytes::putLE16(p + 185, 0x10A0);
    bytes::putLE16(p + 187, src->getRkChipTemperature());
    const std::tm now = src->getCurrentTime();
    bytes::putLE16(p + 189, static_cast<uint16_t>(now.tm_year + 1900));
    p[191] = static_cast<uint8_t>(now.tm_mon + 1);
    p[192] = static_cast<uint8_t>(now.tm_mday);
    p[193] = static_cast<uint8_t>(now.tm_hour);
    p[194] = static_cast<uint8_t>(now.tm_min);
    p[195] = static_cast<uint8_t>(now.tm_sec);
    p[201] = static_cast<uint8_t>((src->getFunctionSwitchFlag() & 0x01) |
                                  ((src->getDualMachineWorkMode() & 0x01) << 1));

    const uint32_t w9 = supportWord(support, 9);
    uint32_t f3 = (w9 & kFunc3Copied) | kFunc3Set;
    bool copiesBit21 = false;
    for (uint8_t m : kModelsCopyingFunc3Bit21) {
        copiesBit21 = copiesBit21 || m == model;
    }
    f3 |= copiesBit21 ? (w9 & bit(21)) : bit(21);
    bytes::putLE32(p + 203, f3);
    p[207] = 3;
    if (auto back = src->getBackBoardCntAndSlot()) {
        const int order[] = {3, 0, 5, 1, 7, 2};
        for (int i = 0; i < 6; ++i) {
            bytes::putLE16(p + 228 + 2 * i, (*back)[order[i]]);
        }
    }
    const uint32_t w13 = supportWord(support, 13);
    bytes::putLE32(p + 244, (w13 & kFunc4Copied) | kFunc4Set);
    bytes::putLE32(p + 248, src->getDevicesWorkStatusBits());
    bytes::putLE16(p + 254, 0x000A);
    bytes::putLE16(p + 256, support.size() > 21 ? (support[21] & 0x01) : 0);

    const uint16_t down = readCalibrateInterval("calibrateDownInterval");
    const uint16_t up = readCalibrateInterval("calibrateUpInterval");
    CLibevent::m_calibrateDownInterval = down;
    CLibevent::m_calibrateUpInterval = up;
    bytes::putLE16(p + 258, static_cast<uint16_t>(down + kCalibrateDownExtra));
    bytes::putLE16(p + 260, up);
    std::memcpy(p + 282, kCapabilityBytes, sizeof(kCapabilityBytes));
    bytes::putLE16(p + 292, static_cast<uint16_t>(maxGroups * 16));

    const char* type = typeid(*this).name();
    spdlog::info("{}::{}, support_CalibrationSpeedup={}", type, "doDetect", (kCapabilityBytes[1] >> 2) & 1);
    spdlog::info("{}::{}, support_SoftwareLargePacket={}", type, "doDetect", (kCapabilityBytes[1] >> 5) & 1);
    spdlog::info("{}::{}, calibrateDownInterval={}", type, "doDetect", down);
    spdlog::info("{}::{}, support_CalibrationReadbackSpeedup={}", type, "doDetect",
                 (kCapabilityBytes[1] >> 3) & 1);
    spdlog::info("{}::{}, calibrateUpInterval={}", type, "doDetect", up);
    return offset;
}

uint32_t CDetect0065::doDetect() {
    uint32_t offset = 0;
    uint8_t* p = nextRecord(offset, kBlockSize, "tagSAnsProcessorDetectSimple");
    if (p == nullptr) {
        return offset;
    }
    auto src = coreAnswerSource();
    writeBlockHeader(p, m_detectCode, kBlockSize);
    p[16] = src->getDeviceType();
    p[17] = g_SUB_VERSION;
    p[18] = g_MAIN_VERSION;
    SNetworkState eth0;
    src->getNetworkState(kEth0, eth0);
    std::memcpy(p + 42, eth0.bytes.data(), 13);
    const auto portCnt = src->getOutputPortCntInfo();
    bytes::putLE16(p + 66, static_cast<uint16_t>(bytes::getLE32(portCnt.data())));
    p[68] = static_cast<uint8_t>(bytes::getLE32(portCnt.data() + 16));
    bytes::putLE16(p + 74, src->getRkChipTemperature());
    std::memcpy(p + 90, src->getSerialNum().data(), 32);
    auto group = src->getCurrentGroupSummary();
    if (!group) {
        return offset;
    }
    uint16_t gbits = (group->threeD ? 1 : 0) | (group->hdr ? 2 : 0);
    gbits |= static_cast<uint16_t>((group->realTimeParams[0] & 1) << 2);
    gbits |= static_cast<uint16_t>((group->realTimeParams[1] & 1) << 3);
    bytes::putLE16(p + 58, gbits);
    p[76] = group->realTimeParams[4];
    bytes::putLE16(p + 86, group->brightness);
    bytes::putLE16(p + 88, static_cast<uint16_t>((group->colorTemperature >> 8) & 0xFFFF));
    p[150] = group->preciseColor[1];
    std::memcpy(p + 151, group->colorAdjust.data(), 8);
    if (!group->firstLayerToFpga) {
        return offset;
    }
    std::memcpy(p + 168, group->firstLayerToFpga->data(), 6);
    std::memcpy(p + 174, group->firstLayerToFpga->data(), 6);
    constexpr size_t kSignalBytes = 20;
    if (group->signalInfo && group->signalInfo->size() >= kSignalBytes) {
        const auto& s = *group->signalInfo;
        p[180] = s[0] & 0x01;
        p[181] = s[1];
        p[187] = s[7];
        p[188] = s[8];
        p[189] = s[9];
        p[190] = s[10];
        float rate = 0;
        uint32_t raw = bytes::getLE32(s.data() + 15);
        std::memcpy(&rate, &raw, sizeof(rate));
        uint16_t whole = 0;
        if (std::isfinite(rate) && rate > 0 && rate < 65536.0f) {
            whole = static_cast<uint16_t>(rate);
        }
        bytes::putLE16(p + 195, whole);
        p[197] = s[19];
    }
    return offset;
}

REGISTER_CLASS_BY_NAME(CUpload0060);
REGISTER_CLASS_BY_NAME(CDetect0060);
REGISTER_CLASS_BY_NAME(CDetect0065);
REGISTER_CLASS_BY_NAME(CDetect0089);
