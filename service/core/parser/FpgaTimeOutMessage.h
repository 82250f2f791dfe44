#pragma once

#include "runtime/messager/SelfMessager.h"

namespace Msg {
// No frame of any kind came from the FPGA for the watchdog's interval.
struct SFrame0aTimeOut {};
}  // namespace Msg

template <>
struct SMsgDefaultTopic<Msg::SFrame0aTimeOut> {
    static const char* topic() { return "SFrame0aTimeOut"; }
};

// What the FPGA parser's watchdog does when it fires: tell the device model, asynchronously.
inline void publishFrame0aTimeOut() {
    SelfMessager::publish(SMsgDefaultTopic<Msg::SFrame0aTimeOut>::topic(), Msg::SFrame0aTimeOut{});
}
