#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace SelfCheckMessage {

enum ESelfCheckOP : uint32_t {
    SELF_CHECK_HTTP_RESPONSE = 0x91100,
    SELF_CHECK_OP = 0x91101,
    SELF_CHECK_STATUS = 0x91102,
    SELF_CHECK_FAN_INFO = 0x91103,
    SELF_CHECK_VOLTAGE_INFO = 0x91104,
};

// Topic of each self-check message; an identifier without a row has an empty topic.
inline const std::map<uint32_t, std::string>& getSelfCheckOpMap() {
    static const std::map<uint32_t, std::string> topics = {
        {SELF_CHECK_HTTP_RESPONSE, "SelfCheckHttpResponse"},
        {SELF_CHECK_OP, "SelfCheckOp"},
        {SELF_CHECK_FAN_INFO, "SelfCheckFanInfo"},
        {SELF_CHECK_VOLTAGE_INFO, "SelfCheckVoltageInfo"},
    };
    return topics;
}

inline std::string topicOf(uint32_t op) {
    auto it = getSelfCheckOpMap().find(op);
    return it == getSelfCheckOpMap().end() ? std::string() : it->second;
}

// Query of the voltage check: empty when published, filled with the JSON report by the responder.
struct tagSelfCheckVoltageInfo {
    std::string voltageInfo;
};

}  // namespace SelfCheckMessage
