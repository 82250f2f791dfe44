#include "transport/CmdAnalysisProtocolV.h"

#include <algorithm>
#include <cstring>

#include "platform/ByteOrder.h"
#include "platform/LogCrossPlatform.h"

using namespace vframe;

namespace {

constexpr EnOperator kOpDetect = 0x80AB;
constexpr EnOperator kOpWebInfo = 0x80D6;
constexpr EnOperator kOpFunctionCardRelay = 0x807D;
constexpr EnOperator kOpFibreDetect = 0x807B;
constexpr EnOperator kOpCardDetectAllPorts = 0x807C;
constexpr EnOperator kOpCalibrationReadBack = 0x807E;
constexpr EnOperator kOpCountedRead64 = 0x807F;
constexpr EnOperator kOpRelayPlain = 0x8088;
constexpr EnOperator kOpNotPacked = 0x8089;
constexpr EnOperator kOpTransparentA = 0x805B;
constexpr EnOperator kOpTransparentB = 0x805C;
constexpr EnOperator kOpTransparentAnswer = 0x805D;
constexpr EnOperator kOpProgramReadBack = 0x808D;
constexpr EnOperator kOpRaw8002 = 0x8002;
constexpr int kCountedFrame1024 = 1024;
constexpr int kCountedFrame64 = 64;
constexpr uint8_t kRelayAnswerMark = 0xEE;
constexpr uint8_t kRelayOpPosition = 21;

const SVTxAdditionalData* vExtras(const STxAdditionalData* extras) {
    return dynamic_cast<const SVTxAdditionalData*>(extras);
}

bool isAll(uint32_t id) {
    return id == kDeviceIdAll16 || id == kDeviceIdAll32;
}

}  // namespace

int SVHSCheckSum::CalCheckSum(uint8_t* frame, int length) {
    if (frame == nullptr || length <= static_cast<int>(kOffCheckSum)) {
        return 0;
    }
    frame[kOffCheckSum] = 0;
    uint32_t sum = 0;
    for (int i = 0; i < length; ++i) {
        sum += frame[i];
    }
    frame[kOffCheckSum] = static_cast<uint8_t>(kCheckSumTopBit | (sum & 0x7F));
    return 1;
}

int SVHSPackage::GetPackage(uint16_t command, uint8_t subCommand, const uint32_t* ids, int count,
                            uint8_t flags, uint16_t headerWord, const SVTxAdditionalData* extras,
                            const uint8_t* payload, int length, std::vector<SAutoDeleteBuffer>& out) {
    if (length < 0 || (length > 0 && payload == nullptr)) {
        return 0;
    }
    const uint32_t firstId = (ids != nullptr && count > 0) ? ids[0] : 0;
    uint8_t header[kHeaderSize] = {0};
    bytes::putLE16(header + kOffCommand, command);
    header[kOffSubCommand] = subCommand;
    bytes::putLE16(header + kOffDeviceId, static_cast<uint16_t>(firstId));
    bytes::putLE16(header + kOffHeaderWord, headerWord);
    uint8_t f = flags;
    if (extras != nullptr) {
        if (extras->bAnswerRequested) {
            f |= kFlagAnswer;
        }
        if (extras->bit5Word == 1) {
            f |= kFlagBit5;
        }
        if (extras->bLargeAnswer) {
            f |= kFlagLargeAnswer;
        }
        bytes::putLE16(header + kOffCommandId, static_cast<uint16_t>(extras->commandId));
    }
    const bool useBitmap = (flags & kFlagBitmap) != 0 || (extras != nullptr && extras->bBitmap);
    uint8_t bitmap[kBitmapSize] = {0};
    if (useBitmap) {
        f |= kFlagBitmap;
        if (isAll(firstId)) {
            std::fill(bitmap, bitmap + kBitmapSize, 0xFF);
        } else {
            for (int i = 0; ids != nullptr && i < count; ++i) {
                if (ids[i] / 8 < kBitmapSize) {
                    bitmap[ids[i] / 8] = static_cast<uint8_t>(bitmap[ids[i] / 8] | (1u << (ids[i] % 8)));
                }
            }
        }
    }
    if (extras != nullptr && extras->bCipher) {
        f |= kFlagCipher;
    }
    const bool splitAllowed = extras != nullptr && extras->bSplit;
    const uint32_t maxPiece =
        splitAllowed ? kDeviceFrameLimit - kHeaderSize - (useBitmap ? kBitmapSize : 0) : kMaxFrameLength;
    const uint32_t len = static_cast<uint32_t>(length);
    uint32_t packets = 1;
    if (splitAllowed && len > maxPiece) {
        packets = (len - 1) / maxPiece + 1;
    }
    const bool split = packets > 1;
    if (split) {
        f |= kFlagSplit;
    }
    header[kOffFlags] = f;
    if (extras != nullptr && extras->textEncoding != 0) {
        header[kOffExtraFlags] |= kExtraTextEncoding;
    }
    const uint32_t h = kHeaderSize + (useBitmap ? kBitmapSize : 0) + (split ? kSplitHeaderSize : 0);
    // The 16-bit length field cannot describe a larger frame; such a request is refused whole.
    if (!split && h + len > kMaxFrameLength) {
        qrdlog(0, "[SVHSPackage::GetPackage] a frame of %u bytes cannot be described; refused.", h + len);
        return 0;
    }
    const uint32_t total = packets * h + len;
    uint32_t copied = 0;
    for (uint32_t i = 0; i < packets; ++i) {
        const uint32_t piece = std::min(maxPiece, len - copied);
        const uint32_t frameLength = h + piece;
        SAutoDeleteBuffer frame(frameLength);
        uint8_t* p = frame.data;
        std::memcpy(p, header, kHeaderSize);
        bytes::putLE16(p + kOffLength, static_cast<uint16_t>(frameLength));
        uint32_t at = kHeaderSize;
        if (useBitmap) {
            std::memcpy(p + at, bitmap, kBitmapSize);
            at += kBitmapSize;
        }
        if (split) {
            bytes::putLE16(p + at, static_cast<uint16_t>(kSplitHeaderSize));
            bytes::putLE32(p + at + kSplitOffTotal, total);
            bytes::putLE16(p + at + kSplitOffCount, static_cast<uint16_t>(packets));
            bytes::putLE16(p + at + kSplitOffIndex, static_cast<uint16_t>(i));
            at += kSplitHeaderSize;
        }
        if (payload != nullptr && piece > 0) {
            std::memcpy(p + at, payload + copied, piece);
        }
        copied += piece;
        SVHSCheckSum::CalCheckSum(p, static_cast<int>(frameLength));
        out.push_back(std::move(frame));
    }
    return static_cast<int>(packets);
}

int CCmdAnalysisProtocolV::packRelay(const Relay& r, const uint32_t* ids, int relayPort,
                                     const STxAdditionalData* extras, const uint8_t* payload, uint32_t length,
                                     CSendCmdReceiveData* record) {
    if (r.total > kMaxFrameLength) {
        qrdlog(0,
               "[CCmdAnalysisProtocolV::CommandPack] relay frame of %u bytes cannot be described; refused.",
               r.total);
        return 0;
    }
    std::vector<uint8_t> frame(r.total, 0);
    uint8_t* p = frame.data();
    bytes::putLE16(p + kOffCommand, kCommandRelay);
    p[kOffSubCommand] = r.subCommand;
    bytes::putLE16(p + kOffLength, static_cast<uint16_t>(r.total));
    bytes::putLE16(p + kOffDeviceId, static_cast<uint16_t>(ids[0]));
    bytes::putLE16(p + kOffHeaderWord, r.headerWord);
    bytes::putLE16(p + kRelayOffPort, static_cast<uint16_t>(relayPort));
    uint8_t relayFlags = r.relayFlags;
    if (r.screenGroupRule) {
        if (extras != nullptr && extras->bScreenGroupValid) {
            relayFlags |= kRelayScreenGroupValid;
            p[kRelayOffScreenGroup] = static_cast<uint8_t>(extras->screenGroupIndex);
        } else if (m_curScreenGroup.bValid != 0) {
            relayFlags |= kRelayScreenGroupValid;
            p[kRelayOffScreenGroup] = static_cast<uint8_t>(m_curScreenGroup.index);
        }
    }
    p[kRelayOffFlags] = relayFlags;
    bytes::putLE16(p + kRelayOffLength, r.relayLength);
    if (payload != nullptr && length > 0) {
        std::memcpy(p + kRelayHeaderSize, payload, length);
    }
    SVHSCheckSum::CalCheckSum(p, static_cast<int>(r.total));
    record->SetSendData(p, r.total);
    return 1;
}

int CCmdAnalysisProtocolV::packHeaderOnly(uint16_t command, uint8_t subCommand, uint32_t id, uint8_t flags,
                                          uint16_t headerWord, const uint8_t* payload, uint32_t length,
                                          CSendCmdReceiveData* record) {
    const uint32_t total = kHeaderSize + length;
    if (total > kMaxFrameLength) {
        qrdlog(0, "[CCmdAnalysisProtocolV::CommandPack] frame of %u bytes cannot be described; refused.",
               total);
        return 0;
    }
    std::vector<uint8_t> frame(total, 0);
    uint8_t* p = frame.data();
    bytes::putLE16(p + kOffCommand, command);
    p[kOffSubCommand] = subCommand;
    bytes::putLE16(p + kOffLength, static_cast<uint16_t>(total));
    bytes::putLE16(p + kOffDeviceId, static_cast<uint16_t>(id));
    p[kOffFlags] = flags;
    bytes::putLE16(p + kOffHeaderWord, headerWord);
    if (payload != nullptr && length > 0) {
        std::memcpy(p + kHeaderSize, payload, length);
    }
    SVHSCheckSum::CalCheckSum(p, static_cast<int>(total));
    record->SetSendData(p, total);
    return 1;
}

int CCmdAnalysisProtocolV::CommandPack(EnOperator op, uint8_t subCommand, const uint32_t* ids, int count,
                                       int relayPort, uint8_t flags, STxAdditionalData* extras,
                                       uint16_t answerCount, const uint8_t* payload, uint32_t length,
                                       CSendCmdReceiveData* record) {
    if (record == nullptr || ids == nullptr || count <= 0) {
        return 0;
    }
    record->SetPrcClass(PRC_CLASS_V);
    record->SetOpType(op);
    record->SetPrcSubClass(m_prcSubClass);
    const SVTxAdditionalData* v = vExtras(extras);
    if (v != nullptr) {
        record->SetIsSupportFrameIntervalTime(v->bSupportFrameIntervalTime);
        record->SetFrameIntervalTime(static_cast<int>(v->frameIntervalTime));
    }
    if (length > kLoggedPayloadLimit) {
        qrdlog(0, "[CCmdAnalysisProtocolV::CommandPack] dataLength=%d is out of range.",
               static_cast<int>(length));
    }
    if (length > 0 && payload == nullptr) {
        return 0;
    }

    auto storeFrames = [&](std::vector<SAutoDeleteBuffer>& frames) {
        if (frames.size() == 1) {
            record->SetSendData(frames[0].data, frames[0].length);
        } else {
            for (const auto& f : frames) {
                record->AddPacketizedSendData(f.data, f.length);
            }
        }
    };
    const uint8_t opLow = static_cast<uint8_t>(op & 0xFF);

    if (op == kOpDetect || op == kOpWebInfo) {
        std::vector<SAutoDeleteBuffer> frames;
        if (SVHSPackage::GetPackage(kCommandDetect, subCommand, ids, count, flags, 1, v, payload,
                                    static_cast<int>(length), frames) == 0) {
            return 0;
        }
        storeFrames(frames);
        record->SetHasRetData(true);
        return 1;
    }
    if (op == kOpFunctionCardRelay) {
        Relay r;
        r.total = kRelayHeaderSize + length;
        if (extras != nullptr && extras->bFrameGroup) {
            r.relayLength = static_cast<uint16_t>(
                extras->frameGroupUnitSize == 0 ? 0 : length / extras->frameGroupUnitSize);
            r.relayFlags = kRelayFrameGroup;
        } else {
            r.relayLength = static_cast<uint16_t>(length);
            r.screenGroupRule = true;
        }
        return packRelay(r, ids, relayPort, extras, payload, length, record);
    }
    if (op == kOpFibreDetect || op == kOpCardDetectAllPorts) {
        if (count != 1) {
            return 0;
        }
        Relay r;
        r.total = kRelayHeaderSize + length + kRelayTrailer;
        r.relayLength = static_cast<uint16_t>(length + kRelayTrailer);
        if (op == kOpCardDetectAllPorts) {
            r.relayFlags = kRelayAllPortsDetect;
            r.screenGroupRule = true;
        }
        if (packRelay(r, ids, relayPort, extras, payload, length, record) == 0) {
            return 0;
        }
        record->AddCheckData({0, kRelayAnswerMark});
        record->SetHasRetData(true);
        return 1;
    }
    if (op == kOpCalibrationReadBack || op == kOpCountedRead64) {
        Relay r;
        r.total = kRelayHeaderSize + length + kRelayTrailer;
        r.headerWord = answerCount;
        r.relayLength = static_cast<uint16_t>(length);
        if (packRelay(r, ids, relayPort, extras, payload, length, record) == 0) {
            return 0;
        }
        record->SetHasRetData(true);
        record->AddCheckData({0, kRelayAnswerMark});
        record->AddNeedFrameCountLength(answerCount,
                                        op == kOpCalibrationReadBack ? kCountedFrame1024 : kCountedFrame64);
        return 1;
    }
    if (op == kOpRelayPlain) {
        Relay r;
        r.total = kRelayHeaderSize + length;
        r.relayLength = static_cast<uint16_t>(length);
        return packRelay(r, ids, relayPort, extras, payload, length, record);
    }
    if (op == kOpNotPacked) {
        return 0;
    }
    if (op == kOpTransparentA || op == kOpTransparentB) {
        if (packHeaderOnly(kCommandTransparent, subCommand, ids[0], flags, 0, payload, length, record) == 0) {
            return 0;
        }
        record->SetHasRetData(false);
        return 1;
    }
    if (op == kOpTransparentAnswer) {
        if (packHeaderOnly(kCommandTransparent, 0, ids[0], flags, 1, payload, length, record) == 0) {
            return 0;
        }
        record->SetHasRetData(true);
        record->SetUnpackType(UNPACK_V_ANSWER);
        record->AddCheckData({0, static_cast<uint8_t>(kAnswerTransparent)});
        return 1;
    }
    if (op == kOpProgramReadBack) {
        if (packHeaderOnly(static_cast<uint16_t>(op), 0, ids[0], flags, answerCount, payload, length,
                           record) == 0) {
            return 0;
        }
        record->SetHasRetData(true);
        record->SetUnpackType(UNPACK_V_ANSWER);
        record->AddNeedFrameCountLength(answerCount, kCountedFrame1024);
        return 1;
    }
    if (op == kOpRaw8002) {
        if (packHeaderOnly(static_cast<uint16_t>(op), 0, ids[0], 0, 1, payload, length, record) == 0) {
            return 0;
        }
        record->SetHasRetData(true);
        record->SetUnpackType(UNPACK_V_ANSWER);
        return 1;
    }
    if (IsReceivingCardRelay(op)) {
        Relay r;
        r.total = kRelayHeaderSize + length + kRelayTrailer;
        r.subCommand = subCommand;
        r.headerWord = 1;
        r.relayLength = static_cast<uint16_t>(length + kRelayTrailer);
        if (packRelay(r, ids, relayPort, extras, payload, length, record) == 0) {
            return 0;
        }
        record->SetHasRetData(true);
        if (IsTrimmedReceivingCardRelay(op)) {
            record->SetUnpackType(UNPACK_V_RELAY);
        }
        record->AddCheckData({0, kRelayAnswerMark});
        record->AddCheckData({kRelayOpPosition, opLow});
        return 1;
    }
    // General form.
    std::vector<SAutoDeleteBuffer> frames;
    const uint16_t headerWord = v != nullptr ? static_cast<uint16_t>(v->headerWord) : 0;
    if (SVHSPackage::GetPackage(static_cast<uint16_t>(op), subCommand, ids, count, flags, headerWord, v,
                                payload, static_cast<int>(length), frames) == 0) {
        return 0;
    }
    storeFrames(frames);
    record->SetUnpackType(UNPACK_V_ANSWER);
    if ((flags & kFlagAnswer) != 0 || (v != nullptr && (v->bReturnData || v->bAnswerRequested))) {
        record->SetHasRetData(true);
    }
    return 1;
}

int CCmdAnalysisProtocolV::UnpackFrameHeader(CSendCmdReceiveData* record) {
    if (record == nullptr) {
        return 0;
    }
    switch (record->GetUnpackType()) {
        case UNPACK_V_RELAY:
            record->RemoveFront9Byte();
            break;
        case UNPACK_V_ANSWER: {
            const uint32_t total = record->GetAllReceiveDataLen();
            if (total < 2) {
                break;
            }
            std::vector<uint8_t> all(total);
            record->GetAllReceiveData(all.data(), static_cast<int>(total));
            const uint16_t command = bytes::getLE16(all.data());
            if (command == kAnswerSingle && total >= 5 && total == bytes::getLE16(all.data() + 3)) {
                record->RemoveFront8Byte();
            } else if (command == kAnswerTransparent) {
                record->RemoveFront8Byte();
            }
            break;
        }
        default:
            break;
    }
    return 1;
}
