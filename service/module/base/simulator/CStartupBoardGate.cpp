#include "module/base/simulator/CStartupBoardGate.h"

#include <chrono>

#include <spdlog/spdlog.h>

#include "runtime/log/CLog.h"

namespace {
constexpr const char* kTypeName = "CDeviceSimulatorHelper";
}

CStartupBoardGate::CStartupBoardGate(CDeviceBootManger& boot, SHooks hooks)
    : m_boot(boot), m_hooks(std::move(hooks)) {}

void CStartupBoardGate::Frame0AUpdateData(const Sweep& frames) {
    if (frames.size() >= kFullSweepFrames) {
        ++m_fullSweepCnt;
    }
    if (++m_sweepCnt <= kDroppedFirstSweeps) {
        return;
    }
    if (m_initRunning.load() && !m_initDone.load()) {
        spdlog::info("{}::{}, dont handle 0a frame", kTypeName, "Frame0AUpdateData");
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    if (m_hooks.forwardSweep) {
        m_hooks.forwardSweep(frames);
    }
    if (m_paramInited.load() && m_hooks.dealVsyncChange) {
        m_hooks.dealVsyncChange();
    }
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
            .count();
    if (ms < kSlowSweepMs) {
        spdlog::debug("{}::{} durTime={} ms", kTypeName, "Frame0AUpdateData", ms);
    } else {
        spdlog::warn("{}::{} durTime={} ms", kTypeName, "Frame0AUpdateData", ms);
    }
    if (!m_paramInited.load() && CheckBackBoardInfo() && CheckSubBoardInfo()) {
        CLog::app_info("{}::{}, paramInited=true", kTypeName, "Frame0AUpdateData");
        m_paramInited = true;
        m_initRunning = true;
        m_initDone = false;
        if (m_hooks.queueParamInit) {
            m_hooks.queueParamInit();
        }
    }
}

void CStartupBoardGate::DetectFpgaBoardInfo() {
    if (m_detectDone) {
        return;
    }
    const uint8_t step = m_boot.getDeviceStartupStep();
    const uint16_t status = m_boot.getDeviceStartupStepStatus();
    if (step == DEVICE_STARTUP_STEP_LOAD_PARAM && status == startupStatus::kDone) {
        report(DEVICE_STARTUP_STEP_FPGA_LINK, startupStatus::kRunning);
    } else if (step == DEVICE_STARTUP_STEP_FPGA_LINK && status == startupStatus::kDone) {
        report(DEVICE_STARTUP_STEP_BOARD_STATUS, startupStatus::kRunning);
    } else if (step == DEVICE_STARTUP_STEP_FPGA_LINK && status == startupStatus::kRunning) {
        if (m_hooks.fpgaInterfaceUp && m_hooks.fpgaInterfaceUp()) {
            report(DEVICE_STARTUP_STEP_FPGA_LINK, startupStatus::kDone);
        } else if (m_checkInterfaceCnt >= kInterfaceTicks) {
            report(DEVICE_STARTUP_STEP_FPGA_LINK, startupStatus::kStepFailed);
        } else {
            ++m_checkInterfaceCnt;
        }
    } else if (step == DEVICE_STARTUP_STEP_BOARD_STATUS && status == startupStatus::kRunning) {
        if (m_fullSweepCnt.load() >= 1) {
            report(DEVICE_STARTUP_STEP_BOARD_STATUS, startupStatus::kDone);
            m_detectDone = true;
        } else if (m_check0aFrameCnt >= kStatusTicks) {
            report(DEVICE_STARTUP_STEP_BOARD_STATUS, startupStatus::kStepFailed);
        } else {
            ++m_check0aFrameCnt;
        }
    }
}

bool CStartupBoardGate::CheckBackBoardInfo() {
    if (m_backBoardDone) {
        return true;
    }
    const bool startup = m_hooks.startupWorkActive && m_hooks.startupWorkActive();
    if (startup && m_boot.getDeviceStartupStep() == DEVICE_STARTUP_STEP_BOARD_STATUS &&
        m_boot.getDeviceStartupStepStatus() == startupStatus::kDone) {
        report(DEVICE_STARTUP_STEP_BACK_BOARD, startupStatus::kRunning);
    }
    if (m_boot.getDeviceStartupStep() != DEVICE_STARTUP_STEP_BACK_BOARD) {
        return false;
    }
    if (m_backBoardCnt >= kBackBoardSweeps) {
        m_backBoardDone = true;
        report(DEVICE_STARTUP_STEP_BACK_BOARD, startupStatus::kStepFailed);
        return true;
    }
    ++m_backBoardCnt;
    const auto back = m_hooks.backBoardReady ? m_hooks.backBoardReady() : std::make_pair(false, false);
    if (back.first && back.second) {
        m_backBoardDone = true;
        report(DEVICE_STARTUP_STEP_BACK_BOARD, startupStatus::kDone);
        return true;
    }
    if (m_backBoardCnt >= kBackBoardErrorFrom) {
        CLog::sys_error(
            "{}", back.first ? "CheckBackBoardInfo, bbs not Ready" : "CheckBackBoardInfo, bbs is nullptr");
    }
    return false;
}

bool CStartupBoardGate::CheckSubBoardInfo() {
    if (m_subBoardDone) {
        return true;
    }
    const bool startup = m_hooks.startupWorkActive && m_hooks.startupWorkActive();
    if (startup && m_boot.getDeviceStartupStep() == DEVICE_STARTUP_STEP_BACK_BOARD &&
        m_boot.getDeviceStartupStepStatus() != startupStatus::kRunning) {
        report(DEVICE_STARTUP_STEP_SLOT_CARDS, startupStatus::kRunning);
    }
    if (m_boot.getDeviceStartupStep() != DEVICE_STARTUP_STEP_SLOT_CARDS) {
        return false;
    }
    const auto boards =
        m_hooks.ioBoardsReady ? m_hooks.ioBoardsReady() : std::make_pair<size_t, size_t>(0, 0);
    if (m_subBoardCnt > kSubBoardSweeps) {
        m_subBoardDone = true;
        report(DEVICE_STARTUP_STEP_SLOT_CARDS, startupStatus::kStepFailed);
        CLog::sys_error("CheckSubBoardInfo, linkBoardCnt={}, ioBoards.size={}", boards.first, boards.second);
        return true;
    }
    ++m_subBoardCnt;
    if (boards.second <= boards.first) {
        m_subBoardDone = true;
        report(DEVICE_STARTUP_STEP_SLOT_CARDS, startupStatus::kDone);
        return true;
    }
    return false;
}
