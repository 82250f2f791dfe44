#include "module/subBoard/backBoard/CBackBoardSimulator.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include <spdlog/spdlog.h>

#include "platform/Clock.h"

namespace {

constexpr const char* kAssertSource = "module/subBoard/backBoard/BackBoardSimulator";
constexpr int kAssertChip0 = 344;
constexpr int kAssertChip1 = 413;
constexpr int kAssertChip2 = 437;
constexpr size_t kChip2MinPayload = 566;
constexpr uint16_t kDefaultBoardCntAndSlot[CBackBoardSimulator::kBoardCntAndSlotValues] = {
    0, 10, 0, 4096, 4115, 4106, 4115, 0, 0};
constexpr uint16_t kDefaultChannelInfo[5] = {20, 260, 80, 1028, 0};
constexpr size_t kBackupSlotsInMask = 24;
constexpr uint8_t kTempChipA = 4;
constexpr uint8_t kTempChipB = 5;
constexpr size_t kTempARecordOffset = 32 + SF2ABP_EXTBoardA7ChipInfo::kBoardTemp1Offset;
constexpr size_t kTempBRecordOffset = 32 + SF2ABP_EXTBoardA7ChipInfo::kBoardTemp2Offset;

void assertLine(int line) {
    spdlog::error("ASSERT_PRINTF: {} {}:{}", "", kAssertSource, line);
}

}  // namespace

CBackBoardSimulator::CBackBoardSimulator(uint16_t slot, ESubBoardID type, EBoardSET family, uint8_t valid,
                                         CDeviceSimulator* owner)
    : CIOBoardSimluator(slot, type, family, valid, owner) {
    spdlog::info("CBackBoardSimulator constructed");
    spdlog::info("{} sizeof(SF2ABP_EXTBoardA7ChipInfo)={}", "CBackBoardSimulator",
                 SF2ABP_EXTBoardA7ChipInfo::kSize);
    SetBoardKey(slot, type, family, valid);
    setSlotMatch(slot == kBackBoardSlot);
    std::copy(std::begin(kDefaultChannelInfo), std::end(kDefaultChannelInfo), m_channelInfo.begin());

    InitChipSimulators({{SAllChipIdx(0), EBoardChipType_FPGA},
                        {SAllChipIdx(1), EBoardChipType_FPGA},
                        {SAllChipIdx(3), EBoardChipType_ARM},
                        {SAllChipIdx(kTempChipA), EBoardChipType_BackBoardOther},
                        {SAllChipIdx(kTempChipB), EBoardChipType_BackBoardOther}});
    constexpr int kVersionLogSite = 89;
    for (uint8_t idx : {kTempChipA, kTempChipB}) {
        CChipSimulator* chip = GetChipSimluator(SAllChipIdx(idx));
        if (chip == nullptr) {
            continue;
        }
        const tagSBoardAndSlotChip key = chip->getChipKey();
        tagSEachFpgaVersion v = tagSEachFpgaVersion::empty();
        v.chipType = EBoardChipType_BackBoardOther;
        v.allChipIdx = idx;
        v.sameTypeChipIdx = key.sameTypeChipIdx.getValue();
        v.version16 = 2;
        v.pcbVersion = 2;
        v.majorVersion = 1;
        v.minorVersion = 1;
        chip->SetChipVersionInfo(v);
        spdlog::info("eachFpgaVersion.chipIdx{} {}", idx, kVersionLogSite);
        tagSBoardTempChipInfo t;
        t.chipType = EBoardChipType_BackBoardOther;
        t.allChipIdx = idx;
        t.sameTypeChipIdx = key.sameTypeChipIdx.getValue();
        t.flags = tagSBoardTempChipInfo::kFlagValid | tagSBoardTempChipInfo::kFlagNotPositive;
        // The start value is not a reading: it stays out of the chip's temperature history.
        *chip->GetChipTempInfo() = t;
    }
    m_lastAutoSpeedTime = platform::clock().now();
    fanInterfaceAssemble();
    m_autoBright.assign(maxOutputGroupCnt(), SF2AAutoBright{});
}

CBackBoardSimulator::~CBackBoardSimulator() {
    fanInterfaceDismental();
}

uint8_t& CBackBoardSimulator::refreshCounter() {
    static uint8_t counter = 0;
    return counter;
}

CSubBoardSimulator::ChipsByLink CBackBoardSimulator::getChipSimulators(BetweenArmAndFpga1 kind) {
    ChipsByLink out = CSubBoardSimulator::getChipSimulators(kind);
    for (BetweenArmAndFpga1 link :
         {BetweenArmAndFpga1_BackBoard101, BetweenArmAndFpga1_OutputBoards, BetweenArmAndFpga1_BackBoard97}) {
        out[link][GetBoardType()].insert(SAllChipIdx(0));
    }
    return out;
}

std::vector<uint8_t> CBackBoardSimulator::getChipIdxToFpga(uint8_t boardType, uint8_t portIdx) {
    constexpr uint8_t kSecondChipBoards[] = {149, 204};
    constexpr uint8_t kSplitBoard = 173;
    for (uint8_t b : kSecondChipBoards) {
        if (boardType == b) {
            return {1};
        }
    }
    if (boardType == kSplitBoard && (portIdx == 7 || portIdx == 8)) {
        return {1};
    }
    return {0};
}

bool CBackBoardSimulator::temperatureFpga2Rk(uint16_t raw, float& out) {
    if (raw == kRawSensorAbsent) {
        spdlog::warn("one temperature sensor is not exist");
        return false;
    }
    out = static_cast<float>(static_cast<int8_t>(raw >> 8)) + static_cast<float>(raw & 0xFFu) * 0.0625f;
    return true;
}

bool CBackBoardSimulator::updateTemperature(const F2A::tagSBoardInfo& record) {
    CSubBoardSimulator::updateTemperature(record);
    if (record.boardType() != ESubBoardID_BackBoard || !record.present() || !(record.chipIdx() == 0)) {
        return false;
    }
    for (auto [idx, offset] : {std::pair<uint8_t, size_t>{kTempChipA, kTempARecordOffset},
                               std::pair<uint8_t, size_t>{kTempChipB, kTempBRecordOffset}}) {
        const auto raw = static_cast<int16_t>(record.le16(offset));
        const auto t = static_cast<int16_t>(static_cast<int32_t>(raw) * 100);
        tagSBoardTempChipInfo reading;
        reading.chipType = EBoardChipType_BackBoardOther;
        reading.allChipIdx = idx;
        reading.flags = t >= 1
                            ? tagSBoardTempChipInfo::kFlagValid
                            : (tagSBoardTempChipInfo::kFlagValid | tagSBoardTempChipInfo::kFlagNotPositive);
        reading.temperature = static_cast<uint16_t>(std::abs(static_cast<int32_t>(t)));
        reading.sameTypeChipIdx = getSameTypeChipIdx(SAllChipIdx(idx)).second.getValue();
        UpdateChipTempInfo(reading);
    }
    return false;
}

bool CBackBoardSimulator::updateBoardVersion(const F2A::tagSBoardInfo& record) {
    if (record.boardType() != ESubBoardID_BackBoard || !record.present()) {
        return false;
    }
    const uint8_t status = record.chipStatus();
    tagSEachFpgaVersion v;
    v.chipType = GetChipTypeByChipIdx(record.chipIdx());
    v.allChipIdx = record.chipIdx().getValue();
    v.sameTypeChipIdx = getSameTypeChipIdx(record.chipIdx()).second.getValue();
    v.statusFlags = static_cast<uint8_t>((status & 0x07u) | ((status & 0x10u) != 0 ? 0x08u : 0u));
    v.flag = static_cast<uint8_t>((status >> 3) & 0x1u);
    v.version16 = static_cast<uint16_t>(record.pcbVersionMinusOne() + 1);
    v.pcbVersion = static_cast<uint8_t>(record.pcbVersionMinusOne() + 1);
    v.majorVersion = record.majorVersion();
    v.minorVersion = record.minorVersion();
    v.length = static_cast<uint32_t>(record.programLen()) * 65536u;
    v.lengthRemainder = record.lenRemainder();
    v.versionAddress = static_cast<uint32_t>(record.versionAddress()) * 65536u;
    v.version21 = static_cast<uint16_t>(record.programLen() * 64u);
    v.valid = 1;
    return UpdateChipVersionInfo(v);
}

tagSGenlockInfo CBackBoardSimulator::genlockFromPayload(const uint8_t* payload) {
    tagSGenlockInfo g;
    g.flags = payload[SF2ABP_EXTBoardA7ChipInfo::kGenlockFlagsOffset] & 0x01u;
    g.value = bytes::getLE16(payload + SF2ABP_EXTBoardA7ChipInfo::kGenlockFieldOffset);
    const uint32_t period = bytes::getLE32(payload + SF2ABP_EXTBoardA7ChipInfo::kGenlockPeriodOffset);
    if (g.flags != 0 && period != 0) {
        g.frequency = static_cast<float>(kGenlockClockHz) / static_cast<float>(period);
        g.hundredths = (g.frequency + 0.005f) * 100.0f;
    }
    return g;
}

SubBoardChangeFlags CBackBoardSimulator::updateVideoInfo(const F2A::tagSBoardInfo& record) {
    SubBoardChangeFlags flags;
    const size_t payloadLen = record.len() == F2A::tagSBoardInfo::kCommonSize ? 0 : record.videoInfoLen();
    std::copy(std::begin(kDefaultBoardCntAndSlot), std::end(kDefaultBoardCntAndSlot),
              m_boardCntAndSlot.begin());
    if (record.boardType() != ESubBoardID_BackBoard) {
        return flags;
    }
    const uint8_t* payload = record.data + F2A::tagSBoardInfo::kCommonSize;
    const uint8_t chip = record.chipIdx().getValue();
    if (chip == 0) {
        if (payloadLen < SF2ABP_EXTBoardA7ChipInfo::kSize ||
            !record.has(32, SF2ABP_EXTBoardA7ChipInfo::kSize)) {
            assertLine(kAssertChip0);
            return flags;
        }
        const tagSGenlockInfo genlock = genlockFromPayload(payload);
        const uint32_t mask = static_cast<uint32_t>(payload[3]) | (static_cast<uint32_t>(payload[4]) << 8) |
                              (static_cast<uint32_t>(payload[5]) << 16);
        applyOutputBackupMask(mask, kBackupSlotsInMask);
        if (storeGenlock(genlock)) {
            flags.insert(ESubBoardChangeFlag_Genlock);
        }
        m_genlock = genlock;
        m_odckChip = payload[SF2ABP_EXTBoardA7ChipInfo::kOdckOffset];
        std::copy(payload, payload + SF2ABP_EXTBoardA7ChipInfo::kSize, m_a7ChipInfo.bytes.begin());
        BP_EXTBoardOgSyncInfo sync;
        std::copy(payload + SF2ABP_EXTBoardA7ChipInfo::kOgSyncFirstOffset,
                  payload + SF2ABP_EXTBoardA7ChipInfo::kOgSyncFirstOffset +
                      SF2ABP_EXTBoardA7ChipInfo::kOgSyncFirstSize,
                  sync.bytes.begin());
        std::copy(payload + SF2ABP_EXTBoardA7ChipInfo::kOgSyncLastOffset,
                  payload + SF2ABP_EXTBoardA7ChipInfo::kOgSyncLastOffset +
                      SF2ABP_EXTBoardA7ChipInfo::kOgSyncLastSize,
                  sync.bytes.begin() + SF2ABP_EXTBoardA7ChipInfo::kOgSyncFirstSize);
        handOgSyncInfo(sync);
        UpdateAutoFreqMultInfo();
        if (runningModel() != EDeviceID_Sorrine) {
            fanInfoRefrerah();
        }
        autoBrightRefresh();
    } else if (chip == 1) {
        if (payloadLen < SF2ABP_EXTBoardAX032ChipInfo::kSize ||
            !record.has(32, SF2ABP_EXTBoardAX032ChipInfo::kSize)) {
            assertLine(kAssertChip1);
            return flags;
        }
        std::copy(payload, payload + SF2ABP_EXTBoardAX032ChipInfo::kSize, m_ax032ChipInfo.bytes.begin());
        const uint8_t layout = payload[SF2ABP_EXTBoardAX032ChipInfo::kAudioLayoutOffset];
        SAudioModuleInfo audio;
        audio.moduleCnt = (layout & 0x0Fu) == 0 ? 4 : (layout & 0x0Fu);
        audio.variant = static_cast<uint8_t>(4 + ((layout >> 4) & 0x03u));
        m_audioModule = audio;
        storeAudioModuleInfo(audio);
    } else if (chip == 2) {
        if (payloadLen < kChip2MinPayload) {
            assertLine(kAssertChip2);
            return flags;
        }
        std::copy(std::begin(kDefaultChannelInfo), std::end(kDefaultChannelInfo), m_channelInfo.begin());
    }
    return flags;
}

bool CBackBoardSimulator::startDone() {
    boardInfoChangeFlag.insert({ESubBoardChangeFlag_Started, ESubBoardChangeFlag_VersionRecord});
    loadParam();
    std::vector<Fan*> fans;
    {
        std::lock_guard<std::recursive_mutex> lock(m_fanMutex);
        fans = m_fanMap[EFanType_BackPlane];
    }
    if (fans.empty()) {
        spdlog::error("m_fanMap is empty");
    } else {
        const EFanClientWorkMode mode = fans.front()->GetFanWorkMode();
        spdlog::info("fan board start set workMode {}", static_cast<int>(mode));
        SetFanWorkMode(kAllFans, mode);
    }
    return CSubBoardSimulator::startDone();
}

bool CBackBoardSimulator::paramToJson(nlohmann::json& value) {
    std::lock_guard<std::recursive_mutex> lock(m_fanMutex);
    nlohmann::json root;
    root["fanBoardHeader"] = {{"fanBoardSlot", static_cast<unsigned>(GetSlot())},
                              {"fanBoardType", static_cast<int>(GetBoardType())}};
    root["fanCnt"] = static_cast<unsigned>(m_fanCnt);
    nlohmann::json fans = nlohmann::json::array();
    auto it = m_fanMap.find(EFanType_BackPlane);
    if (it != m_fanMap.end()) {
        for (Fan* f : it->second) {
            if (f != nullptr) {
                fans.push_back({{"fanInfoID", static_cast<unsigned>(f->GetFanIdx())},
                                {"fanWebSetMode", static_cast<int>(f->GetFanWorkMode())}});
            }
        }
    }
    root["fanInfoMap"] = fans;
    value["fanBoardInfoRoot"] = root;
    return true;
}

bool CBackBoardSimulator::loadParamFromJson(const nlohmann::json& value) {
    auto missing = [] {
        spdlog::warn("{} jsRootData is not exist!!!", "loadParamFromJson");
        return false;
    };
    if (!value.is_object() || !value.contains("fanBoardInfoRoot") || !value["fanBoardInfoRoot"].is_object()) {
        return missing();
    }
    const auto& root = value["fanBoardInfoRoot"];
    if (!root.contains("fanBoardHeader") || !root["fanBoardHeader"].is_object() || !root.contains("fanCnt") ||
        !root.contains("fanInfoMap") || !root["fanInfoMap"].is_array()) {
        return missing();
    }
    const auto& header = root["fanBoardHeader"];
    if (!header.contains("fanBoardType") || !header.contains("fanBoardSlot")) {
        return missing();
    }
    if (!header["fanBoardType"].is_number_integer() || !header["fanBoardSlot"].is_number_integer() ||
        header["fanBoardType"].get<int64_t>() != static_cast<int64_t>(GetBoardType()) ||
        header["fanBoardSlot"].get<int64_t>() != GetSlot()) {
        return false;
    }
    spdlog::info("CBackBoardSimulator::loadParamFromJson : boardType {}, boardSlot {}",
                 static_cast<int>(GetBoardType()), GetSlot());
    std::lock_guard<std::recursive_mutex> lock(m_fanMutex);
    if (root["fanCnt"].is_number()) {
        // A count the file cannot mean (negative, fractional, NaN, past a byte) keeps the known one.
        const double count = root["fanCnt"].get<double>();
        if (count >= 0 && count <= std::numeric_limits<uint8_t>::max() && std::floor(count) == count) {
            m_fanCnt = static_cast<uint8_t>(count);
        } else {
            spdlog::error("backBoard fan count {} out of range; {} stays", count, m_fanCnt);
        }
    }
    for (const auto& e : root["fanInfoMap"]) {
        if (!e.is_object() || !e.contains("fanWebSetMode") || !e.contains("fanInfoID") ||
            !e["fanWebSetMode"].is_number() || !e["fanInfoID"].is_number()) {
            spdlog::error("backBoard fan json parse failed!!!");
            return false;
        }
        const int64_t id = e["fanInfoID"].get<int64_t>();
        if (id < 0 || id > std::numeric_limits<uint8_t>::max()) {
            spdlog::error("backBoard fan id {} out of range", id);
            continue;
        }
        const auto idx = static_cast<uint8_t>(id);
        if (Fan* f = GetFanByFansInterface(EFanType_BackPlane, idx)) {
            f->SetFanWorkMode(static_cast<uint8_t>(e["fanWebSetMode"].get<int64_t>()));
        }
    }
    return true;
}

bool CBackBoardSimulator::setSerdesParams(const std::vector<uint8_t>& image) {
    std::lock_guard<std::mutex> lock(m_serdesMutex);
    if (m_serdesParams == image) {
        return false;
    }
    m_serdesParams = image;
    return true;
}

std::vector<uint8_t> CBackBoardSimulator::getSerdesParams() const {
    std::lock_guard<std::mutex> lock(m_serdesMutex);
    return m_serdesParams;
}
