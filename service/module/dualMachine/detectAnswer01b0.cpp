#include <ctime>

#include "core/factory/CObjectFactory.h"
#include "module/base/simulator/CDeviceSimulator.h"
#include "module/dualMachine/CDetect01b0.h"
#include "platform/ByteOrder.h"
#include "platform/Clock.h"

namespace {
constexpr size_t kOffErrorCode = 8;
constexpr size_t kOffYear = 16;
constexpr size_t kOffMonth = 18;
constexpr size_t kOffDay = 19;
constexpr size_t kOffHour = 20;
constexpr size_t kOffMinute = 21;
constexpr size_t kOffSecond = 22;
constexpr int kTmYearBase = 1900;
}  // namespace

uint32_t CDetect01b0::doDetect() {
    uint32_t offset = 0;
    uint8_t* p = nextRecord(offset, kSize, "CDetect01b0::tagSErrorCodeHeader");
    if (p == nullptr) {
        return 0;
    }
    writeBlockHeader(p, m_detectCode, static_cast<uint16_t>(kSize));
    CDeviceSimulator* device = CDeviceSimulator::running();
    bytes::putLE16(p + kOffErrorCode,
                   device != nullptr ? device->getDeviceErrorCode() : CDeviceSimulator::kErrorCodeUnknown);
    const std::time_t now = std::chrono::system_clock::to_time_t(platform::clock().wallNow());
    std::tm local{};
    localtime_r(&now, &local);
    bytes::putLE16(p + kOffYear, static_cast<uint16_t>(local.tm_year + kTmYearBase));
    p[kOffMonth] = static_cast<uint8_t>(local.tm_mon + 1);
    p[kOffDay] = static_cast<uint8_t>(local.tm_mday);
    p[kOffHour] = static_cast<uint8_t>(local.tm_hour);
    p[kOffMinute] = static_cast<uint8_t>(local.tm_min);
    p[kOffSecond] = static_cast<uint8_t>(local.tm_sec);
    return offset;
}

REGISTER_CLASS_BY_NAME(CDetect01b0);
REGISTER_CLASS_BY_NAME(CUpload01b0);
