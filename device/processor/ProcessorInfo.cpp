#include "processor/ProcessorInfo.h"

#include <algorithm>
#include <cstring>

#include "api/DataActiveUpdateManager.h"
#include "platform/ByteOrder.h"
#include "platform/LogCrossPlatform.h"
#include "transport/AutoDeleteBuffer.h"

std::unique_ptr<CProcessorInfo> CreateProcessorInfo(const SCreateSetInfo& info) {
    switch (info.prcClass) {
        case PRC_CLASS_V:
            return std::make_unique<CProcessorVInfo>(info);
        case PRC_CLASS_S:
        case PRC_CLASS_Z:
        case PRC_CLASS_NIC:
            return std::make_unique<CProcessorPlainInfo>(info);
        default:
            return nullptr;
    }
}

int CProcessorVInfo::GetProcessorCount() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<int>(m_devices.size());
}

void CProcessorVInfo::DeleteAllProcessorInfo() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_devices.clear();
}

void CProcessorVInfo::SetProcessorBasicInfo(uint32_t deviceId, const uint8_t* block, uint32_t length) {
    std::lock_guard<std::mutex> lock(m_mutex);
    CHwProcessorInfo& device = m_devices[deviceId];
    device.deviceId = deviceId;
    device.basicInfo = SAnswerProcessorBasicInfo();
    std::memcpy(device.basicInfo.bytes, block, std::min<uint32_t>(length, SAnswerProcessorBasicInfo::kSize));
}

bool CProcessorVInfo::HasProcessor(uint32_t deviceId) {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_devices.count(deviceId) != 0;
}

uint32_t CProcessorVInfo::GetProcessorType(uint32_t deviceId) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_devices.find(deviceId);
    return it == m_devices.end() ? 0 : (kVTypeBase | it->second.basicInfo.bytes[kOffModel]);
}

void CProcessorVAnalyzer::AnalyzeActiveUpdateData(unsigned int deviceId, const SVActiveUpdateData& data) {
    SDataActiveUpdateMessage message{};
    message.deviceId = deviceId;
    message.dataSourceObject = data.dataSourceObject;
    message.instructionId = data.instructionId;
    std::vector<uint16_t> blockNumbers;
    for (const auto& block : data.blocks) {
        if (block.data == nullptr || block.length < kBlockHeaderSize ||
            bytes::getLE32(block.data) != kBlockMagic ||
            bytes::getLE16(block.data + kOffLength) != block.length) {
            continue;
        }
        const uint8_t cls = block.data[kOffClass];
        const uint8_t sub = block.data[kOffSubClass];
        const uint16_t number = static_cast<uint16_t>(cls * 256 + sub);
        blockNumbers.push_back(number);
        qrdlog(0, "Data active update: Analyze data block 0x%04x.", number);
        if (cls == kClassBasicInfo) {
            m_model->SetProcessorBasicInfo(deviceId, block.data, block.length);
            message.deviceChangeFlags |= kChangedBasicInfo;
        } else {
            qrdlog(3, "Data active update: The data block %x is not parsed.", cls);
        }
    }
    CDataActiveUpdateManager::getInstance()->PushUpdate(message, blockNumbers);
}

uint32_t CProcessorVInfo::DemoDevice_Init(uint32_t deviceId, uint32_t type, bool /*withReceivers*/) {
    if (deviceId > kMaxDeviceId) {
        return kBadDemoId;
    }
    SAnswerProcessorBasicInfo basic;
    bytes::putLE32(basic.bytes, CProcessorVAnalyzer::kBlockMagic);
    basic.bytes[CProcessorVAnalyzer::kOffClass] = CProcessorVAnalyzer::kClassBasicInfo;
    bytes::putLE16(basic.bytes + CProcessorVAnalyzer::kOffLength, SAnswerProcessorBasicInfo::kSize);
    basic.bytes[kOffModel] = static_cast<uint8_t>(type & 0xFF);
    SetProcessorBasicInfo(deviceId, basic.bytes, SAnswerProcessorBasicInfo::kSize);
    return 0;
}
