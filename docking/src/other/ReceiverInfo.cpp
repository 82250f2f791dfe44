// Receiver information of a screen from the device service's screen-monitor answer.
#include <cstring>

#include <google/protobuf/text_format.h>
#include <spdlog/spdlog.h>

#include "FunctionByOther.h"
#include "HttpApiComman.h"
#include "common/PDCommon.h"
#include "sdk/HandlerUtil.h"

using namespace QRDPDMsgProtobuf;
using PDHttpAPI::HTTP_API_SUCCESS;
using PDHttpAPI::HttpApiComman::checkValueWithType;

namespace {

// Readers of one member: a missing member, or a value of another kind, gives the field's zero.
const rapidjson::Value& member(const rapidjson::Value& object, const char* key) {
    static const rapidjson::Value kNull;
    if (!object.IsObject()) {
        return kNull;
    }
    auto it = object.FindMember(key);
    return it == object.MemberEnd() ? kNull : it->value;
}

int32_t integerOf(const rapidjson::Value& object, const char* key) {
    const auto& v = member(object, key);
    if (v.IsInt()) {
        return v.GetInt();
    }
    if (v.IsUint()) {
        return static_cast<int32_t>(v.GetUint());  // the unsigned fields keep the same 32 bits
    }
    return 0;
}

uint32_t unsignedOf(const rapidjson::Value& object, const char* key) {
    return static_cast<uint32_t>(integerOf(object, key));
}

float floatOf(const rapidjson::Value& object, const char* key) {
    const auto& v = member(object, key);
    return v.IsNumber() ? static_cast<float>(v.GetDouble()) : 0.0f;
}

bool boolOf(const rapidjson::Value& object, const char* key) {
    return member(object, key).IsTrue();
}

std::string textOf(const rapidjson::Value& object, const char* key) {
    const auto& v = member(object, key);
    if (!v.IsString()) {
        return {};
    }
    std::string text(v.GetString(), strnlen(v.GetString(), v.GetStringLength()));
    return PDCommon::validUtf8(text);
}

void fillCard(const rapidjson::Value& card, int32_t portIndex, QRDPDMsgProtobuf::SRcvCardInfo& info) {
    const auto& area = member(card, "area");
    const auto& monitor = member(card, "monitor");
    const auto& voltage = member(monitor, "voltageInfo");
    const auto& temperature = member(monitor, "temperatureInfo");
    const auto& humidity = member(monitor, "humidityInfo");
    const auto& fan = member(monitor, "fanInfo");
    const auto& packets = member(monitor, "packetsInfo");
    const auto& power = member(monitor, "powerInfo");
    info.set_port_index(portIndex);
    info.set_index(integerOf(card, "recvIndex"));
    info.set_rcv_card_type(integerOf(card, "model"));
    info.set_major_version(integerOf(card, "majorVersion"));
    info.set_minor_version(integerOf(card, "minorVersion"));
    info.set_x(integerOf(area, "x"));
    info.set_y(integerOf(area, "y"));
    info.set_width(integerOf(area, "width"));
    info.set_height(integerOf(area, "height"));
    info.set_total_time(unsignedOf(monitor, "runTime"));
    info.set_rcv_voltage(floatOf(voltage, "voltage"));
    info.set_out_voltage1(floatOf(voltage, "externalVoltage1"));
    info.set_out_voltage2(floatOf(voltage, "externalVoltage2"));
    info.set_battery_voltage(floatOf(voltage, "batteryVoltage"));
    info.set_board_temp(floatOf(temperature, "boardTemperature"));
    info.set_temperature(floatOf(temperature, "temperature"));
    info.set_b_no_temp_sensor(boolOf(temperature, "isNoTemperatureSensor"));
    info.set_humidity(floatOf(humidity, "humidity"));
    info.set_b_no_humidity_sensor(boolOf(humidity, "isNoHumiditySensor"));
    info.set_fan_status1(boolOf(fan, "isFan1On"));
    info.set_fan_status2(boolOf(fan, "isFan2On"));
    info.set_monitor_borad_fun1_speed(unsignedOf(fan, "fan1Speed"));
    info.set_monitor_borad_fun2_speed(unsignedOf(fan, "fan2Speed"));
    info.set_total_pack_count(textOf(packets, "networkPackets"));
    info.set_error_pack_count(textOf(packets, "errorPackets"));
    info.set_is_power1_normal(boolOf(power, "isPower1Normal"));
    info.set_is_power2_normal(boolOf(power, "isPower2Normal"));
    info.set_is_power3_normal(boolOf(power, "isPower3Normal"));
    info.set_is_power4_normal(boolOf(power, "isPower4Normal"));
    info.set_is_power5_normal(boolOf(power, "isPower5Normal"));
}

}  // namespace

void FunctionByOther::getReceiverInfo(std::string& data) {
    GetReceiverInfoRequest request;
    if (!pdhandler::decode(data, request)) {
        return;
    }
    const int32_t ogId = request.input_msg().og_id();
    rapidjson::Document holder;
    rapidjson::Value ports(rapidjson::kArrayType);
    if (!requestReceiverInfo(ogId, ports, holder.GetAllocator())) {
        spdlog::error("requestReceiverInfo failed!");
        return;
    }
    auto* out = request.mutable_output_msg();
    out->set_og_id(ogId);
    for (auto& element : ports.GetArray()) {
        rapidjson::Value cards;
        if (checkValueWithType(element, "recvCardList", cards, rapidjson::kArrayType).first !=
                HTTP_API_SUCCESS ||
            cards.Empty()) {
            continue;
        }
        auto* port = out->add_port_info();
        rapidjson::Value portMark;
        if (checkValueWithType(element, "portMark", portMark, rapidjson::kObjectType).first !=
            HTTP_API_SUCCESS) {
            continue;
        }
        auto* mark = port->mutable_port_mark();
        mark->set_board_id(integerOf(portMark, "boardId"));
        mark->set_board_index(integerOf(portMark, "boardIndex"));
        mark->set_interface_id(integerOf(portMark, "interfaceId"));
        mark->set_board_type(textOf(portMark, "boardType"));
        mark->set_interface_type(textOf(portMark, "interfaceType"));
        rapidjson::Value area;
        if (checkValueWithType(element, "area", area, rapidjson::kObjectType).first != HTTP_API_SUCCESS) {
            continue;
        }
        auto* portArea = port->mutable_area();
        portArea->set_x(integerOf(area, "x"));
        portArea->set_y(integerOf(area, "y"));
        portArea->set_width(integerOf(area, "width"));
        portArea->set_height(integerOf(area, "height"));
        for (const auto& card : cards.GetArray()) {
            if (boolOf(member(member(card, "monitor"), "connectionInfo"), "disconnect")) {
                continue;
            }
            fillCard(card, mark->interface_id(), *port->add_rcv_card_info());
        }
    }
    pdhandler::encode(request, data);
    std::string text;
    google::protobuf::TextFormat::PrintToString(request, &text);
    spdlog::info("receiver_info bizContent:{}", text);
}
