#include <algorithm>
#include <cstring>
#include <map>

#include <spdlog/spdlog.h>

#include "core/factory/CObjectFactory.h"
#include "core/channel/CUsart.h"
#include "module/base/detectAnswer/detectAnswer.h"
#include "module/base/simulator/CBasicData.h"
#include "module/base/simulator/CDeviceSimulator.h"
#include "module/base/simulator/CDeviceSimulatorHelper.h"
#include "module/base/simulator/CSecurityData.h"
#include "module/base/simulator/deviceDataAnswers.h"
#include "platform/ByteOrder.h"

namespace {

constexpr const char* kSource = "module/base/simulator/detectAnswer";
constexpr uint32_t kMagic = 0xABABABABu;
constexpr size_t kCodeOffset = 4;
constexpr size_t kLengthOffset = 6;
// Bits of the miscellaneous flags the host sees: 1, 4 (colour-temperature brightness constant)
// and 5 (simple EDID).
constexpr uint8_t kMiscVisibleBits = 0x32;
// Linux terminal speed constants and the baud rates the host reads.
const std::map<uint32_t, uint32_t> kSpeedCodes{{4098, 115200}, {4108, 2500000}};
constexpr uint8_t kSerialRecordTail = 2;

void assertLog(int line) {
    spdlog::error("ASSERT_PRINTF: {} {}:{}", "", kSource, line);
}

void writeHeader(uint8_t* p, uint16_t code) {
    bytes::putLE32(p, kMagic);
    bytes::putLE16(p + kCodeOffset, code);
}

void writeLength(uint8_t* p, uint32_t length) {
    bytes::putLE16(p + kLengthOffset, static_cast<uint16_t>(length));
}

CDeviceSimulatorHelper* helper() {
    return CDeviceSimulator::currentHelper();
}

}  // namespace

uint32_t CDetect0066::doDetect() {
    uint32_t offset = 0;
    uint8_t* p = nextRecord(offset, kSize, "tagSAnsVsyncInfo");
    if (p == nullptr) {
        return 0;
    }
    writeHeader(p, 0x0066);
    writeLength(p, kSize);
    const tagSGenlockInfo g = helper()->getBasicData()->GetGenlockInfo();
    p[kEnableOffset] = g.flags & 0x01;
    // Single precision, truncated, as the host expects.
    bytes::putLE16(p + kHundredthsOffset, static_cast<uint16_t>(g.frequency * 100.0f));
    bytes::putLE32(p + kTenThousandthsOffset, static_cast<uint32_t>(g.frequency * 10000.0f));
    p[kBit5Offset] = (g.flags >> 5) & 0x01;
    p[kModeOffset] = (g.flags >> 1) & 0x0F;
    return kSize;
}

uint32_t CDetect30b1::doDetect() {
    spdlog::info("CDetect30b1::doDetect() {}::{}", getClassName(), "doDetect");
    uint8_t* head = safeGetCastData(0, kHeaderSize);
    if (head == nullptr) {
        assertLog(__LINE__);
        return 0;
    }
    writeHeader(head, 0x30B1);
    const std::string name = helper()->getBasicData()->GetDeviceName();
    const auto n = static_cast<uint32_t>(name.size());
    uint8_t* text = safeGetCastData(kHeaderSize, n);
    if (text == nullptr) {
        assertLog(__LINE__);
        return 0;
    }
    std::memcpy(text, name.data(), n);
    bytes::putLE32(head + 8, n);
    spdlog::info("CDetect30b1  ProcesserDevice nameLen:{}, nameStr:{}", n, name);
    writeLength(head, kHeaderSize + n);
    return kHeaderSize + n;
}

uint32_t CDetect0067::doDetect() {
    uint8_t* p = safeGetCastData(0, kSize);
    if (p == nullptr) {
        return 0;
    }
    writeHeader(p, 0x0067);
    p[kFlagOffset] = helper()->getBasicData()->GetVpMiscellaneous() & kMiscVisibleBits;
    const auto serial = helper()->getSecurityData()->GetSerialNum();
    std::memcpy(p + kSerialOffset, serial.data.data(), serial.data.size());
    writeLength(p, kSize);
    return kSize;
}

uint32_t CDetect31b1::doDetect() {
    spdlog::info("CDetect31b1::doDetect() {}::{}", getClassName(), "doDetect");
    uint8_t* head = safeGetCastData(0, kHeaderSize);
    uint8_t* block = head != nullptr ? safeGetCastData(kHeaderSize, kBlockSize) : nullptr;
    if (block == nullptr) {
        return 0;
    }
    writeHeader(head, 0x31B1);
    const auto type = helper()->getSecurityData()->GetCustomProductType();
    const auto n = static_cast<uint32_t>(type.name.size());
    uint32_t total = kHeaderSize + kBlockSize;
    uint8_t* text = safeGetCastData(total, n);
    if (text != nullptr) {
        std::memcpy(text, type.name.data(), n);
        block[0] = type.enable;
        bytes::putLE32(block + 4, n);
        bytes::putLE32(head + 8, kNameWrittenMarker);
        spdlog::info("CDetect31b1  productType nameLen:{}, nameStr:{}", n, type.name);
        total += n;
    } else {
        spdlog::error("CDetect31b1 pFileNameStr is nullptr");
    }
    writeLength(head, total);
    return total;
}

uint32_t CDetect007e::doDetect() {
    uint8_t* head = safeGetCastData(0, kHeaderSize);
    if (head == nullptr) {
        return 0;
    }
    writeHeader(head, 0x007E);
    bytes::putLE32(head + 8, kDataSize);
    uint8_t* data = safeGetCastData(kHeaderSize, kDataSize);
    if (data == nullptr) {
        return kHeaderSize;
    }
    const auto type = helper()->getSecurityData()->GetCustomProductType();
    data[0] = type.enable;
    std::memcpy(data + 1, type.name.data(), std::min<size_t>(type.name.size(), kDataSize - 1));
    writeLength(head, kHeaderSize + kDataSize);
    return kHeaderSize + kDataSize;
}

std::map<uint8_t, tagSUartParam> CDetect007c::getSerialParam() {
    // The host knows the external port as port 1 and the front-panel port as port 2.
    const CUsart& driver = CUsart::getInstance();
    return {{1, driver.GetUartParam(CUsart::kExternal)}, {2, driver.GetUartParam(CUsart::kFrontPanel)}};
}

uint32_t CDetect007c::doDetect() {
    const auto ports = getSerialParam();
    uint8_t* head = safeGetCastData(0, kHeaderSize);
    if (head == nullptr) {
        return 0;
    }
    writeHeader(head, 0x007C);
    bytes::putLE32(head + 8, kRecordSize);
    head[12] = static_cast<uint8_t>(ports.size());
    uint32_t offset = kHeaderSize;
    uint8_t selector = 0;
    for (const auto& [port, param] : ports) {
        uint8_t* r = safeGetCastData(offset, kRecordSize);
        if (r == nullptr) {
            break;
        }
        offset += kRecordSize;
        auto speed = kSpeedCodes.find(param.words[0]);
        if (speed == kSpeedCodes.end()) {
            spdlog::error("baudRateSwitch is not record {}", param.words[0]);
            ++selector;
            continue;
        }
        r[0] = selector++;
        bytes::putLE32(r + 4, speed->second);
        r[8] = static_cast<uint8_t>(param.words[2]);
        r[9] = static_cast<uint8_t>(param.words[1]);
        r[10] = static_cast<uint8_t>(param.words[3]);
        r[11] = kSerialRecordTail;
    }
    writeLength(head, offset);
    return offset;
}

uint32_t CDetect006b::doDetect() {
    uint32_t offset = 0;
    uint8_t* p = nextRecord(offset, kSize, "tagSAnsOutputEDID");
    if (p == nullptr) {
        return 0;
    }
    writeHeader(p, 0x006B);
    writeLength(p, kSize);
    const tagSDeviceEDID edid = helper()->getBasicData()->GetDeviceOutputEdid();
    bytes::putLE16(p + kOffFields, edid.freq);
    bytes::putLE16(p + kOffFields + 2, edid.width);
    bytes::putLE16(p + kOffFields + 4, edid.height);
    bytes::putLE16(p + kOffFields + 6, edid.flag);
    std::copy(edid.data.begin(), edid.data.end(), p + kOffEdid);
    return kSize;
}

REGISTER_CLASS_BY_NAME(CDetect0066);
REGISTER_CLASS_BY_NAME(CDetect30b1);
REGISTER_CLASS_BY_NAME(CDetect0067);
REGISTER_CLASS_BY_NAME(CDetect31b1);
REGISTER_CLASS_BY_NAME(CDetect007e);
REGISTER_CLASS_BY_NAME(CDetect007c);
// Sent unasked after a change, the same records go out as pushes.
REGISTER_CLASS_AS(CDetect30b1, "CUpload30b1");
REGISTER_CLASS_AS(CDetect0067, "CUpload0067");
REGISTER_CLASS_AS(CDetect31b1, "CUpload31b1");
REGISTER_CLASS_AS(CDetect007e, "CUpload007e");
REGISTER_CLASS_BY_NAME(CDetect006b);
REGISTER_CLASS_AS(CDetect006b, "CUpload006b");
