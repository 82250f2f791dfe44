#include "transport/CmdAnalysisProtocolZ.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "calibration/Crc32Turn.h"
#include "platform/ByteOrder.h"
#include "platform/LogCrossPlatform.h"

using namespace zframe;

namespace {

constexpr uint8_t kAnswerMark = 0xF1;
constexpr uint8_t kTransparentMark = 0x07;
constexpr uint8_t kRelayMark = 0xEE;
constexpr uint8_t kRelayOpPosition = 16;
constexpr uint32_t kFixedDetectFrame = 62;
constexpr int kCountedFrame1024 = 1024;
constexpr int kCountedFrame64 = 64;

const std::pair<uint16_t, uint8_t> kCommandTable[] = {
    {0x8004, 0x6E}, {0x8005, 0x29}, {0x8006, 0x12}, {0x8007, 0x11}, {0x8008, 0x2C}, {0x8009, 0x2D},
    {0x800A, 0x21}, {0x800C, 0x71}, {0x800D, 0x72}, {0x8011, 0x22}, {0x8012, 0x9C}, {0x8013, 0x24},
    {0x8014, 0x25}, {0x8015, 0x26}, {0x8016, 0x27}, {0x8017, 0x33}, {0x8018, 0xB1}, {0x8019, 0x34},
    {0x801A, 0x36}, {0x801B, 0x37}, {0x801C, 0x35}, {0x801D, 0x3F}, {0x801E, 0x68}, {0x801F, 0x92},
    {0x8020, 0x91}, {0x8021, 0x66}, {0x8022, 0x67}, {0x8023, 0x69}, {0x8024, 0x6A}, {0x8025, 0x60},
    {0x8026, 0x61}, {0x8027, 0x6F}, {0x8028, 0x32}, {0x8029, 0x90}, {0x802A, 0x1C}, {0x802B, 0x93},
    {0x802C, 0x94}, {0x802D, 0x1D}, {0x802E, 0x1F}, {0x802F, 0x20}, {0x8030, 0x1E}, {0x8031, 0x23},
    {0x8032, 0x95}, {0x8033, 0x10}, {0x8034, 0x64}, {0x8035, 0x1A}, {0x8036, 0x2F}, {0x8037, 0x16},
    {0x8038, 0x59}, {0x8039, 0x58}, {0x803A, 0x5B}, {0x803B, 0x5C}, {0x803C, 0x5E}, {0x803D, 0x5F},
    {0x803E, 0x19}, {0x803F, 0x48}, {0x8040, 0x28}, {0x8041, 0x8D}, {0x8042, 0x14}, {0x8043, 0x38},
    {0x8044, 0x3D}, {0x8045, 0x3E}, {0x8046, 0x40}, {0x8047, 0x15}, {0x8048, 0x13}, {0x8049, 0x62},
    {0x804D, 0x80}, {0x804E, 0x81}, {0x804F, 0x18}, {0x8050, 0x65}, {0x8051, 0x50}, {0x8052, 0x70},
    {0x8053, 0x76}, {0x8056, 0x2A}, {0x8057, 0x2B}, {0x8058, 0xBB}, {0x8059, 0xBA}, {0x805A, 0x87},
    {0x805F, 0x73}, {0x8060, 0x74}, {0x8061, 0x75}, {0x8062, 0x2E}, {0x8063, 0x17}, {0x8064, 0x84},
    {0x8066, 0x8B}, {0x806F, 0x97}, {0x8070, 0x98}, {0x8071, 0x9A}, {0x8072, 0x9B}, {0x8073, 0x96},
    {0x8074, 0x79}, {0x8075, 0x8E}, {0x8076, 0xA2}, {0x8077, 0xA5}, {0x8078, 0xA6}, {0x8079, 0xA8},
    {0x807A, 0xDB}, {0x8084, 0xDD}, {0x8085, 0xAE}, {0x8086, 0x9E}, {0x8087, 0x0C}, {0x809A, 0x4F},
    {0x809B, 0xC0}, {0x80A3, 0xE3}, {0x80A4, 0xAF}, {0x80A5, 0xB0}, {0x80A6, 0xC3}, {0x80A7, 0xC5},
    {0x80A8, 0xE4}, {0x80A9, 0xE5}, {0x80AA, 0xCA},
};

// The inline form: command, stated frame length, first id, relay port, flags, header word, payload.
struct Inline {
    uint8_t command = 0;
    uint32_t frameLength = 0;
    uint16_t headerWord = 0;
    uint8_t extraFlags = 0;
    uint16_t frameGroupCount = 0;
    uint32_t payloadCopied = 0;  // bytes of the payload that go into the frame
};

}  // namespace

bool CCmdAnalysisProtocolZ::CommandOf(EnOperator op, uint8_t& command) {
    for (const auto& [operation, z] : kCommandTable) {
        if (operation == op) {
            command = z;
            return true;
        }
    }
    return false;
}

int SZHSPackage::GetPackage(uint8_t command, uint8_t subCommand, uint16_t deviceId, uint8_t flags,
                            uint16_t headerWord, const uint8_t* bitmap, const uint8_t* payload, int length,
                            uint8_t* destination) {
    if (destination == nullptr || length < 0) {
        return 0;
    }
    const bool withBitmap = (flags & kFlagBitmap) != 0;
    const uint32_t head = kHeaderSize + (withBitmap ? kSenderBitmapSize : 0);
    const uint32_t frameLength = head + static_cast<uint32_t>(length);
    std::memset(destination, 0, head);
    destination[kOffCommand] = command;
    destination[kOffSubCommand] = subCommand;
    bytes::putLE16(destination + kOffLength, static_cast<uint16_t>(frameLength));
    bytes::putLE16(destination + kOffDeviceId, deviceId);
    destination[kOffFlags] = flags;
    bytes::putLE16(destination + kOffHeaderWord, headerWord);
    if (withBitmap && bitmap != nullptr) {
        std::memcpy(destination + kOffBitmap, bitmap, kSenderBitmapSize);
    }
    if (payload != nullptr && length > 0) {
        std::memcpy(destination + head, payload, static_cast<size_t>(length));
    }
    return static_cast<int>(frameLength);
}

int CCmdAnalysisProtocolZ::CommandPack(EnOperator op, uint8_t subCommand, const uint32_t* ids, int count,
                                       int relayPort, uint8_t flags, STxAdditionalData* extras,
                                       uint16_t answerCount, const uint8_t* payload, uint32_t length,
                                       CSendCmdReceiveData* record) {
    if (record == nullptr) {
        return 0;
    }
    record->SetToDefault();
    record->SetPrcClass(PRC_CLASS_Z);
    record->SetPrcSubClass(m_prcSubClass);
    record->SetPrcType(static_cast<uint8_t>(m_prcType));
    record->SetOpType(op);
    if (const auto* v = dynamic_cast<const SVTxAdditionalData*>(extras)) {
        record->SetIsSupportFrameIntervalTime(v->bSupportFrameIntervalTime);
        record->SetFrameIntervalTime(static_cast<int>(v->frameIntervalTime));
    }
    if (ids == nullptr || count <= 0 || (length > 0 && payload == nullptr)) {
        return 0;
    }
    std::vector<uint8_t> frame(kPackBufferSize, 0);
    uint8_t bitmap[kSenderBitmapSize] = {0};
    if ((flags & kFlagBitmap) != 0 && GetSenderIndexBuf(ids, count, bitmap, nullptr) != 0) {
        return 0;
    }
    const uint16_t firstId = static_cast<uint16_t>(ids[0]);
    const uint8_t opLow = static_cast<uint8_t>(op & 0xFF);

    auto builder = [&](uint8_t command, uint16_t headerWord) {
        const uint32_t needed = kHeaderSize + ((flags & kFlagBitmap) ? kSenderBitmapSize : 0) + length;
        if (!fitsBuildBuffer("CCmdAnalysisProtocolZ", needed)) {
            return 0;
        }
        const int n = SZHSPackage::GetPackage(command, subCommand, firstId, flags, headerWord, bitmap,
                                              payload, static_cast<int>(length), frame.data());
        record->SetSendData(frame.data(), static_cast<uint32_t>(n));
        return 1;
    };
    auto inlineForm = [&](const Inline& f) {
        if (!fitsBuildBuffer("CCmdAnalysisProtocolZ",
                             std::max(f.frameLength, kHeaderSize + f.payloadCopied))) {
            return 0;
        }
        uint8_t* p = frame.data();
        p[kOffCommand] = f.command;
        bytes::putLE16(p + kOffLength, static_cast<uint16_t>(f.frameLength));
        bytes::putLE16(p + kOffDeviceId, firstId);
        p[kOffRelayPort] = static_cast<uint8_t>(relayPort);
        p[kOffFlags] = static_cast<uint8_t>(flags | f.extraFlags);
        bytes::putLE16(p + kOffFrameGroupCount, f.frameGroupCount);
        bytes::putLE16(p + kOffHeaderWord, f.headerWord);
        if (payload != nullptr && f.payloadCopied > 0) {
            std::memcpy(p + kHeaderSize, payload, f.payloadCopied);
        }
        record->SetSendData(p, f.frameLength);
        return 1;
    };
    auto plus = [&](uint32_t extra) { return length + extra; };

    switch (op) {
        case 0x8000:
            if (!builder(0x01, 1)) {
                return 0;
            }
            record->SetHasRetData(true);
            record->SetUnpackType(UNPACK_DROP_4);
            record->AddCheckData({0, kAnswerMark});
            return 1;
        case 0x8003: {
            Inline f{0x01, kFixedDetectFrame, 1};
            f.payloadCopied = std::min<uint32_t>(length, kFixedDetectFrame - kHeaderSize);
            if (!inlineForm(f)) {
                return 0;
            }
            frame[kOffRelayPort] = 0;
            record->SetSendData(frame.data(), kFixedDetectFrame);
            record->SetHasRetData(true);
            record->SetUnpackType(UNPACK_DROP_4);
            record->AddCheckData({0, kAnswerMark});
            return 1;
        }
        case 0x805B:
        case 0x805C:
        case 0x805E:
            if (!inlineForm({0x06, plus(kHeaderSize), 0, 0, 0, length})) {
                return 0;
            }
            record->AddCheckData({0, kTransparentMark});
            return 1;
        case 0x805D:
            if (!inlineForm({0x06, plus(kHeaderSize), 1, 0, 0, length})) {
                return 0;
            }
            record->SetHasRetData(true);
            record->SetUnpackType(UNPACK_DROP_4);
            record->AddCheckData({0, kTransparentMark});
            return 1;
        case 0x8065:
            if (!builder(0x85, 1)) {
                return 0;
            }
            record->SetHasRetData(true);
            record->AddCheckData({0, 0x86});
            return 1;
        case 0x807B:
            if (!inlineForm({0xCD, plus(kHeaderSize + kRelayTrailer), 0, 0, 0, length})) {
                return 0;
            }
            record->SetHasRetData(true);
            record->AddCheckData({0, kRelayMark});
            return 1;
        case 0x807D: {
            const auto* v = dynamic_cast<const SVTxAdditionalData*>(extras);
            Inline f{0xCD, plus(kHeaderSize + kRelayTrailer), 0, 0, 0, length};
            if (v != nullptr && v->bFrameGroup) {
                f.extraFlags = kFlagFrameGroup;
                f.frameGroupCount =
                    static_cast<uint16_t>(v->frameGroupUnitSize == 0 ? 0 : length / v->frameGroupUnitSize);
            }
            return inlineForm(f);
        }
        case 0x807E:
        case 0x807F:
            if (!inlineForm({0xCD, plus(kHeaderSize + kRelayTrailer), answerCount, 0, 0, length})) {
                return 0;
            }
            record->SetHasRetData(true);
            record->AddCheckData({0, kRelayMark});
            record->AddNeedFrameCountLength(answerCount, op == 0x807E ? kCountedFrame1024 : kCountedFrame64);
            return 1;
        case 0x8082:
        case 0x8083:
            return inlineForm(
                {static_cast<uint8_t>(op == 0x8082 ? 0xDE : 0xDF), plus(kHeaderSize), 0, 0, 0, length});
        case 0x808D:
            if (!inlineForm({0x9F, plus(kHeaderSize), answerCount, 0, 0, length})) {
                return 0;
            }
            record->AddNeedFrameCountLength(answerCount, kCountedFrame1024);
            return 1;
        case 0x808E:
        case 0x808F:
        case 0x8090:
        case 0x8091:
            return inlineForm({0x9F, plus(kHeaderSize), 0, 0, 0, length});
        case 0x8094:
            return inlineForm({0xE0, plus(kHeaderSize), answerCount, 0, 0, length});
        case 0x8099: {
            // The payload's last four bytes are the place of the CRC; a shorter payload has none.
            if (length < kCrcSize) {
                qrdlog(
                    0,
                    "[CCmdAnalysisProtocolZ::CommandPack] 0x8099 payload of %u bytes is too short; refused.",
                    length);
                return 0;
            }
            const uint32_t frameLength = plus(kHeaderSize);
            if (!inlineForm({0x06, frameLength, 0, 0, 0, length - kCrcSize})) {
                return 0;
            }
            const uint32_t crc = GetCrc32Turn(frame.data(), length + 12);
            bytes::putLE32(frame.data() + frameLength - kCrcSize, crc);
            record->SetSendData(frame.data(), frameLength);
            return 1;
        }
        case 0x80A0:
            if (!builder(0xAB, 0)) {
                return 0;
            }
            record->SetHasRetData(true);
            return 1;
        default:
            break;
    }
    if (IsReceivingCardRelay(op)) {
        if (!inlineForm({0xCD, plus(kHeaderSize + kRelayTrailer), 1, 0, 0, length})) {
            return 0;
        }
        record->SetHasRetData(true);
        if (IsTrimmedReceivingCardRelay(op)) {
            record->SetUnpackType(UNPACK_DROP_4);
        }
        record->AddCheckData({0, kRelayMark});
        record->AddCheckData({kRelayOpPosition, opLow});
        return 1;
    }
    uint8_t command = 0;
    if (CommandOf(op, command)) {
        return builder(command, 0);
    }
    return 0;
}

int CCmdAnalysisProtocolZ::UnpackFrameHeader(CSendCmdReceiveData* record) {
    if (record == nullptr) {
        return 0;
    }
    if (record->GetUnpackType() == UNPACK_DROP_4) {
        record->RemoveFront4Byte();
    }
    return 1;
}
