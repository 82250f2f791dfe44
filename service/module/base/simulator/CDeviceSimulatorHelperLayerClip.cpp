// The inputs behind the output boards' layers.
#include <spdlog/spdlog.h>

#include "module/base/simulator/CDeviceSimulatorHelper.h"
#include "module/subBoard/IO/input/CInputBoardSimulator.h"
#include "module/subBoard/IO/input/CInputPortSimulator.h"
#include "module/subBoard/IO/input/CVideoSource.h"
#include "module/subBoard/base/CSubBoardDirectory.h"

bool CDeviceSimulatorHelper::GetVibVideoSourceConnect(uint16_t slot, ESubBoardID boardType, uint8_t portIdx) {
    auto* board = dynamic_cast<CInputBoardSimulator*>(subBoardDirectory::find(slot, boardType, true));
    CInputPortSimulator* port =
        board != nullptr ? board->getPortSimulator<CInputPortSimulator*>(portIdx) : nullptr;
    if (port == nullptr) {
        spdlog::error("{}, 01", "GetVibVideoSourceConnect");
        return false;
    }
    CVideoSource* source = port->getVideoSource();
    if (source == nullptr) {
        spdlog::error("{}, 02", "GetVibVideoSourceConnect");
        return false;
    }
    const std::vector<uint8_t> signal = source->GetSignalInfo();
    return !signal.empty() && (signal[0] & CVideoSource::kSignalPresentBit) != 0;
}
