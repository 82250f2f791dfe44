#pragma once

#include <cstdint>
#include <string>

// Processor classes of a device set.
enum EnPrcClass : uint32_t {
    PRC_CLASS_S = 1,
    PRC_CLASS_Z = 2,
    PRC_CLASS_V = 4,
    PRC_CLASS_NIC = 16,
};

enum EnPrcSubClass : uint32_t {
    PRC_SUBCLASS_NONE = 0,
    PRC_SUBCLASS_PLAYBOX = 1,
};

// How a device set is reached.
enum EnPrcSetCnntType : uint32_t {
    CNNT_USB = 0,
    CNNT_TCP = 17,
    CNNT_TCP_STAR = 18,
    CNNT_UDP = 33,
    CNNT_UDP_STAR = 34,
    CNNT_USB_LINK = 51,
    CNNT_SIMULATED = 68,
};

// What a device set is built from (the part the packers read).
struct SCreateSetInfo {
    uint32_t prcClass = PRC_CLASS_V;
    uint32_t prcSubClass = PRC_SUBCLASS_NONE;
    uint32_t prcType = 0;
    uint32_t cnntType = CNNT_TCP;
    std::string modelName;  // from the set's discovery record; empty without one
};
