#include "module/subBoard/voltageMonitor/voltageMonitor.h"

#include <fstream>
#include <mutex>

#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include "platform/ByteOrder.h"
#include "platform/DeviceRoot.h"

namespace {

constexpr const char* kSourcePath = "module/subBoard/voltageMonitor/voltageMonitor";
constexpr size_t kPacketHeaderSize = 24;
constexpr size_t kSumDataLenOffset = 22;
constexpr size_t kRecordCommonSize = 32;
constexpr size_t kRecordSlotOffset = 2;
constexpr size_t kRecordInfoTypeOffset = 6;
constexpr size_t kRecordBoardTypeOffset = 8;
constexpr size_t kRecordBoardDataLenOffset = 30;
constexpr uint16_t kInfoTypeVoltageA = 4;
constexpr uint16_t kInfoTypeVoltageB = 5;
constexpr size_t kReadingSize = 2;
constexpr double kFractionScale = 256.0;

void assertLine(int position) {
    spdlog::error("ASSERT_PRINTF: {} {}:{}", "", kSourcePath, position);
}

}  // namespace

CVoltageMonitor::CVoltageMonitor(CDeviceSimulator* device) : m_device(device) {
    Init();
}

void CVoltageMonitor::Init() {
    m_allBoardVolConfig = LoadConfigFromFile();
    spdlog::info("CVoltageMonitor::Init m_allBoardVolConfig.size:{}", m_allBoardVolConfig.size());
}

std::map<uint8_t, std::vector<tagVoltageItem>> CVoltageMonitor::LoadConfigFromFile() {
    std::map<uint8_t, std::vector<tagVoltageItem>> config;
    std::string path = platform::devicePath(kConfigFile);
    std::ifstream in(path);
    if (!in) {
        spdlog::error("VoltageConfigParser::LoadConfigFromFile:{} Failed to open config file: {}", __LINE__,
                      path);
        return config;
    }
    try {
        nlohmann::json root = nlohmann::json::parse(in);
        auto boards = root.find("VolMonitor_subboard");
        if (!root.is_object() || boards == root.end() || !boards->is_array()) {
            spdlog::error(
                "VoltageConfigParser::LoadConfigFromFile:{} jsonRoot is not array or cannot contain "
                "VolMonitor_subboard",
                __LINE__);
            return config;
        }
        for (size_t i = 0; i < boards->size(); ++i) {
            const auto& entry = (*boards)[i];
            auto id = entry.is_object() ? entry.find("VolMonitor_subboardID") : entry.end();
            if (!entry.is_object() || id == entry.end() || !id->is_number_integer()) {
                spdlog::error(
                    "VoltageConfigParser::LoadConfigFromFile:{} jsonRoot is not array or cannot contain "
                    "VolMonitor_subboardID, i:{}",
                    __LINE__, i);
                continue;
            }
            int boardType = id->get<int>();
            auto info = entry.find("VolMonitor_voltageInfo");
            if (info == entry.end() || !info->is_array()) {
                spdlog::error(
                    "VoltageConfigParser::LoadConfigFromFile:{} jsonRoot is not array or cannot contain "
                    "VolMonitor_voltageInfo, i:{}, boardType:{}",
                    __LINE__, i, boardType);
                continue;
            }
            std::vector<tagVoltageItem> items;
            for (size_t j = 0; j < info->size(); ++j) {
                const auto& v = (*info)[j];
                auto name = v.is_object() ? v.find("VolMonitor_voltageName") : v.end();
                auto max = v.is_object() ? v.find("VolMonitor_voltageMax") : v.end();
                auto min = v.is_object() ? v.find("VolMonitor_voltageMin") : v.end();
                auto offset = v.is_object() ? v.find("VolMonitor_dataOffset") : v.end();
                if (!v.is_object() || name == v.end() || !name->is_string() || max == v.end() ||
                    !max->is_number() || min == v.end() || !min->is_number() || offset == v.end() ||
                    !offset->is_number_integer() || offset->get<int64_t>() < 0 ||
                    offset->get<int64_t>() > 0xFFFF) {
                    spdlog::error(
                        "VoltageConfigParser::LoadConfigFromFile:{} json data is wrong, i:{}, boardType:{}, "
                        "j:{}",
                        __LINE__, i, boardType, j);
                    continue;
                }
                tagVoltageItem item;
                item.name = name->get<std::string>();
                item.maxVoltage = max->get<double>();
                item.minVoltage = min->get<double>();
                item.offset = static_cast<uint16_t>(offset->get<int64_t>());
                items.push_back(item);
            }
            if (!items.empty()) {
                config[static_cast<uint8_t>(boardType)] = std::move(items);
            }
        }
    } catch (const nlohmann::json::exception& e) {
        spdlog::error("VoltageConfigParser::LoadConfigFromFile:{}, JSON parsing error: {}", __LINE__,
                      e.what());
    } catch (const std::exception& e) {
        spdlog::error("VoltageConfigParser::LoadConfigFromFile:{}, File loading error: {}", __LINE__,
                      e.what());
    }
    spdlog::info("VoltageConfigParser::LoadConfigFromFile:{}, configMap size:{}", __LINE__, config.size());
    return config;
}

bool CVoltageMonitor::RegisterBoard(const SBoard& board) {
    auto config = m_allBoardVolConfig.find(static_cast<uint8_t>(board.boardType));
    if (config == m_allBoardVolConfig.end()) {
        return false;
    }
    std::unique_lock<std::shared_mutex> lock(m_lock);
    return m_boards.emplace(board, config->second).second;
}

void CVoltageMonitor::UnregisterBoard(const SBoard& board) {
    std::unique_lock<std::shared_mutex> lock(m_lock);
    if (m_boards.erase(board) > 0) {
        spdlog::info("CVoltageMonitor::UnregisterBoard: slot:{}, type:{}", board.slot,
                     static_cast<int>(board.boardType));
    }
}

bool CVoltageMonitor::parseFrame(const uint8_t* packet, size_t length) {
    if (packet == nullptr || length < kPacketHeaderSize) {
        assertLine(__LINE__);
        return false;
    }
    size_t sumDataLen = bytes::getLE16(packet + kSumDataLenOffset);
    if (length < kPacketHeaderSize + sumDataLen) {
        assertLine(__LINE__);
        return false;
    }
    if (sumDataLen < kRecordCommonSize) {
        return false;
    }
    const uint8_t* first = packet + kPacketHeaderSize;
    SBoard key(bytes::getLE16(first + kRecordSlotOffset),
               static_cast<ESubBoardID>(first[kRecordBoardTypeOffset]));
    size_t offset = kPacketHeaderSize;
    size_t remaining = sumDataLen;
    while (remaining >= kRecordCommonSize) {
        const uint8_t* record = packet + offset;
        size_t len = bytes::getLE16(record);
        if (len > remaining) {
            assertLine(__LINE__);
            return false;
        }
        size_t boardDataLen = bytes::getLE16(record + kRecordBoardDataLenOffset);
        if (len < kRecordCommonSize + boardDataLen) {
            return false;
        }
        uint16_t infoType = bytes::getLE16(record + kRecordInfoTypeOffset);
        if (infoType == kInfoTypeVoltageA || infoType == kInfoTypeVoltageB) {
            return UpdateVoltages(key, record, len);
        }
        remaining -= len;
        offset += len;
    }
    return false;
}

bool CVoltageMonitor::UpdateVoltages(const SBoard& board, const uint8_t* record, size_t length) {
    std::unique_lock<std::shared_mutex> lock(m_lock);
    auto it = m_boards.find(board);
    if (it == m_boards.end()) {
        return false;
    }
    for (auto& item : it->second) {
        if (static_cast<size_t>(item.offset) + kReadingSize > length) {
            spdlog::error("CVoltageMonitor::UpdateVoltages Board info len is wrong: slot:{}, type:{}",
                          board.slot, static_cast<int>(board.boardType));
            break;
        }
        item.currentVoltage = rawToVolts(bytes::getLE16(record + item.offset));
    }
    return true;
}

bool CVoltageMonitor::GetVoltages(const SBoard& board, std::vector<tagVoltageItem>& out) const {
    std::shared_lock<std::shared_mutex> lock(m_lock);
    auto it = m_boards.find(board);
    if (it == m_boards.end()) {
        return false;
    }
    out = it->second;
    return true;
}

bool CVoltageMonitor::GetAllVoltages(VoltageTable& out) const {
    std::shared_lock<std::shared_mutex> lock(m_lock);
    out = m_boards;
    return !out.empty();
}

double CVoltageMonitor::rawToVolts(uint16_t raw) {
    return static_cast<double>(raw & 0xFF) + static_cast<double>(raw >> 8) / kFractionScale;
}
