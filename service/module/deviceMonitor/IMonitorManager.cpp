#include "module/deviceMonitor/IMonitorManager.h"

#include <mutex>

namespace {
std::mutex g_creatorMutex;
monitorEngine::Creator g_creator;
}  // namespace

IMonitorManager* createMonitorManager() {
    monitorEngine::Creator creator;
    {
        std::lock_guard<std::mutex> lock(g_creatorMutex);
        creator = g_creator;
    }
    return creator ? creator() : nullptr;
}

void deleteMonitorManager(IMonitorManager* engine) {
    delete engine;
}

namespace monitorEngine {
void setCreator(Creator creator) {
    std::lock_guard<std::mutex> lock(g_creatorMutex);
    g_creator = std::move(creator);
}
}  // namespace monitorEngine
