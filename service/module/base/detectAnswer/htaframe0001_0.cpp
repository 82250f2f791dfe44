#include "module/base/detectAnswer/CHostToArmFrame000100.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <algorithm>

#include <spdlog/spdlog.h>

#include "core/factory/CObjectFactory.h"
#include "module/base/detectAnswer/detectAnswer.h"
#include "platform/ByteOrder.h"

void CHostToArmFrame000100::setFrameWrapper(std::shared_ptr<SFrameWrapper> frame) {
    CHostToArmBaseFrame::setFrameWrapper(std::move(frame));
    m_detectData = nullptr;
    m_sentDetectLength = 0;
    if (!m_frame) {
        return;
    }
    const uint64_t length = m_frame->data ? m_frame->bufferSize : 0;
    // The host may announce up to 65,535 bytes, but only the copy below is kept: the detect data
    // counted as sent never reaches past it.
    const size_t held = static_cast<size_t>(std::min<uint64_t>({receivedLength(), length, kRequestCopySize}));
    m_sentDetectLength = held > m_headerLength ? held - m_headerLength : 0;
    if (length < kMinRequestLength) {
        spdlog::info("CHostToArmFrame000100::setFrameWrapper {}", length);
        ASSERT_PRINTF("");
    }
    // Every answer class may read the request data to its fixed length; what the host did not
    // send reads as zero.
    std::unique_ptr<uint8_t[]> copy(new uint8_t[kRequestCopySize]());
    if (length > 0) {
        std::memcpy(copy.get(), m_frame->data.get(), std::min<uint64_t>(length, kRequestCopySize));
    }
    m_frame->data = std::move(copy);
    m_frame->bufferSize = kRequestCopySize;
    m_detectData = m_frame->data.get() + m_headerLength;
}

uint16_t CHostToArmFrame000100::getSn() const {
    if (!m_frame || !m_frame->data) {
        ASSERT_PRINTF("");
        return 0;
    }
    const uint64_t f = m_frame->bufferSize;
    const uint64_t d = m_headerLength;
    if (f >= d && f >= SDetect::kHeaderSize && f - d >= SDetect::kHeaderSize) {
        return bytes::getLE16(m_frame->data.get() + d + SDetect::kCodeOffset);
    }
    ASSERT_PRINTF("");
    return 0;
}

std::string CHostToArmFrame000100::detectClassName(uint16_t code) {
    char digits[8];
    std::snprintf(digits, sizeof(digits), "%02x%02x", code >> 8, code & 0xFF);
    return std::string("CDetect") + digits;
}

void CHostToArmFrame000100::disassemblePackets(uint32_t length, std::vector<uint16_t>& sizes) {
    IDataToHost::unpaking(length, sizes);
}

FrameList CHostToArmFrame000100::localProcess() {
    FrameList out;
    m_answerCapacity = m_largeAnswerWanted ? kLargeAnswerCapacity : kSmallAnswerCapacity;
    std::unique_ptr<uint8_t[]> buffer(new uint8_t[m_answerCapacity]());
    m_answerData = buffer.get();
    auto start = std::chrono::steady_clock::now();

    const uint16_t code = getSn();
    const std::string className = detectClassName(code);
    spdlog::debug("CHostToArmFrame000100 detectStr = {}", className);

    uint32_t length = 0;
    {
        std::shared_ptr<CAbsDetect> answer = CObjectFactory::createSharedPtrObject<CAbsDetect>(className);
        if (answer) {
            answer->setHostToArmFrame000100(this);
            answer->setDetectData(m_detectData);
            answer->setAnswerData(m_answerData, m_answerCapacity);
            answer->setFrameWrapper(m_frame);
            length = std::min(answer->doDetect(), m_answerCapacity);
            std::memcpy(m_answerData, IDataToHost::kMagic, sizeof(IDataToHost::kMagic));
            bytes::putLE16(m_answerData + 6, static_cast<uint16_t>(length));
        }
    }
    if (m_largeAnswerWanted) {
        getAnswerPackets(out, length, className);
    } else {
        getAnswerData(out, length, className);
    }
    m_answerData = nullptr;
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                  .count();
    if (ms < kSlowQueryMs) {
        spdlog::debug("CHostToArmFrame000100::localProcess sn={} time={} ms", className.substr(7), ms);
    } else {
        spdlog::warn("CHostToArmFrame000100::localProcess sn={} time={} ms", className.substr(7), ms);
    }
    return out;
}

void CHostToArmFrame000100::getAnswerData(FrameList& out, uint32_t length, const std::string& className) {
    // A single answer carries at most what its 16-bit length field can count.
    const uint32_t body = std::min<uint32_t>(length, 0xFFFFu - kSingleAnswerHeader);
    auto frame = std::make_shared<SFrameWrapper>();
    uint8_t* p = frame->allocate(kSingleAnswerHeader + body);
    bytes::putLE16(p, kSingleAnswerCmd);
    p[2] = 0;
    bytes::putLE16(p + 3, static_cast<uint16_t>(kSingleAnswerHeader + body));
    if (body > 0) {
        std::memcpy(p + kSingleAnswerHeader, m_answerData, body);
    }
    frame->interface = m_frame->interface;
    frame->channelType = m_frame->channelType;
    frame->tag = className;
    out.push_back(std::move(frame));
}

void CHostToArmFrame000100::getAnswerPackets(FrameList& out, uint32_t length, const std::string& className) {
    std::vector<uint16_t> sizes;
    disassemblePackets(length, sizes);
    const uint16_t count = static_cast<uint16_t>(sizes.size());
    const uint32_t total = length + static_cast<uint32_t>(kPacketAnswerHeader) * count;
    uint32_t offset = 0;
    for (uint16_t i = 0; i < count; ++i) {
        auto frame = std::make_shared<SFrameWrapper>();
        uint8_t* p = frame->allocate(kPacketAnswerHeader + sizes[i]);
        bytes::putLE16(p, kPacketAnswerCmd);
        p[2] = kPacketAnswerSubCmd;
        bytes::putLE16(p + 3, static_cast<uint16_t>(kPacketAnswerHeader + sizes[i]));
        bytes::putLE32(p + 8, total);
        bytes::putLE16(p + 12, count);
        bytes::putLE16(p + 14, i);
        bytes::putLE16(p + 16, m_cmdId);
        std::memcpy(p + kPacketAnswerHeader, m_answerData + offset, sizes[i]);
        offset += sizes[i];
        frame->interface = m_frame->interface;
        frame->channelType = m_frame->channelType;
        frame->tag = className;
        out.push_back(std::move(frame));
    }
}

REGISTER_CLASS_BY_NAME(CHostToArmFrame000100);
