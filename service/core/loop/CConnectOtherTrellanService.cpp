#include "core/loop/CConnectOtherTrellanService.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>
#include <thread>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "core/interface/CDataManager.h"
#include "core/loop/CLibevent.h"
#include "core/loop/CUdpServer.h"
#include "platform/ByteOrder.h"
#include "runtime/app/CCenterManager.h"
#include "runtime/common/CSingleton.h"
#include "utils/crypto/CBuiltInKeys.h"

namespace {
constexpr auto kIdleSleep = std::chrono::seconds(2);
constexpr const char* kLoopback = "127.0.0.1";
constexpr size_t kOffLength = 3;
constexpr size_t kOffPosition = 5;
constexpr size_t kOffTarget = 7;
constexpr size_t kOffOne = 16;
constexpr size_t kOffCount = 26;

std::mutex g_partnerMutex;
std::string g_configuredPartner;
}  // namespace

std::string tagUIPV4::toString() const {
    return fmt::format("{}.{}.{}.{}", bytes[0], bytes[1], bytes[2], bytes[3]);
}

CConnectOtherTrellanService::CConnectOtherTrellanService(event_base*)
    : IBaseThread("CConnectOtherTrellanService") {
    const std::string partner = CBuiltInKeys::getText(kPartnerSetting, "");
    if (!partner.empty()) {
        setConfiguredPartner(partner);
    }
}

CConnectOtherTrellanService::~CConnectOtherTrellanService() {
    notifyAndWaitThreadStop();
}

void CConnectOtherTrellanService::ThreadRun() {
    std::this_thread::sleep_for(kIdleSleep);
}

void CConnectOtherTrellanService::setConfiguredPartner(const std::string& ip) {
    std::lock_guard<std::mutex> lock(g_partnerMutex);
    g_configuredPartner = ip;
}

std::string CConnectOtherTrellanService::configuredPartner() {
    std::lock_guard<std::mutex> lock(g_partnerMutex);
    return g_configuredPartner;
}

bufferevent* CConnectOtherTrellanService::GetBev() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bev;
}

void CConnectOtherTrellanService::SetBev(bufferevent* bev) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bev = bev;
}

void CConnectOtherTrellanService::SetIsConnectedOtherTrellanService(bool connected) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_connected = connected;
}

bool CConnectOtherTrellanService::isConnected() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_connected;
}

tagUIPV4 CConnectOtherTrellanService::peerAddress() const {
    tagUIPV4 a;
    uint32_t v = m_peer.load();
    std::memcpy(a.bytes, &v, sizeof(v));
    return a;
}

bool CConnectOtherTrellanService::parseOtherTrellanServiceData(const std::string& senderIp) {
    if (senderIp.find(kLoopback) != std::string::npos) {
        return false;
    }
    // The mirror carries every FPGA frame of this device: only the configured partner may ask for
    // it, and with no partner configured nobody may.
    const std::string partner = configuredPartner();
    if (partner.empty() || senderIp != partner) {
        spdlog::warn("relay announcement from {} refused: not the partner device", senderIp);
        return false;
    }
    in_addr addr{};
    if (inet_pton(AF_INET, senderIp.c_str(), &addr) != 1) {
        return false;
    }
    m_peer.store(addr.s_addr);
    spdlog::info("parseRecvData ip {}", peerAddress().toString());
    return true;
}

int CConnectOtherTrellanService::SendToOtherTrellanService(const uint8_t* data, size_t count, bufferevent*) {
    bufferevent* peer = nullptr;
    bool connected = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        peer = m_bev;
        connected = m_connected;
    }
    if (peer != nullptr) {
        if (connected && data != nullptr && count > 0) {
            auto frame = std::make_shared<SFrameWrapper>();
            frame->assign(data, count);
            frame->channelType = FrameChannelType_HTA_LAN;
            frame->interface.bev = peer;
            if (CDataManager* dm = CCenterManager::getInstance().getDataManager()) {
                dm->setOutputFrame(frame);
            }
        }
        return 1;
    }
    // The mirror carries every byte other hosts send, their logins included: it goes only to a relay
    // client connected from the configured partner's address. Kind 13 from elsewhere is recorded and
    // gets nothing.
    const std::string partner = configuredPartner();
    if (partner.empty()) {
        return 1;
    }
    bufferevent* bev = CSingleton<CLibevent>::getInstance().getTcpClientContextBev(
        EInterfaceSource_OtherTrellanService, partner);
    if (bev != nullptr) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bev = bev;
        m_connected = true;
        spdlog::info("bufferevent_write tmpBev = bev;");
    }
    return 1;
}

std::vector<uint8_t> CConnectOtherTrellanService::buildMirror(const uint8_t* frame, size_t n) {
    std::vector<uint8_t> out(kMirrorHeader + n, 0);
    bytes::putLE16(out.data(), kMirrorCommand);
    out[2] = kMirrorSubCommand;
    bytes::putLE16(out.data() + kOffLength, static_cast<uint16_t>(n + kMirrorHeader));
    bytes::putLE16(out.data() + kOffPosition, 0);
    bytes::putLE16(out.data() + kOffTarget, kEveryDevice);
    out[kOffOne] = 1;
    bytes::putLE32(out.data() + kOffCount, static_cast<uint32_t>(n));
    if (n > 0 && frame != nullptr) {
        std::memcpy(out.data() + kMirrorHeader, frame, n);
    }
    return out;
}

int CConnectOtherTrellanService::SendToOtherTrellanService(const std::shared_ptr<SFrameWrapper>& frame) {
    if (!frame) {
        return 0;
    }
    auto datagram = buildMirror(frame->data.get(), frame->bufferSize);
    UdpSendData(datagram.data(), datagram.size());
    return static_cast<int>(datagram.size());
}

int CConnectOtherTrellanService::UdpSendData(const uint8_t* data, size_t len) {
    if (!isConnected()) {
        return 0;
    }
    // Before any announcement there is nowhere to send; 0.0.0.0 would reach this host itself.
    if (m_peer.load() == 0) {
        return 0;
    }
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(m_peerPort.load());
    inet_pton(AF_INET, peerAddress().toString().c_str(), &to.sin_addr);
    CUdpServer* udp = CSingleton<CLibevent>::getInstance().getUdpServer();
    if (udp == nullptr) {
        return 1;
    }
    int fd = udp->getUdpContext().fd;
    if (fd < 0 || ::sendto(fd, data, len, 0, reinterpret_cast<sockaddr*>(&to), sizeof(to)) < 0) {
        spdlog::info("Failed to send data {}", "UdpSendData");
        return 0;
    }
    return 1;
}
