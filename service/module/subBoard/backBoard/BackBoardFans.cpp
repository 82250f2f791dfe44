#include <algorithm>
#include <cstdlib>

#include <spdlog/spdlog.h>

#include "module/subBoard/backBoard/CBackBoardSimulator.h"
#include "module/toFpgaFrame/CArmToFpgaFrame.h"
#include "platform/Clock.h"
#include "runtime/log/CLog.h"

namespace {

constexpr uint8_t kSorrineFanCnt = 12;
constexpr uint8_t kSwitchFanLimit = 2;
constexpr uint8_t kFrontFanLimit = 4;
constexpr uint32_t kSwitchSpeedDelta = 100;
constexpr uint32_t kSorrineSpeedDelta = 100;
constexpr size_t kFanRecordCountOffset = 32;
constexpr size_t kFanRecordEntriesOffset = 34;
constexpr size_t kFanEntrySize = 8;
constexpr size_t kFanHeaderSize = 20;
constexpr uint8_t kFanCommand = 32;
constexpr uint8_t kSubCmdLevels = 0;
constexpr uint8_t kSubCmdDuty = 1;
constexpr uint8_t kSubCmdHeartBeat = 2;
constexpr uint8_t kSixFanTrailerZeros = 20;
constexpr uint8_t kSorrineTrailerZeros = 22;
constexpr uint16_t kLengthBase = 26;
constexpr float kNoTemperature = -1000.0f;

// Factory fan count of the back-plane fans per board slot.
const std::map<uint16_t, uint8_t>& factoryFanCnt() {
    static const std::map<uint16_t, uint8_t> m = {{kBackBoardSlot, kSorrineFanCnt}};
    return m;
}

// Fan positions of the six-fan control frame.
const std::pair<EFanType, uint8_t> kSixFanLocate[6] = {
    {EFanType_SwitchBoard, 0}, {EFanType_FrontChamber, 0}, {EFanType_FrontChamber, 1},
    {EFanType_SwitchBoard, 1}, {EFanType_FrontChamber, 2}, {EFanType_FrontChamber, 3},
};

}  // namespace

void CBackBoardSimulator::fanInterfaceAssemble() {
    std::lock_guard<std::recursive_mutex> lock(m_fanMutex);
    const EDeviceID model = runningModel();
    if (model == EDeviceID_Sorrine) {
        auto& list = m_fanMap[EFanType_BackPlane];
        for (Fan* f : list) {
            delete f;
        }
        list.clear();
        for (uint8_t i = 0; i < kSorrineFanCnt; ++i) {
            list.push_back(new Fan(EFanType_BackPlane, i, EFanConnected_No));
        }
        return;
    }
    fanInterfaceDismental();
    m_fanMap.clear();
    auto& sw = m_fanMap[EFanType_SwitchBoard];
    sw.push_back(new Fan(EFanType_SwitchBoard, 0, EFanConnected_Yes));
    sw.push_back(
        new Fan(EFanType_SwitchBoard, 1, model == EDeviceID_Varduna ? EFanConnected_Yes : EFanConnected_No));
    auto& front = m_fanMap[EFanType_FrontChamber];
    front.push_back(new Fan(EFanType_FrontChamber, 0, EFanConnected_Yes));
    front.push_back(new Fan(EFanType_FrontChamber, 1, EFanConnected_Yes));
    front.push_back(new Fan(EFanType_FrontChamber, 2, EFanConnected_No));
    front.push_back(new Fan(EFanType_FrontChamber, 3, EFanConnected_No));
}

CBackBoardSimulator::FactoryFans CBackBoardSimulator::getFansFactorySettings() {
    return {{0, {EFanType_SwitchBoard, 0}}, {1, {EFanType_FrontChamber, 0}}, {2, {EFanType_FrontChamber, 1}}};
}

CBackBoardSimulator::Fan* CBackBoardSimulator::GetFanByFansInterface(EFanType type, uint8_t idx) {
    std::lock_guard<std::recursive_mutex> lock(m_fanMutex);
    auto it = m_fanMap.find(type);
    if (it == m_fanMap.end()) {
        spdlog::error("fanType {} is not exist", static_cast<int>(type));
        return nullptr;
    }
    for (Fan* f : it->second) {
        if (f != nullptr && f->GetFanIdx() == idx) {
            return f;
        }
    }
    spdlog::error("fan {} is not exist", idx);
    return nullptr;
}

std::vector<CBackBoardSimulator::Fan*> CBackBoardSimulator::GetBackBoardFansInfoPtr() {
    std::lock_guard<std::recursive_mutex> lock(m_fanMutex);
    std::vector<Fan*> out;
    auto it = m_fanMap.find(EFanType_BackPlane);
    if (it == m_fanMap.end()) {
        return out;
    }
    for (Fan* f : it->second) {
        if (f != nullptr && f->GetFanIdx() < m_fanCnt && f->IsFanConnected() == EFanConnected_Yes) {
            out.push_back(f);
        }
    }
    std::sort(out.begin(), out.end(), [](Fan* a, Fan* b) { return a->GetFanIdx() < b->GetFanIdx(); });
    return out;
}

std::vector<CBackBoardSimulator::Fan*> CBackBoardSimulator::GetFansInfo() {
    if (runningModel() == EDeviceID_Sorrine) {
        return GetBackBoardFansInfoPtr();
    }
    std::vector<Fan*> out;
    FactoryFans factory = getFansFactorySettings();
    for (size_t i = 0; i < factory.size(); ++i) {
        auto it = factory.find(static_cast<uint8_t>(i));
        if (it == factory.end()) {
            continue;
        }
        if (Fan* f = GetFanByFansInterface(it->second.first, it->second.second)) {
            out.push_back(f);
        }
    }
    return out;
}

uint8_t CBackBoardSimulator::GetSettingMode() {
    std::lock_guard<std::recursive_mutex> lock(m_fanMutex);
    return m_settingMode;
}

uint8_t CBackBoardSimulator::getFanCnt() {
    std::lock_guard<std::recursive_mutex> lock(m_fanMutex);
    return m_fanCnt;
}

float CBackBoardSimulator::GetMaxTempOfBoard() {
    float maxT = kNoTemperature;
    for (CSubBoardSimulator* board : ioBoardsForTemperature()) {
        for (auto& kv : board->getChipSimluators()) {
            auto t = board->GetChipTempInfo(kv.first.allChipIdx);
            if (!t) {
                continue;
            }
            float v = static_cast<float>(t->temperature) / 100.0f;
            if ((t->flags & tagSBoardTempChipInfo::kFlagNotPositive) != 0) {
                v = -v;
            }
            maxT = std::max(maxT, v);
        }
    }
    return maxT;
}

bool CBackBoardSimulator::SetFanWorkMode(uint8_t idx, EFanClientWorkMode mode) {
    bool result = true;
    {
        std::lock_guard<std::recursive_mutex> lock(m_fanMutex);
        if (idx == kAllFans) {
            spdlog::info("back set all fan work mode {}, board fanCnt={}", static_cast<int>(mode), m_fanCnt);
            for (Fan* f : m_fanMap[EFanType_BackPlane]) {
                if (f != nullptr && !f->SetFanWorkMode(mode)) {
                    result = false;
                }
            }
        } else {
            Fan* f = GetFanByFansInterface(EFanType_BackPlane, idx);
            if (f == nullptr || !f->SetFanWorkMode(mode)) {
                return false;
            }
        }
    }
    if (mode != EFanClientWorkMode_Auto) {
        sendFanCtrlInfo2Fpga();
    }
    return result;
}

std::vector<uint8_t> CBackBoardSimulator::fanFrameHeader(uint8_t byte7, uint8_t subCmd, uint8_t byte18,
                                                         uint8_t entries) const {
    std::vector<uint8_t> f(kFanHeaderSize, 0);
    f[0] = 1;
    bytes::putLE16(f.data() + 1, GetSlot());
    f[3] = 0;
    bytes::putLE16(f.data() + 4, 1);
    f[6] = static_cast<uint8_t>(GetBoardType());
    f[7] = byte7;
    bytes::putLE16(f.data() + 14, static_cast<uint16_t>(kLengthBase + 4u * entries));
    f[16] = kFanCommand;
    f[17] = subCmd;
    f[18] = byte18;
    f[19] = entries;
    return f;
}

std::vector<uint8_t> CBackBoardSimulator::buildSixFanFrame() {
    std::vector<std::array<uint8_t, 4>> entries;
    for (size_t locate = 0; locate < 6; ++locate) {
        Fan* f = GetFanByFansInterface(kSixFanLocate[locate].first, kSixFanLocate[locate].second);
        if (f == nullptr) {
            continue;
        }
        spdlog::error("locateIdx {} : runMode {}, speedLevel {}", locate, f->GetFanFpgaMode(),
                      static_cast<int>(f->GetFanFpgaSpeedLevel()));
        entries.push_back({f->GetFanFpgaMode(), static_cast<uint8_t>(f->GetFanFpgaSpeedLevel()), 0, 0});
    }
    std::vector<uint8_t> frame = fanFrameHeader(0, kSubCmdLevels, 1, static_cast<uint8_t>(entries.size()));
    for (const auto& e : entries) {
        frame.insert(frame.end(), e.begin(), e.end());
    }
    frame.insert(frame.end(), kSixFanTrailerZeros, 0);
    uint16_t sum = 0;
    for (uint8_t b : frame) {
        sum = static_cast<uint16_t>(sum + b);
    }
    frame.push_back(static_cast<uint8_t>(sum));
    frame.push_back(static_cast<uint8_t>(sum >> 8));
    return frame;
}

void CBackBoardSimulator::SetFanCtrl2FpgaData() {
    CArmToFpgaFrame::SendBP_EXTFanCtrlInfo(buildSixFanFrame());
}

std::vector<uint8_t> CBackBoardSimulator::GetFanCtrl2FpgaData() {
    std::lock_guard<std::recursive_mutex> lock(m_fanMutex);
    const auto& list = m_fanMap[EFanType_BackPlane];
    const bool duty = m_settingMode == 1;
    const auto count = static_cast<uint8_t>(list.size());
    std::vector<uint8_t> frame = fanFrameHeader(3, duty ? kSubCmdDuty : kSubCmdLevels, 0, count);
    for (uint8_t i = 0; i < count; ++i) {
        Fan* f = nullptr;
        for (Fan* c : list) {
            if (c != nullptr && c->GetFanIdx() == i) {
                f = c;
                break;
            }
        }
        if (f == nullptr) {
            continue;
        }
        if (duty) {
            frame.push_back(
                static_cast<uint8_t>((f->GetFanFpgaMode() & 0x01u) | ((f->GetFanIdx() & 0x1Fu) << 1)));
            frame.push_back(f->GetFanFpgaDutyCycle());
        } else {
            frame.push_back(f->GetFanFpgaMode());
            frame.push_back(static_cast<uint8_t>(f->GetFanFpgaSpeedLevel()));
        }
        frame.push_back(0);
        frame.push_back(0);
    }
    frame.insert(frame.end(), kSorrineTrailerZeros, 0);
    return frame;
}

std::vector<uint8_t> CBackBoardSimulator::GetFanHeartBeatData() {
    std::vector<uint8_t> frame = fanFrameHeader(3, kSubCmdHeartBeat, 0, 0);
    frame.insert(frame.end(), kSorrineTrailerZeros, 0);
    return frame;
}

void CBackBoardSimulator::sendFanCtrlInfo2Fpga() {
    CArmToFpgaFrame::SendFanCtrlInfo(GetSlot());
}

void CBackBoardSimulator::sendFanHeartBeat() {
    CArmToFpgaFrame::SendFanHeartBeatInfo(GetSlot());
}

void CBackBoardSimulator::fanInfoRefrerah() {
    uint8_t& counter = refreshCounter();
    if (counter < kRefreshEvery) {
        ++counter;
        return;
    }
    counter = 0;
    const bool sw = updateSwitchBoardFans();
    const bool front = updateFrontChamberFans();
    if (sw || front) {
        pushFanInfo();
    }
    autoSetFanSpeed();
    ++counter;
}

bool CBackBoardSimulator::updateSwitchBoardFans() {
    const uint8_t* p = m_a7ChipInfo.bytes.data();
    const uint32_t speeds[kSwitchFanLimit] = {
        bytes::getLE32(p + SF2ABP_EXTBoardA7ChipInfo::kSwitchFan0Offset + 4),
        bytes::getLE32(p + SF2ABP_EXTBoardA7ChipInfo::kSwitchFan1Offset + 4)};
    std::lock_guard<std::recursive_mutex> lock(m_fanMutex);
    bool changed = false;
    for (Fan* f : m_fanMap[EFanType_SwitchBoard]) {
        if (f == nullptr) {
            continue;
        }
        if (f->GetFanIdx() >= kSwitchFanLimit) {
            spdlog::error("fan idx {} is out of limit {}", f->GetFanIdx(), kSwitchFanLimit);
            return false;
        }
        const uint32_t s = speeds[f->GetFanIdx()];
        const uint32_t r = f->GetFanRunSpeed();
        if ((s > r ? s - r : r - s) > kSwitchSpeedDelta) {
            spdlog::info("sw fan {} update fan speed {}", f->GetFanIdx(), s);
            f->UpdateFanRunSpeed(s);
            changed = true;
        }
    }
    return changed;
}

bool CBackBoardSimulator::updateFrontChamberFans() {
    const uint8_t* p = m_a7ChipInfo.bytes.data();
    const uint32_t speeds[kFrontFanLimit] = {
        bytes::getLE32(p + SF2ABP_EXTBoardA7ChipInfo::kFrontFan0SpeedOffset),
        bytes::getLE32(p + SF2ABP_EXTBoardA7ChipInfo::kFrontFan1SpeedOffset),
        bytes::getLE32(p + SF2ABP_EXTBoardA7ChipInfo::kFrontFan2SpeedOffset),
        bytes::getLE32(p + SF2ABP_EXTBoardA7ChipInfo::kFrontFan3SpeedOffset)};
    std::lock_guard<std::recursive_mutex> lock(m_fanMutex);
    bool changed = false;
    for (Fan* f : m_fanMap[EFanType_FrontChamber]) {
        if (f == nullptr) {
            continue;
        }
        if (f->GetFanIdx() >= kFrontFanLimit) {
            spdlog::error("fan idx {} is out of limit {}", f->GetFanIdx(), kFrontFanLimit);
            return false;
        }
        const uint32_t s = speeds[f->GetFanIdx()];
        const uint32_t r = f->GetFanRunSpeed();
        if ((s > r ? s - r : r - s) > kSwitchSpeedDelta) {
            f->UpdateFanRunSpeed(s);
            changed = true;
        }
    }
    return changed;
}

bool CBackBoardSimulator::autoSetFanSpeed() {
    const float chip = static_cast<float>(static_cast<int16_t>(
        bytes::getLE16(m_a7ChipInfo.bytes.data() + SF2ABP_EXTBoardA7ChipInfo::kBoardTemp1Offset)));
    float e1 = 0.0f;
    float e2 = 0.0f;
    if (!temperatureFpga2Rk(
            bytes::getLE16(m_ax032ChipInfo.bytes.data() + SF2ABP_EXTBoardAX032ChipInfo::kEnvTemp1Offset),
            e1)) {
        spdlog::warn("temperatureEnv1 transfer failed!!!");
    }
    if (!temperatureFpga2Rk(
            bytes::getLE16(m_ax032ChipInfo.bytes.data() + SF2ABP_EXTBoardAX032ChipInfo::kEnvTemp2Offset),
            e2)) {
        spdlog::warn("temperatureEnv2 transfer failed!!!");
    }
    const float t = std::max({e1, e2, chip});
    bool changed = false;
    {
        std::lock_guard<std::recursive_mutex> lock(m_fanMutex);
        for (EFanType kind : {EFanType_SwitchBoard, EFanType_FrontChamber}) {
            for (Fan* f : m_fanMap[kind]) {
                if (f != nullptr && f->AutoSetFanCtrlSpeed(t)) {
                    changed = true;
                }
            }
        }
    }
    if (changed) {
        SetFanCtrl2FpgaData();
    }
    return true;
}

bool CBackBoardSimulator::updataFanInfo(const F2A::tagSBoardInfo& record) {
    const uint8_t n = record.u8(kFanRecordCountOffset);
    bool marked = false;
    {
        std::lock_guard<std::recursive_mutex> lock(m_fanMutex);
        m_fanCnt = n;
        std::vector<std::array<uint8_t, kFanEntrySize>> entries;
        for (uint8_t i = 0; i < n; ++i) {
            const size_t off = kFanRecordEntriesOffset + kFanEntrySize * i;
            // Entries the record does not hold are not read.
            if (!record.has(off, kFanEntrySize)) {
                break;
            }
            std::array<uint8_t, kFanEntrySize> e{};
            std::copy(record.data + off, record.data + off + kFanEntrySize, e.begin());
            entries.push_back(e);
        }
        for (const auto& e : entries) {
            if (((e[0] >> 1) & 0x1Fu) == 0) {
                m_settingMode = e[0] & 0x01u;
                break;
            }
        }
        std::map<uint8_t, std::array<uint8_t, kFanEntrySize>> keyed;
        for (size_t i = 0; i < entries.size(); ++i) {
            const uint8_t key = m_settingMode == 1 ? static_cast<uint8_t>((entries[i][0] >> 1) & 0x1Fu)
                                                   : static_cast<uint8_t>(i);
            keyed[key] = entries[i];
        }
        std::vector<std::pair<Fan*, bool>> fans;  // fan and its validity, index order
        uint8_t validCnt = 0;
        for (uint8_t j = 0; j < n; ++j) {
            Fan* f = nullptr;
            for (Fan* c : m_fanMap[EFanType_BackPlane]) {
                if (c != nullptr && c->GetFanIdx() == j) {
                    f = c;
                }
            }
            auto e = keyed.find(j);
            if (f == nullptr || e == keyed.end()) {
                continue;
            }
            const bool valid = e->second[1] != 0;
            f->SetFanValid(valid ? 1 : 0);
            const uint32_t s = valid ? bytes::getLE16(e->second.data() + 2) : 0;
            const uint32_t r = f->GetFanRunSpeed();
            if ((s > r ? s - r : r - s) >= kSorrineSpeedDelta) {
                f->UpdateFanRunSpeed(s);
                spdlog::info("fanBoard{} fan {} fanSpeed changed {}", GetSlot(), j, s);
                marked = true;
            }
            validCnt += valid ? 1 : 0;
            fans.emplace_back(f, valid);
        }
        auto factory = factoryFanCnt().find(GetSlot());
        if (factory != factoryFanCnt().end()) {
            const uint8_t F = factory->second;
            if (validCnt > F) {
                spdlog::warn("fanBoard {} : read valid fan Cnt {} is lagger than factory Cnt {}", GetSlot(),
                             validCnt, F);
            }
            auto setState = [&](Fan* f, EFanConnected state) {
                if (f->IsFanConnected() != state) {
                    f->SetFanConnected(state);
                    spdlog::info("fanBoard{} fan {} connect changed {}", GetSlot(), f->GetFanIdx(),
                                 static_cast<int>(state));
                    marked = true;
                }
            };
            if (validCnt < F) {
                int missing = F - validCnt;
                for (auto& [f, valid] : fans) {
                    if (valid) {
                        setState(f, EFanConnected_Yes);
                    } else if (missing > 0) {
                        setState(f, EFanConnected_Yes);
                        --missing;
                    } else {
                        setState(f, EFanConnected_No);
                    }
                }
            } else {
                uint8_t met = 0;
                for (auto& [f, valid] : fans) {
                    if (valid && met == F) {
                        spdlog::warn("fanRecordCnt is equal factoryCnt, regard new connect as disconnect");
                        setState(f, EFanConnected_No);
                    } else if (valid) {
                        setState(f, EFanConnected_Yes);
                        ++met;
                    } else {
                        setState(f, EFanConnected_No);
                    }
                }
            }
        }
    }
    if (marked) {
        pushFanInfo();
        spdlog::info("active update back fan info");
    }
    const auto now = platform::clock().now();
    if (now - m_lastAutoSpeedTime >= kAutoSpeedPeriod) {
        m_lastAutoSpeedTime = now;
        AutoSetFanCtrlSpeed();
    }
    return true;
}

bool CBackBoardSimulator::AutoSetFanCtrlSpeed() {
    const float t = GetMaxTempOfBoard();
    bool changed = false;
    for (Fan* f : GetBackBoardFansInfoPtr()) {
        std::lock_guard<std::recursive_mutex> lock(m_fanMutex);
        if (f->UpdateSpeedByTemperature(t)) {
            changed = true;
        }
    }
    if (CFpgaFanSimulator::getFanWorkModelChangeReason() == EFanWorkModelChangeReason_OverTemperature) {
        CLog::sys_error(
            "Device temperature exceeding threshold, set fan work mode to auto mode.Device chip "
            "temperature:{}",
            t);
        pushFanInfo();
    }
    if (changed) {
        sendFanCtrlInfo2Fpga();
    }
    return changed;
}
