#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <cstring>

#include <spdlog/spdlog.h>

#include "core/factory/CObjectFactory.h"
#include "core/loop/CLibevent.h"
#include "core/vprotocal/hta_frame/CHostToArmFrameGroups.h"
#include "module/base/network/CNetworkUtils.h"
#include "module/base/simulator/CBasicData.h"
#include "module/base/simulator/CDeviceSimulatorHelper.h"
#include "platform/ByteOrder.h"
#include "runtime/common/CSingleton.h"

namespace {
// The discovery answer the device-control library reads.
constexpr size_t kAnswerSize = 47;
constexpr uint8_t kAnswerCommand = 0xEA;
constexpr size_t kOffLength = 2;
constexpr size_t kOffMarkA = 4;
constexpr size_t kOffMarkB = 5;
constexpr size_t kOffDhcp = 6;
constexpr size_t kOffPort = 7;
constexpr size_t kOffAddress = 9;
constexpr size_t kOffMask = 13;
constexpr size_t kOffGateway = 17;
constexpr size_t kOffMarkC = 21;
constexpr size_t kOffMarkD = 22;
constexpr size_t kOffModel = 23;
constexpr uint8_t kMarkA = 1;
constexpr uint8_t kMarkB = 1;
constexpr uint8_t kMarkC = 1;
constexpr uint8_t kMarkD = 2;
constexpr const char* kInterface = "eth0";

std::string senderAddress(const SFrameWrapper& frame) {
    if (frame.interface.bev != nullptr) {
        return CSingleton<CLibevent>::getInstance().getTcpClientLogin(frame.interface.bev).ip;
    }
    sockaddr_in sender{};
    std::memcpy(&sender, frame.interface.addr, sizeof(sender));
    if (sender.sin_family != AF_INET) {
        return {};
    }
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &sender.sin_addr, text, sizeof(text));
    return text;
}
}  // namespace

// Network discovery: the device tells the probing host how to reach it and what it is. Answered
// whether or not the header asked for an answer.
class CHostToArmFrame00eb00 : public CHostToArmFrame00 {
  public:
    using CHostToArmFrame00::CHostToArmFrame00;

    FrameList localProcess() override {
        spdlog::info("{}: discovery from {}", getClassName(), senderAddress(*m_frame));
        auto answer = std::make_shared<SFrameWrapper>();
        uint8_t* a = answer->allocate(kAnswerSize);
        a[0] = kAnswerCommand;
        bytes::putLE16(a + kOffLength, static_cast<uint16_t>(kAnswerSize));
        a[kOffMarkA] = kMarkA;
        a[kOffMarkB] = kMarkB;
        if (CBasicData* basic = basicData()) {
            const tagSNetworkSetting stored = basic->GetDeviceNetWork();
            a[kOffDhcp] = stored.dhcp;
            bytes::putLE16(a + kOffPort, stored.port);
        }
        tagSNetworkState live;
        if (CNetworkUtils::getNetworkState(live, kInterface)) {
            std::copy(live.ipAddr.begin(), live.ipAddr.end(), a + kOffAddress);
            std::copy(live.mask.begin(), live.mask.end(), a + kOffMask);
            std::copy(live.gateway.begin(), live.gateway.end(), a + kOffGateway);
        }
        a[kOffMarkC] = kMarkC;
        a[kOffMarkD] = kMarkD;
        a[kOffModel] = static_cast<uint8_t>(CDeviceSimulatorHelper::getDeviceType());
        answer->interface = m_frame->interface;
        answer->channelType = m_frame->channelType;
        answer->tag = kStatusAnswerTag;
        return {answer};
    }
};

REGISTER_CLASS_BY_NAME(CHostToArmFrame00eb00);
