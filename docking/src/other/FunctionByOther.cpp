#include "FunctionByOther.h"

#include <spdlog/spdlog.h>

#include <chrono>
#include <thread>
#include <vector>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "HttpApiComman.h"
#include "common/GetDeviceInfo.h"
#include "common/PDCommon.h"
#include "platform/Clock.h"
#include "platform/CommandRunner.h"
#include "platform/PortOverride.h"
#include "sdk/FunctionByQRDSdk.h"
#include "sdk/HandlerUtil.h"

using namespace QRDPDMsgProtobuf;
using PDHttpAPI::HTTP_API_SUCCESS;
using PDHttpAPI::HttpApiComman::checkValueWithType;

namespace {
constexpr int kServicePort = 8080;
constexpr const char* kServicePortVariable = "QRDPD_SERVICE_HTTP_PORT";
constexpr const char* kScreenMonitorRoute = "/monitor/getScreenMonitorInfos";
constexpr const char* kDeviceMonitorRoute = "/monitor/getDeviceMonitorInfos";
constexpr long kRequestTimeoutMs = 5000;
constexpr std::chrono::milliseconds kPowerDelay{2000};
// The system's own reboot tool with a fixed argument vector: nothing outside reaches it.
const std::vector<std::string> kRebootCommand{"/system/bin/reboot"};
const std::vector<std::string> kShutdownCommand{"/system/bin/reboot", "-p"};

const std::vector<std::string>& jsonHeaders() {
    static const std::vector<std::string> headers{"content-type: application/json",
                                                  "accept: application/json"};
    return headers;
}

bool isOk(const PDHttpAPI::CheckResult& r) {
    return r.first == HTTP_API_SUCCESS;
}

}  // namespace

FunctionByOther::FunctionByOther() {
    const int32_t deviceId = GetDeviceInfo::GetDeviceId::getNowDeviceIDByJson();
    if (GetDeviceInfo::GetDeviceId::isServiceQueryModel(deviceId)) {
        registerMsgDealFunc(QRDPD_MSG_GET_OG_RECEIVER_INFO,
                            [this](std::string& data) { getReceiverInfo(data); });
        registerMsgDealFunc(QRDPD_MSG_GET_MONITOR_DEVICE,
                            [this](std::string& data) { getDeviceMonitorInfo(data); });
    } else {
        registerMsgDealFunc(QRDPD_MSG_REBOOT, [this](std::string& data) { rebootDevice(data); });
        registerMsgDealFunc(QRDPD_MSG_SHUTDOWN, [this](std::string& data) { shutdownDevice(data); });
    }
}

std::string FunctionByOther::serviceBaseUrl() {
    return "http://127.0.0.1:" +
           std::to_string(platform::portFromEnvironment(kServicePortVariable, kServicePort));
}

bool FunctionByOther::requestReceiverInfo(const int32_t& screenGroupId, rapidjson::Value& netPortList,
                                          rapidjson::Document::AllocatorType& allocator) {
    rapidjson::StringBuffer body;
    {
        rapidjson::Writer<rapidjson::StringBuffer> writer(body);
        writer.StartObject();
        writer.Key("data");
        writer.StartObject();
        writer.Key("screenGroupID");
        writer.Int(screenGroupId);
        writer.EndObject();
        writer.EndObject();
    }
    std::string response;
    long status = 0;
    if (!m_curlHelper.post(serviceBaseUrl() + kScreenMonitorRoute, body.GetString(), response, jsonHeaders(),
                           status, kRequestTimeoutMs)) {
        spdlog::error("curl_post failed!");
        return false;
    }
    rapidjson::Document doc;
    doc.Parse(response.c_str(), response.size());
    if (doc.HasParseError() || doc.IsNull()) {
        spdlog::error("curl_post respJson error!");
        return false;
    }
    rapidjson::Value data;
    rapidjson::Value list;
    if (!isOk(checkValueWithType(doc, "data", data, rapidjson::kObjectType)) ||
        !isOk(checkValueWithType(data, "screenGroupList", list, rapidjson::kArrayType))) {
        return false;
    }
    for (auto& element : list.GetArray()) {
        rapidjson::Value screenInfo;
        if (!isOk(checkValueWithType(element, "screenInfo", screenInfo, rapidjson::kObjectType))) {
            continue;
        }
        int32_t id = 0;
        if (!isOk(checkValueWithType(screenInfo, "screenGroupID", id)) || id != screenGroupId) {
            continue;
        }
        rapidjson::Value monitor;
        rapidjson::Value ports;
        if (!isOk(checkValueWithType(screenInfo, "screenRecvCardMonitor", monitor, rapidjson::kObjectType)) ||
            !isOk(checkValueWithType(monitor, "netPortList", ports, rapidjson::kArrayType))) {
            continue;
        }
        netPortList.CopyFrom(ports, allocator);
        return true;
    }
    return false;
}

bool FunctionByOther::requestDeviceMonitorInfo(rapidjson::Document& coreComponents) {
    std::string response;
    long status = 0;
    if (!m_curlHelper.get(serviceBaseUrl() + kDeviceMonitorRoute, response, jsonHeaders(), status,
                          kRequestTimeoutMs)) {
        spdlog::error("curl_get failed!");
        return false;
    }
    rapidjson::Document doc;
    doc.Parse(response.c_str(), response.size());
    if (doc.HasParseError() || doc.IsNull()) {
        spdlog::error("curl_get respJson error!");
        return false;
    }
    rapidjson::Value data, device, core;
    if (!isOk(checkValueWithType(doc, "data", data, rapidjson::kObjectType)) ||
        !isOk(checkValueWithType(data, "deviceMonitor", device, rapidjson::kObjectType)) ||
        !isOk(checkValueWithType(device, "coreComponentsMonitor", core, rapidjson::kObjectType))) {
        return false;
    }
    coreComponents.CopyFrom(core, coreComponents.GetAllocator());
    return true;
}

void FunctionByOther::getDeviceMonitorInfo(std::string& data) {
    GetMonitorDeviceRequest request;
    if (!pdhandler::decode(data, request)) {
        return;
    }
    auto* out = request.mutable_output_msg();
    int32_t code = kPDCodeFailed;
    std::string message = "Success";
    rapidjson::Document core;
    // Each step reads one value into the answer; the first that fails ends the walk.
    auto fail = [&](const PDHttpAPI::CheckResult& r, const char* logText, const char* text) {
        if (isOk(r)) {
            return false;
        }
        spdlog::error(fmt::runtime(logText));
        if (!r.second.empty()) {
            spdlog::error("{}", r.second);
        }
        message = text;
        return true;
    };
    if (!requestDeviceMonitorInfo(core)) {
        spdlog::error("requestDeviceMonitorInfo failed!");
        message = "Failed to get device monitor info";
    } else {
        rapidjson::Value cpu, memory, storage, temperature;
        float value = 0;
        int32_t memoryTotal = 0, memoryAvailable = 0, integer = 0;
        do {
            if (fail(checkValueWithType(core, "cpuUsage", cpu, rapidjson::kObjectType),
                     "check cpuUsage failed!", "Failed to get CPU usage info") ||
                fail(checkValueWithType(cpu, "currentUsage", value), "check currentUsage failed!",
                     "Failed to get current CPU usage info")) {
                break;
            }
            out->mutable_cpu()->set_usage(value);
            if (fail(checkValueWithType(core, "memoryUsage", memory, rapidjson::kObjectType),
                     "check memoryUsage failed!", "Failed to get memory usage info") ||
                fail(checkValueWithType(memory, "currentUsage", value), "check currentUsage failed!",
                     "Failed to get current memory usage info")) {
                break;
            }
            out->mutable_memory()->set_usage(value);
            if (fail(checkValueWithType(memory, "memoryTotal", memoryTotal), "check memoryTotal failed!",
                     "Failed to get total memory size info")) {
                break;
            }
            out->mutable_memory()->set_total(memoryTotal);
            if (fail(checkValueWithType(memory, "memoryAvailable", memoryAvailable),
                     "check memoryAvailable failed!", "Failed to get available memory size info")) {
                break;
            }
            out->mutable_memory()->set_used(
                PDCommon::saturatingCast<int32_t>(static_cast<double>(memoryTotal) - memoryAvailable));
            if (fail(checkValueWithType(core, "storageUsage", storage, rapidjson::kObjectType),
                     "check storageUsage failed!", "Failed to get storage usage info") ||
                fail(checkValueWithType(storage, "storageTotalSize", integer), "check totalSize failed!",
                     "Failed to get total storage size info")) {
                break;
            }
            out->mutable_disk()->set_total(integer);
            if (fail(checkValueWithType(storage, "usedStorageSize", integer), "check usedSize failed!",
                     "Failed to get used storage size info")) {
                break;
            }
            out->mutable_disk()->set_used(integer);
            if (fail(checkValueWithType(storage, "currentUsage", value), "check currentUsage failed!",
                     "Failed to get current storage usage info")) {
                break;
            }
            out->mutable_disk()->set_usage(value);
            if (fail(checkValueWithType(core, "deviceTemperature", temperature, rapidjson::kObjectType),
                     "check deviceTemperature failed!", "Failed to get device temperature info") ||
                fail(checkValueWithType(temperature, "temperature", value), "check temperature failed!",
                     "Failed to get temperature info")) {
                break;
            }
            out->set_temperature(value);
            code = kPDCodeSuccess;
            message = "Success";
            spdlog::debug(
                "Monitor device info retrieved: temp={}, memory={:.2f}%, cpu={:.2f}%, disk={}/{} ({:.2f}%)",
                out->temperature(), out->memory().usage(), out->cpu().usage(), out->disk().used(),
                out->disk().total(), out->disk().usage());
        } while (false);
    }
    out->set_code(code);
    out->set_message(message);
    pdhandler::encode(request, data);
}

namespace {

void delayedPowerCommand(const std::vector<std::string>& argv, const char* logText) {
    std::thread([argv, logText] {
        platform::clock().sleepFor(kPowerDelay);
        spdlog::info(fmt::runtime(logText));
        platform::commandRunner().run(argv);
    }).detach();
}

}  // namespace

void FunctionByOther::rebootDevice(const std::string&) {
    spdlog::info("FunctionByOther {}: Rebooting device...", "rebootDevice");
    delayedPowerCommand(kRebootCommand, "reboot thread: timeout reached, now reboot");
    spdlog::info("FunctionByOther {}: Device rebooted successfully.", "rebootDevice");
}

void FunctionByOther::shutdownDevice(const std::string&) {
    spdlog::info("FunctionByOther {}: shutdown device ...", "shutdownDevice");
    delayedPowerCommand(kShutdownCommand, "shutdown thread: timeout reached, now shutdown");
    spdlog::info("FunctionByOther {}: Device shutdown successfully.", "shutdownDevice");
}
