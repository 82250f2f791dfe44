#pragma once

#include <set>

#include "core/vprotocal/hta_frame/CHostToArmBaseFrame.h"

// The FPGA parameter kinds the last factory reset left to be sent again (command 005100 sets
// them, 005200 sends them for every output group). Kept apart from the per-command kinds, which
// the handler base clears for every frame. Only the data-manager thread touches it.
namespace factoryResetResend {
std::set<EFpgaParam>& kinds();
}  // namespace factoryResetResend
