#include "core/vprotocal/hta_frame/CHostToArmFrame00ab00.h"

#include <sys/socket.h>

#include <chrono>

#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include "core/channel/CSpi.h"
#include "core/factory/CObjectFactory.h"
#include "core/interface/CDataManager.h"
#include "module/toFpgaFrame/CArmToFpgaFrame.h"
#include "platform/ByteOrder.h"
#include "platform/Clock.h"
#include "runtime/app/CCenterManager.h"
#include "runtime/common/CSingleton.h"

std::shared_ptr<SFrameWrapper> CSPICheckEth2::m_pfw;

namespace {

// Offsets of FPGA frame 0800.
constexpr size_t kOffCmd = 16;
constexpr size_t kOffSub = 17;
constexpr uint8_t kAnswerCmd = 0x08;
constexpr uint8_t kAnswerSub = 0x00;
constexpr size_t kOffTimeOut = 18;
constexpr size_t kOffPhyId = 19;
constexpr size_t kOffLink = 21;
constexpr size_t kOffConfig = 22;
constexpr size_t kOffSend = 23;
constexpr size_t kOffRecv = 27;
constexpr size_t kOffError = 31;

void forward(const uint8_t* data, size_t len) {
    const auto& request = CSPICheckEth2::m_pfw;
    if (!request || request->interface.fd == 0 || data == nullptr || len == 0) {
        return;
    }
    // The requester's address as its datagram brought it; a serial descriptor just fails.
    ::sendto(static_cast<int>(request->interface.fd), data, len, 0,
             reinterpret_cast<const sockaddr*>(request->interface.addr), tagSInterface::kAddrSize);
}

}  // namespace

void CSPICheckEth2::detectEth2Status() {
    std::vector<uint8_t> body(kStatusPayload, 0);
    body[0] = kCmdStatus;
    auto record = tagSA2FCmdDeal::make(kBackBoardSlot, ESubBoardID_BackBoard, 0, kHeadIntervalMs, body);
    record.interval = CframeIntervalUs(kStatusIntervalMs * 1000u);
    CArmToFpgaFrame::sendSFrameWrapperSPI(record, "detectEth2Status");
}

void CSPICheckEth2::setFunc(const ECheckEth2CmdType& type, const bool& enable) {
    std::vector<uint8_t> body(kSwitchPayload, 0);
    body[0] = kCmdSwitch;
    body[1] = type;
    body[2] = enable ? 1 : 0;
    auto record = tagSA2FCmdDeal::make(kBackBoardSlot, ESubBoardID_BackBoard, 0, kHeadIntervalMs, body);
    record.interval = CframeIntervalUs(kSwitchIntervalMs * 1000u);
    CArmToFpgaFrame::sendSFrameWrapperSPI(record, "setFunc");
}

bool CHostToArmFrame00ab00::readStatusAnswer() {
    CDataManager* dm = CCenterManager::getInstance().getDataManager();
    for (int i = 0; i < kMaxReadsForAnswer; ++i) {
        auto frame = std::make_shared<SFrameWrapper>();
        if (!CSingleton<CSpi>::getInstance().FpgaExtiInterupthandler(*frame)) {
            return false;
        }
        const bool answer = frame->bufferSize > kOffSub && frame->data[kOffCmd] == kAnswerCmd &&
                            frame->data[kOffSub] == kAnswerSub;
        // Every frame read here is one the interrupt would have read: it takes the same road.
        if (dm != nullptr) {
            dm->setInputFrame(frame);
        }
        if (answer) {
            return true;
        }
    }
    return false;
}

FrameList CHostToArmFrame00ab00::localProcess() {
    uint8_t function = getDataCopied<uint8_t>(0);
    uint8_t enable = getDataCopied<uint8_t>(1);
    spdlog::info("CHostToArmFrame00ab00::localProcess data: 0x{:x} enable{}", function, enable);
    switch (function) {
        case ECheckEth2Cmd_Status: {
            CSPICheckEth2::m_pfw = m_frame;
            CSPICheckEth2::detectEth2Status();
            platform::clock().sleepFor(std::chrono::milliseconds(kAnswerWaitMs));
            bool ok = readStatusAnswer();
            spdlog::info("CHostToArmFrame00ab00::localProcess ret: {}", ok);
            break;
        }
        case ECheckEth2Cmd_Func1:
        case ECheckEth2Cmd_Func2:
        case ECheckEth2Cmd_Func3:
            CSPICheckEth2::setFunc(static_cast<ECheckEth2CmdType>(function), enable != 0);
            break;
        default:
            break;
    }
    return {};
}

void CFpgaToArmFrame0800::setFrameWrapper(std::shared_ptr<SFrameWrapper> frame) {
    spdlog::info("CFpgaToArmFrame0800::setFrameWrapper");
    m_frame = std::move(frame);
    if (m_frame && m_frame->bufferSize != 0) {
        forward(m_frame->data.get(), m_frame->bufferSize);
    }
}

bool CFpgaToArmFrame0800::isComplete() {
    if (m_frame && m_frame->bufferSize >= kMinSize) {
        return true;
    }
    spdlog::error("CFpgaToArmFrame0800::isComplete fw->bufferSize{}", m_frame ? m_frame->bufferSize : 0);
    return false;
}

std::string CFpgaToArmFrame0800::statusJson(const uint8_t* d, size_t size) {
    if (d == nullptr || size < kMinSize) {
        return {};
    }
    // nlohmann's object keeps its keys sorted, which is the order the tools expect.
    nlohmann::json j;
    j["isTimeOut"] = static_cast<unsigned>(d[kOffTimeOut]);
    j["phyId"] = static_cast<unsigned>(bytes::getLE16(d + kOffPhyId));
    j["phyLink"] = static_cast<unsigned>(d[kOffLink]);
    j["phyConfigStatus"] = static_cast<unsigned>(d[kOffConfig]);
    j["phySendPackCnt"] = bytes::getLE32(d + kOffSend);
    j["phyRecvPackCnt"] = bytes::getLE32(d + kOffRecv);
    j["phyErrorPacketCnt"] = bytes::getLE32(d + kOffError);
    return j.dump();
}

FrameList CFpgaToArmFrame0800::process() {
    if (!m_frame) {
        return {};
    }
    if (m_frame->bufferSize < kMinSize || !m_frame->data) {
        spdlog::error("CFpgaToArmFrame0800 fpgaPhyStatus == nullptr");
        return {};
    }
    std::string text = statusJson(m_frame->data.get(), m_frame->bufferSize);
    forward(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    return {};
}

REGISTER_CLASS_BY_NAME(CHostToArmFrame00ab00);
REGISTER_CLASS_BY_NAME(CFpgaToArmFrame0800);
