#include "module/base/upgrade/CFwUpgradeBase.h"

#include "module/subBoard/base/SubBoardDefine.h"

namespace {
uint32_t ceilDiv(uint32_t a, uint32_t b) {
    return a / b + (a % b != 0 ? 1u : 0u);
}
constexpr uint8_t kCentralControlBoard = 250;
}  // namespace

void CFwUpgradeBase::updateUpgradeTime(uint32_t length) {
    uint32_t eraseCount = 0;
    uint32_t writeInterval = kWriteIntervalMs;
    uint32_t verify = 0;
    if (m_pack != nullptr) {
        length = m_pack->header.dataLen;
        const EBoardChipType chip = CFwFileUnpack::chipTypeParse(m_pack->chipType);
        if (chip == EBoardChipType_FPGA) {
            eraseCount = length / kEraseBlockSize;
            verify = kVerifyWaitMs + kVerifyFpgaMs + kVerifyExtraMs;
        } else {
            eraseCount = ceilDiv(length, kEraseBlockSize);
            verify = kVerifyWaitMs + kVerifyOtherMs + kVerifyExtraMs;
            if (chip == EBoardChipType_ARM) {
                writeInterval = kArmWriteIntervalMs;
                if (m_pack->boardType == kCentralControlBoard && m_pack->chipIdx == 0) {
                    writeInterval = kCentralControlWriteIntervalMs;
                } else if (m_pack->boardType == ESubBoardID_IpInput && m_pack->chipIdx == 1) {
                    writeInterval = kIpInputWriteIntervalMs;
                }
            }
        }
    } else {
        eraseCount = ceilDiv(length, kEraseBlockSize);
    }
    const uint32_t writeCount = ceilDiv(length, kWriteChunkSize);
    const uint32_t total =
        kEraseBaseMs + kEraseBlockMs * eraseCount + verify + writeInterval * writeCount + kClosingMs;
    m_totalTimeMs = total;
    m_remainTimeMs = total;
}

bool CFwUpgradeBase::isUpgradingFontPanel() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& target : m_targets) {
        if (target.boardType == ESubBoardID_FrontPanel) {
            return true;
        }
    }
    return false;
}
