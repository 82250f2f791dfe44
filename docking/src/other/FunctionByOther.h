#pragma once

#include <string>

#include <rapidjson/document.h>

#include "CurlHelper.h"
#include "msg/FunctionBase.h"

// Requests served without the device-control library: on models 35, 39 and 41 the receiver and
// device-monitor queries from the device service's HTTP API; on every other model reboot and
// shutdown through the system's reboot tool.
class FunctionByOther : public FunctionBase {
  public:
    FunctionByOther();

    void getReceiverInfo(std::string& data);
    void getDeviceMonitorInfo(std::string& data);
    void rebootDevice(const std::string& data);
    void shutdownDevice(const std::string& data);

    bool requestReceiverInfo(const int32_t& screenGroupId, rapidjson::Value& netPortList,
                             rapidjson::Document::AllocatorType& allocator);
    bool requestDeviceMonitorInfo(rapidjson::Document& coreComponents);

    // Base URL of the device service ("http://127.0.0.1:<port>").
    static std::string serviceBaseUrl();

  private:
    CurlHelper m_curlHelper;
};
