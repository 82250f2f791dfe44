// The device channels of the main loop: the FPGA interrupt, the three serial ports and the raw
// Ethernet link to the FPGA.
#include <algorithm>
#include <csignal>
#include <cstring>
#include <sstream>
#include <thread>

#include <event2/event.h>
#include <spdlog/spdlog.h>

#include "core/channel/CSpi.h"
#include "core/channel/CUsart.h"
#include "core/interface/CDataManager.h"
#include "core/loop/CConnectOtherTrellanService.h"
#include "core/loop/CLibevent.h"
#include "core/loop/CUdpServer.h"
#include "core/parser/CFtaParser.h"
#include "platform/RawLink.h"
#include "runtime/app/CCenterManager.h"
#include "runtime/common/CSingleton.h"
#include "utils/device/CGpioOpt.h"

namespace {

// SIGIO: the interrupt node signals its owning process on every FPGA interrupt.
constexpr int kFpgaInterruptSignal = SIGIO;
// Offsets in an ARM-to-FPGA frame on the raw link (its link header included).
constexpr size_t kRawCmdTypeOffset = 48;
constexpr size_t kRawCmdLenOffset = 46;
constexpr uint8_t kQuietCmdTypes[] = {0x00, 0x09, 0x65, 0xCC};

std::string threadIdText() {
    std::ostringstream s;
    s << std::this_thread::get_id();
    return s.str();
}

}  // namespace

bool tagSUART2_SET_PINS::rkPinUART2Write() const {
    for (size_t i = 0; i < 3; ++i) {
        CGpioOpt::gpioSet(kLines[i], levels[i] != 0);
    }
    return true;
}

bool CLibevent::createSPISignal(event_base* base) {
    CSpi& spi = CSingleton<CSpi>::getInstance();
    m_spiEvent = evsignal_new(base, kFpgaInterruptSignal, &CLibevent::SPISignalCallBack, &spi);
    if (m_spiEvent == nullptr || event_add(m_spiEvent, nullptr) < 0) {
        spdlog::error("Could not create/add a spi fpga signal event !\n");
        if (m_spiEvent != nullptr) {
            event_free(m_spiEvent);
            m_spiEvent = nullptr;
        }
        return false;
    }
    return true;
}

void CLibevent::SPISignalCallBack(int, short, void* arg) {
    auto* spi = static_cast<CSpi*>(arg);
    auto frame = std::make_shared<SFrameWrapper>();
    if (spi == nullptr || !spi->FpgaExtiInterupthandler(*frame)) {
        return;
    }
    CLibevent& loop = CSingleton<CLibevent>::getInstance();
    if (CUdpServer* udp = loop.getUdpServer(); udp != nullptr && udp->debuggerCount() > 0) {
        // Debugging tools read SPI frames like raw-link frames: from the FPGA to the ARM.
        std::vector<uint8_t> copy(kRawLinkHeader, 0);
        std::memcpy(copy.data(), kArmMac, sizeof(kArmMac));
        std::memcpy(copy.data() + 6, kFpgaMac, sizeof(kFpgaMac));
        copy[12] = kRawTypeHigh;
        copy[13] = kRawTypeLow;
        copy.insert(copy.end(), frame->data.get(), frame->data.get() + frame->bufferSize);
        udp->send(copy.data(), copy.size());
    }
    if (CDataManager* dm = CCenterManager::getInstance().getDataManager()) {
        dm->setInputFrame(frame);
    }
}

void CLibevent::createSerialPorts(event_base* base) {
    CUsart& usart = CUsart::getInstance();
    usart.openPorts();
    const std::pair<int, event_callback_fn> ports[] = {
        {usart.GetRS232UsartFd(), &CUsart::UartCallBack},
        {usart.GetRS232UartCOM2Fd(), &CUsart::UartCOM2CallBack},
        {usart.GetExternalUartFd(), &CUsart::ExternalUart4CallBack},
    };
    for (const auto& [fd, callback] : ports) {
        if (fd < 0) {
            continue;
        }
        event* ev = event_new(base, fd, EV_READ | EV_PERSIST, callback, &usart);
        if (ev != nullptr && event_add(ev, nullptr) == 0) {
            m_serialEvents.push_back(ev);
        } else if (ev != nullptr) {
            event_free(ev);
        }
    }
}

void CLibevent::createRaw(event_base* base) {
    m_rawFd.store(createRawSocket(kRawInterface));
    if (m_rawFd.load() >= 0) {
        m_rawEvent = event_new(base, m_rawFd.load(), EV_READ | EV_PERSIST, &CLibevent::rawReadCallback, this);
        if (m_rawEvent != nullptr) {
            event_add(m_rawEvent, nullptr);
        }
    }
    std::memset(m_rawMac.bytes, 0, taSRawContextMac::kSize);
    std::memcpy(m_rawMac.bytes, kFpgaMac, sizeof(kFpgaMac));
    std::memcpy(m_rawMac.bytes + 6, kArmMac, sizeof(kArmMac));
    m_rawMac.bytes[12] = kRawTypeHigh;
    m_rawMac.bytes[13] = kRawTypeLow;
}

int CLibevent::createRawSocket(const std::string& interfaceName) {
    auto link = platform::createRawLink();
    platform::IRawLink::OpenError error = platform::IRawLink::OpenError::None;
    if (!link->open(interfaceName, error)) {
        switch (error) {
            case platform::IRawLink::OpenError::NoInterface:
                spdlog::info("if_nametoindex() failed to obtain interface index");
                break;
            case platform::IRawLink::OpenError::Bind:
                spdlog::error("Raw bind error:{}, {}\n", std::strerror(errno), errno);
                break;
            default:
                spdlog::error("create raw socket error\n");
                break;
        }
        return -1;
    }
    spdlog::info("raw socket getopt SO_SNDBUF : {}", link->sendBufferSize());
    int fd = link->descriptor();
    std::lock_guard<std::mutex> lock(m_rawMutex);
    m_rawLink = std::move(link);
    return fd;
}

void CLibevent::getRawSocketRkMac(taSRawContextMac& mac) const {
    // Filled once the link is opened; the block never changes, so it is built here as well for
    // frame builders that run before the loop.
    std::memset(mac.bytes, 0, taSRawContextMac::kSize);
    std::memcpy(mac.bytes, kFpgaMac, sizeof(kFpgaMac));
    std::memcpy(mac.bytes + 6, kArmMac, sizeof(kArmMac));
    mac.bytes[12] = kRawTypeHigh;
    mac.bytes[13] = kRawTypeLow;
}

void CLibevent::rawReadCallback(int, short, void* arg) {
    spdlog::debug("rawReadCallback thread id : {}\n", threadIdText());
    static_cast<CLibevent*>(arg)->rawRead();
}

std::shared_ptr<platform::IRawLink> CLibevent::rawLink() const {
    std::lock_guard<std::mutex> lock(m_rawMutex);
    return m_rawLink;
}

void CLibevent::rawRead() {
    auto link = rawLink();
    if (!link) {
        return;
    }
    uint8_t buffer[kRawRecvBuffer];
    uint8_t from[tagSInterface::kAddrSize] = {};
    ssize_t n = link->receive(buffer, sizeof(buffer), from);
    if (m_udpServer != nullptr && n > 0) {
        m_udpServer->send(buffer, static_cast<size_t>(n));
    }
    if (n < 1) {
        spdlog::error("rawReadCallback error:{},{}\n", std::strerror(errno), errno);
        return;
    }
    spdlog::debug("rawReadCallback rcv: len={}", n);
    // The interface is promiscuous: only the FPGA's own frames to the ARM are taken.
    const bool fromFpga = static_cast<size_t>(n) > kRawLinkHeader &&
                          std::memcmp(buffer, kArmMac, sizeof(kArmMac)) == 0 &&
                          std::memcmp(buffer + 6, kFpgaMac, sizeof(kFpgaMac)) == 0 &&
                          buffer[12] == kRawTypeHigh && buffer[13] == kRawTypeLow;
    if (!fromFpga) {
        return;
    }
    auto frame = std::make_shared<SFrameWrapper>();
    frame->interface.fd = m_rawFd.load();
    std::memcpy(frame->interface.addr, from, tagSInterface::kAddrSize);
    frame->channelType = FrameChannelType_FTA_LAN;
    frame->assign(buffer + kRawLinkHeader, static_cast<size_t>(n) - kRawLinkHeader);
    if (m_relay) {
        m_relay->SendToOtherTrellanService(frame);
    }
    CFtaParser::getInstance()->startTimeOutTimer(kFpgaTimeOutMs);
    frame->priority = kFpgaLanPriority;
    if (CDataManager* dm = CCenterManager::getInstance().getDataManager()) {
        dm->setInputFrame(frame);
    }
}

void CLibevent::sendRawFrame(const std::shared_ptr<SFrameWrapper>& frame) {
    if (frame->bufferSize > kRawCmdTypeOffset) {
        uint8_t cmdType = frame->data[kRawCmdTypeOffset];
        if (std::find(std::begin(kQuietCmdTypes), std::end(kQuietCmdTypes), cmdType) ==
            std::end(kQuietCmdTypes)) {
            uint32_t len = static_cast<uint32_t>(frame->data[kRawCmdLenOffset]) |
                           (static_cast<uint32_t>(frame->data[kRawCmdLenOffset + 1]) << 8);
            spdlog::debug("{}::{}, cmdType=0x{:02x}, frameLen={}", "9CLibevent", "sendDataToFPGA", cmdType,
                          len + kRawCmdTypeOffset);
        }
    }
    auto link = rawLink();
    if (!link || link->send(frame->data.get(), frame->bufferSize) < 0) {
        spdlog::error("rawsocket sendto failed: {}", link ? std::strerror(errno) : "no raw socket");
    }
}

std::string CLibevent::getTcpClientIp(tagEInterfaceSource source) {
    std::lock_guard<std::mutex> lock(m_clientMutex);
    for (const auto& [bev, context] : m_clients) {
        if (context->enabled && context->source == source) {
            return context->ip;
        }
    }
    return {};
}

void CLibevent::closeDeviceChannels() {
    for (event* ev : m_serialEvents) {
        event_free(ev);
    }
    m_serialEvents.clear();
    CUsart::getInstance().closePorts();
    if (m_rawEvent != nullptr) {
        event_free(m_rawEvent);
        m_rawEvent = nullptr;
    }
    std::shared_ptr<platform::IRawLink> link;
    {
        std::lock_guard<std::mutex> lock(m_rawMutex);
        link.swap(m_rawLink);
    }
    if (link) {
        link->close();
    }
    m_rawFd.store(-1);
    // The link's watchdog goes with the link.
    CFtaParser::getInstance()->stopTimeOutTimer();
    if (m_spiEvent != nullptr) {
        event_free(m_spiEvent);
        m_spiEvent = nullptr;
    }
}
