#include "module/base/upgrade/dataToHost/upgradeDetectAnswer.h"

#include <algorithm>
#include <cstring>

#include <spdlog/spdlog.h>

#include "core/factory/CObjectFactory.h"
#include "core/interface/CDataManager.h"
#include "module/base/detectAnswer/CHostToArmFrame000100.h"
#include "module/base/simulator/CDeviceSimulatorHelper.h"
#include "module/base/upgrade/CUpgradeFileProcess.h"
#include "module/base/upgrade/CUpgradeManager.h"
#include "module/subBoard/base/CSubBoardDirectory.h"
#include "module/subBoard/base/CSubBoardSimulator.h"
#include "platform/ByteOrder.h"
#include "runtime/app/CCenterManager.h"

REGISTER_CLASS_BY_NAME(CDetect006d);
REGISTER_CLASS_BY_NAME(CUpload006d);
REGISTER_CLASS_BY_NAME(CDetect006e);
REGISTER_CLASS_BY_NAME(CUpload006e);
REGISTER_CLASS_BY_NAME(CDetect00d6);
REGISTER_CLASS_BY_NAME(CUpload00d6);

namespace {

constexpr const char* kAssertSource = "module/base/upgrade/dataToHost/upgradeDetectAnswer";

CUpgradeFileProcess* fileProcess() {
    CDeviceSimulatorHelper* helper = CDeviceSimulatorHelper::current();
    return helper != nullptr ? helper->getUDiskUpgrade() : nullptr;
}

void putMagic(uint8_t* block, uint16_t code) {
    std::memcpy(block, IDataToHost::kMagic, sizeof(IDataToHost::kMagic));
    bytes::putLE16(block + 4, code);
}

}  // namespace

// ---- front-panel flash frames ----

COpFlash& COpFlash::GetInstance() {
    static COpFlash instance;
    return instance;
}

std::vector<uint8_t> COpFlash::buildFrontPanelFrame(uint16_t length, const uint8_t* record) {
    if (record == nullptr || length < kHeadSize + kTrailSize || length - kHeadSize > kBufferSize) {
        return {};
    }
    const size_t frameLen = static_cast<size_t>(length) - kTrailSize;
    std::vector<uint8_t> frame(frameLen, 0);
    frame[0] = kMark;
    bytes::putLE16(frame.data() + 3, static_cast<uint16_t>(frameLen));
    std::memcpy(frame.data() + kHeadSize, record, static_cast<size_t>(length) - kHeadSize - kTrailSize);
    return frame;
}

void COpFlash::OpFrontPanelFlash(uint16_t length, const uint8_t* record, uint8_t /*unused*/) {
    if (record == nullptr) {
        return;
    }
    std::vector<uint8_t> bytes = buildFrontPanelFrame(length, record);
    if (bytes.empty()) {
        spdlog::error("OpFrontPanelFlash refuses a record of length {}", length);
        return;
    }
    auto frame = std::make_shared<SFrameWrapper>();
    frame->assign(bytes.data(), bytes.size());
    frame->channelType = FrameChannelType_ATFA_RS232;
    frame->interface = tagSInterface{};
    spdlog::info("OpFrontPanelFlash operation: {}", frame->toString());
    if (CDataManager* dm = CCenterManager::getInstance().getDataManager()) {
        dm->setOutputFrame(frame);
    }
}

// ---- 006d ----

uint32_t CDetect006d::doDetect() {
    uint32_t offset = 0;
    uint8_t* header = nextRecord(offset, kHeaderSize, "tagSSUpgradeStatus");
    if (header == nullptr) {
        return 0;
    }
    CUpgradeFileProcess* files = fileProcess();
    putMagic(header, kCode);
    bytes::putLE32(header + 8, kRecordSize);
    header[12] = 0;
    header[13] = files != nullptr ? files->getUnPackStatus() : 0;
    header[14] = (files != nullptr && files->getIsUpgrading()) ? 1 : 0;
    const uint32_t typeError = files != nullptr ? files->getTypeError() : 0;
    bytes::putLE16(header + 15, static_cast<uint16_t>(typeError & 0xFFFFu));
    header[17] = static_cast<uint8_t>((typeError >> 16) & 0xFFu);
    const uint32_t remain = files != nullptr ? files->getRemainSeconds() : 0;
    bytes::putLE16(header + 20, static_cast<uint16_t>(remain));
    const size_t ftpLen = std::min(std::strlen(kFtpAddress), kFtpMax);
    std::memcpy(header + kFtpOffset, kFtpAddress, ftpLen);
    spdlog::info("CArmToHostAnswer::detect6d() pHeader->upgradeRun {}", header[14]);

    const CUpgradeFileProcess::UpgradeMap upgrades =
        files != nullptr ? files->getUpgrade() : CUpgradeFileProcess::UpgradeMap{};
    uint32_t sum = 0;
    for (const auto& [target, process] : upgrades) {
        uint8_t* rec = nextRecord(offset, kRecordSize, "tagSSChipInfo");
        if (rec == nullptr) {
            break;
        }
        const auto progress = static_cast<uint16_t>(std::min<uint32_t>(process.progress * 100u, 0xFFFFu));
        bytes::putLE16(rec, static_cast<uint16_t>(target.slot));
        rec[2] = target.boardType;
        rec[4] = target.programType;
        rec[5] = target.programIdx.getValue();
        rec[6] = process.result;
        bytes::putLE16(rec + 7, progress);
        rec[9] = target.boardType2 != 0 ? target.boardType2 : target.boardType;
        ++header[12];
        sum += progress;
        spdlog::info(
            "upgrade debug detect6d() slot{} board{} chipInfo->chipType{} chipIdx{} "
            "chipInfo->upgradePercent{} "
            "chipInfo->upgradeResult{}",
            target.slot, target.boardType, target.programType, target.programIdx.getValue(), progress,
            process.result);
    }
    if (!upgrades.empty()) {
        const auto mean = static_cast<uint16_t>(sum / upgrades.size());
        bytes::putLE16(header + 18, mean);
        spdlog::info("CArmToHostAnswer::detect6d() pHeader->upgradeRun {} {} nowPrecent{}", header[14],
                     remain, mean);
    }
    bytes::putLE16(header + 6, static_cast<uint16_t>(offset));
    return offset;
}

// ---- 006e ----

uint32_t CDetect006e::doDetect() {
    spdlog::info("CArmToHostAnswer::detect6e");
    uint32_t offset = 0;
    uint8_t* header = nextRecord(offset, kHeaderSize, "tagSSInfoFromFile");
    if (header == nullptr) {
        spdlog::error("ASSERT_PRINTF: {} {}:{}", "", kAssertSource, __LINE__);
        return 0;
    }
    putMagic(header, kCode);
    bytes::putLE32(header + 8, kRecordSize);
    header[12] = 0;
    for (CSubBoardSimulator* board : subBoardDirectory::boards(true)) {
        for (const auto& [key, chip] : board->getChipSimluators()) {
            const tagSEachFpgaVersion* version = chip->GetChipVersionInfo();
            if (version == nullptr) {
                continue;
            }
            for (const auto& [status, pack] : chip->GetFirmwareStatus()) {
                uint8_t* rec = nextRecord(offset, kRecordSize, "SChipFirmwarePackInfo");
                if (rec == nullptr) {
                    spdlog::error("ASSERT_PRINTF: {} {}:{}", "", kAssertSource, __LINE__);
                    break;
                }
                if (pack != nullptr) {
                    rec[0] = static_cast<uint8_t>(board->GetBoardType());
                    rec[1] = static_cast<uint8_t>(CFwFileUnpack::chipTypeParse(pack->chipType));
                    rec[2] = version->sameTypeChipIdx;
                    rec[3] = static_cast<uint8_t>(pack->header.majorVersion & 0xFFu);
                    rec[4] = static_cast<uint8_t>(pack->header.minorVersion & 0xFFu);
                    bytes::putLE16(rec + 5, pack->header.svnNumber);
                    bytes::putLE16(rec + 8, board->GetSlot());
                    rec[20] = static_cast<uint8_t>(pack->boardType);
                    spdlog::info("ChipInfoFromFile->slot {} ChipInfoFromFile->board{} chipIdx{} svnNumer{}",
                                 board->GetSlot(), static_cast<int>(board->GetBoardType()),
                                 version->allChipIdx, pack->header.svnNumber);
                }
                rec[7] = version->reserved[0];
                bytes::putLE16(rec + 10, static_cast<uint16_t>(status));
                spdlog::info("detect6e slot{} board{} chipIdx{} sChipUnpackStatus{}", board->GetSlot(),
                             static_cast<int>(board->GetBoardType()), version->allChipIdx,
                             static_cast<int>(status));
                ++header[12];
            }
        }
    }
    CUpgradeFileProcess* files = fileProcess();
    if (files == nullptr || !files->getUDiskExitFlag()) {
        header[13] = kUsbNone;
    } else {
        header[13] = files->getUpgradeFileExist() ? kUsbFileFound : kUsbNoFile;
    }
    header[14] = files != nullptr ? files->GetCopyFinishFlag() : 0;
    header[15] = files != nullptr ? files->getUnPackStatus() : 0;
    bytes::putLE16(header + 6, static_cast<uint16_t>(offset));
    return offset;
}

// ---- 00d6 ----

std::vector<SRkUpgradeProcessor> CDetect00d6::readSelection(const uint8_t* block, size_t sent) {
    std::vector<SRkUpgradeProcessor> out;
    if (block == nullptr || sent <= kRecordSizeOffset) {
        return out;
    }
    const uint8_t count = block[kCountOffset];
    const size_t stride = std::max<size_t>(block[kRecordSizeOffset], kMinRecordStride);
    for (size_t i = 0; i < count; ++i) {
        const size_t at = kRecordsOffset + i * stride;
        // Only records the host really sent are taken.
        if (at + kMinRecordStride > sent) {
            spdlog::warn("CDetect00d6 selection announces {} records, {} bytes sent", count, sent);
            break;
        }
        SRkUpgradeProcessor t;
        t.slot = bytes::getLE16(block + at);
        t.boardType = block[at + 2];
        t.programType = block[at + 4];
        t.programIdx = SSameTypeChipIdx(block[at + 5]);
        t.boardType2 = t.boardType;
        out.push_back(t);
    }
    return out;
}

uint32_t CDetect00d6::getForecastUpgradeTime() {
    const uint8_t* block = m_detectData;
    size_t sent = 0;
    if (m_queryHandler != nullptr) {
        block = m_queryHandler->getDetectData();
        sent = m_queryHandler->getSentDetectLength();
    }
    const std::vector<SRkUpgradeProcessor> targets = readSelection(block, sent);
    for (const auto& t : targets) {
        spdlog::info("pFileProccess->setSelectItems slot_number{} board{} programType{} program_index{}",
                     t.slot, t.boardType, t.programType, t.programIdx.getValue());
    }
    spdlog::info("pFileProccess->setSelectItems(infoMasks, m_cmdID, m_pfw->interfaceInfo);");
    CUpgradeManager* manager = CCenterManager::getInstance().getUpgradeManager();
    if (manager == nullptr) {
        return 0;
    }
    tagSInterface iface = m_frame ? m_frame->interface : tagSInterface {};
    CDeviceSimulatorHelper* helper = CDeviceSimulatorHelper::current();
    if (manager->isUpgrading()) {
        // Building the forecast queue would replace the running upgrade's queue and clear its
        // flags; a scratch manager gives the same estimate and leaves the running one alone.
        auto forecast = CUpgradeManager::makeForecast();
        forecast->createFwUpgrade(targets, iface);
        forecast->preAddUpgradeEvent();
        const uint32_t seconds = forecast->CalculateActualRemainTime();
        spdlog::info("CDetect00d6 forecast while an upgrade runs: {}", seconds);
        return seconds;
    }
    manager->setRunUpgrade(false);
    manager->createFwUpgrade(targets, iface);
    manager->preAddUpgradeEvent();
    const uint32_t seconds = manager->CalculateActualRemainTime();
    if (helper != nullptr) {
        helper->setDeviceWorkStatus(EDeviceWorkStatus_Upgrade, 0);
    }
    manager->setUpgradeStarted(false);
    return seconds;
}

uint32_t CDetect00d6::doDetect() {
    uint32_t offset = 0;
    uint8_t* block = nextRecord(offset, kSize, "CDetect00d6");
    if (block == nullptr) {
        return 0;
    }
    putMagic(block, kCode);
    const uint32_t seconds = getForecastUpgradeTime();
    bytes::putLE16(block + 8, static_cast<uint16_t>(seconds & 0xFFFFu));
    spdlog::info("CArmToHostAnswer::detect00d6 {}", static_cast<uint16_t>(seconds & 0xFFFFu));
    bytes::putLE16(block + 6, static_cast<uint16_t>(kSize));
    return kSize;
}
