#include "module/subBoard/CentralControlBoard/CCentralCentrolWorker.h"

#include <mutex>

#include <spdlog/spdlog.h>

namespace {
std::mutex& historyMutex() {
    static std::mutex m;
    return m;
}
std::vector<tagECentralControlCmdType>& history() {
    static std::vector<tagECentralControlCmdType> h;
    return h;
}
}  // namespace

void CCentralCentrolWorker::run() {
    switch (m_cmd) {
        case ECentralControlCmdType_PowerOn:
            spdlog::info("CCentralCentrolWorker::run power on, value {}", m_value);
            break;
        case ECentralControlCmdType_Reset:
            spdlog::info("CCentralCentrolWorker::run reset, value {}", m_value);
            break;
        default:
            spdlog::warn("CCentralCentrolWorker::run unknown command {}", static_cast<int>(m_cmd));
            return;
    }
    std::lock_guard<std::mutex> lock(historyMutex());
    history().push_back(m_cmd);
}

std::vector<tagECentralControlCmdType> CCentralCentrolWorker::commandsRun() {
    std::lock_guard<std::mutex> lock(historyMutex());
    return history();
}

void CCentralCentrolWorker::clearCommandsRun() {
    std::lock_guard<std::mutex> lock(historyMutex());
    history().clear();
}
