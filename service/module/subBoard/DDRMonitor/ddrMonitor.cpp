#include "module/subBoard/DDRMonitor/ddrMonitor.h"

#include <mutex>

#include <spdlog/spdlog.h>

#include "core/frame/SFrameWrapper.h"
#include "module/base/simulator/CDeviceSimulator.h"
#include "platform/ByteOrder.h"

namespace {

constexpr const char* kSource = "module/subBoard/DDRMonitor/ddrMonitor";

void assertLog(int position) {
    spdlog::error("ASSERT_PRINTF: {} {}:{}", "", kSource, position);
}

}  // namespace

CDDRMonitor::CDDRMonitor(CDeviceSimulator* device) : m_device(device) {}

std::vector<tagDDRItem> CDDRMonitor::InitDDRItemList(const SBoard& board) {
    const size_t n = board.boardType == ESubBoardID_BackBoard ? kBackBoardItems : kOutputBoardItems;
    std::vector<tagDDRItem> items(n);
    for (size_t i = 0; i < n; ++i) {
        items[i].ddrIdx = static_cast<uint8_t>(i);
    }
    return items;
}

bool CDDRMonitor::RegisterBoard(const SBoard& board) {
    CSubBoardSimulator* model = m_device != nullptr ? m_device->getSubBoardSimulator<CSubBoardSimulator*>(
                                                          board.slot, board.boardType, false)
                                                    : nullptr;
    if (model == nullptr) {
        spdlog::info("CDDRMonitor::RegisterBoard:{} Register failed, slot:{}, type:{}", 1, board.slot,
                     static_cast<int>(board.boardType));
        return false;
    }
    const EBoardSET family = model->GetBoardSet();
    if (family != EBoardSET_Output && family != EBoardSET_BackBoard) {
        return false;
    }
    std::unique_lock<std::shared_mutex> lock(m_lock);
    if (m_insertBoardDDRStatus.count(board) != 0) {
        return false;
    }
    m_insertBoardDDRStatus.emplace(board, InitDDRItemList(board));
    spdlog::info("CDDRMonitor::RegisterBoard:{} slot:{}, type:{}, m_insertBoardDDRStatus size:{}", 2,
                 board.slot, static_cast<int>(board.boardType), m_insertBoardDDRStatus.size());
    return true;
}

void CDDRMonitor::UnregisterBoard(const SBoard& board) {
    std::unique_lock<std::shared_mutex> lock(m_lock);
    if (m_insertBoardDDRStatus.erase(board) != 0) {
        spdlog::info("CDDRMonitor::UnregisterBoard:{} slot:{}, type:{}, m_insertBoardDDRStatus size:{}", 3,
                     board.slot, static_cast<int>(board.boardType), m_insertBoardDDRStatus.size());
    }
}

bool CDDRMonitor::parseFrame(const std::shared_ptr<SFrameWrapper>& frame) {
    if (!frame || !frame->data) {
        return false;
    }
    return parseFrame(frame->data.get(), static_cast<size_t>(frame->bufferSize));
}

bool CDDRMonitor::parseFrame(const uint8_t* frame, size_t size) {
    if (size < kFrameHeaderSize) {
        assertLog(4);
        return false;
    }
    const size_t payload = bytes::getLE16(frame + kRecordsLenOffset);
    if (size < kFrameHeaderSize + payload) {
        assertLog(5);
        return false;
    }
    size_t offset = kFrameHeaderSize;
    size_t remaining = payload;
    bool first = true;
    SBoard key;
    while (remaining > kRecordCommonSize - 1) {
        const uint8_t* r = frame + offset;
        const uint16_t len = bytes::getLE16(r);
        if (remaining < len) {
            assertLog(6);
            return false;
        }
        const uint16_t extra = bytes::getLE16(r + 30);
        if (len < kRecordCommonSize + extra || len == 0) {
            return false;
        }
        if (first) {
            key = SBoard(bytes::getLE16(r + 2), static_cast<ESubBoardID>(r[8]));
            first = false;
        }
        const uint16_t kind = bytes::getLE16(r + 6);
        const uint8_t chip = r[9];
        if (key.boardType == ESubBoardID_BackBoard && (chip == 1 || chip == 2)) {
            return UpdateDDRStatus(SBoard(key.slot, ESubBoardID_BackBoard), r, len);
        }
        if ((kind | kDdrRecordKindMask) == kDdrRecordKind) {
            return UpdateDDRStatus(key, r, len);
        }
        remaining -= len;
        offset += len;
    }
    return false;
}

bool CDDRMonitor::UpdateDDRStatus(const SBoard& board, const uint8_t* record, uint16_t length) {
    std::unique_lock<std::shared_mutex> lock(m_lock);
    auto it = m_insertBoardDDRStatus.find(board);
    if (it == m_insertBoardDDRStatus.end()) {
        return false;
    }
    size_t offset = board.boardType == ESubBoardID_BackBoard ? kBackBoardStatusOffset : kStatusOffset;
    for (auto& item : it->second) {
        if (offset >= length) {
            spdlog::error("CDDRMonitor::UpdateDDRStatus:{} slot:{}, type:{}, size:{}, offset:{}, dataLen:{}",
                          7, board.slot, static_cast<int>(board.boardType), m_insertBoardDDRStatus.size(),
                          offset, length);
            break;
        }
        item.status = record[offset];
        item.valid = 1;
        ++offset;
    }
    return true;
}

bool CDDRMonitor::GetDDRStatus(const SBoard& board, std::vector<tagDDRItem>& out) const {
    std::shared_lock<std::shared_mutex> lock(m_lock);
    auto it = m_insertBoardDDRStatus.find(board);
    if (it == m_insertBoardDDRStatus.end()) {
        return false;
    }
    out = it->second;
    return true;
}

size_t CDDRMonitor::boardCount() const {
    std::shared_lock<std::shared_mutex> lock(m_lock);
    return m_insertBoardDDRStatus.size();
}
