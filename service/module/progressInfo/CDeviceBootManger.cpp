#include "module/progressInfo/CDeviceBootManger.h"

#include <chrono>

#include <spdlog/spdlog.h>

#include "core/factory/CObjectFactory.h"
#include "platform/ByteOrder.h"
#include "platform/Clock.h"
#include "runtime/log/CLog.h"

namespace {

constexpr auto kStepWait = std::chrono::seconds(1);
// A finished step shows a little beyond its base value until the next cycle.
constexpr uint16_t kFinishedStepBonus = 1500;
// Share of the remaining distance closed per cycle, and the distance below which it snaps.
constexpr float kApproachFactor = 0.1f;
constexpr float kSnapDistance = 0.001f;

std::atomic<CDeviceBootManger*> g_current{nullptr};

}  // namespace

uint32_t CDetect0080::doDetect() {
    uint8_t* record = safeGetCastData(0, kBlockSize);
    if (record == nullptr) {
        return 0;
    }
    CDeviceBootManger* boot = m_owner != nullptr ? m_owner : CDeviceBootManger::current();
    uint8_t step = 0;
    uint16_t stepStatus = 0;
    uint16_t startup = startupStatus::kRunning;
    uint16_t progress = 0;
    if (boot != nullptr) {
        step = boot->getDeviceStartupStep();
        stepStatus = boot->getDeviceStartupStepStatus();
        startup = boot->getDeviceStartupStatus();
        progress = boot->getDeviceStartupProgress();
    }
    writeBlockHeader(record, m_detectCode, static_cast<uint16_t>(kBlockSize));
    record[kStepOffset] = step;
    bytes::putLE16(record + kStepStatusOffset, stepStatus);
    bytes::putLE16(record + kStartupStatusOffset, startup);
    bytes::putLE16(record + kProgressOffset, progress);
    spdlog::info("CDetect0080::doDetect class{} pDeviceStartupProcess->startupProgress{}", getClassName(),
                 progress);
    return kBlockSize;
}

REGISTER_CLASS_BY_NAME(CDetect0080);
REGISTER_CLASS_BY_NAME(CUpload0080);

CDeviceBootManger* CDeviceBootManger::current() {
    return g_current.load();
}

CDeviceBootManger::CDeviceBootManger()
    : IDataToHost("CDeviceBootManger"), m_push(std::make_unique<CUpload0080>("CUpload0080", this)) {
    addPushObj(m_push.get());
    g_current.store(this);
}

CDeviceBootManger::~CDeviceBootManger() {
    CDeviceBootManger* self = this;
    g_current.compare_exchange_strong(self, nullptr);
}

void CDeviceBootManger::setDeviceStartupProgress(uint16_t progress) {
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        m_progress = progress;
    }
    spdlog::info("CDeviceBootManger::setDeviceStartupProgress {}", progress);
}

uint16_t CDeviceBootManger::getDeviceStartupProgress() const {
    std::lock_guard<std::mutex> lock(m_stateMutex);
    return m_progress;
}

void CDeviceBootManger::setDeviceStartupStatus(uint16_t status) {
    std::lock_guard<std::mutex> lock(m_stateMutex);
    m_startupStatus = status;
}

uint16_t CDeviceBootManger::getDeviceStartupStatus() const {
    std::lock_guard<std::mutex> lock(m_stateMutex);
    return m_startupStatus;
}

uint8_t CDeviceBootManger::getDeviceStartupStep() const {
    std::lock_guard<std::mutex> lock(m_stateMutex);
    return m_step;
}

uint16_t CDeviceBootManger::getDeviceStartupStepStatus() const {
    std::lock_guard<std::mutex> lock(m_stateMutex);
    return m_stepStatus;
}

void CDeviceBootManger::setDeviceStartupStepInfo(EDeviceStartupStep step, uint16_t status) {
    std::lock_guard<std::mutex> lock(m_stateMutex);
    if (m_step == step && m_stepStatus == status) {
        return;
    }
    m_step = step;
    m_stepStatus = status;
    CLog::app_info("setDevicesStartUpStepStatus, step:{}, status:{}", static_cast<int>(step), status);
    // Lock order: state, then flag; the waiter is woken before the state lock is released so it
    // reads the pair it was woken for.
    std::lock_guard<std::mutex> flagLock(m_flagMutex);
    m_stepChanged = true;
    m_flagCv.notify_one();
}

bool CDeviceBootManger::waitUtilStartupInfoPush() {
    std::unique_lock<std::mutex> lock(m_flagMutex);
    bool changed = platform::clock().waitFor(m_flagCv, lock, kStepWait, [this] { return m_stepChanged; });
    m_stepChanged = false;
    return changed;
}

uint16_t CDeviceBootManger::baseProgressOfStep(uint8_t step) {
    switch (step) {
        case DEVICE_STARTUP_STEP_LOAD_PARAM:
            return 1000;
        case DEVICE_STARTUP_STEP_FPGA_LINK:
            return 2500;
        case DEVICE_STARTUP_STEP_BOARD_STATUS:
            return 4000;
        case DEVICE_STARTUP_STEP_BACK_BOARD:
            return 5500;
        case DEVICE_STARTUP_STEP_SLOT_CARDS:
            return 7000;
        case DEVICE_STARTUP_STEP_IP_CONFIG:
            return 7500;
        case DEVICE_STARTUP_STEP_PARAM_TO_FPGA:
            return 9000;
        case DEVICE_STARTUP_STEP_STATION_LOGO:
        case DEVICE_STARTUP_STEP_BACKGROUND:
        case DEVICE_STARTUP_STEP_OSD:
            return kStartupProgressComplete;
        default:
            return 0;
    }
}

uint16_t CDeviceBootManger::nextProgress(uint16_t current, uint8_t step, uint16_t stepStatus, bool changed) {
    uint16_t base = baseProgressOfStep(step);
    if (base == 0) {
        return current;
    }
    int target = base;
    if (changed && stepStatus != startupStatus::kRunning) {
        target = std::min<int>(base + kFinishedStepBonus, kStartupProgressComplete);
    }
    float p = static_cast<float>(current);
    float distance = static_cast<float>(target) - p;
    if (distance < kSnapDistance) {
        return static_cast<uint16_t>(target);
    }
    float next = p + kApproachFactor * distance;
    return static_cast<uint16_t>(next);
}
