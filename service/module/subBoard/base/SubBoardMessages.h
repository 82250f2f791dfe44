#pragma once

#include <cstdint>

#include "core/frame/SFrameWrapper.h"
#include "runtime/messager/SelfMessager.h"

namespace Msg {

// The host's factory-reset request, as the boards hear it.
struct SFactoryReset {
    uint16_t cmdId = 0;
    tagSInterface iface{};
};

}  // namespace Msg

template <>
struct SMsgDefaultTopic<Msg::SFactoryReset> {
    static const char* topic() { return "factoryReset"; }
};
