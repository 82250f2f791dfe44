#pragma once

#include <cstdint>

#include "core/frame/SFrameWrapper.h"
#include "runtime/messager/SelfMessager.h"

namespace Msg {

// The host's factory-reset request, as the boards hear it.
struct SFactoryReset {
    // Non-zero keeps the stored parameter backups; the host's reset always sends 0.
    uint8_t keepBackups = 0;
    // Non-zero keeps the network settings.
    uint8_t keepNetwork = 0;
    uint16_t cmdId = 0;
    tagSInterface iface{};
};

}  // namespace Msg

template <>
struct SMsgDefaultTopic<Msg::SFactoryReset> {
    static const char* topic() { return "factoryReset"; }
};
