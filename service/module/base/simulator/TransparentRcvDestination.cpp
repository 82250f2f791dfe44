#include <mutex>

#include "module/base/simulator/CDeviceSimulatorHelper.h"

namespace {
std::mutex g_mutex;
EFrameChannelType g_channel = FrameChannelType_UNKNOW;
tagSInterface g_interface{};
}  // namespace

void CDeviceSimulatorHelper::setTransparentRcvDestination(EFrameChannelType channel,
                                                          const tagSInterface& iface) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_channel = channel;
    g_interface = iface;
}

void CDeviceSimulatorHelper::getTransparentRcvDestination(EFrameChannelType& channel, tagSInterface& iface) {
    std::lock_guard<std::mutex> lock(g_mutex);
    channel = g_channel;
    iface = g_interface;
}
