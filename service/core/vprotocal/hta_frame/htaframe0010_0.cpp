#include <chrono>
#include <thread>

#include <spdlog/spdlog.h>

#include "core/factory/CObjectFactory.h"
#include "core/vprotocal/hta_frame/CHostToArmFrameGroups.h"
#include "module/base/detectAnswer/detectAnswer.h"
#include "module/base/network/CNetworkUtils.h"
#include "module/base/simulator/CBasicData.h"
#include "module/base/simulator/CDeviceSimulatorHelper.h"
#include "module/eventCenter/EventMsgCenterManager.h"
#include "platform/ByteOrder.h"
#include "platform/Clock.h"

namespace {
// The request carries the setting up to the port, then the further bytes (no MAC field).
constexpr size_t kRequestSize = 32;
constexpr size_t kOffDhcp = 0;
constexpr size_t kOffAddress = 1;
constexpr size_t kOffMask = 5;
constexpr size_t kOffGateway = 9;
constexpr size_t kOffPort = 13;
constexpr size_t kOffFurther = 15;
constexpr size_t kFurtherBytes = 11;
// Where the further bytes go in the stored setting: behind the MAC, which a host never sets.
constexpr size_t kMacBytes = 6;
constexpr const char* kInterface = "eth0";
// The host reads the new network information once the interface has settled.
constexpr std::chrono::seconds kPushDelay{3};

uint32_t asNumber(const std::array<uint8_t, 4>& a) {
    return bytes::getBE32(a.data());
}

// A static address the interface can really take: not 0.0.0.0, not a broadcast address, and a
// mask of leading ones.
const char* staticRefusal(const tagSNetworkSetting& s) {
    const uint32_t address = asNumber(s.ipAddr);
    const uint32_t mask = asNumber(s.mask);
    if ((mask | (mask - 1)) != 0xFFFFFFFFu && mask != 0) {
        return "mask is not contiguous";
    }
    if (address == 0) {
        return "address 0.0.0.0";
    }
    if (address == 0xFFFFFFFFu || (mask != 0 && mask != 0xFFFFFFFFu && (address | mask) == 0xFFFFFFFFu)) {
        return "broadcast address";
    }
    return nullptr;
}
}  // namespace

// Sets and applies the network settings of eth0.
class CHostToArmFrame001000 : public CHostToArmFrame00 {
  public:
    using CHostToArmFrame00::CHostToArmFrame00;

    FrameList localProcess() override {
        logFrame();
        const auto request = getDataCopiedVector(kRequestSize, 0);
        tagSNetworkSetting setting;
        setting.dhcp = request[kOffDhcp];
        std::copy_n(request.begin() + kOffAddress, 4, setting.ipAddr.begin());
        std::copy_n(request.begin() + kOffMask, 4, setting.mask.begin());
        std::copy_n(request.begin() + kOffGateway, 4, setting.gateway.begin());
        setting.port = bytes::getLE16(request.data() + kOffPort);
        std::copy_n(request.begin() + kOffFurther, kFurtherBytes, setting.further.begin() + kMacBytes);
        spdlog::info("bDHCP={}, port={},ip={}.{}.{}.{},gate={}.{}.{}.{},mask={}.{}.{}.{}", setting.dhcp,
                     setting.port, setting.ipAddr[0], setting.ipAddr[1], setting.ipAddr[2], setting.ipAddr[3],
                     setting.gateway[0], setting.gateway[1], setting.gateway[2], setting.gateway[3],
                     setting.mask[0], setting.mask[1], setting.mask[2], setting.mask[3]);
        // A short request would switch the device to zero addresses and cut it off the network.
        const char* refusal = payloadPresent() < kRequestSize ? "request shorter than the setting"
                              : setting.dhcp == 0             ? staticRefusal(setting)
                                                              : nullptr;
        if (refusal != nullptr) {
            spdlog::error("{}: network setting refused: {}", getClassName(), refusal);
            auto answer = responseSuccess(EReturnStatus_invalidParam);
            return answer ? FrameList{answer} : FrameList{};
        }
        CBasicData* basic = basicData();
        if (basic == nullptr) {
            return {};
        }
        const std::string oldIp = basic->GetDeviceNetWork().getIPString();
        if (oldIp != setting.getIPString()) {
            EventMsgCenterManager::getInstance().publishProcessIpChange(oldIp, setting.getIPString());
        }
        const bool changed = basic->SetDeviceNetwork(setting);
        CNetworkUtils::SetIpAddress(setting, kInterface);
        if (changed) {
            saveParams({basic}, true);
            const uint16_t cmdId = m_cmdId;
            const tagSInterface iface = sourceInterface();
            std::thread([cmdId, iface] {
                platform::clock().sleepFor(kPushDelay);
                auto push = CObjectFactory::createSharedPtrObject<IDataToHost>("CUpload0061");
                if (push) {
                    push->setCmdIDAndInterface(cmdId, iface);
                    IDataToHost::pushSharedPtrToHost({push}, UM_Queued);
                }
            }).detach();
        }
        return {};
    }
};

REGISTER_CLASS_BY_NAME(CHostToArmFrame001000);
