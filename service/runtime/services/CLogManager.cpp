#include "runtime/services/CLogManager.h"

void CLogManager::udpMessageReceived(const uint8_t*, size_t, int, const sockaddr_in&) {}
