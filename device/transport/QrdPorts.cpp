#include "transport/QrdPorts.h"

#include <cstdlib>

namespace qrdports {
namespace {
uint16_t fromEnvironment(const char* name, uint16_t fallback) {
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0') {
        return fallback;
    }
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (*end != '\0' || value <= 0 || value > 65535) {
        return fallback;
    }
    return static_cast<uint16_t>(value);
}
}  // namespace

uint16_t discoveryUdp() {
    return fromEnvironment("QRD_DISCOVERY_UDP_PORT", kDiscoveryUdp);
}
uint16_t processorTcp() {
    return fromEnvironment("QRD_PROCESSOR_TCP_PORT", kProcessorTcp);
}
uint16_t playBoxJsonUdp() {
    return fromEnvironment("QRD_PLAYBOX_UDP_PORT", kPlayBoxJsonUdp);
}
uint16_t playBoxHttp() {
    return fromEnvironment("QRD_PLAYBOX_HTTP_PORT", kPlayBoxHttp);
}
}  // namespace qrdports
