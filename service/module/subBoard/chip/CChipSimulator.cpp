#include "module/subBoard/chip/CChipSimulator.h"

#include <cstdlib>
#include <tuple>

#include <spdlog/spdlog.h>

#include "module/subBoard/base/CBaseBoard.h"
#include "platform/ByteOrder.h"

void tagSBoardTempChipInfo::toBytes(uint8_t* out) const {
    out[0] = chipType;
    out[1] = allChipIdx;
    out[2] = flags;
    out[3] = flags2;
    bytes::putLE16(out + 4, temperature);
    for (size_t i = 0; i < sizeof(data); ++i) {
        out[6 + i] = data[i];
    }
    out[16] = sameTypeChipIdx;
}

bool tagSEachFpgaVersion::operator==(const tagSEachFpgaVersion& o) const {
    auto fields = [](const tagSEachFpgaVersion& v) {
        return std::make_tuple(v.chipType, v.allChipIdx, v.sameTypeChipIdx, v.statusFlags, v.flag,
                               v.version16, v.pcbVersion, v.majorVersion, v.minorVersion, v.field10, v.length,
                               v.versionAddress, v.version21, v.reserved[0], v.reserved[1], v.reserved[2],
                               v.reserved[3], v.reserved[4], v.valid);
    };
    return fields(*this) == fields(o) && text == o.text;
}

bool tagSEachFpgaVersion::hasContent() const {
    return statusFlags != 0 || flag != 0 || pcbVersion != 0 || majorVersion != 0 || minorVersion != 0 ||
           lengthRemainder != 0 || reserved[1] != 0 || reserved[2] != 0 || version16 != 0 || field10 != 0 ||
           version21 != 0 || length != 0 || versionAddress != 0;
}

void tagSEachFpgaVersion::toBytes(uint8_t* out) const {
    out[0] = chipType;
    out[1] = allChipIdx;
    out[2] = sameTypeChipIdx;
    out[3] = statusFlags;
    out[4] = flag;
    bytes::putLE16(out + 5, version16);
    out[7] = pcbVersion;
    out[8] = majorVersion;
    out[9] = minorVersion;
    bytes::putLE16(out + 10, field10);
    bytes::putLE32(out + 12, length);
    out[16] = lengthRemainder;
    bytes::putLE32(out + 17, versionAddress);
    bytes::putLE16(out + 21, version21);
    for (size_t i = 0; i < sizeof(reserved); ++i) {
        out[23 + i] = reserved[i];
    }
    out[28] = valid;
}

tagSEachFpgaVersion tagSEachFpgaVersion::empty() {
    tagSEachFpgaVersion v;
    v.valid = 1;
    return v;
}

CChipSimulator::CChipSimulator(CBaseBoard* board, const tagSBoardAndSlotChip& key, bool withVersion)
    : m_board(board),
      m_key(key),
      m_tempInfo(std::make_unique<tagSBoardTempChipInfo>()),
      m_windowSize(kTempWindowSize),
      m_anomalyThreshold(kTempAnomalyThreshold),
      m_anomalyLimit(kTempAnomalyLimit) {
    if (withVersion) {
        m_versionInfo = std::make_unique<tagSEachFpgaVersion>(tagSEachFpgaVersion::empty());
    }
    setChipKey(key);
}

CChipSimulator::~CChipSimulator() = default;

void CChipSimulator::setChipKey(const tagSBoardAndSlotChip& key) {
    m_key = key;
    m_tempInfo->chipType = key.chipType;
    m_tempInfo->allChipIdx = key.allChipIdx.getValue();
    m_tempInfo->sameTypeChipIdx = key.sameTypeChipIdx.getValue();
    if (m_versionInfo) {
        m_versionInfo->chipType = key.chipType;
        m_versionInfo->allChipIdx = key.allChipIdx.getValue();
        m_versionInfo->sameTypeChipIdx = key.sameTypeChipIdx.getValue();
    }
}

void CChipSimulator::setUpgradeCheckCrcIng(bool checking) {
    if (m_upgradeCheckCrcIng.exchange(checking) != checking) {
        spdlog::info("testUpgrade setUpgradeCheckCrcIng{}", checking);
    }
}

bool CChipSimulator::SetChipTempInfo(tagSBoardTempChipInfo reading) {
    if (!m_tempInfo) {
        m_tempInfo = std::make_unique<tagSBoardTempChipInfo>();
        spdlog::info("CChipSimulator::SetChipTempInfo new SBoardChipTempInfo");
    }
    const tagSBoardTempChipInfo& cur = *m_tempInfo;
    int delta = std::abs(static_cast<int>(cur.temperature) - static_cast<int>(reading.temperature));
    if (cur.chipType == reading.chipType && cur.allChipIdx == reading.allChipIdx &&
        cur.flags == reading.flags && cur.flags2 == reading.flags2 &&
        cur.sameTypeChipIdx == reading.sameTypeChipIdx && delta <= kTempIgnoreDelta) {
        return false;
    }
    reading.temperature = temperaturesFilter(reading, m_key);
    *m_tempInfo = reading;
    return true;
}

uint16_t CChipSimulator::temperaturesFilter(const tagSBoardTempChipInfo& reading,
                                            const tagSBoardAndSlotChip& key) {
    const uint8_t k = key.allChipIdx.getValue();
    auto& history = m_tempHistory[k];
    auto& anomalies = m_tempAnomalyCnt[k];
    const uint16_t t = reading.temperature;
    if (history.empty()) {
        history.push_back(t);
        return t;
    }
    uint64_t sum = 0;
    for (uint16_t v : history) {
        sum += v;
    }
    const auto mean = static_cast<uint16_t>(sum / history.size());
    const auto diff = static_cast<uint16_t>(t > mean ? t - mean : mean - t);
    if (diff > m_anomalyThreshold) {
        ++anomalies;
        if (anomalies >= m_anomalyLimit) {
            history.clear();
            anomalies = 0;
            history.push_back(t);
        }
        spdlog::info("Current temperature anomaly : {} {} {} {}", t, mean, k, static_cast<int>(key.chipType));
        return mean;
    }
    anomalies = 0;
    if (history.size() >= m_windowSize) {
        history.pop_front();
    }
    history.push_back(t);
    return t;
}

bool CChipSimulator::SetChipVersionInfo(const tagSEachFpgaVersion& version) {
    if (!m_versionInfo) {
        m_versionInfo = std::make_unique<tagSEachFpgaVersion>(tagSEachFpgaVersion::empty());
    }
    if (*m_versionInfo == version) {
        return false;
    }
    *m_versionInfo = version;
    m_versionInfo->valid = 1;
    return true;
}

void CChipSimulator::SetChipFirmwarePackStatus(EUnpackStatus status, tagSFirmwarePack* pack) {
    if (status != E_UnpackSuccess) {
        if (m_firmwarePacks.empty() && status != E_ProgramTypeMisMatch && m_failedPack.empty()) {
            m_failedPack.emplace_back(status, pack);
        }
    } else {
        bool present = false;
        for (const auto& p : m_firmwarePacks) {
            if (p.first == E_UnpackSuccess && p.second == pack) {
                present = true;
                break;
            }
        }
        if (!present) {
            const bool ownBoard =
                pack != nullptr && m_board != nullptr && pack->boardType == m_board->GetBoardType();
            if (ownBoard) {
                m_firmwarePacks.insert(m_firmwarePacks.begin(), FirmwarePackStatus(E_UnpackSuccess, pack));
            } else {
                m_firmwarePacks.emplace_back(E_UnpackSuccess, pack);
            }
            if (pack != nullptr) {
                pack->upgradeLength = pack->header.dataLen;
                if (m_key.chipType == EBoardChipType_FPGA) {
                    // FPGA flash is erased and written in whole 64 KiB sectors.
                    pack->upgradeLength &= 0xFFFF0000u;
                }
            }
        }
        spdlog::info(
            "EUnpackStatus::E_UnpackSuccess board{} firmwareBoard{} chipType{} chipIdx{} m_firmwarePacks "
            "size{}",
            m_board ? static_cast<int>(m_board->GetBoardType()) : 0,
            pack ? static_cast<int>(pack->boardType) : 0,
            m_versionInfo ? m_versionInfo->chipType : static_cast<uint8_t>(m_key.chipType),
            m_versionInfo ? m_versionInfo->allChipIdx : m_key.allChipIdx.getValue(), m_firmwarePacks.size());
    }
    if (!m_firmwarePacks.empty()) {
        m_failedPack.clear();
    }
}

void CChipSimulator::InitChipFirmwarePackStatus() {
    m_firmwarePacks.clear();
    m_failedPack.clear();
}

std::vector<FirmwarePackStatus> CChipSimulator::GetFirmwareStatus() const {
    std::vector<FirmwarePackStatus> out = m_failedPack;
    out.insert(out.end(), m_firmwarePacks.begin(), m_firmwarePacks.end());
    return out;
}
