#pragma once

#include <cstdint>
#include <map>

#include "core/frame/SFrameWrapper.h"
#include "module/subBoard/base/SubBoardDefine.h"
#include "runtime/messager/SelfMessager.h"

namespace Msg {

// The host's factory-reset request, as the boards hear it.
struct SFactoryReset {
    // Non-zero keeps the stored parameter backups; the host's reset always sends 0.
    uint8_t keepBackups = 0;
    // Non-zero when the reset keeps the eth0 network settings.
    uint8_t keepNetwork = 0;
    uint16_t cmdId = 0;
    tagSInterface iface{};
};

}  // namespace Msg

namespace Message {
// Topic of the board hot-plug message.
inline constexpr const char* BOARD_HOT_PLUG_MSG = "board_hot_plug";

// What changed on which boards; slot cards publish one entry at a time.
struct tagSBoardHotPlug {
    struct SChangeFlag {
        SubBoardChangeFlags flags;
        EBoardSET boardSet = EBoardSET_None;
    };
    std::map<SBoard, SChangeFlag> boards;
};
}  // namespace Message

template <>
struct SMsgDefaultTopic<Msg::SFactoryReset> {
    static const char* topic() { return "factoryReset"; }
};
