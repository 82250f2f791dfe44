#include "module/monitor/CCommManager.h"

void CCommManager::startWSServer() {
    // Without a communication object no WebSocket server can be started.
    if (m_commManager == nullptr) {
        return;
    }
}
