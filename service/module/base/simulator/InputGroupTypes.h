#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "module/base/simulator/MyString.h"

// One input port of an input group.
struct tagSIGInputInfo {
    uint16_t slot = 0;
    uint8_t boardType = 0;
    uint8_t portType = 0;
    uint8_t portIndex = 0;
    uint8_t signalSource = 0;
    uint32_t ipcId = 0;

    bool operator==(const tagSIGInputInfo& o) const {
        return slot == o.slot && boardType == o.boardType && portType == o.portType &&
               portIndex == o.portIndex && signalSource == o.signalSource && ipcId == o.ipcId;
    }
    bool operator!=(const tagSIGInputInfo& o) const { return !(*this == o); }
};

// A numbered, named set of input ports.
struct tagSInputGroup {
    uint8_t id = 0;
    std::string name;
    std::vector<tagSIGInputInfo> inputs;

    bool operator==(const tagSInputGroup& o) const {
        return id == o.id && name == o.name && inputs == o.inputs;
    }
    bool operator!=(const tagSInputGroup& o) const { return !(*this == o); }
};

struct tagSInputGroupInputInfoSetting {
    std::vector<tagSIGInputInfo> inputs;
};

struct tagSInputGroupNameSetting {
    std::string name;
};

// One input port of an input binding with its clip, position and signal sizes.
struct tagSIBInputPortInfo {
    uint16_t slot = 0;
    uint8_t boardType = 0;
    uint8_t inputType = 0;
    uint8_t inputIndex = 0;
    uint8_t clipId = 0;
    uint32_t posWidth = 0;
    uint32_t posHeight = 0;
    uint32_t signalWidth = 0;
    uint32_t signalHeight = 0;
};

// The size, inner size and grid of an input binding.
struct tagSInputBindingGeometry {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t innerWidth = 0;
    uint32_t innerHeight = 0;
    uint16_t rows = 0;
    uint16_t columns = 0;
};

// A numbered, named arrangement of input ports.
struct tagSInputBinding {
    uint8_t id = 0;
    MyString<32> name;
    tagSInputBindingGeometry geometry;
    std::vector<tagSIBInputPortInfo> ports;
};

struct tagSInputBindingInputInfoSetting {
    tagSInputBindingGeometry geometry;
    std::vector<tagSIBInputPortInfo> ports;
};

namespace Msg {
// The active connector of a paired input port changed.
struct SInBoardActivePortChange {
    uint16_t slot = 0;
    uint8_t boardType = 0;
    uint8_t oldPortIndex = 0;
    uint8_t oldPortType = 0;
    uint8_t newPortIndex = 0;
    uint8_t newPortType = 0;
};
}  // namespace Msg
