#include "processor/ProcessorOP.h"

#include <cstring>
#include <functional>
#include <vector>

#include "processor/ProcessorInfo.h"
#include "processor/TxAdditionalData.h"
#include "transport/DetectRecords.h"
#include "transport/DeviceSet.h"
#include "transport/DeviceSetIO.h"

namespace {
constexpr EnOperator kOpDetect = 0x80AB;
constexpr uint16_t kCmdSaveSettings = 0x0050;
constexpr uint16_t kCmdBatchOperation = 0x0052;
constexpr uint16_t kCmdDeviceControl = 0x00A4;
constexpr uint8_t kSubPlugInBoot = 0x03;
constexpr uint32_t kPlugInBootSize = 1;
constexpr uint16_t kCmdDisk = 0x00A5;
constexpr uint8_t kSubCleanDisk = 0x01;
constexpr uint16_t kCmdWorkingMode = 0x0068;
constexpr uint8_t kSubDeviceWorkingMode = 0x01;
constexpr uint16_t kCmdSnmp = 0x006D;
constexpr uint16_t kCmdLayoutFromProcessor = 0x0054;
constexpr uint16_t kCmdVideoAbnormalCloseOut = 0x0055;

// The merge of a list send's per-device results into one status.
uint32_t mergeResults(int count, const std::vector<SReturnInfo>& results) {
    if (count == 0 || results.empty()) {
        return prcop::kListEmpty;
    }
    size_t failed = 0;
    for (const auto& r : results) {
        if (static_cast<int32_t>(r.result) < 0) {
            ++failed;
        }
    }
    if (failed == 0) {
        return 0;
    }
    return failed == results.size() ? prcop::kListAllFailed : prcop::kListMixed;
}
}  // namespace

unsigned int CProcessorVOP::s_communicationObject = CProcessorVOP::kDefaultCommunicationObject;

std::unique_ptr<CProcessorOP> CreateProcessorOP(CDeviceInfo* info, CDeviceSetIO* io) {
    switch (info->GetPrcClass()) {
        case PRC_CLASS_V:
            return std::make_unique<CProcessorVOP>(info, io);
        case PRC_CLASS_S:
        case PRC_CLASS_Z:
        case PRC_CLASS_NIC:
            return std::make_unique<CProcessorPlainOP>(info, io, info->GetPrcClass());
        default:
            return nullptr;
    }
}

uint32_t CProcessorPlainOP::DetectAllProcessorNormal(SProgressWatcherEx2* /*watcher*/, int /*detectType*/) {
    if (m_class == PRC_CLASS_NIC) {
        return 0;
    }
    // \todo The S and Z full detection belongs to their processor subsystems.
    return prcop::kNotSupported;
}

bool CProcessorVOP::isSimulated() const {
    return m_info->IsPrcSimulate();
}

uint32_t CProcessorVOP::DetectAllProcessorNormal(SProgressWatcherEx2* /*watcher*/, int detectType) {
    return DetectAllProcessor(detectType);
}

uint32_t CProcessorVOP::DetectAllProcessorNormalWithObject(SProgressWatcherEx2* /*watcher*/,
                                                           unsigned int object) {
    SetCommunicationObject(object);
    return DetectAllProcessor(1);
}

// The chain probe: the basic-information detect of the first device; what answers is the model's
// processor. \todo Devices further down a cascade are found by the V queries' detection.
uint32_t CProcessorVOP::DetectAllProcessor(int /*detectType*/) {
    CProcessorVInfo* model =
        m_info->GetProcessorInfo() ? m_info->GetProcessorInfo()->GetProcessorVInfo() : nullptr;
    if (model == nullptr) {
        return prcop::kNoObject;
    }
    if (isSimulated()) {
        return 0;
    }
    model->DeleteAllProcessorInfo();
    SVHSDetectSenderInfo detect;
    SSendRequest request;
    request.op = kOpDetect;
    request.payload = detect.bytes;
    request.length = SVHSDetectSenderInfo::kSize;
    if (m_io->IsStarNet()) {
        // Each processor of a star network has a link of its own; its id is the link's address.
        std::vector<SReturnInfo> results;
        if (m_io->SendReceiveData({kDeviceIdAll32}, request, kDetectTimeOutMs, results) == 0) {
            return prcop::kListEmpty;
        }
        size_t found = 0;
        for (const auto& r : results) {
            if (static_cast<int32_t>(r.result) >= 0 && r.answer.size() > CProcessorVInfo::kOffModel) {
                model->SetProcessorBasicInfo(r.address, r.answer.data(),
                                             static_cast<uint32_t>(r.answer.size()));
                ++found;
            }
        }
        return found == results.size() ? 0 : (found == 0 ? prcop::kListAllFailed : prcop::kListMixed);
    }
    // A cascade: devices answer by their position in the chain, until one reports itself last.
    std::vector<uint8_t> answer(kBasicAnswerRoom);
    SVTxAdditionalData extras;
    extras.bAnswerRequested = true;
    request.extras = &extras;
    uint32_t status = 1;
    for (uint32_t id = 0; id < kMaxCascade; ++id) {
        uint32_t length = static_cast<uint32_t>(answer.size());
        const uint32_t timeOut = std::min((id + 1) * kProbeStepMs, kProbeMaxMs);
        status = m_io->SendReceiveData(id, request, timeOut, answer.data(), &length);
        if (static_cast<int32_t>(status) < 0 || length <= CProcessorVInfo::kOffLastFlag) {
            break;
        }
        model->SetProcessorBasicInfo(id, answer.data(), length);
        if ((answer[CProcessorVInfo::kOffLastFlag] & CProcessorVInfo::kLastProcessorBit) != 0) {
            break;
        }
    }
    // \todo The per-device plan of the detect flag (boards, output ports, screen groups) belongs
    // to the V queries.
    return status;
}

uint32_t CProcessorVOP::EnableDataActiveUpdate(unsigned int deviceId, bool allChanges) {
    CProcessorVInfo* model =
        m_info->GetProcessorInfo() ? m_info->GetProcessorInfo()->GetProcessorVInfo() : nullptr;
    if (model == nullptr || m_io == nullptr) {
        return prcop::kNoObject;
    }
    uint8_t payload[kConnectObjectSize] = {0};
    payload[0] = static_cast<uint8_t>(s_communicationObject & 0xFF);
    payload[kConnectObjectOffFlags] =
        static_cast<uint8_t>(kConnectOn | (allChanges ? kConnectAllChanges : 0));
    CProcessorVAnalyzer* analyzer = model->GetProcessorVAnalyzer();
    ActiveUpdateFunction receiver = [analyzer](unsigned int id, const SVActiveUpdateData& data) {
        analyzer->AnalyzeActiveUpdateData(id, data);
    };
    SVTxAdditionalData extras;
    return m_io->EnableDataActiveUpdate(deviceId, payload, kConnectObjectSize, receiver, &extras);
}

uint32_t CProcessorVOP::DisableDataActiveUpdate(unsigned int deviceId) {
    if (m_io == nullptr) {
        return prcop::kNoObject;
    }
    return m_io->DisableDataActiveUpdate(deviceId);
}

uint32_t CProcessorVOP::transmit(unsigned int deviceId, uint16_t command, uint8_t subCommand,
                                 uint16_t headerWord, const uint8_t* payload, uint32_t length) {
    CProcessorVInfo* model =
        m_info->GetProcessorInfo() ? m_info->GetProcessorInfo()->GetProcessorVInfo() : nullptr;
    if (model == nullptr || !model->HasProcessor(deviceId)) {
        return prcop::kNoObject;
    }
    SVTxAdditionalData extras;
    extras.headerWord = headerWord;
    SSendRequest request;
    request.op = command;
    request.subCommand = subCommand;
    request.extras = &extras;
    request.payload = payload;
    request.length = length;
    return m_io->SendData(deviceId, request);
}

uint32_t CProcessorVOP::transmitList(unsigned int* deviceIds, int count, uint16_t command, uint8_t subCommand,
                                     const uint8_t* payload, uint32_t length) {
    if (deviceIds == nullptr || count <= 0) {
        return prcop::kListEmpty;
    }
    SVTxAdditionalData extras;
    SSendRequest request;
    request.op = command;
    request.subCommand = subCommand;
    request.extras = &extras;
    request.payload = payload;
    request.length = length;
    std::vector<uint32_t> ids(deviceIds, deviceIds + count);
    std::vector<SReturnInfo> results;
    int sent = m_io->SendData(ids, request, results);
    return mergeResults(sent, results);
}

uint32_t CProcessorVOP::SaveSettings(unsigned int* deviceIds, int count) {
    if (isSimulated()) {
        return 0;
    }
    return transmitList(deviceIds, count, kCmdSaveSettings, 0);
}

uint32_t CProcessorVOP::SetBatchOperation(unsigned int deviceId) {
    if (isSimulated()) {
        return 0;
    }
    return transmit(deviceId, kCmdBatchOperation, 0, 0, nullptr, 0);
}

uint32_t CProcessorVOP::SetPlugInBoot(unsigned int deviceId, SVSetPlugInBoot& param) {
    if (isSimulated()) {
        return 0;
    }
    const uint8_t payload[kPlugInBootSize] = {static_cast<uint8_t>(param.on ? 1 : 0)};
    return transmit(deviceId, kCmdDeviceControl, kSubPlugInBoot, param.headerValue, payload, kPlugInBootSize);
}

uint32_t CProcessorVOP::CleanDisk(unsigned int deviceId, SVCleanDisk& param) {
    if (isSimulated()) {
        return 0;
    }
    const uint8_t payload[1] = {0};
    return transmit(deviceId, kCmdDisk, kSubCleanDisk, param.headerValue, payload, sizeof(payload));
}

uint32_t CProcessorVOP::SwitchDeviceWorkingMode(unsigned int deviceId, SVSwitchDeviceWorkingMode& param) {
    if (isSimulated()) {
        return 0;
    }
    const uint8_t payload[1] = {static_cast<uint8_t>(param.mode)};
    return transmit(deviceId, kCmdWorkingMode, kSubDeviceWorkingMode, param.headerValue, payload,
                    sizeof(payload));
}

uint32_t CProcessorVOP::SetSNMPSwitch(unsigned int deviceId, SVSetSNMPSwitch& param) {
    const uint8_t payload[1] = {param.on};
    return transmit(deviceId, kCmdSnmp, 0, param.headerValue, payload, sizeof(payload));
}

// \todo In a simulated set these two record the value in the demo device's model.
uint32_t CProcessorVOP::SetLayoutFromProcessor(unsigned int* deviceIds, int count,
                                               SVLayoutFromPrcParam& param) {
    if (isSimulated()) {
        return 0;
    }
    const uint8_t payload[1] = {static_cast<uint8_t>(param.realMapping ? 1 : 0)};
    return transmitList(deviceIds, count, kCmdLayoutFromProcessor, 0, payload, sizeof(payload));
}

uint32_t CProcessorVOP::SetVideoAbnormalCloseOut(unsigned int* deviceIds, int count,
                                                 SVVideoAbnormalCloseOut& param) {
    if (isSimulated()) {
        return 0;
    }
    const uint8_t payload[1] = {static_cast<uint8_t>(param.closeOut ? 1 : 0)};
    return transmitList(deviceIds, count, kCmdVideoAbnormalCloseOut, 0, payload, sizeof(payload));
}
