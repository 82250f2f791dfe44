#include "module/audio/CAudioWorker.h"

#include <mutex>

#include <spdlog/spdlog.h>

namespace {
std::mutex& historyMutex() {
    static std::mutex m;
    return m;
}
std::vector<EAudioCmdType>& history() {
    static std::vector<EAudioCmdType> h;
    return h;
}
}  // namespace

void CAudioWorker::run() {
    switch (m_cmd) {
        case EAudioCmdType_PowerOn:
            spdlog::info("CAudioWorker::run power on, value {}", m_value);
            break;
        default:
            spdlog::warn("CAudioWorker::run unknown command {}", static_cast<int>(m_cmd));
            return;
    }
    std::lock_guard<std::mutex> lock(historyMutex());
    history().push_back(m_cmd);
}

std::vector<EAudioCmdType> CAudioWorker::commandsRun() {
    std::lock_guard<std::mutex> lock(historyMutex());
    return history();
}

void CAudioWorker::clearCommandsRun() {
    std::lock_guard<std::mutex> lock(historyMutex());
    history().clear();
}
