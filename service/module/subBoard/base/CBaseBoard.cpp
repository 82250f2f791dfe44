#include "module/subBoard/base/CBaseBoard.h"

#include <algorithm>

#include <spdlog/spdlog.h>

CBaseBoard::CBaseBoard(uint16_t slot, ESubBoardID type, EBoardSET family, uint8_t valid)
    : m_slot(slot), m_boardType(type), m_boardSet(family), m_valid(valid) {}

CBaseBoard::~CBaseBoard() {
    deleteChips();
}

void CBaseBoard::deleteChips() {
    for (auto& kv : m_chipsSimluatorMap) {
        delete kv.second;
    }
    m_chipsSimluatorMap.clear();
}

void CBaseBoard::SetBoardKey(uint16_t slot, ESubBoardID type, EBoardSET /*family*/, uint8_t valid) {
    m_slot = slot;
    m_slotToFpga = slot;
    m_boardType = type;
    m_valid = valid;
}

bool CBaseBoard::SetBoardValid(uint8_t valid) {
    if (m_valid == valid) {
        return false;
    }
    m_valid = valid;
    return true;
}

CChipSimulator* CBaseBoard::newChip(CBaseBoard* board, const tagSBoardAndSlotChip& key, bool withVersion) {
    switch (key.chipType) {
        case EBoardChipType_FPGA:
            return new CChipSimulatorFPGA(board, key, withVersion);
        case EBoardChipType_ARM:
            return new CChipSimulatorARM(board, key, true);
        case EBoardChipType_RK:
            return new CChipSimulatorRK(board, key, true);
        default:
            return new CChipSimulator(board, key, false);
    }
}

void CBaseBoard::InitChipSimulators(const std::map<SAllChipIdx, EBoardChipType>& chips) {
    deleteChips();
    std::map<EBoardChipType, std::vector<SAllChipIdx>> byType;
    for (const auto& kv : chips) {
        byType[kv.second].push_back(kv.first);
    }
    for (const auto& group : byType) {
        SSameTypeChipIdx same(0);
        for (SAllChipIdx idx : group.second) {
            tagSBoardAndSlotChip key(idx, same, group.first);
            CChipSimulator* chip = newChip(this, key, true);
            spdlog::info("debugtmp InitChipSimulators board{} sameTypeChipIdx{} chipType{} chipIdx{}",
                         static_cast<int>(m_boardType), same.getValue(), static_cast<int>(group.first),
                         idx.getValue());
            m_chipsSimluatorMap[key] = chip;
            same++;
        }
    }
}

bool CBaseBoard::AddChipSimulator(SAllChipIdx idx, EBoardChipType type, bool withVersion) {
    for (const auto& kv : m_chipsSimluatorMap) {
        spdlog::info("AddChipSimulator allChip {} tmpIdx{}", kv.first.allChipIdx.getValue(), idx.getValue());
        if (kv.first.allChipIdx == idx) {
            return false;
        }
    }
    tagSBoardAndSlotChip key(idx, SSameTypeChipIdx(0), type);
    m_chipsSimluatorMap[key] = newChip(this, key, withVersion);
    spdlog::info("AddChipSimulator m_chipsSimluatorMap size:{}", m_chipsSimluatorMap.size());
    chipSimulatorSort();
    return true;
}

void CBaseBoard::chipSimulatorSort() {
    std::map<EBoardChipType, uint8_t> next;
    ChipMap rebuilt;
    for (auto& kv : m_chipsSimluatorMap) {
        tagSBoardAndSlotChip key = kv.first;
        key.sameTypeChipIdx = SSameTypeChipIdx(next[key.chipType]++);
        kv.second->setChipKey(key);
        rebuilt[key] = kv.second;
    }
    m_chipsSimluatorMap.swap(rebuilt);
}

CChipSimulator* CBaseBoard::GetChipSimluator(SAllChipIdx idx) {
    for (auto& kv : m_chipsSimluatorMap) {
        if (kv.first.allChipIdx == idx) {
            return kv.second;
        }
    }
    spdlog::warn("cant GetChipSimluator allChipIdx{} ", idx.getValue());
    return nullptr;
}

CChipSimulator* CBaseBoard::GetChipSimluator(EBoardChipType type, SSameTypeChipIdx idx) {
    for (auto& kv : m_chipsSimluatorMap) {
        if (kv.first.chipType == type && kv.first.sameTypeChipIdx == idx) {
            return kv.second;
        }
    }
    spdlog::warn("cant GetChipSimluator chipType{} chipIdx{} ", static_cast<int>(type), idx.getValue());
    return nullptr;
}

CBaseBoard::ChipMap CBaseBoard::getChipSimluators() {
    if (m_chipsSimluatorMap.empty()) {
        spdlog::warn("CBaseBoard::getChipSimluators() empty slot{} board{}", m_slot,
                     static_cast<int>(m_boardType));
    }
    return m_chipsSimluatorMap;
}

std::map<EBoardChipType, std::vector<CChipSimulator*>> CBaseBoard::getetChipSimluatorsMap() {
    std::map<EBoardChipType, std::vector<CChipSimulator*>> out;
    for (auto& kv : m_chipsSimluatorMap) {
        out[kv.first.chipType].push_back(kv.second);
    }
    return out;
}

std::pair<EBoardChipType, SSameTypeChipIdx> CBaseBoard::getSameTypeChipIdx(SAllChipIdx idx) {
    for (auto& kv : m_chipsSimluatorMap) {
        if (kv.first.allChipIdx == idx) {
            return {kv.first.chipType, kv.first.sameTypeChipIdx};
        }
    }
    spdlog::warn("CBaseBoard::getSameTypeChipIdx failed SAllChipIdx{} ", idx.getValue());
    return {EBoardChipType_None, SSameTypeChipIdx(0)};
}

SAllChipIdx CBaseBoard::getAllChipIdx(EBoardChipType type, SSameTypeChipIdx idx) {
    for (auto& kv : m_chipsSimluatorMap) {
        if (kv.first.chipType == type && kv.first.sameTypeChipIdx == idx) {
            return kv.first.allChipIdx;
        }
    }
    spdlog::warn("CBaseBoard::getAllChipIdxx failed chipType{}  sameTypeIdx{}", static_cast<int>(type),
                 idx.getValue());
    return SAllChipIdx(0);
}

EBoardChipType CBaseBoard::GetChipTypeByChipIdx(SAllChipIdx idx) {
    for (auto& kv : m_chipsSimluatorMap) {
        if (kv.first.allChipIdx == idx) {
            return kv.first.chipType;
        }
    }
    return EBoardChipType_None;
}

bool CBaseBoard::anyChipInUpgradeCheck() const {
    for (const auto& kv : m_chipsSimluatorMap) {
        if (kv.second->getUpgradeCheckCrcIng()) {
            return true;
        }
    }
    return false;
}

std::optional<tagSBoardTempChipInfo> CBaseBoard::GetChipTempInfo(SAllChipIdx idx) {
    for (auto& kv : m_chipsSimluatorMap) {
        if (kv.first.allChipIdx == idx) {
            const tagSBoardTempChipInfo* t = kv.second->GetChipTempInfo();
            if (t != nullptr && (t->flags & tagSBoardTempChipInfo::kFlagValid) != 0) {
                return *t;
            }
            return std::nullopt;
        }
    }
    return std::nullopt;
}

std::optional<tagSBoardTempChipInfo> CBaseBoard::GetChipTempInfo(EBoardChipType type, SSameTypeChipIdx idx) {
    for (auto& kv : m_chipsSimluatorMap) {
        if (kv.first.chipType == type && kv.first.sameTypeChipIdx == idx) {
            const tagSBoardTempChipInfo* t = kv.second->GetChipTempInfo();
            if (t != nullptr && (t->flags & tagSBoardTempChipInfo::kFlagValid) != 0) {
                return *t;
            }
            return std::nullopt;
        }
    }
    return std::nullopt;
}

std::vector<tagSBoardTempChipInfo> CBaseBoard::GetChipTempInfoInfos(bool onlyValid) {
    std::vector<tagSBoardTempChipInfo> out;
    for (auto& kv : m_chipsSimluatorMap) {
        const tagSBoardTempChipInfo* t = kv.second->GetChipTempInfo();
        if (t == nullptr) {
            continue;
        }
        if (onlyValid && (t->flags & tagSBoardTempChipInfo::kFlagValid) == 0) {
            continue;
        }
        out.push_back(*t);
    }
    if (out.empty()) {
        spdlog::warn("CBaseBoard::GetChipTempInfoInfos empty !!");
    }
    return out;
}

std::optional<tagSEachFpgaVersion> CBaseBoard::GetChipVersionInfo(SAllChipIdx idx, bool onlyValid) {
    for (auto& kv : m_chipsSimluatorMap) {
        if (kv.first.allChipIdx == idx) {
            const tagSEachFpgaVersion* v = kv.second->GetChipVersionInfo();
            if (v == nullptr || (onlyValid && !v->hasContent())) {
                return std::nullopt;
            }
            return *v;
        }
    }
    return std::nullopt;
}

std::optional<tagSEachFpgaVersion> CBaseBoard::GetChipVersionInfo(EBoardChipType type, SSameTypeChipIdx idx,
                                                                  bool onlyValid) {
    for (auto& kv : m_chipsSimluatorMap) {
        if (kv.first.chipType == type && kv.first.sameTypeChipIdx == idx) {
            const tagSEachFpgaVersion* v = kv.second->GetChipVersionInfo();
            if (v == nullptr || (onlyValid && !v->hasContent())) {
                return std::nullopt;
            }
            return *v;
        }
    }
    return std::nullopt;
}

std::vector<tagSEachFpgaVersion> CBaseBoard::GetChipVersionInfos(bool onlyValid) {
    bool checking = false;
    for (auto& kv : m_chipsSimluatorMap) {
        if (kv.second->GetChipVersionInfo() != nullptr && kv.second->getUpgradeCheckCrcIng()) {
            checking = true;
        }
    }
    std::vector<tagSEachFpgaVersion> out;
    for (auto& kv : m_chipsSimluatorMap) {
        const tagSEachFpgaVersion* v = kv.second->GetChipVersionInfo();
        if (v == nullptr) {
            continue;
        }
        if (onlyValid && !checking && !v->hasContent()) {
            continue;
        }
        out.push_back(*v);
    }
    return out;
}

void CBaseBoard::ClearChipUpgradeFlag(EBoardChipType type, SSameTypeChipIdx idx) {
    for (auto& kv : m_chipsSimluatorMap) {
        if (kv.first.chipType == type && kv.first.sameTypeChipIdx == idx) {
            tagSEachFpgaVersion* v = kv.second->GetChipVersionInfo();
            if (v != nullptr) {
                v->statusFlags = 0;
            }
            return;
        }
    }
    spdlog::warn("CBaseBoard::ClearChipUpgradeFlag failed chipType{} chipIdx{}", static_cast<int>(type),
                 idx.getValue());
}

bool CBaseBoard::UpdateChipTempInfo(tagSBoardTempChipInfo reading) {
    for (auto& kv : m_chipsSimluatorMap) {
        const tagSBoardAndSlotChip& key = kv.first;
        if (key.allChipIdx == reading.allChipIdx && key.sameTypeChipIdx == reading.sameTypeChipIdx &&
            static_cast<uint8_t>(key.chipType) == reading.chipType) {
            return kv.second->SetChipTempInfo(reading);
        }
    }
    spdlog::warn(" CBaseBoard::UpdateChipTempInfo failed board{} AllchipIdx{} chipType{} sameTypeChipIdx{}",
                 static_cast<int>(m_boardType), reading.allChipIdx, reading.chipType,
                 reading.sameTypeChipIdx);
    return false;
}

bool CBaseBoard::UpdateChipVersionInfo(tagSEachFpgaVersion version) {
    CChipSimulator* chip = nullptr;
    for (auto& kv : m_chipsSimluatorMap) {
        const tagSBoardAndSlotChip& key = kv.first;
        if (key.allChipIdx == version.allChipIdx && key.sameTypeChipIdx == version.sameTypeChipIdx &&
            static_cast<uint8_t>(key.chipType) == version.chipType) {
            chip = kv.second;
            break;
        }
    }
    if (chip == nullptr) {
        spdlog::warn(
            " CBaseBoard::UpdateChipVersionInfo failed board{} AllchipIdx{} chipType{} sameTypeChipIdx{}",
            static_cast<int>(m_boardType), version.allChipIdx, version.chipType, version.sameTypeChipIdx);
        return false;
    }
    std::optional<tagSEachFpgaVersion> before;
    if (chip->GetChipVersionInfo() != nullptr && chip->GetChipVersionInfo()->hasContent()) {
        before = *chip->GetChipVersionInfo();
    }
    bool changed = chip->SetChipVersionInfo(version);
    if (changed) {
        boardInfoChangeFlag.insert(ESubBoardChangeFlag_VersionRecord);
    }
    std::optional<tagSEachFpgaVersion> after;
    if (chip->GetChipVersionInfo() != nullptr && chip->GetChipVersionInfo()->hasContent()) {
        after = *chip->GetChipVersionInfo();
    }
    auto addVersionFlags = [this] {
        boardInfoChangeFlag.insert({ESubBoardChangeFlag_Version, ESubBoardChangeFlag_VersionRecord,
                                    VIDEO_INFO, ESubBoardChangeFlag_Started});
    };
    if (!before && after) {
        addVersionFlags();
        size_t withContent = 0;
        size_t all = 0;
        for (auto& kv : m_chipsSimluatorMap) {
            const tagSEachFpgaVersion* v = kv.second->GetChipVersionInfo();
            if (v != nullptr) {
                ++all;
                withContent += v->hasContent() ? 1 : 0;
            }
        }
        spdlog::info(
            "updateSingle startChipTimer slot{} board{} allChipVaildSize{} allChipSize{} timerOUtMs{}",
            m_slot, static_cast<int>(m_boardType), withContent, all, m_errorFrameCnt);
        spdlog::info("debugchip updateSingle chipidx = {} chiptype={} , pcbVersion = {}", after->allChipIdx,
                     after->chipType, after->pcbVersion);
    } else if (before && after &&
               (before->majorVersion != after->majorVersion || before->minorVersion != after->minorVersion)) {
        addVersionFlags();
    }
    return changed;
}

void CBaseBoard::logNetportLinkInfo(bool linked) {
    if (linked) {
        if (m_linkReportCnt++ == 0) {
            spdlog::info("{}, slot:0x{:02x}, boadType:0x{:02x}, first linked, {}", "logNetportLinkInfo",
                         m_slot, static_cast<int>(m_boardType), reinterpret_cast<uintptr_t>(this));
        }
        return;
    }
    if (m_linkReportCnt < 1) {
        return;
    }
    std::string text;
    for (const auto& kv : m_chipLinkMap) {
        text +=
            "chipIdx=" + std::to_string(kv.first.getValue()) + ",link=" + std::to_string(kv.second) + ", ";
    }
    spdlog::error("{}, slot:0x{:02x}, boadType:0x{:02x}, {}", "logNetportLinkInfo", m_slot,
                  static_cast<int>(m_boardType), text);
}
