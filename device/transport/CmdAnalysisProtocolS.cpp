#include "transport/CmdAnalysisProtocolS.h"

#include <cstring>
#include <utility>
#include <vector>

#include "platform/ByteOrder.h"
#include "platform/LogCrossPlatform.h"
#include "transport/DetectRecords.h"

using namespace sframe;

namespace {

const std::pair<uint16_t, uint8_t> kSenderCommands[] = {
    {0x800A, 0x80}, {0x8010, 0x82}, {0x8011, 0x81}, {0x8023, 0x1C}, {0x8033, 0xFA}, {0x8037, 0x13},
    {0x803E, 0x14}, {0x8047, 0x18}, {0x8048, 0x0A}, {0x8049, 0x22}, {0x8050, 0x1B}, {0x8051, 0x21},
    {0x8052, 0x83}, {0x8056, 0x15}, {0x8062, 0xFC}, {0x8067, 0x09}, {0x8068, 0x1A}, {0x806A, 0x16},
    {0x806B, 0x20}, {0x806E, 0x0F}, {0x804A, 0x00}, {0x804B, 0x00}, {0x804C, 0x00},
};

// Operations whose payload the operation objects build completely.
constexpr uint16_t kRawAnswered[] = {0x8005, 0x8024, 0x8025, 0x8026, 0x8028, 0x8036, 0x806C, 0x806D};
constexpr uint16_t kRawSilent[] = {0x8006, 0x8007, 0x800B, 0x800E, 0x8042, 0x8069, 0x8092, 0x8093, 0x8098};
// 0x8059 carries a finished 0x98 frame from its caller: it goes out unchanged, not wrapped again.
constexpr EnOperator kOpFinishedSenderFrame = 0x8059;

template <typename T, size_t N>
bool contains(const T (&table)[N], EnOperator op) {
    for (const auto& v : table) {
        if (v == op) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::string& CCmdAnalysisProtocolSPlayBox::LongRelayModelName() {
    // Empty until configured: then every player box takes the short form.
    static std::string name;
    return name;
}

int CCmdAnalysisProtocolS::packSenderCommand(uint8_t command, const uint32_t* ids, int count,
                                             const uint8_t* payload, uint32_t length,
                                             CSendCmdReceiveData* record) {
    const uint32_t total = length + kSenderOverhead;
    if (!fitsBuildBuffer("CCmdAnalysisProtocolS", total)) {
        return 0;
    }
    std::vector<uint8_t> frame(total, 0);
    uint8_t* p = frame.data();
    uint16_t span = 0;
    if (GetSenderIndexBuf(ids, count, p + kSenderOffBitmap, &span) != 0) {
        return 0;
    }
    p[0] = kSenderCommand;
    p[1] = count == 1 ? static_cast<uint8_t>(ids[0]) : 0xFF;
    bytes::putBE16(p + 2, static_cast<uint16_t>(total));
    p[kSenderOffCommand] = command;
    p[kSenderOffSpan] = static_cast<uint8_t>(span);
    if (payload != nullptr && length > 0) {
        std::memcpy(p + kSenderOffPayload, payload, length);
    }
    p[total - 1] = CalCheck(p, total - 1);
    record->SetSendData(p, total);
    return 1;
}

int CCmdAnalysisProtocolS::packShortRelay(uint32_t id, int relayPort, const uint8_t* payload, uint32_t length,
                                          CSendCmdReceiveData* record) {
    const uint32_t total = length + kShortRelayOverhead;
    if (!fitsBuildBuffer("CCmdAnalysisProtocolS", total)) {
        return 0;
    }
    std::vector<uint8_t> frame(total, 0);
    frame[0] = kRelayShort;
    frame[1] = static_cast<uint8_t>(((id & 0x0F) << 4) | (static_cast<uint32_t>(relayPort) & 0x0F));
    bytes::putBE16(frame.data() + 2, static_cast<uint16_t>(total));
    if (payload != nullptr && length > 0) {
        std::memcpy(frame.data() + 4, payload, length);
    }
    record->SetSendData(frame.data(), total);
    return 1;
}

int CCmdAnalysisProtocolS::packLongRelay(uint32_t id, int relayPort, const uint8_t* payload, uint32_t length,
                                         CSendCmdReceiveData* record) {
    const uint32_t total = length + kLongRelayOverhead;
    if (!fitsBuildBuffer("CCmdAnalysisProtocolS", total)) {
        return 0;
    }
    std::vector<uint8_t> frame(total, 0);
    frame[0] = kRelayLong;
    frame[1] = static_cast<uint8_t>(id);
    frame[2] = static_cast<uint8_t>(relayPort);
    bytes::putBE16(frame.data() + 3, static_cast<uint16_t>(total));
    if (payload != nullptr && length > 0) {
        std::memcpy(frame.data() + 5, payload, length);
    }
    record->SetSendData(frame.data(), total);
    return 1;
}

int CCmdAnalysisProtocolS::CommandPack(EnOperator op, uint8_t /*subCommand*/, const uint32_t* ids, int count,
                                       int relayPort, uint8_t /*flags*/, STxAdditionalData* /*extras*/,
                                       uint16_t answerCount, const uint8_t* payload, uint32_t length,
                                       CSendCmdReceiveData* record) {
    if (record == nullptr) {
        return 0;
    }
    record->SetToDefault();
    record->SetPrcClass(PRC_CLASS_S);
    record->SetOpType(op);
    if (ids == nullptr || count <= 0 || (length > 0 && payload == nullptr)) {
        return 0;
    }
    const bool toAll = ids[0] == kDeviceIdAll32;
    // Payloads the operation objects built whole go out unchanged, whatever their size.
    auto raw = [&]() {
        record->SetSendData(payload, length);
        return 1;
    };

    if (op == 0x8000) {
        if (count != 1) {
            return 0;
        }
        SSHSDetectSenderInfo detect;
        detect.SetPrcIndex(static_cast<int>(ids[0]));
        record->SetSendData(detect.bytes, SSHSDetectSenderInfo::kSize);
        record->SetHasRetData(true);
        record->AddCheckData({0, kAnswerMark});
        return 1;
    }
    if (contains(kRawAnswered, op)) {
        if (!raw()) {
            return 0;
        }
        record->SetHasRetData(!(toAll || op == 0x8024 || op == 0x8026));
        return 1;
    }
    if (op == kOpFinishedSenderFrame || contains(kRawSilent, op)) {
        return raw();
    }
    for (const auto& [operation, command] : kSenderCommands) {
        if (operation == op) {
            if (!packSenderCommand(command, ids, count, payload, length, record)) {
                return 0;
            }
            if (isPlayBox() && op == 0x8033) {
                record->SetHasAnsFrame(true, kLongAckLength);
            }
            return 1;
        }
    }
    switch (op) {
        case 0x800F:
            if (!raw()) {
                return 0;
            }
            record->SetHasRetData(true);
            return 1;
        case 0x8002:
            // This one passes through the frame buffer.
            if (!fitsBuildBuffer("CCmdAnalysisProtocolS", length) || !raw()) {
                return 0;
            }
            record->SetHasRetData(true);
            record->AddCheckData({0, kAnswerMark});
            return 1;
        case 0x807B:
            if (count != 1 || !packShortRelay(ids[0], relayPort, payload, length, record)) {
                return 0;
            }
            record->SetHasRetData(true);
            record->SetHasAnsFrame(true, kShortAckLength);
            record->AddCheckData({0, kRelayMark});
            return 1;
        case 0x807D: {
            if (count != 1) {
                return 0;
            }
            const std::string& longForm = CCmdAnalysisProtocolSPlayBox::LongRelayModelName();
            if (isPlayBox() && (longForm.empty() || m_modelName != longForm)) {
                if (!packShortRelay(ids[0], relayPort, payload, length, record)) {
                    return 0;
                }
                record->SetHasAnsFrame(true, kShortAckLength);
                return 1;
            }
            return packLongRelay(ids[0], relayPort, payload, length, record);
        }
        case 0x807E:
        case 0x807F:
            if (!packLongRelay(ids[0], relayPort, payload, length, record)) {
                return 0;
            }
            record->SetHasRetData(true);
            record->AddCheckData({0, kRelayMark});
            record->AddNeedFrameCountLength(answerCount, op == 0x807E ? 1024 : 64);
            return 1;
        case 0x8094:
        case 0x8095:
        case 0x8096:
            if (!raw()) {
                return 0;
            }
            if (!toAll || (isPlayBox() && op != 0x8094)) {
                record->SetHasRetData(true);
                record->AddCheckData({0, kAnswerMark});
            }
            return 1;
        case 0x8097:
            if (!raw()) {
                return 0;
            }
            record->SetHasRetData(true);
            return 1;
        case 0x808E:
        case 0x808F:
        case 0x8090:
        case 0x8091:
            if (!raw()) {
                return 0;
            }
            record->SetHasAnsFrame(true, kLongAckLength);
            return 1;
        case 0x808D:
            if (!raw()) {
                return 0;
            }
            record->SetHasRetData(true);
            record->SetHasAnsFrame(true, kLongAckLength);
            record->AddNeedFrameCountLength(answerCount, 1024);
            return 1;
        default:
            break;
    }
    if (IsReceivingCardRelay(op)) {
        if (isPlayBox() && op == 0xFFD4) {
            return 0;
        }
        if (!packLongRelay(ids[0], relayPort, payload, length, record)) {
            return 0;
        }
        record->SetHasRetData(true);
        if (IsTrimmedReceivingCardRelay(op) && !(isPlayBox() && op == 0xFFD4)) {
            record->SetUnpackType(UNPACK_DROP_4);
        }
        record->AddCheckData({0, kRelayMark});
        record->AddCheckData({16, static_cast<uint8_t>(op & 0xFF)});
        return 1;
    }
    return 0;
}

int CCmdAnalysisProtocolS::UnpackFrameHeader(CSendCmdReceiveData* record) {
    if (record == nullptr) {
        return 0;
    }
    if (record->GetUnpackType() == UNPACK_DROP_4) {
        record->RemoveFront4Byte();
    }
    return 1;
}
