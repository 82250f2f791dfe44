#include "transport/CmdAnalysis.h"

#include <algorithm>

#include "platform/CommonHeader.h"
#include "platform/LogCrossPlatform.h"
#include "transport/CmdAnalysisProtocolNic.h"
#include "transport/CmdAnalysisProtocolS.h"
#include "transport/CmdAnalysisProtocolV.h"
#include "transport/CmdAnalysisProtocolZ.h"

namespace {
constexpr uint32_t kMaxBitmapId = kSenderBitmapSize * 8 - 1;
constexpr uint16_t kSpanAll = 255;
constexpr EnOperator kRelays[] = {0xFF08, 0xFF09, 0xFF0D, 0xFF14, 0xFF59, 0xFF68, 0xFF71, 0xFFD4,
                                  0xFFE8, 0xFFE9, 0xFFF2, 0xFFF4, 0xFFF6, 0xFFF8, 0xFFFB, 0xFFFD};
constexpr EnOperator kTrimmedRelays[] = {0xFF08, 0xFF09, 0xFF0D, 0xFF59, 0xFF68, 0xFFD4};
}  // namespace

bool IsReceivingCardRelay(EnOperator op) {
    return std::find(std::begin(kRelays), std::end(kRelays), op) != std::end(kRelays);
}

bool IsTrimmedReceivingCardRelay(EnOperator op) {
    return std::find(std::begin(kTrimmedRelays), std::end(kTrimmedRelays), op) != std::end(kTrimmedRelays);
}

CCmdAnalysis::CCmdAnalysis(const SCreateSetInfo& info)
    : m_prcSubClass(info.prcSubClass), m_modelName(info.modelName), m_prcType(info.prcType) {}

uint32_t CCmdAnalysis::GetSenderIndexBuf(const uint32_t* ids, int count, uint8_t* bitmap, uint16_t* span) {
    if (ids == nullptr || count <= 0 || bitmap == nullptr) {
        return kQrdBadArgument;
    }
    if (ids[0] == kDeviceIdAll32 || ids[0] == kDeviceIdAll16) {
        std::fill(bitmap, bitmap + kSenderBitmapSize, 0xFF);
        if (span != nullptr) {
            *span = kSpanAll;
        }
        return 0;
    }
    for (int i = 0; i < count; ++i) {
        if (ids[i] > kMaxBitmapId) {
            qrdlog(0, "[CCmdAnalysis::GetSenderIndexBuf] device id %u is beyond the bitmap.", ids[i]);
            return kQrdBadArgument;
        }
    }
    uint32_t highest = 0;
    for (int i = 0; i < count; ++i) {
        highest = std::max(highest, ids[i]);
        SetBitsInByte(bitmap[ids[i] / 8], static_cast<uint8_t>(ids[i] % 8), 1, 1);
    }
    if (span != nullptr) {
        *span = static_cast<uint16_t>(highest + 1);
    }
    return 0;
}

void CCmdAnalysis::SetBitsInByte(uint8_t& byte, uint8_t shift, uint8_t count, uint8_t value) {
    _SetBitsInByte(byte, shift, count, value);
}

uint8_t CCmdAnalysis::CalCheck(const uint8_t* data, uint32_t length) {
    uint32_t sum = 0;
    for (uint32_t i = 0; data != nullptr && i < length; ++i) {
        sum += data[i];
    }
    return static_cast<uint8_t>(sum);
}

bool CCmdAnalysis::fitsBuildBuffer(const char* who, uint32_t frameLength) {
    if (frameLength <= kPackBufferSize) {
        return true;
    }
    qrdlog(0, "[%s::CommandPack] frame of %u bytes exceeds the %u-byte build buffer; refused.", who,
           frameLength, kPackBufferSize);
    return false;
}

std::unique_ptr<CCmdAnalysis> CCmdAnalysis::Create(const SCreateSetInfo& info) {
    switch (info.prcClass) {
        case PRC_CLASS_S:
            if (info.prcSubClass == PRC_SUBCLASS_PLAYBOX) {
                return std::make_unique<CCmdAnalysisProtocolSPlayBox>(info);
            }
            return std::make_unique<CCmdAnalysisProtocolS>(info);
        case PRC_CLASS_Z:
            return std::make_unique<CCmdAnalysisProtocolZ>(info);
        case PRC_CLASS_V:
            return std::make_unique<CCmdAnalysisProtocolV>(info);
        case PRC_CLASS_NIC:
            return std::make_unique<CCmdAnalysisProtocolNic>(info);
        default:
            return nullptr;
    }
}
