#include "module/subBoard/frontLight/CFrontLightSimulator.h"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "core/frame/SFrameWrapper.h"
#include "core/interface/CDataManager.h"
#include "module/toFpgaFrame/CArmToFpgaFrame.h"
#include "platform/ByteOrder.h"
#include "platform/SerialPort.h"
#include "runtime/app/CCenterManager.h"

namespace {

// The light controller's message: fixed bytes, the state at 22, a checksum over bytes 16 to 26.
constexpr uint8_t kStartByte = 0xF7;
constexpr size_t kByte2 = 2;
constexpr uint8_t kByte2Value = 0x10;
constexpr size_t kLengthOffset = 3;
constexpr size_t kByte9 = 9;
constexpr uint8_t kByte9Value = 0x02;
constexpr size_t kSummedFrom = 16;
constexpr uint16_t kWord16Value = 0x01FC;
constexpr size_t kStateOffset = 22;
constexpr size_t kWord24 = 24;
constexpr uint16_t kWord24Value = 500;
constexpr size_t kChecksumOffset = 27;
// The single front-light chip of the board's chip table.
constexpr EBoardChipType kLightChipType = EBoardChipType_ARM;

}  // namespace

CFrontLightSimulator::CFrontLightSimulator(uint16_t slot, ESubBoardID type, EBoardSET family, uint8_t valid,
                                           CDeviceSimulator* owner)
    : CSubBoardSimulator(slot, type, family, valid, owner) {
    InitChipSimulators({{SAllChipIdx(0), kLightChipType}});
}

bool CFrontLightSimulator::LightOff() {
    spdlog::info("set LightOff");
    return LightCtl(A2LA::LightState_Off);
}

int CFrontLightSimulator::checkSum(const std::vector<uint8_t>& bytes) {
    std::string text;
    int sum = 0;
    for (uint8_t b : bytes) {
        text += fmt::format("{:02x} ", b);
        sum += b;
    }
    spdlog::error("check : {}", text);
    return sum;
}

std::vector<uint8_t> CFrontLightSimulator::buildMessage(A2LA::ELightState state) {
    std::vector<uint8_t> m(kMessageSize, 0);
    m[0] = kStartByte;
    m[kByte2] = kByte2Value;
    bytes::putLE32(m.data() + kLengthOffset, static_cast<uint32_t>(kMessageSize));
    m[kByte9] = kByte9Value;
    bytes::putLE16(m.data() + kSummedFrom, kWord16Value);
    m[kStateOffset] = state;
    bytes::putLE16(m.data() + kWord24, kWord24Value);
    const std::vector<uint8_t> summed(m.begin() + kSummedFrom, m.end());
    bytes::putLE16(m.data() + kChecksumOffset, static_cast<uint16_t>(checkSum(summed)));
    return m;
}

bool CFrontLightSimulator::LightCtl(A2LA::ELightState state) {
    const std::vector<uint8_t> message = buildMessage(state);
    CDataManager* dm = CCenterManager::getInstance().getDataManager();
    // The serial layer knows whether the line exists; the port itself is the event loop's.
    if (platform::serialPorts().exists(kSerialNode)) {
        spdlog::info("ttyS2 exist");
        auto frame = std::make_shared<SFrameWrapper>();
        frame->channelType = FrameChannelType_ATLA_RS232;
        frame->assign(message.data(), message.size());
        if (dm != nullptr) {
            dm->setOutputFrame(frame);
        }
        return true;
    }
    spdlog::error("ttyS2 not exist");
    for (const auto& frame :
         CArmToFpgaFrame::sendFrontLightControlFrame(message.data(), static_cast<int>(message.size()))) {
        if (dm != nullptr) {
            dm->setOutputFrame(frame);
        }
    }
    return true;
}
