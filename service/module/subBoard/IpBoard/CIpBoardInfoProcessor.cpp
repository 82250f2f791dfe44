#include "module/subBoard/IpBoard/CIpBoardInfoProcessor.h"

#include <spdlog/spdlog.h>

// The camera data these messages fill belong to the IP-camera input features, not built yet;
// until then a message is logged and left.
bool CIpBoardInfoProcessor::processIpBoardIpcInfo(const Packets& packets) {
    spdlog::info("IP-camera board camera list of {} packets received", packets.size());
    return false;
}

void CIpBoardInfoProcessor::processIpBoardOnvifVerifyInfo(const Packets& packets) {
    spdlog::info("IP-camera board ONVIF verification of {} packets received", packets.size());
}

void CIpBoardInfoProcessor::processIpBoardSearchOnvifInfo(const Packets& packets) {
    spdlog::info("IP-camera board ONVIF search of {} packets received", packets.size());
}
