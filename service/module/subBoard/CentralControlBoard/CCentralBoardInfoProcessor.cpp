#include "module/subBoard/CentralControlBoard/CCentralBoardInfoProcessor.h"

#include <spdlog/spdlog.h>

int CCentralBoardInfoProcessor::processCentralBoardResponseCommand(const Packets&) {
    return 0;
}

int CCentralBoardInfoProcessor::processCentralBoardResponseIrLearnResult(const Packets& packets) {
    // The learning state and its pushes belong to the central-control features, not built yet.
    spdlog::info("central-control IR learn result of {} packets received", packets.size());
    return 0;
}
