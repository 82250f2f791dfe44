#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "module/progressInfo/CDeviceBootManger.h"

struct SFrameWrapper;

// The start-up board checks of the device data: it decides start-up steps 2 to 5 (FPGA link up,
// board-status reports arriving, back board ready, slot cards ready), gates every board-status
// report on its way to the device model, and queues the one parameter initialisation once the
// boards are there. The device data wire it to the device model, the worker pool and the link.
class CStartupBoardGate {
  public:
    using Sweep = std::vector<std::shared_ptr<SFrameWrapper>>;

    struct SHooks {
        // The device model takes the report.
        std::function<void(const Sweep&)> forwardSweep;
        // Vsync check of all output groups.
        std::function<void()> dealVsyncChange;
        // The FPGA-side Ethernet interface is up and running.
        std::function<bool()> fpgaInterfaceUp;
        // First available back board: none, or whether it is ready.
        std::function<std::pair<bool, bool>()> backBoardReady;
        // Available input/output boards: ready count and total.
        std::function<std::pair<size_t, size_t>()> ioBoardsReady;
        // Work status 1 (start-up) is active.
        std::function<bool()> startupWorkActive;
        // Queues the parameter initialisation event on the worker pool.
        std::function<void()> queueParamInit;
    };

    static constexpr size_t kFullSweepFrames = 10;
    static constexpr uint64_t kDroppedFirstSweeps = 4;
    static constexpr int32_t kInterfaceTicks = 120;
    static constexpr int32_t kStatusTicks = 120;
    static constexpr int32_t kBackBoardSweeps = 60;
    static constexpr int32_t kBackBoardErrorFrom = 31;
    static constexpr int32_t kSubBoardSweeps = 59;
    static constexpr int64_t kSlowSweepMs = 100;

    CStartupBoardGate(CDeviceBootManger& boot, SHooks hooks);

    // One complete board-status report from the FPGA (data-manager thread).
    void Frame0AUpdateData(const Sweep& frames);
    // Steps 1 to 3, once per tick (tick thread).
    void DetectFpgaBoardInfo();
    bool CheckBackBoardInfo();
    bool CheckSubBoardInfo();

    int64_t getFullSweepCount() const { return m_fullSweepCnt.load(); }
    bool isParamInited() const { return m_paramInited.load(); }
    // Set while the parameter initialisation runs; cleared by its end.
    std::atomic<bool>& initRunning() { return m_initRunning; }
    std::atomic<bool>& initDone() { return m_initDone; }

  private:
    void report(EDeviceStartupStep step, uint16_t status) { m_boot.setDeviceStartupStepInfo(step, status); }

    CDeviceBootManger& m_boot;
    SHooks m_hooks;
    std::atomic<int64_t> m_fullSweepCnt{0};
    uint64_t m_sweepCnt = 0;
    std::atomic<bool> m_paramInited{false};
    std::atomic<bool> m_initRunning{false};
    std::atomic<bool> m_initDone{false};
    bool m_detectDone = false;
    int32_t m_checkInterfaceCnt = 0;
    int32_t m_check0aFrameCnt = 0;
    bool m_backBoardDone = false;
    int32_t m_backBoardCnt = 0;
    bool m_subBoardDone = false;
    int32_t m_subBoardCnt = 0;
};
