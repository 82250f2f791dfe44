#include "api/DataActiveUpdateManager.h"

#include <chrono>
#include <cstdio>
#include <exception>

#include "platform/LogCrossPlatform.h"

CDataActiveUpdateManager* CDataActiveUpdateManager::getInstance() {
    static CDataActiveUpdateManager instance;
    return &instance;
}

CDataActiveUpdateManager::CDataActiveUpdateManager() : m_worker([this] { run(); }) {}

CDataActiveUpdateManager::~CDataActiveUpdateManager() {
    // The exit message queues behind every update, so each is delivered or dropped first.
    SUpdateMessage exit;
    exit.bExit = true;
    m_queue.push(exit);
    if (m_worker.joinable()) {
        m_worker.join();
    }
}

void CDataActiveUpdateManager::RegisterCallback(QRDDataActiveUpdateCallback callback) {
    qrdlog(0, "Register data active update callback.");
    m_callback.store(callback);
}

void CDataActiveUpdateManager::UnregisterCallback() {
    qrdlog(0, "Unregister data active update callback.");
    m_callback.store(nullptr);
}

void CDataActiveUpdateManager::PushUpdate(const SDataActiveUpdateMessage& message,
                                          const std::vector<uint16_t>& blockNumbers) {
    SUpdateMessage element;
    element.blockNumbers = blockNumbers;
    element.message = message;
    m_queue.push(element);
}

std::string CDataActiveUpdateManager::GetBlockNumberString(const std::vector<uint16_t>& blockNumbers) {
    std::string text;
    char item[16];
    for (size_t i = 0; i < blockNumbers.size(); ++i) {
        std::snprintf(item, sizeof(item), i == 0 ? "0x%04x" : ",0x%04x", blockNumbers[i]);
        text += item;
    }
    return text;
}

void CDataActiveUpdateManager::run() {
    for (;;) {
        SUpdateMessage element;
        m_queue.wait(element);
        if (element.bExit) {
            qrdlog(0, "Exit callback.");
            return;
        }
        auto start = std::chrono::steady_clock::now();
        try {
            DoCallback(element.message);
        } catch (const std::exception& e) {
            qrdlog(0, "DoCallback threw: %s.", e.what());
        } catch (...) {
            qrdlog(0, "DoCallback threw.");
        }
        double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (ms > kSlowCallbackMs) {
            qrdlog(0, "DoCallback duration=%f ms, blocks=%s.", ms,
                   GetBlockNumberString(element.blockNumbers).c_str());
        }
    }
}

void CDataActiveUpdateManager::DoCallback(const SDataActiveUpdateMessage& message) {
    QRDDataActiveUpdateCallback callback = m_callback.load();
    if (callback == nullptr) {
        qrdlog(0, "The data active update callback is not set.");
        return;
    }
    callback(message);
}
