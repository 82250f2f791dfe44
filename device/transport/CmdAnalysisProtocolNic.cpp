#include "transport/CmdAnalysisProtocolNic.h"

#include <cstring>
#include <vector>

#include "receiver/SendControl.h"

namespace {
constexpr uint8_t kEtherTypeMark = 0x08;
constexpr uint8_t kOpPosition = 12;
}  // namespace

int CCmdAnalysisProtocolNic::CommandPack(EnOperator op, uint8_t /*subCommand*/, const uint32_t* ids,
                                         int count, int /*relayPort*/, uint8_t /*flags*/,
                                         STxAdditionalData* /*extras*/, uint16_t answerCount,
                                         const uint8_t* payload, uint32_t length,
                                         CSendCmdReceiveData* record) {
    if (record == nullptr) {
        return 0;
    }
    record->SetToDefault();
    record->SetPrcClass(PRC_CLASS_NIC);
    record->SetOpType(op);
    if ((length > 0 && payload == nullptr) || ids == nullptr || count <= 0) {
        return 0;
    }
    const uint32_t total = length + CSendControl::kAddressHeaderSize;
    auto store = [&]() {
        if (!fitsBuildBuffer("CCmdAnalysisProtocolNic", total)) {
            return false;
        }
        std::vector<uint8_t> frame(total, 0);
        CSendControl::WriteAddressHeader(frame.data());
        if (length > 0) {
            std::memcpy(frame.data() + CSendControl::kAddressHeaderSize, payload, length);
        }
        record->SetSendData(frame.data(), total);
        return true;
    };
    switch (op) {
        case 0x807B:
        case 0x808D:
        case 0x807E:
        case 0x807F:
        case 0x8080:
        case 0x8081:
            if (!store()) {
                return 0;
            }
            record->SetHasRetData(true);
            record->SetUnpackType(UNPACK_NONE);
            if (op == 0x8080 || op == 0x8081) {
                record->AddCheckData({kOpPosition, kEtherTypeMark});
            }
            if (op == 0x807E || op == 0x8080 || op == 0x808D) {
                record->AddNeedFrameCountLength(answerCount, 1024);
            } else if (op == 0x807F) {
                record->AddNeedFrameCountLength(answerCount, 64);
            } else if (op == 0x8081) {
                record->AddNeedFrameCountLength(answerCount, 2048);
            }
            return 1;
        case 0x807D:
        case 0x8069:
            return count == 1 && store() ? 1 : 0;
        default:
            break;
    }
    if (IsReceivingCardRelay(op) && op != 0xFFD4) {
        if (!store()) {
            return 0;
        }
        record->SetHasRetData(true);
        record->AddCheckData({kOpPosition, static_cast<uint8_t>(op & 0xFF)});
        return 1;
    }
    return 0;
}

int CCmdAnalysisProtocolNic::UnpackFrameHeader(CSendCmdReceiveData* record) {
    if (record == nullptr) {
        return 0;
    }
    if (record->GetUnpackType() == UNPACK_DROP_4) {
        record->RemoveFront4Byte();
    }
    return 1;
}
