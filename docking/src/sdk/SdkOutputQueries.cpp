// Output, receiver and monitor queries of the library family.
#include <algorithm>
#include <set>
#include <utility>

#include "FunctionByQRDSdk.h"
#include "HandlerUtil.h"
#include "common/PDCommon.h"

using namespace QRDPDMsgProtobuf;
using namespace pdhandler;

namespace {
// Card indices are asked for from 0 until the library has none; a port never carries more.
constexpr int32_t kMaxCardsPerPort = 4096;
constexpr double kPartsPerMillion = 1000000.0;
constexpr double kSizeScale = 1024.0;
constexpr float kPercent = 100.0f;
// Power-status bits of supplies 1 to 5.
constexpr int kPowerFirstBit = 2;
constexpr int kPowerSupplies = 5;

uint32_t packetErrorRate(const ::SRcvCardInfo& card) {
    if (card.totalPackets == 0) {
        return 0;
    }
    return PDCommon::saturatingCast<uint32_t>(static_cast<double>(card.errorPackets) / card.totalPackets *
                                              kPartsPerMillion);
}

float usagePercent(float used, float total) {
    return total > 0 ? used / total * kPercent : 0.0f;
}

}  // namespace

bool FunctionByQRDSdk::absolutePortIndex(int32_t device, const SGroupOutputCoordinateInfo& output,
                                         int32_t& absIndex) {
    SPortMark mark{output.slotNum, output.sourceIndex};
    int32_t index = 0;
    if (m_api.QRDProcessorVGetAbsPortIndexByPortMark(device, mark, index) != QRD_OK) {
        spdlog::warn("No absolute port for slotNum: {}, interface: {}", output.slotNum, output.sourceIndex);
        return false;
    }
    absIndex = index;
    return true;
}

void FunctionByQRDSdk::getOutputCoordinateinfo(std::string& data) {
    GetOutputCoordinateInfoRequest request;
    if (!decode(data, request, "getOutputCoordinateinfo")) {
        return;
    }
    searchDevice();
    const int32_t ogId = request.input_msg().og_id();
    auto* out = request.mutable_output_msg();
    out->set_og_id(ogId);
    spdlog::info("getOutputCoordinateinfo for ogId: {}", ogId);
    const auto* countInfo = m_api.QRDProcessorVGetScreenGroupOutputCountInfo(kDevice, ogId);
    const int32_t count = countInfo != nullptr ? countInfo->count : 0;
    for (int32_t i = 0; i < count; ++i) {
        if (!m_autoUpdate) {
            m_api.QRDProcessorVDetectBoardCountInfo(kDevice);
        }
        const auto* output = m_api.QRDProcessorVGetScreenGroupOutputInfo(kDevice, ogId, i);
        if (output == nullptr) {
            continue;
        }
        if (!m_autoUpdate) {
            m_api.QRDProcessorVDetectAllOutputVideoAndPortInfo(kDevice);
        }
        auto* entry = out->add_port_outputcoordinate_info();
        entry->set_outputindex(output->outputIndex);
        entry->set_outputid(output->outputId);
        entry->set_slotnum(output->slotNum);
        entry->set_boardtype(output->boardType);
        entry->set_boardindex(output->boardIndex);
        entry->set_sourcetype(output->sourceType);
        entry->set_sourceindex(output->sourceIndex);
        entry->set_x(output->x);
        entry->set_y(output->y);
        entry->set_width(output->width);
        entry->set_height(output->height);
        // The port that feeds the output is the one its record names on its board.
        const auto* port = m_api.QRDProcessorVGetNetPortInfo(kDevice, output->slotNum, output->sourceIndex);
        entry->set_isconnect(port != nullptr ? port->connected : 0);
    }
    encode(request, data, "getOutputCoordinateinfo");
    spdlog::info("getOutputCoordinateinfo response generated successfully");
}

void FunctionByQRDSdk::getReceiverMapping(std::string& data) {
    GetReceiverMappingRequest request;
    if (!decode(data, request)) {
        return;
    }
    searchDevice();
    const auto& in = request.input_msg();
    const int32_t ogId = in.og_id();
    auto* out = request.mutable_output_msg();
    out->set_og_id(ogId);
    spdlog::info("GetAssignReceiverMapping for ogId: {}, assign port count: {}", ogId,
                 in.assign_ports_size());
    // Every entry costs a detection on the device: each port is asked for once, and never more
    // ports than the group has outputs.
    const int32_t portLimit = std::max(m_api.QRDProcessorVGetScreenGroupOutputCount(kDevice, ogId), 0);
    std::set<std::pair<uint32_t, uint32_t>> seen;
    for (const auto& assign : in.assign_ports()) {
        if (!seen.insert({assign.prc_index(), assign.port_index()}).second) {
            continue;
        }
        if (static_cast<int32_t>(seen.size()) > portLimit) {
            spdlog::warn("Assign ports beyond the {} outputs of ogId {} ignored", portLimit, ogId);
            break;
        }
        const auto device = PDCommon::saturatingCast<int32_t>(assign.prc_index());
        const auto position = PDCommon::saturatingCast<int32_t>(assign.port_index());
        auto* mapping = out->add_port_mapping_info();
        mapping->set_port_index(position);
        const auto* output = m_api.QRDProcessorVGetScreenGroupOutputInfo(device, ogId, position);
        if (output == nullptr) {
            spdlog::warn("No output info for PRC {} Port {}", assign.prc_index(), assign.port_index());
            continue;
        }
        int32_t absIndex = 0;
        if (!absolutePortIndex(device, *output, absIndex)) {
            continue;
        }
        if (!m_autoUpdate) {
            m_api.QRDReceiverDefaultDetectAll(device, absIndex);
        }
        for (int32_t k = 0; k < kMaxCardsPerPort; ++k) {
            const auto* card = m_api.QRDReceiverGetInfoEx(device, absIndex, k);
            if (card == nullptr) {
                break;
            }
            auto* item = mapping->add_mapping_item();
            item->set_code(packetErrorRate(*card));
            item->set_rcv_index(card->index);
            item->set_x(card->x);
            item->set_y(card->y);
            item->set_width(card->width);
            item->set_height(card->height);
            item->set_port_index(position);
        }
    }
    encode(request, data);
    spdlog::info("getReceiverMapping response generated successfully");
}

void FunctionByQRDSdk::getReceiverInfo(std::string& data) {
    GetReceiverInfoRequest request;
    if (!decode(data, request)) {
        return;
    }
    searchDevice();
    const int32_t ogId = request.input_msg().og_id();
    auto* out = request.mutable_output_msg();
    out->set_og_id(ogId);
    const int32_t count = m_api.QRDProcessorVGetScreenGroupOutputCount(kDevice, ogId);
    spdlog::info("GetReceiverInfo ogId:{}", ogId);
    for (int32_t i = 0; i < count; ++i) {
        if (!m_autoUpdate) {
            m_api.QRDProcessorVDetectBoardCountInfo(kDevice);
        }
        const auto* output = m_api.QRDProcessorVGetScreenGroupOutputInfo(kDevice, ogId, i);
        if (output == nullptr) {
            continue;
        }
        int32_t absIndex = 0;
        const bool havePort = absolutePortIndex(kDevice, *output, absIndex);
        if (havePort && !m_autoUpdate) {
            m_api.QRDReceiverDefaultDetectAll(kDevice, absIndex);
        }
        auto* port = out->add_port_info();
        auto* mark = port->mutable_port_mark();
        mark->set_board_id(output->slotNum);
        mark->set_board_index(i);
        mark->set_interface_id(output->sourceIndex);
        auto* area = port->mutable_area();
        area->set_x(output->x);
        area->set_y(output->y);
        area->set_width(output->width);
        area->set_height(output->height);
        if (!havePort) {
            continue;
        }
        for (int32_t k = 0; k < kMaxCardsPerPort; ++k) {
            const auto* card = m_api.QRDReceiverGetInfoEx(kDevice, absIndex, k);
            if (card == nullptr) {
                break;
            }
            auto* info = port->add_rcv_card_info();
            info->set_port_index(absIndex);
            info->set_index(card->index);
            info->set_rcv_card_type(card->cardType);
            info->set_major_version(card->majorVersion);
            info->set_minor_version(card->minorVersion);
            info->set_x(card->x);
            info->set_y(card->y);
            info->set_width(card->width);
            info->set_height(card->height);
            info->set_total_time(card->totalTime);
            info->set_spare_info(0);
            info->set_rcv_voltage(card->rcvVoltage);
            info->set_out_voltage1(card->outVoltage1);
            info->set_out_voltage2(card->outVoltage2);
            info->set_battery_voltage(card->batteryVoltage);
            info->set_board_temp(card->boardTemperature);
            info->set_temperature(card->temperature);
            info->set_humidity(card->humidity);
            info->set_b_no_temp_sensor(card->noTemperatureSensor != 0);
            info->set_b_no_humidity_sensor(card->noHumiditySensor != 0);
            info->set_fan_status1(card->fanStatus1 != 0);
            info->set_fan_status2(card->fanStatus2 != 0);
            info->set_monitor_borad_fun1_speed(card->fan1Speed);
            info->set_monitor_borad_fun2_speed(card->fan2Speed);
            info->set_total_pack_count(std::to_string(card->totalPackets));
            info->set_error_pack_count(std::to_string(card->errorPackets));
            bool power[kPowerSupplies];
            for (int p = 0; p < kPowerSupplies; ++p) {
                power[p] = ((card->powerStatus >> (kPowerFirstBit + p)) & 1) != 0;
            }
            info->set_is_power1_normal(power[0]);
            info->set_is_power2_normal(power[1]);
            info->set_is_power3_normal(power[2]);
            info->set_is_power4_normal(power[3]);
            info->set_is_power5_normal(power[4]);
        }
    }
    encode(request, data);
}

void FunctionByQRDSdk::getMonitorDevice(std::string& data) {
    GetMonitorDeviceRequest request;
    if (!decode(data, request)) {
        return;
    }
    searchDevice();
    auto* out = request.mutable_output_msg();
    out->set_code(kPDCodeSuccess);
    out->set_message(kSuccessText);
    if (!m_autoUpdate) {
        m_api.QRDProcessorVDetectMonitoringInfo(kDevice);
    }
    const auto* monitor = m_api.QRDProcessorVGetMonitoringInfo(kDevice);
    if (monitor == nullptr) {
        spdlog::error("Get Monitoring Info failed");
        out->set_code(kPDCodeFailed);
        out->set_message("Failed to get monitoring info");
    } else {
        const auto& board = monitor->mainBoard;
        out->set_temperature(monitor->temperature.valid != 0 ? monitor->temperature.temperature : 0.0f);
        auto* memory = out->mutable_memory();
        memory->set_total(PDCommon::saturatingCast<int32_t>(board.memoryTotal * kSizeScale));
        memory->set_used(PDCommon::saturatingCast<int32_t>(board.memoryUsed * kSizeScale));
        memory->set_usage(usagePercent(board.memoryUsed, board.memoryTotal));
        out->mutable_cpu()->set_usage(board.cpuUsage * kPercent);
        auto* disk = out->mutable_disk();
        if (board.diskCount >= 1) {
            const auto& first = board.disks[0];
            disk->set_total(PDCommon::saturatingCast<int32_t>(first.total * kSizeScale));
            disk->set_used(PDCommon::saturatingCast<int32_t>(first.used * kSizeScale));
            disk->set_usage(usagePercent(first.used, first.total));
        } else {
            disk->set_total(0);
            disk->set_used(0);
            disk->set_usage(0);
        }
        spdlog::debug("Monitor device info retrieved: temp={}, memory={}/{}, cpu={}%, disk={}/{}",
                      out->temperature(), memory->used(), memory->total(), out->cpu().usage(), disk->used(),
                      disk->total());
    }
    encode(request, data);
}
