#include <spdlog/spdlog.h>

#include "core/factory/CObjectFactory.h"
#include "core/vprotocal/hta_frame/CHostToArmFrameGroups.h"
#include "module/base/simulator/CDeviceSimulatorHelper.h"
#include "module/base/simulator/CSecurityData.h"

namespace {
constexpr size_t kOffYear = 0;
constexpr size_t kOffMonth = 2;
constexpr size_t kOffDay = 3;
constexpr size_t kOffHour = 4;
constexpr size_t kOffMinute = 5;
constexpr size_t kOffSecond = 6;
constexpr size_t kRequestSize = 7;
// The real-time clock and the system time both hold these years.
constexpr uint16_t kFirstYear = 1970;
constexpr uint16_t kLastYear = 2099;

bool isLeap(unsigned year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// A date the clocks can hold; anything else would be normalised by the C library into another
// day instead of being set as sent.
bool isValidTime(const tagSCurrentTime& t) {
    static constexpr uint8_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (t.year < kFirstYear || t.year > kLastYear || t.month < 1 || t.month > 12) {
        return false;
    }
    const unsigned days = kDays[t.month - 1] + ((t.month == 2 && isLeap(t.year)) ? 1 : 0);
    return t.day >= 1 && t.day <= days && t.hour < 24 && t.minute < 60 && t.second < 60;
}
}  // namespace

// Sets the device clock (the real-time clock and the system time).
class CHostToArmFrame001600 : public CHostToArmFrame00 {
  public:
    using CHostToArmFrame00::CHostToArmFrame00;

    FrameList localProcess() override {
        const auto request = getDataCopiedVector(kRequestSize, 0);
        logFrame();
        tagSCurrentTime time;
        time.year = getDataCopied<uint16_t>(kOffYear);
        time.month = request[kOffMonth];
        time.day = request[kOffDay];
        time.hour = request[kOffHour];
        time.minute = request[kOffMinute];
        time.second = request[kOffSecond];
        spdlog::info("dateY={},dataM={},dataD={},timeH={},timeM={},timeS={}", time.year, time.month, time.day,
                     time.hour, time.minute, time.second);
        if (!isValidTime(time)) {
            spdlog::error("{}: date out of range, clock not set", getClassName());
            auto refusal = responseSuccess(EReturnStatus_invalidParam);
            return refusal ? FrameList{refusal} : FrameList{};
        }
        CSecurityData* security = securityData();
        if (security != nullptr && security->SetCurrentTime(time, 1)) {
            pushToHost({"CUpload0060"});
            saveParams({security}, false);
        }
        return {};
    }
};

REGISTER_CLASS_BY_NAME(CHostToArmFrame001600);
