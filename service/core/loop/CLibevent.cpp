#include "core/loop/CLibevent.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <event2/buffer.h>
#include <event2/bufferevent.h>
#include <event2/event.h>
#include <event2/listener.h>
#include <event2/thread.h>
#include <spdlog/spdlog.h>

#include "core/channel/CIICBase.h"
#include "core/channel/CSpi.h"
#include "core/channel/CUsart.h"
#include "core/interface/CDataManager.h"
#include "core/loop/CConnectOtherTrellanService.h"
#include "core/loop/CUdpServer.h"
#include "core/message/CMessageCenter.h"
#include "core/parser/CHtaParser.h"
#include "core/vprotocal/hta_frame/HostFrameHeader.h"
#include "module/base/detectAnswer/CActiveUploadDataThread.h"
#include "platform/ByteOrder.h"
#include "platform/RawLink.h"
#include "runtime/app/CCenterManager.h"
#include "runtime/app/CMiscUtils.h"
#include "runtime/common/CSingleton.h"
#include "runtime/thread/CThreadManager.h"

uint16_t CLibevent::m_calibrateDownInterval = 1000;
uint16_t CLibevent::m_calibrateUpInterval = 1000;

namespace {
constexpr uint8_t kHeartBeatAnswer[8] = {0x99, 0x99, 0x00, 0x08, 0x00, 0x00, 0x00, 0x00};
constexpr int kListenBacklog = 20;
constexpr auto kStartSettle = std::chrono::milliseconds(300);
constexpr timeval kFirstTimerTick{5, 0};
constexpr timeval kTimerTick{1, 0};
constexpr timeval kExitDelay{2, 0};
constexpr uint32_t kMaxPortNumber = 65535;
constexpr int64_t kSlowCallbackMs = 0;

CLibevent& self() {
    return CSingleton<CLibevent>::getInstance();
}

void timerCallBack(evutil_socket_t, short, void* arg) {
    auto* ev = static_cast<event*>(arg);
    event_add(ev, &kTimerTick);
}

void signal_cb(evutil_socket_t, short, void* arg) {
    auto* base = static_cast<event_base*>(arg);
    spdlog::info("Caught an interrupt signal; exiting cleanly in two seconds.\n");
    event_base_loopbreak(base);
    event_base_loopexit(base, &kExitDelay);
}

void rcv_heartbeat(evutil_socket_t, short, void* arg) {
    auto* context = static_cast<tagSTcpClientContext*>(arg);
    if (context == nullptr || !context->heartBeatTimer || !context->heartBeatTimer->expire()) {
        return;
    }
    spdlog::info("source:{}, info:{} heartbeat package callBack time_out...", context->source,
                 context->toString());
    self().disableTcpClientContext(context->bev);
}

void tcpReadCallBack(bufferevent* bev, void* arg) {
    auto* context = static_cast<tagSTcpClientContext*>(arg);
    if (context == nullptr) {
        return;
    }
    auto start = std::chrono::steady_clock::now();
    evbuffer* input = bufferevent_get_input(bev);
    // Every byte already taken from the socket is cut in this call, so none waits for more traffic.
    while (evbuffer_get_length(input) > 0) {
        auto now = std::chrono::steady_clock::now();
        if (context->writePos > 0 && now - context->lastRead >= CLibevent::kIdleDrop) {
            spdlog::warn(
                "{} tcp rcv overtime: {}", "tcpReadCallBack",
                std::chrono::duration_cast<std::chrono::milliseconds>(now - context->lastRead).count());
            context->writePos = 0;
            context->cutter.reset();
        }
        size_t room = hostframe::kMaxFrameSize - context->writePos;
        if (room == 0) {
            // Cannot happen with frames of at most 65,535 bytes; resynchronise rather than spin.
            context->writePos = 0;
            context->cutter.reset();
            continue;
        }
        int n = bufferevent_read(bev, context->buffer.get() + context->writePos,
                                 std::min(room, CLibevent::kMaxSingleRead));
        if (n <= 0) {
            break;
        }
        context->lastRead = now;
        if (context->heartBeatTimer) {
            context->heartBeatTimer->restart();
        }
        if (static_cast<size_t>(n) != CLibevent::kHeartBeatSize) {
            spdlog::debug("   ----------   tcp-lif {} received data size {}", "tcpReadCallBack", n);
        }
        if (CConnectOtherTrellanService* relay = self().getRelay()) {
            relay->SendToOtherTrellanService(context->buffer.get() + context->writePos,
                                             static_cast<size_t>(n), bev);
        }
        context->writePos += static_cast<size_t>(n);
        self().cutFrames(context);
    }
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                  .count();
    if (ms > kSlowCallbackMs) {
        spdlog::debug("tcp-lif {} Exit time cost: {}", "tcpReadCallBack", ms);
    }
}

void tcpEventCallBack(bufferevent* bev, short events, void* arg) {
    auto* context = static_cast<tagSTcpClientContext*>(arg);
    std::string text = context != nullptr ? context->toString() : "context null";
    if (events & BEV_EVENT_EOF) {
        spdlog::debug("tcp-lif {} {} Connection closed.\n", "tcpEventCallBack", text);
    }
    if (events & BEV_EVENT_ERROR) {
        spdlog::error("tcp-life {} {} Got an error on the connection\n", "tcpEventCallBack", text);
        spdlog::error("BEV_EVENT_ERROR : {}", evutil_socket_error_to_string(EVUTIL_SOCKET_ERROR()));
    }
    if (events & BEV_EVENT_CONNECTED) {
        spdlog::info("tcp-lif {} {} Connected \n", "tcpEventCallBack", text);
    }
    if (events & BEV_EVENT_READING) {
        spdlog::error("tcp-life BEV_EVENT_READING");
    }
    if (events & BEV_EVENT_WRITING) {
        spdlog::error("tcp-life BEV_EVENT_WRITING");
    }
    if (events & BEV_EVENT_TIMEOUT) {
        spdlog::error("tcp-life BEV_EVENT_TIMEOUT");
    }
    std::string flags;
    const std::pair<short, const char*> names[] = {
        {BEV_EVENT_EOF, "BEV_EVENT_EOF"},         {BEV_EVENT_ERROR, "BEV_EVENT_ERROR"},
        {BEV_EVENT_READING, "BEV_EVENT_READING"}, {BEV_EVENT_WRITING, "BEV_EVENT_WRITING"},
        {BEV_EVENT_TIMEOUT, "BEV_EVENT_TIMEOUT"}, {BEV_EVENT_CONNECTED, "BEV_EVENT_CONNECTED"}};
    for (const auto& [bit, name] : names) {
        if (events & bit) {
            flags += std::string(name) + " | ";
        }
    }
    spdlog::warn("tcp-life {} {}: {} End connection \n", "tcpEventCallBack", flags, text);
    self().disableTcpClientContext(bev);
}

void tcpServerListenerCallback(evconnlistener*, evutil_socket_t fd, sockaddr* addr, int, void* arg) {
    auto* base = static_cast<event_base*>(arg);
    self().removeTcpClientContextNoExist();
    char ip[32] = {};
    uint16_t port = 0;
    if (addr != nullptr && addr->sa_family == AF_INET) {
        auto* in = reinterpret_cast<sockaddr_in*>(addr);
        inet_ntop(AF_INET, &in->sin_addr, ip, sizeof(ip) - 1);
        port = ntohs(in->sin_port);
    }
    spdlog::info("tcp-lif {} ip {} port {}", "tcpServerListenerCallback", ip, port);
    int rcvbuf = CLibevent::kSocketRcvBuf;
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &rcvbuf, sizeof(rcvbuf));
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    bufferevent* bev = bufferevent_socket_new(base, fd, BEV_OPT_CLOSE_ON_FREE | BEV_OPT_THREADSAFE);
    if (bev == nullptr) {
        // One socket that cannot be served does not end the service: it is closed and the loop goes on.
        spdlog::error("Error constructing bufferevent!");
        evutil_closesocket(fd);
        return;
    }
    auto* context = new tagSTcpClientContext();
    context->bev = bev;
    context->ip = ip;
    context->port = port;
    context->heartBeatTimer = std::make_unique<tagCTcpHeartBeatTimer>();
    context->heartBeatTimer->base = base;
    context->heartBeatTimer->context = context;
    context->heartBeatTimer->init(CLibevent::kHeartBeatPeriodS, &rcv_heartbeat);
    bufferevent_setcb(bev, &tcpReadCallBack, nullptr, &tcpEventCallBack, context);
    bufferevent_set_max_single_read(bev, CLibevent::kMaxSingleRead);
    bufferevent_enable(bev, EV_WRITE);
    bufferevent_enable(bev, EV_READ);
    self().addTcpClientContext(context);
}

}  // namespace

void tagCTcpHeartBeatTimer::init(uint32_t periodSeconds, void (*callback)(int, short, void*)) {
    lastRestart = std::chrono::steady_clock::now();
    spdlog::info("{}: now={}", "init",
                 std::chrono::duration_cast<std::chrono::seconds>(lastRestart.time_since_epoch()).count());
    stop();
    ev = event_new(base, -1, 0, callback, context);
    period = periodSeconds;
    timeval tv{static_cast<time_t>(period), 0};
    event_add(ev, &tv);
}

void tagCTcpHeartBeatTimer::restart() {
    if (ev == nullptr) {
        return;
    }
    lastRestart = std::chrono::steady_clock::now();
    event_del_noblock(ev);
    timeval tv{static_cast<time_t>(period), 0};
    event_add(ev, &tv);
}

bool tagCTcpHeartBeatTimer::expire() const {
    auto elapsed = std::chrono::steady_clock::now() - lastRestart;
    if (elapsed < std::chrono::seconds(period)) {
        return false;
    }
    spdlog::info(
        "now={}, last={}",
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count(),
        std::chrono::duration_cast<std::chrono::seconds>(lastRestart.time_since_epoch()).count());
    return true;
}

void tagCTcpHeartBeatTimer::stop() {
    if (ev != nullptr) {
        event_free(ev);
        ev = nullptr;
    }
}

CLibevent::CLibevent() = default;

CLibevent::~CLibevent() {
    purgeGraveyard(true);
}

uint16_t CLibevent::tcpPortFromEnvironment(uint16_t fallback) {
    const char* v = std::getenv(kTcpPortEnv);
    if (v == nullptr || *v == '\0') {
        return fallback;
    }
    char* end = nullptr;
    long p = std::strtol(v, &end, 10);
    if (end == v || *end != '\0' || p < 1 || p > static_cast<long>(kMaxPortNumber)) {
        spdlog::warn("{}={} is no port; {} stays", kTcpPortEnv, v, fallback);
        return fallback;
    }
    return static_cast<uint16_t>(p);
}

bool CLibevent::createTcp(uint16_t port, event_base* base) {
    uint32_t p = port;
    while (true) {
        sockaddr_in sin{};
        sin.sin_family = AF_INET;
        sin.sin_addr.s_addr = htonl(INADDR_ANY);
        sin.sin_port = htons(static_cast<uint16_t>(p));
        m_listener = evconnlistener_new_bind(base, &tcpServerListenerCallback, base,
                                             LEV_OPT_CLOSE_ON_FREE | LEV_OPT_REUSEABLE, kListenBacklog,
                                             reinterpret_cast<sockaddr*>(&sin), sizeof(sin));
        if (m_listener != nullptr) {
            break;
        }
        p = p >= kMaxPortNumber ? 1 : p + 1;
    }
    sockaddr_in bound{};
    socklen_t len = sizeof(bound);
    getsockname(evconnlistener_get_fd(m_listener), reinterpret_cast<sockaddr*>(&bound), &len);
    m_tcpPort.store(ntohs(bound.sin_port));
    spdlog::info("host tcp server listening on port {}", m_tcpPort.load());
    std::signal(SIGPIPE, SIG_IGN);
    m_signalEvent = evsignal_new(base, SIGINT, &signal_cb, base);
    if (m_signalEvent == nullptr || event_add(m_signalEvent, nullptr) < 0) {
        spdlog::info("Could not create/add a signal event!\n");
        std::exit(1);
    }
    return true;
}

void CLibevent::run(uint16_t tcpPort, uint32_t udpPort) {
    // The thread manager's threads (the push thread among them) run before any channel opens.
    if (CThreadManager* threads = CCenterManager::getInstance().getThreadManager()) {
        threads->init();
    }
    CActiveUploadDataThread::ensureRunning();
    m_udpPort = udpPort;
    evthread_use_pthreads();
    CMiscUtils::setThreadName("TrellanService");
    m_base = event_base_new();
    if (m_base == nullptr) {
        spdlog::error("Could not initialize libevent!");
        std::exit(1);
    }
    evthread_make_base_notifiable(m_base);
    createTcp(tcpPort, m_base);
    std::this_thread::sleep_for(kStartSettle);

    m_timerEvent = event_new(m_base, -1, 0, &timerCallBack, event_self_cbarg());
    event_add(m_timerEvent, &kFirstTimerTick);

    createSPISignal(m_base);
    createSerialPorts(m_base);
    createRaw(m_base);
    {
        std::lock_guard<std::mutex> lock(m_extMutex);
        for (auto& source : m_readSources) {
            addReadEvent(*source);
        }
    }
    // The relay exists before the UDP thread that announces partners to it.
    m_relay = std::make_unique<CConnectOtherTrellanService>(m_base);
    m_udpServer = new CUdpServer(udpPort);

    spdlog::info("main thread enter: {}\n", static_cast<uint32_t>(pthread_self()));
    CMessageCenter::instance();
    m_messageEvent = event_new(m_base, -1, EV_PERSIST, &CLibevent::evMessageCallback, nullptr);
    event_add(m_messageEvent, nullptr);
    m_subscriber.init();

    std::vector<StartHook> hooks;
    {
        std::lock_guard<std::mutex> lock(m_extMutex);
        hooks = m_startHooks;
    }
    for (auto& hook : hooks) {
        try {
            hook(m_base);
        } catch (const std::exception& e) {
            spdlog::error("a start hook of the main loop threw: {}", e.what());
        }
    }

    m_running.store(true);
    event_base_dispatch(m_base);
    m_running.store(false);

    evconnlistener_free(m_listener);
    m_listener = nullptr;
    event_free(m_signalEvent);
    m_signalEvent = nullptr;
    clearTcpClientContext();
    event_free(m_timerEvent);
    m_timerEvent = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_extMutex);
        for (auto& source : m_readSources) {
            if (source->ev != nullptr) {
                event_free(source->ev);
                source->ev = nullptr;
            }
        }
    }
    delete m_udpServer;
    m_udpServer = nullptr;
    closeDeviceChannels();
    m_relay.reset();
    event_free(m_messageEvent);
    m_messageEvent = nullptr;
    event_base_free(m_base);
    m_base = nullptr;
    CActiveUploadDataThread::stopOwned();
    spdlog::info("libevent loop exit:\n");
}

void CLibevent::stop() {
    if (m_base != nullptr) {
        event_base_loopbreak(m_base);
    }
}

void CLibevent::addReadEvent(SReadSource& source) {
    auto* src = &source;
    source.ev = event_new(
        m_base, source.fd, EV_READ | EV_PERSIST,
        [](evutil_socket_t fd, short, void* arg) {
            auto* s = static_cast<SReadSource*>(arg);
            try {
                s->callback(fd);
            } catch (const std::exception& e) {
                spdlog::error("read source {} threw: {}", fd, e.what());
            }
        },
        src);
    event_add(source.ev, nullptr);
}

void CLibevent::addReadSource(int fd, ReadCallback callback) {
    std::lock_guard<std::mutex> lock(m_extMutex);
    m_readSources.push_back(std::make_unique<SReadSource>(SReadSource{fd, std::move(callback), nullptr}));
    if (m_base != nullptr) {
        addReadEvent(*m_readSources.back());
    }
}

void CLibevent::setChannelWriter(EFrameChannelType type, ChannelWriter writer) {
    std::lock_guard<std::mutex> lock(m_extMutex);
    m_writers[type] = std::move(writer);
}

void CLibevent::addStartHook(StartHook hook) {
    std::lock_guard<std::mutex> lock(m_extMutex);
    m_startHooks.push_back(std::move(hook));
}

void CLibevent::pumpMessage() {
    if (m_messageEvent != nullptr) {
        event_active(m_messageEvent, EV_READ, 0);
    }
}

void CLibevent::evMessageCallback(int, short, void*) {
    CMessageCenter::instance().processMessage();
}

void CLibevent::cutFrames(tagSTcpClientContext* context) {
    uint8_t* buf = context->buffer.get();
    const size_t n = context->writePos;
    const uint64_t refusalsBefore = context->cutter.refusals();
    CDataManager* dm = CCenterManager::getInstance().getDataManager();
    const size_t consumed =
        context->cutter.cut(buf, n, [&](CHostFrameCutter::EPiece kind, const uint8_t* p, size_t len) {
            if (kind == CHostFrameCutter::EPiece::HeartBeat) {
                spdlog::debug("{} heartbeat enter", "tcpReadCallBack");
                bufferevent_write(context->bev, kHeartBeatAnswer, sizeof(kHeartBeatAnswer));
                spdlog::debug("{} heartbeat exit", "tcpReadCallBack");
                return;
            }
            if (kind != CHostFrameCutter::EPiece::Frame) {
                return;
            }
            spdlog::debug("{} tcpPacking enter", "tcpReadCallBack");
            spdlog::debug("H2AA2H -> high:0x{:02x} low:0x{:02x} sub:0x{:02x} len:{}", p[1], p[0], p[2], len);
            spdlog::debug("tcpPacking bufferSize: {}", len);
            if (m_udpServer != nullptr) {
                m_udpServer->send(p, len);
            }
            auto frame = std::make_shared<SFrameWrapper>();
            frame->interface.bev = context->bev;
            frame->channelType = FrameChannelType_HTA_LAN;
            frame->assign(p, len);
            if (dm != nullptr) {
                dm->setInputFrame(frame);
            }
        });
    if (context->cutter.refusals() != refusalsBefore) {
        spdlog::warn("tcp-lif {} {}: frame length below {} refused, looking for the next frame start",
                     "tcpReadCallBack", context->toString(), CHostFrameCutter::kMinFrame);
    }
    if (consumed > 0) {
        std::memmove(buf, buf + consumed, n - consumed);
        context->writePos = n - consumed;
    }
}

void CLibevent::sendData(const std::shared_ptr<SFrameWrapper>& frame) {
    if (!frame) {
        return;
    }
    switch (frame->channelType) {
        case FrameChannelType_HTA_LAN:
        case FrameChannelType_HTA_USB:
            sendDataToHost(frame);
            break;
        case FrameChannelType_HTA_RS232:
        case FrameChannelType_ATH_RS232:
            sendDataToExternal(frame);
            break;
        case FrameChannelType_FATA_RS232:
        case FrameChannelType_ATFA_RS232:
            sendDataToFrontPanel(frame);
            break;
        case FrameChannelType_ATF_SPI:
        case FrameChannelType_ATF_LAN:
            sendDataToFPGA(frame);
            break;
        case FrameChannelType_LATA_RS232:
        case FrameChannelType_ATLA_RS232:
            sendDataToLightBoard(frame);
            break;
        case FrameChannelType_ARM_IIC7:
            sendDataToIIC7(frame);
            break;
        case FrameChannelType_FTA_SPI:
            spdlog::error("{} error,channelType = FrameChannelType_FTA_SPI", "sendData");
            break;
        case FrameChannelType_UNKNOW:
            spdlog::error("{}/{} should not been here {}", "CLibevent", "sendData", -1);
            spdlog::error("{} error,channelType = default", "sendData");
            break;
        default:
            spdlog::error("{} error,channelType = default", "sendData");
            break;
    }
}

void CLibevent::sendDataToHost(const std::shared_ptr<SFrameWrapper>& frame) {
    if (m_udpServer != nullptr && m_udpServer->isInChannel(frame->interface.fd)) {
        m_udpServer->sendDataToHost(frame);
        return;
    }
    spdlog::debug("tcp-lif sendDataToHost tcp to send: len={}", frame->bufferSize);
    bufferevent* bev = frame->interface.bev;
    bool remove = false;
    bool written = false;
    {
        std::lock_guard<std::mutex> lock(m_clientMutex);
        auto it = m_clients.find(bev);
        if (bev == nullptr || it == m_clients.end()) {
            spdlog::warn("tcp-life sendDataToHost interfaceInfo not valid, bev={}: {}",
                         static_cast<void*>(bev), frame->toString());
            return;
        }
        tagSTcpClientContext* context = it->second;
        if (!context->enabled) {
            spdlog::error("STcpClientContext is unable, info:{}", context->toString());
            remove = true;
        } else {
            // Keeps the connection alive for the write even if a sweep runs meanwhile.
            bufferevent_incref(bev);
            written = true;
        }
    }
    if (remove) {
        removeTcpClientContext(bev);
    } else if (written) {
        if (m_udpServer != nullptr) {
            m_udpServer->send(frame->data.get(), frame->bufferSize);
        }
        size_t pending = evbuffer_get_length(bufferevent_get_output(bev));
        if (pending + frame->bufferSize > kMaxClientOutputBytes) {
            spdlog::error("tcp-life host does not read its answers ({} bytes waiting); connection disabled",
                          pending);
            bufferevent_decref(bev);
            disableTcpClientContext(bev);
            return;
        }
        int ret = bufferevent_write(bev, frame->data.get(), frame->bufferSize);
        if (ret != 0) {
            spdlog::error("ret {} curlen {}", ret, evbuffer_get_length(bufferevent_get_output(bev)));
        }
        bufferevent_decref(bev);
        restartHeartBeatTimer(bev);
    }
    removeTcpClientContextNoExist();
    spdlog::debug("tcp-lif sendDataToHost tcp sent: len={}", frame->bufferSize);
}

bool CLibevent::forwardToOutputWriter(EFrameChannelType type, const std::shared_ptr<SFrameWrapper>& frame) {
    ChannelWriter writer;
    {
        std::lock_guard<std::mutex> lock(m_extMutex);
        auto it = m_writers.find(type);
        if (it != m_writers.end()) {
            writer = it->second;
        }
    }
    if (!writer) {
        return false;
    }
    writer(frame);
    return true;
}

void CLibevent::sendDataToExternal(const std::shared_ptr<SFrameWrapper>& frame) {
    spdlog::error("CLibevent/sendDataToExternal {}", frame->toString());
    if (forwardToOutputWriter(FrameChannelType_ATH_RS232, frame)) {
        return;
    }
    CUsart& usart = CUsart::getInstance();
    if (frame->interface.fd == usart.GetExternalUartFd()) {
        usart.SendDataToUart(frame->interface.fd, frame->data.get(),
                             static_cast<uint16_t>(frame->bufferSize));
    }
}

void CLibevent::sendDataToFrontPanel(const std::shared_ptr<SFrameWrapper>& frame) {
    spdlog::debug("CLibevent/sendDataToFrontPanel {}", frame->toString());
    if (forwardToOutputWriter(FrameChannelType_ATFA_RS232, frame)) {
        return;
    }
    CUsart& usart = CUsart::getInstance();
    if (frame->interface.fd == usart.GetRS232UsartFd()) {
        usart.SendDataToUart(frame->interface.fd, frame->data.get(),
                             static_cast<uint16_t>(frame->bufferSize));
    }
}

void CLibevent::sendDataToLightBoard(const std::shared_ptr<SFrameWrapper>& frame) {
    spdlog::error("CLibevent/sendDataToLightBoard {}", frame->toString());
    if (forwardToOutputWriter(FrameChannelType_ATLA_RS232, frame)) {
        return;
    }
    CUsart& usart = CUsart::getInstance();
    if (frame->interface.fd == usart.GetRS232UartCOM2Fd()) {
        tagSUART2_SET_PINS pins{0, 0, 1};
        pins.rkPinUART2Write();
        usart.SendDataToUart(frame->interface.fd, frame->data.get(),
                             static_cast<uint16_t>(frame->bufferSize));
    }
}

void CLibevent::sendDataToFPGA(const std::shared_ptr<SFrameWrapper>& frame) {
    if (frame->channelType == FrameChannelType_ATF_LAN) {
        if (frame->sendEnable == 0) {
            return;
        }
        if (m_udpServer != nullptr) {
            m_udpServer->send(frame->data.get(), frame->bufferSize);
        }
        if (forwardToOutputWriter(FrameChannelType_ATF_LAN, frame)) {
            return;
        }
        sendRawFrame(frame);
    } else if (frame->channelType == FrameChannelType_ATF_SPI) {
        spdlog::debug("sendDataToFPGA size = {} FrameChannelType_ATF_SPI", frame->bufferSize);
        if (!forwardToOutputWriter(FrameChannelType_ATF_SPI, frame)) {
            CSingleton<CSpi>::getInstance().SendDataToFpga(frame->data.get(),
                                                           static_cast<uint16_t>(frame->bufferSize));
        }
        if (m_udpServer != nullptr && m_udpServer->debuggerCount() > 0) {
            std::vector<uint8_t> copy(m_rawMac.bytes, m_rawMac.bytes + taSRawContextMac::kSize);
            copy.insert(copy.end(), frame->data.get(), frame->data.get() + frame->bufferSize);
            m_udpServer->send(copy.data(), copy.size());
        }
    }
}

void CLibevent::sendDataToIIC7(const std::shared_ptr<SFrameWrapper>& frame) {
    if (frame->channelType != FrameChannelType_ARM_IIC7) {
        return;
    }
    if (forwardToOutputWriter(FrameChannelType_ARM_IIC7, frame)) {
        return;
    }
    std::vector<uint8_t> out(frame->bufferSize + 1);
    out[0] = kIic7WritePrefix;
    if (frame->bufferSize > 0) {
        std::memcpy(out.data() + 1, frame->data.get(), frame->bufferSize);
    }
    CSingleton<CIIC7>::getInstance().WriteByte(kIic7DeviceAddress, out.data(), out.size());
}

void CLibevent::addTcpClientContext(tagSTcpClientContext* context) {
    spdlog::info("CLibevent::addTcpClientContext bev addr:{}", static_cast<void*>(context->bev));
    bool sweep = false;
    {
        std::lock_guard<std::mutex> lock(m_clientMutex);
        m_clients[context->bev] = context;
        sweep = m_clients.size() >= kMaxRegistered;
    }
    if (sweep) {
        removeTcpClientContextNoExist();
        spdlog::error("The connection has reached the upper limit");
    }
}

tagSTcpClientContext* CLibevent::getTcpClientContext(bufferevent* bev) {
    std::lock_guard<std::mutex> lock(m_clientMutex);
    auto it = m_clients.find(bev);
    return it != m_clients.end() ? it->second : nullptr;
}

bufferevent* CLibevent::getTcpClientContextBev(tagEInterfaceSource source) {
    std::lock_guard<std::mutex> lock(m_clientMutex);
    for (const auto& [bev, context] : m_clients) {
        if (context->enabled && context->source == source) {
            return bev;
        }
    }
    return nullptr;
}

uint8_t CLibevent::getTcpClientContextSource(bufferevent* bev) {
    std::lock_guard<std::mutex> lock(m_clientMutex);
    auto it = m_clients.find(bev);
    if (it == m_clients.end() || !it->second->enabled) {
        return 0;
    }
    return it->second->source;
}

void CLibevent::setTcpClientSource(bufferevent* bev, tagEInterfaceSource source, uint8_t activeUpload,
                                   uint8_t onlyOther) {
    {
        std::lock_guard<std::mutex> lock(m_clientMutex);
        auto it = m_clients.find(bev);
        if (it == m_clients.end()) {
            return;
        }
        it->second->source = source;
        it->second->activeUploadData = activeUpload;
        it->second->bOnlyUploadOtherOject = onlyOther;
    }
    if (activeUpload != 0) {
        CActiveUploadDataThread::clientsChanged();
    }
}

bool CLibevent::isMatchTcpClientSource(bufferevent* bev, tagEInterfaceSource source) {
    std::lock_guard<std::mutex> lock(m_clientMutex);
    auto it = m_clients.find(bev);
    return it != m_clients.end() && it->second->source == source;
}

CLibevent::STcpClientLogin CLibevent::getTcpClientLogin(bufferevent* bev) {
    std::lock_guard<std::mutex> lock(m_clientMutex);
    auto it = m_clients.find(bev);
    if (it == m_clients.end()) {
        return {};
    }
    return {true, it->second->loggedIn != 0, it->second->ip};
}

void CLibevent::setTcpClientLoggedIn(bufferevent* bev, bool loggedIn) {
    std::lock_guard<std::mutex> lock(m_clientMutex);
    auto it = m_clients.find(bev);
    if (it != m_clients.end()) {
        it->second->loggedIn = loggedIn ? 1 : 0;
    }
}

std::vector<tagSTcpClientContext*> CLibevent::getUploadDataTcpClientContexts() {
    std::lock_guard<std::mutex> lock(m_clientMutex);
    std::vector<tagSTcpClientContext*> out;
    for (const auto& [bev, context] : m_clients) {
        if (context->activeUploadData) {
            out.push_back(context);
        }
    }
    return out;
}

void CLibevent::disableTcpClientContext(bufferevent* bev) {
    if (m_relay && bev != nullptr && m_relay->GetBev() == bev) {
        m_relay->SetIsConnectedOtherTrellanService(false);
        m_relay->SetBev(nullptr);
    }
    {
        std::lock_guard<std::mutex> lock(m_clientMutex);
        auto it = m_clients.find(bev);
        if (it != m_clients.end()) {
            it->second->enabled = 0;
        }
    }
    // An unfinished multi-packet command of a closed connection can never complete.
    CHtaBuilder::getInstance()->dropConnection(bev);
}

void CLibevent::buryLocked(tagSTcpClientContext* context) {
    context->enabled = 0;
    if (context->heartBeatTimer && context->heartBeatTimer->ev != nullptr) {
        event_del_noblock(context->heartBeatTimer->ev);
    }
    m_graveyard.push_back(SGrave{context, std::chrono::steady_clock::now() + kDeferredFree});
}

void CLibevent::purgeGraveyard(bool all) {
    std::vector<tagSTcpClientContext*> expired;
    {
        std::lock_guard<std::mutex> lock(m_clientMutex);
        auto now = std::chrono::steady_clock::now();
        for (auto it = m_graveyard.begin(); it != m_graveyard.end();) {
            if (all || now >= it->freeAt) {
                expired.push_back(it->context);
                it = m_graveyard.erase(it);
            } else {
                ++it;
            }
        }
    }
    // Freed outside the registry lock: freeing a timer event may wait for its running callback.
    for (auto* context : expired) {
        delete context;
    }
}

void CLibevent::removeTcpClientContext(bufferevent* bev) {
    {
        std::lock_guard<std::mutex> lock(m_clientMutex);
        auto it = m_clients.find(bev);
        if (it != m_clients.end()) {
            buryLocked(it->second);
            m_clients.erase(it);
        }
    }
    CHtaBuilder::getInstance()->dropConnection(bev);
    if (bev != nullptr) {
        bufferevent_free(bev);
    }
    purgeGraveyard(false);
}

void CLibevent::removeTcpClientContextNoExist() {
    std::vector<bufferevent*> freed;
    {
        std::lock_guard<std::mutex> lock(m_clientMutex);
        for (auto it = m_clients.begin(); it != m_clients.end();) {
            if (!it->second->enabled) {
                buryLocked(it->second);
                freed.push_back(it->first);
                it = m_clients.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto* bev : freed) {
        CHtaBuilder::getInstance()->dropConnection(bev);
        bufferevent_free(bev);
    }
    purgeGraveyard(false);
}

void CLibevent::clearTcpClientContext() {
    std::vector<std::pair<bufferevent*, tagSTcpClientContext*>> all;
    {
        std::lock_guard<std::mutex> lock(m_clientMutex);
        all.assign(m_clients.begin(), m_clients.end());
        m_clients.clear();
    }
    for (auto& [bev, context] : all) {
        delete context;
        bufferevent_free(bev);
    }
    purgeGraveyard(true);
}

void CLibevent::restartHeartBeatTimer(bufferevent* bev) {
    std::lock_guard<std::mutex> lock(m_clientMutex);
    auto it = m_clients.find(bev);
    if (it != m_clients.end() && it->second->heartBeatTimer) {
        it->second->heartBeatTimer->restart();
    }
}

size_t CLibevent::registeredClientCount() {
    std::lock_guard<std::mutex> lock(m_clientMutex);
    return m_clients.size();
}
