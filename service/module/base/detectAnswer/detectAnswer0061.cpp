#include <cstring>

#include "core/factory/CObjectFactory.h"
#include "module/base/detectAnswer/CCoreAnswerSource.h"
#include "module/base/detectAnswer/CoreDetectAnswers.h"

namespace {
// Offsets in the stored network settings.
constexpr size_t kSetIp = 1;
constexpr size_t kSetPort = 13;
constexpr size_t kSetMac = 15;
// Offsets in a network state.
constexpr size_t kStateMac = 13;
constexpr size_t kAddrBlock = 12;  // IP, netmask, gateway
}  // namespace

uint32_t CDetect0061::doDetect() {
    uint32_t offset = 0;
    uint8_t* p = nextRecord(offset, kBlockSize, "tagSAnsDeviceNetInfo");
    if (p == nullptr) {
        return offset;
    }
    auto src = coreAnswerSource();
    writeBlockHeader(p, m_detectCode, kBlockSize);
    const auto stored = src->getDeviceNetWork();
    std::memcpy(p + 32, stored.data(), stored.size());

    SNetworkState eth0;
    if (src->getNetworkState("eth0", eth0)) {
        std::memcpy(p + 32 + kSetMac, eth0.bytes.data() + kStateMac, 6);
        p[64] = eth0.bytes[0];
        std::memcpy(p + 65, eth0.bytes.data() + 1, kAddrBlock);
    } else {
        p[64] = 0;
        std::memcpy(p + 65, stored.data() + kSetIp, kAddrBlock);
    }
    std::memcpy(p + 77, stored.data() + kSetPort, 2);

    SNetworkState eth1;
    src->getNetworkState("eth1", eth1);
    p[128] = eth1.bytes[0];
    std::memcpy(p + 129, eth1.bytes.data() + 1, kAddrBlock);
    std::memcpy(p + 141, stored.data() + kSetPort, 2);
    return offset;
}

REGISTER_CLASS_BY_NAME(CDetect0061);
REGISTER_CLASS_BY_NAME(CUpload0061);
