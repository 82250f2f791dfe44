#include "core/vprotocal/hta_frame/HostLoginGate.h"

#include "core/frame/SFrameWrapper.h"
#include "core/loop/CLibevent.h"
#include "core/vprotocal/hta_frame/HostFrameHeader.h"
#include "module/base/simulator/CDeviceSimulatorHelper.h"
#include "module/base/simulator/CSecurityData.h"
#include "platform/ByteOrder.h"
#include "runtime/common/CSingleton.h"

namespace hostlogin {

namespace {
struct SOpenCommand {
    uint16_t commandWord;
    uint8_t subCommand;
};
constexpr SOpenCommand kOpenCommands[] = {
    {0x0001, 0x00},  // query
    {0x0014, 0x00},  // login check
    {0x9999, 0x00},  // heartbeat command
    {0x00EB, 0x00},  // discovery
    {0x0082, 0x00},  // client kind and push subscription
};
constexpr const char* kLoopbackAddress = "127.0.0.1";
}  // namespace

bool isOpenCommand(uint16_t commandWord, uint8_t subCommand) {
    for (const auto& open : kOpenCommands) {
        if (open.commandWord == commandWord && open.subCommand == subCommand) {
            return true;
        }
    }
    return false;
}

bool frameAllowed(const SFrameWrapper& frame) {
    if (!frame.data || frame.bufferSize < hostframe::kHeaderSize) {
        return false;
    }
    CDeviceSimulatorHelper* helper = CDeviceSimulatorHelper::current();
    CSecurityData* security = helper != nullptr ? helper->getSecurityData() : nullptr;
    if (security == nullptr || security->GetDeviceLoginFlag() == 0) {
        return true;
    }
    const uint8_t* d = frame.data.get();
    if (isOpenCommand(bytes::getLE16(d + hostframe::kOffCommand), d[hostframe::kOffSubCommand])) {
        return true;
    }
    if (frame.channelType != FrameChannelType_HTA_LAN) {
        return true;
    }
    if (frame.interface.bev == nullptr) {
        return false;
    }
    const CLibevent::STcpClientLogin login =
        CSingleton<CLibevent>::getInstance().getTcpClientLogin(frame.interface.bev);
    return login.known && (login.loggedIn || login.ip == kLoopbackAddress);
}

}  // namespace hostlogin
