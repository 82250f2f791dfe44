#pragma once

#include <cstdint>

struct SFrameWrapper;

// The device's login requirement, applied per connection. While it is on, a host connection that
// has not passed the login check may only read state and log in; the verified state lives with
// the connection in the host link's client table, so one host's login never opens the device to
// another.
namespace hostlogin {

// Commands open to a connection that has not logged in: the query, the login check, the
// heartbeat command, the discovery probe and the client-kind declaration.
bool isOpenCommand(uint16_t commandWord, uint8_t subCommand);

// Whether the frame may run now. Serial channels and loopback connections (the docking daemon on
// the device itself has no login step) are exempt; UDP senders never log in.
bool frameAllowed(const SFrameWrapper& frame);

}  // namespace hostlogin
