#pragma once

#include <cstdint>

// The fixed ports the library reaches devices on. Each keeps its default and takes an environment
// override, so programs (and tests) can talk to a device service on other ports.
namespace qrdports {
constexpr uint16_t kDiscoveryUdp = 9099;    // QRD_DISCOVERY_UDP_PORT
constexpr uint16_t kProcessorTcp = 9999;    // QRD_PROCESSOR_TCP_PORT
constexpr uint16_t kPlayBoxJsonUdp = 9041;  // QRD_PLAYBOX_UDP_PORT
constexpr uint16_t kPlayBoxHttp = 80;       // QRD_PLAYBOX_HTTP_PORT

uint16_t discoveryUdp();
uint16_t processorTcp();
uint16_t playBoxJsonUdp();
uint16_t playBoxHttp();
}  // namespace qrdports
