#include <spdlog/spdlog.h>

#include "module/base/upgrade/CFwUpgradeBase.h"
#include "module/base/upgrade/CUpgradeManager.h"
#include "module/subBoard/base/CSubBoardSimulator.h"

namespace {
constexpr int kLogSiteNoChipHoldsPack = 1;
constexpr int kLogSiteResetEnter = 2;
constexpr int kLogSiteResetChip = 3;

bool hasSuccess(const std::vector<FirmwarePackStatus>& list, tagSFirmwarePack** pack = nullptr) {
    for (const auto& e : list) {
        if (e.first == E_UnpackSuccess && e.second != nullptr) {
            if (pack != nullptr) {
                *pack = e.second;
            }
            return true;
        }
    }
    return false;
}
}  // namespace

EUnpackStatus CSubBoardSimulator::matchFirmwarePack(tagSFirmwarePack* pack) {
    spdlog::info("CSubBoardSimulator::isValidFirmwarePack boardType {}", static_cast<int>(GetBoardType()));
    if (pack == nullptr) {
        return E_ProgramTypeMisMatch;
    }
    const EBoardChipType chipType = CFwFileUnpack::chipTypeParse(pack->chipType);
    for (auto& kv : m_chipsSimluatorMap) {
        CChipSimulator* chip = kv.second;
        const tagSEachFpgaVersion* v = chip->GetChipVersionInfo();
        if (v == nullptr) {
            continue;
        }
        EUnpackStatus status = E_UnpackSuccess;
        if (!isSupportUpgrade(pack->boardType) || v->chipType != static_cast<uint8_t>(chipType) ||
            v->sameTypeChipIdx != pack->chipIdx) {
            status = E_ProgramTypeMisMatch;
        } else if (v->pcbVersion != pack->header.PCBHVersion) {
            status = E_PCBVersionError;
            spdlog::error(
                "EUnpackStatus::E_PCBVersionError pChipVersionInfo->pcbVersion {} "
                "firmwarePack->header.PCBHVersion{}",
                v->pcbVersion, pack->header.PCBHVersion);
        } else if (chipType == EBoardChipType_FPGA &&
                   v->length + v->lengthRemainder != pack->header.dataLen) {
            status = E_DataLengthMisMatch;
            spdlog::error("upgradeLength{} firmwarePack->header.dataLen{}", v->length + v->lengthRemainder,
                          pack->header.dataLen);
        }
        if (status != E_UnpackSuccess) {
            spdlog::warn("EUnpackStatus not Success boardType{} slot{} chipType{} chipIdx{} unpackStatus{}",
                         static_cast<int>(GetBoardType()), GetSlot(), v->chipType, v->allChipIdx,
                         static_cast<int>(status));
        }
        chip->SetChipFirmwarePackStatus(status, pack);
    }
    if (auto recorded = recordedPackStatus(pack)) {
        return *recorded;
    }
    spdlog::warn("item->SetChipFirmwarePackStatus(EUnpackStatus::E_ProgramTypeMisMatch,firmwarePack); {}",
                 kLogSiteNoChipHoldsPack);
    return E_ProgramTypeMisMatch;
}

std::optional<EUnpackStatus> CSubBoardSimulator::recordedPackStatus(const tagSFirmwarePack* pack) const {
    for (const auto& kv : m_chipsSimluatorMap) {
        for (const auto& e : kv.second->GetFirmwareStatus()) {
            if (e.second == pack) {
                return e.first;
            }
        }
    }
    return std::nullopt;
}

void CSubBoardSimulator::firmwarePackReuse(const std::vector<SAllChipIdx>& chips) {
    std::vector<CChipSimulator*> collected;
    for (SAllChipIdx idx : chips) {
        for (auto& kv : m_chipsSimluatorMap) {
            if (kv.first.allChipIdx == idx) {
                collected.push_back(kv.second);
                break;
            }
        }
    }
    std::vector<FirmwarePackStatus> source;
    bool found = false;
    for (CChipSimulator* chip : collected) {
        auto list = chip->GetFirmwareStatus();
        if (hasSuccess(list)) {
            source = list;
            found = true;
            break;
        }
    }
    if (!found) {
        return;
    }
    for (CChipSimulator* chip : collected) {
        for (const auto& e : source) {
            chip->SetChipFirmwarePackStatus(e.first, e.second);
        }
    }
}

std::vector<SRkUpgradeProcessor> CSubBoardSimulator::selectOwnerUpgradeItmes(
    const std::vector<SRkUpgradeProcessor>& targets) {
    std::vector<SRkUpgradeProcessor> own;
    for (const auto& t : targets) {
        if (t.slot == GetSlot() && t.boardType == static_cast<uint8_t>(GetBoardType())) {
            own.push_back(t);
        }
    }
    return own;
}

std::vector<CSubBoardSimulator::SUpgradeItem> CSubBoardSimulator::previewChipUpgradeEvents(
    const std::vector<SRkUpgradeProcessor>& targets, uint16_t param, tagSInterface& iface,
    CEventCreator* creator) {
    std::vector<SUpgradeItem> items;
    for (const auto& t : selectOwnerUpgradeItmes(targets)) {
        const auto type = static_cast<EBoardChipType>(t.programType);
        CChipSimulator* chip = GetChipSimluator(type, t.programIdx);
        if (chip == nullptr) {
            continue;
        }
        tagSFirmwarePack* pack = nullptr;
        if (!hasSuccess(chip->GetFirmwareStatus(), &pack)) {
            continue;
        }
        SRkUpgradeProcessor t2 = t;
        t2.allChipIdx = getAllChipIdx(type, t.programIdx);
        auto event = CUpgradeManager::createUpgradeEvent({t2}, pack, param, iface, creator);
        event->updateUpgradeTime(0);
        items.push_back(SUpgradeItem{pack, event, t2});
    }
    return items;
}

std::vector<CSubBoardSimulator::SUpgradeItem> CSubBoardSimulator::creatChipUpgradeEvent(
    const std::vector<SRkUpgradeProcessor>& targets, uint16_t param, tagSInterface& iface,
    CEventCreator* creator) {
    m_upgradeItems.clear();
    m_copmleteUpgradeVct.clear();
    m_upgradeItems = previewChipUpgradeEvents(targets, param, iface, creator);
    return m_upgradeItems;
}

std::vector<std::shared_ptr<CFwUpgradeBase>> CSubBoardSimulator::getChipUpgradeEvents() const {
    std::vector<std::shared_ptr<CFwUpgradeBase>> out;
    for (const auto& item : m_upgradeItems) {
        out.push_back(item.event);
    }
    return out;
}

bool CSubBoardSimulator::allChipUpgradeEventDone(std::shared_ptr<CBaseEvent> event,
                                                 std::vector<SRkUpgradeProcessor>& completed) {
    auto fw = std::dynamic_pointer_cast<CFwUpgradeBase>(event);
    if (!fw) {
        return false;
    }
    for (const auto& p : fw->GetUpgradeProcessor()) {
        for (auto it = m_upgradeItems.begin(); it != m_upgradeItems.end(); ++it) {
            const SRkUpgradeProcessor& t = it->target;
            if (t.slot == p.slot && t.boardType == p.boardType && t.programIdx == p.programIdx &&
                t.programType == p.programType && t.slot == GetSlot() &&
                t.boardType == static_cast<uint8_t>(GetBoardType()) && it->event == fw) {
                m_upgradeItems.erase(it);
                m_copmleteUpgradeVct.push_back(p);
                spdlog::info("m_copmleteUpgradeVct.push_back(UpgradeItem) slot{} board{} chipidx{}", p.slot,
                             p.boardType, p.allChipIdx.getValue());
                break;
            }
        }
    }
    if (m_upgradeItems.empty()) {
        completed = m_copmleteUpgradeVct;
        spdlog::info("upgradeItems = m_copmleteUpgradeVct size{}", m_copmleteUpgradeVct.size());
        return true;
    }
    return false;
}

void CSubBoardSimulator::eventDone(std::shared_ptr<CBaseEvent> event) {
    std::vector<SRkUpgradeProcessor> completed;
    if (!allChipUpgradeEventDone(event, completed)) {
        return;
    }
    spdlog::info("allChipUpgradeEventDone(event, compeletUpgrades) 111 slot{} board{} compeletUpgradesSize{}",
                 GetSlot(), static_cast<int>(GetBoardType()), completed.size());
    for (const auto& t : completed) {
        spdlog::info("allChipUpgradeEventDone(event, compeletUpgrades) 222 slot{} board{} chipidx{} {} {}",
                     t.slot, t.boardType, t.allChipIdx.getValue(), t.programType, t.programIdx.getValue());
        if (t.slot != GetSlot() || t.boardType != static_cast<uint8_t>(GetBoardType())) {
            continue;
        }
        auto v = GetChipVersionInfo(static_cast<EBoardChipType>(t.programType), t.programIdx, true);
        if (v && (v->statusFlags & 0x01u) != 0) {
            spdlog::info(
                "allChipUpgradeEventDone(event, compeletUpgrades) 333 slot{} board{} chipIdx{} "
                "compeletUpgradesSize{}",
                GetSlot(), static_cast<int>(GetBoardType()), t.allChipIdx.getValue(), completed.size());
        } else {
            spdlog::warn("allChipUpgradeEventDone chipType{} chipIdx{} recordMissing{} checkBit{}",
                         t.programType, t.programIdx.getValue(), !v.has_value(),
                         v ? (v->statusFlags & 0x01u) : 0);
        }
    }
}

void CSubBoardSimulator::resetChip(SAllChipIdx idx) {
    spdlog::info("CSubBoardSimulator::resetChip; {}", kLogSiteResetEnter);
    for (auto& kv : m_chipsSimluatorMap) {
        if (kv.first.allChipIdx == idx) {
            tagSEachFpgaVersion* v = kv.second->GetChipVersionInfo();
            if (v != nullptr) {
                spdlog::info("CSubBoardSimulator::resetChip {}", kLogSiteResetChip);
                v->majorVersion = 0;
                v->minorVersion = 0;
                v->field10 = 0;
                v->valid = 0;
            }
            return;
        }
    }
}
