#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <shared_mutex>
#include <unordered_map>
#include <vector>

#include "module/subBoard/base/SubBoardDefine.h"
#include "module/subBoard/voltageMonitor/voltageMonitor.h"

class CDeviceSimulator;
struct SFrameWrapper;

// One DDR chip of a board as the FPGA last reported it.
struct tagDDRItem {
    uint8_t ddrIdx = 0;
    uint8_t status = 0;
    uint8_t valid = 0;
};

// DDR state of the output boards and the back board, taken from the board-status frames.
class CDDRMonitor {
  public:
    static constexpr size_t kStatusOffset = 220;
    static constexpr size_t kBackBoardStatusOffset = 432;
    static constexpr size_t kOutputBoardItems = 4;
    static constexpr size_t kBackBoardItems = 1;
    static constexpr size_t kFrameHeaderSize = 24;
    static constexpr size_t kRecordsLenOffset = 22;
    static constexpr size_t kRecordCommonSize = 32;
    // Record kinds that carry the DDR bytes (bit 9 is ignored).
    static constexpr uint16_t kDdrRecordKind = 0x1301;
    static constexpr uint16_t kDdrRecordKindMask = 0x0200;

    explicit CDDRMonitor(CDeviceSimulator* device);

    static std::vector<tagDDRItem> InitDDRItemList(const SBoard& board);
    bool RegisterBoard(const SBoard& board);
    void UnregisterBoard(const SBoard& board);
    bool parseFrame(const std::shared_ptr<SFrameWrapper>& frame);
    bool parseFrame(const uint8_t* frame, size_t size);
    bool UpdateDDRStatus(const SBoard& board, const uint8_t* record, uint16_t length);
    bool GetDDRStatus(const SBoard& board, std::vector<tagDDRItem>& out) const;
    size_t boardCount() const;

  private:
    mutable std::shared_mutex m_lock;
    std::unordered_map<SBoard, std::vector<tagDDRItem>, SBoardKeyHash> m_insertBoardDDRStatus;
    CDeviceSimulator* m_device;
};
