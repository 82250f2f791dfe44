#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "module/subBoard/base/SubBoardDefine.h"

class CDeviceSimulator;
struct SFrameWrapper;

// One supply rail of a board.
struct tagVoltageItem {
    std::string name;
    double normalVoltage = 0.0;
    double maxVoltage = 0.0;
    double minVoltage = 0.0;
    double currentVoltage = 0.0;
    uint8_t oscillation = 5;
    uint16_t offset = 0;
    // Judgement of the reading; the monitor itself does not compare with the limits.
    uint8_t status = 0;
};

struct SBoardKeyHash {
    size_t operator()(const SBoard& b) const {
        return static_cast<size_t>(b.slot) * 256 + static_cast<size_t>(b.boardType);
    }
};

using VoltageTable = std::unordered_map<SBoard, std::vector<tagVoltageItem>, SBoardKeyHash>;

// Keeps the supply-rail readings of every board present: which rails a board type has, where
// their readings sit in its status record and their limits come from a configuration file; the
// readings come from the FPGA's board-status packets.
class CVoltageMonitor {
  public:
    static constexpr const char* kConfigFile = "/data/local/videoProcessor/config/boardVoltage.json";

    explicit CVoltageMonitor(CDeviceSimulator* device);

    void Init();
    std::map<uint8_t, std::vector<tagVoltageItem>> LoadConfigFromFile();

    bool RegisterBoard(const SBoard& board);
    void UnregisterBoard(const SBoard& board);

    // One packet of a board-status report (24-byte header, then the records).
    bool parseFrame(const uint8_t* packet, size_t length);
    bool UpdateVoltages(const SBoard& board, const uint8_t* record, size_t length);

    bool GetVoltages(const SBoard& board, std::vector<tagVoltageItem>& out) const;
    bool GetAllVoltages(VoltageTable& out) const;

    // Volts of a reading: whole volts in the first byte, 1/256ths in the second.
    static double rawToVolts(uint16_t raw);

  private:
    CDeviceSimulator* m_device;
    std::map<uint8_t, std::vector<tagVoltageItem>> m_allBoardVolConfig;
    VoltageTable m_boards;
    mutable std::shared_mutex m_lock;
};
