#include "core/vprotocal/hta_frame/CHostToArmBaseFrame.h"

#include <algorithm>
#include <chrono>
#include <typeinfo>

#include <spdlog/spdlog.h>

#include "core/context/CGlobalContext.h"
#include "core/factory/CObjectFactory.h"
#include "core/loop/CLibevent.h"
#include "core/vprotocal/hta_frame/HostLoginGate.h"
#include "platform/ByteOrder.h"
#include "runtime/common/CSingleton.h"
#include "utils/crypto/CAES.h"
#include "utils/text/CCharConvert.h"

namespace {
constexpr int64_t kSlowLocalProcessMs = 50;
}  // namespace

using namespace hostframe;

CHostToArmBaseFrame::CHostToArmBaseFrame(std::string className) : CBaseFrame(std::move(className)) {
    getSendParamFlagToFpga().clear();
}

std::set<EFpgaParam>& CHostToArmBaseFrame::getSendParamFlagToFpga() {
    static std::set<EFpgaParam> flags;
    return flags;
}

uint16_t CHostToArmBaseFrame::getCommandWord() const {
    if (!m_frame || !m_frame->data || m_frame->bufferSize < 2) {
        return 0;
    }
    return bytes::getLE16(m_frame->data.get());
}

size_t CHostToArmBaseFrame::receivedLength() const {
    if (!m_frame || !m_frame->data || m_frame->bufferSize < kHeaderSize) {
        return 0;
    }
    size_t declared = bytes::getLE16(m_frame->data.get() + kOffLength);
    return std::min<size_t>(declared, m_frame->bufferSize);
}

void CHostToArmBaseFrame::updateConnectSource() {
    if (!m_frame || m_frame->interface.bev == nullptr) {
        return;
    }
    m_frame->interface.source =
        CSingleton<CLibevent>::getInstance().getTcpClientContextSource(m_frame->interface.bev);
}

void CHostToArmBaseFrame::setFrameWrapper(std::shared_ptr<SFrameWrapper> frame) {
    CBaseFrame::setFrameWrapper(std::move(frame));
    m_headerLength = kHeaderSize;
    m_cmdId = 0;
    m_subCmd = 0;
    m_addressed = false;
    m_valid = false;
    m_answerWanted = false;
    m_largeAnswerWanted = false;
    m_encodeMode = EncodeMode_GBK;
    // Every command starts with nothing collected for the FPGA, so kinds raised by an earlier
    // command never leak into this one.
    getSendParamFlagToFpga().clear();
    if (!m_frame || !m_frame->data || m_frame->bufferSize < kHeaderSize) {
        // Too short to carry a header: nothing of it is trusted.
        core::CGlobalContext::Clear();
        return;
    }
    updateConnectSource();
    const uint8_t* d = m_frame->data.get();
    const uint64_t n = m_frame->bufferSize;
    const uint8_t flags = d[kOffFlags];
    m_encodeMode = (d[kOffTextFlags] & 0x01) ? EncodeMode_UTF8 : EncodeMode_GBK;

    const uint16_t position = bytes::getLE16(d + kOffPosition);
    const uint16_t target = bytes::getLE16(d + kOffTarget);
    const char* refusal = headerRefusal(d, n);
    if (refusal != nullptr) {
        // The frame is neither handled nor answered; the stream it came from stays in step.
        spdlog::warn("host frame {:02x}{:02x}{:02x} refused: {} ({} bytes received)", d[1], d[0], d[2],
                     refusal, n);
        m_addressed = false;
    } else if (isBroadcastMarked(d, n)) {
        m_addressed = true;
    } else if (flags & kFlagBitmap) {
        m_addressed = (d[kHeaderSize + position / 8] >> (position % 8)) & 0x01;
    } else if (target == kTargetAll) {
        m_addressed = true;
    } else {
        m_addressed = target == position;
    }
    m_headerLength = (flags & kFlagBitmap) ? kHeaderWithBitmapSize : kHeaderSize;
    m_cmdId = bytes::getLE16(d + kOffCmdId);
    m_subCmd = d[kOffSubCommand];
    m_answerWanted = (flags & kFlagAnswer) != 0;
    m_largeAnswerWanted = (flags & kFlagLargeAnswers) != 0;
    m_valid = refusal == nullptr && frameIsValid();

    core::CGlobalContext::Clear();
    core::CGlobalContext::SetInterfaceInfo(m_frame->interface);
    core::CGlobalContext::SetCmdId(m_cmdId);
}

bool CHostToArmBaseFrame::frameIsValid() {
    if (!m_frame || !m_frame->data || m_frame->bufferSize < kHeaderSize) {
        return false;
    }
    uint8_t* d = m_frame->data.get();
    const uint16_t cmd = bytes::getLE16(d);
    if (cmd >= kFirstOtherGroupCmd) {
        return true;
    }
    const bool enciphered = (d[kOffFlags] & kFlagEnciphered) != 0;
    size_t regionStart = 0;
    switch (cmd) {
        case kCmdLoginSwitch:
        case kCmdSetClock:
            if (!enciphered) {
                return cmd == kCmdLoginSwitch;
            }
            regionStart = m_headerLength;
            break;
        case kCmdLogin:
        case kCmdChangeAccount:
            if (!enciphered) {
                return cmd == kCmdLogin;
            }
            regionStart = m_headerLength + kLoginClearBytes;
            break;
        default:
            return true;
    }
    // The enciphered region ends at the declared frame end, which must lie within what arrived.
    const size_t declared = bytes::getLE16(d + kOffLength);
    if (declared > m_frame->bufferSize || declared <= regionStart) {
        spdlog::warn("enciphered command 0x{:04x} region outside the frame ({} of {} bytes)", cmd, declared,
                     m_frame->bufferSize);
        return false;
    }
    uint8_t* region = d + regionStart;
    const size_t regionLen = declared - regionStart;
    CAES aes;
    aes.DeAes(region, static_cast<int32_t>(regionLen));
    uint8_t received = region[regionLen - 1];
    uint8_t computed = 0;
    for (size_t i = 0; i + 1 < regionLen; ++i) {
        computed = static_cast<uint8_t>(computed + region[i]);
    }
    spdlog::info("DealAESCmd crcSum = {},crcSumCal = {}", received, computed);
    return received == computed;
}

FrameList CHostToArmBaseFrame::process() {
    if (!m_addressed || !m_valid) {
        return {};
    }
    if (!hostlogin::frameAllowed(*m_frame)) {
        spdlog::warn("{}: refused, the connection has not logged in", getClassName());
        auto refusal = responseSuccess(EReturnStatus_invalidParam);
        return refusal ? FrameList{refusal} : FrameList{};
    }
    auto start = std::chrono::steady_clock::now();
    FrameList result = localProcess();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                  .count();
    if (ms < kSlowLocalProcessMs) {
        spdlog::debug("{} localProcess costTime_ms{}", typeid(*this).name(), ms);
    } else {
        spdlog::error("{} localProcess costTime_ms{}", typeid(*this).name(), ms);
    }
    return result;
}

std::shared_ptr<SFrameWrapper> CHostToArmBaseFrame::responseSuccess(const tagEReturnStatus& status,
                                                                    uint16_t value, const uint8_t* data,
                                                                    uint16_t dataLen, bool endFlag) {
    if (!m_answerWanted || !m_frame || !m_frame->data || m_frame->bufferSize < kHeaderSize) {
        return nullptr;
    }
    const size_t maxData = kStatusAnswerBufSize - kStatusAnswerDataOffset;
    size_t copyLen = data != nullptr ? std::min<size_t>(dataLen, maxData) : 0;
    size_t frameLen = copyLen <= kStatusAnswerMinData ? kStatusAnswerDataOffset + kStatusAnswerMinData
                                                      : kStatusAnswerDataOffset + copyLen;
    auto out = std::make_shared<SFrameWrapper>();
    uint8_t* a = out->allocate(frameLen);
    const uint8_t* req = m_frame->data.get();
    bytes::putLE16(a, kStatusAnswerCmd);
    a[2] = 0;
    bytes::putLE16(a + 3, static_cast<uint16_t>(frameLen));
    bytes::putLE16(a + 8, m_cmdId);
    a[10] = req[0];
    a[11] = req[1];
    a[12] = req[2];
    a[15] = endFlag ? 1 : 0;
    bytes::putLE32(a + 16, value);
    bytes::putLE16(a + 20, static_cast<uint16_t>(status));
    if (copyLen > 0) {
        std::memcpy(a + kStatusAnswerDataOffset, data, copyLen);
    }
    out->interface = m_frame->interface;
    out->channelType = m_frame->channelType;
    out->tag = kStatusAnswerTag;
    return out;
}

void CHostToArmBaseFrame::copyPayload(uint8_t* out, size_t offset, size_t n) const {
    if (!m_frame || !m_frame->data || m_frame->bufferSize <= m_headerLength) {
        return;
    }
    size_t payloadLen = m_frame->bufferSize - m_headerLength;
    if (offset >= payloadLen) {
        return;
    }
    size_t take = std::min(n, payloadLen - offset);
    std::memcpy(out, m_frame->data.get() + m_headerLength + offset, take);
}

std::vector<uint8_t> CHostToArmBaseFrame::getDataCopiedVector(size_t size, size_t offset) const {
    std::vector<uint8_t> out(size, 0);
    if (size > 0) {
        copyPayload(out.data(), offset, size);
    }
    return out;
}

std::string CHostToArmBaseFrame::getEncodingString(const std::string& text, EncodeMode target) const {
    if (m_encodeMode == EncodeMode_GBK && target == EncodeMode_GBK) {
        return text;
    }
    if (m_encodeMode == EncodeMode_GBK && target == EncodeMode_UTF8) {
        return CCharConvert::GbkToUtf8(text);
    }
    if (m_encodeMode == EncodeMode_UTF8 && target == EncodeMode_UTF8) {
        return CCharConvert::safeGetUtf8(text);
    }
    if (m_encodeMode == EncodeMode_UTF8 && target == EncodeMode_GBK) {
        return CCharConvert::Utf8ToGbk(text);
    }
    spdlog::error("Unsupported character conversion!");
    return {};
}

std::string CHostToArmBaseFrame::getEncodingString(const uint8_t* field, size_t size,
                                                   EncodeMode target) const {
    if (field == nullptr) {
        return {};
    }
    const uint8_t* end = std::find(field, field + size, 0);
    return getEncodingString(std::string(reinterpret_cast<const char*>(field), end - field), target);
}

REGISTER_CLASS_BY_NAME(CHostToArmBaseFrame);
