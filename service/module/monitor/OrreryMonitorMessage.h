#pragma once

#include <cstdint>

// The monitoring side's messages: each operation identifier has one topic on the in-process
// messenger, which the operation log, the monitors and the notification centres subscribe to.
namespace OrreryMonitorMessage {

enum EOrreryMonitorOP : uint32_t {
    EOrreryMonitorOP_RestoreFactory = 0x91101,
};

// The topic of an operation, or nullptr for an identifier without one.
inline const char* topicOf(EOrreryMonitorOP op) {
    switch (op) {
        case EOrreryMonitorOP_RestoreFactory:
            return "OrreryMonitorRestorefactory";
    }
    return nullptr;
}

}  // namespace OrreryMonitorMessage
