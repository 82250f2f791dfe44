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
#include "core/parser/CFtaParser.h"
#include "core/parser/CHtaParser.h"
#include "module/monitor/CCommManager.h"
#include "module/monitor/CMonitorManager.h"
#include "module/selfCheck/CSelfCheckManager.h"
#include "core/parser/FpgaTimeOutMessage.h"
#include "core/vprotocal/hta_frame/HostFrameHeader.h"
#include "module/base/detectAnswer/CActiveUploadDataThread.h"
#include "platform/ByteOrder.h"
#include "platform/RawLink.h"
#include "runtime/app/CCenterManager.h"
#include "runtime/app/CMiscUtils.h"
#include "runtime/common/CSingleton.h"
#include "runtime/thread/CThreadManager.h"

std::atomic<uint16_t> CLibevent::m_calibrateDownInterval{1000};
std::atomic<uint16_t> CLibevent::m_calibrateUpInterval{1000};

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
    // Disabled connections are released within a tick, whether or not anyone connects or writes.
    self().removeTcpClientContextNoExist();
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
    if (context == nullptr || !context->heartBeatTimer) {
        return;
    }
    // Traffic since the timer was armed, or a timer that fired a little early: wait out the rest.
    const auto left = context->heartBeatTimer->remaining();
    if (left > tagCTcpHeartBeatTimer::Clock::duration::zero()) {
        context->heartBeatTimer->arm(left);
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
    // A peer that has gone is released now, whatever it left half-sent: its socket must not wait
    // in CLOSE-WAIT for a later sweep while new clients queue behind it.
    self().disableTcpClientContext(bev);
    self().removeTcpClientContext(bev);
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
    static std::atomic<uint64_t> lastSerial{0};
    auto* context = new tagSTcpClientContext();
    context->bev = bev;
    context->serial = ++lastSerial;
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
    restart();
    spdlog::info("{}: now={}", "init",
                 std::chrono::duration_cast<std::chrono::seconds>(Clock::now().time_since_epoch()).count());
    stop();
    ev = event_new(base, -1, 0, callback, context);
    period = periodSeconds;
    arm(std::chrono::seconds(period));
}

void tagCTcpHeartBeatTimer::restart() {
    lastRestart.store(Clock::now().time_since_epoch().count());
}

tagCTcpHeartBeatTimer::Clock::duration tagCTcpHeartBeatTimer::remaining() const {
    const Clock::time_point last{Clock::duration(lastRestart.load())};
    return last + std::chrono::seconds(period) - Clock::now();
}

bool tagCTcpHeartBeatTimer::expire() const {
    if (remaining() > Clock::duration::zero()) {
        return false;
    }
    spdlog::info(
        "now={}, last={}",
        std::chrono::duration_cast<std::chrono::seconds>(Clock::now().time_since_epoch()).count(),
        std::chrono::duration_cast<std::chrono::seconds>(Clock::duration(lastRestart.load())).count());
    return true;
}

void tagCTcpHeartBeatTimer::arm(Clock::duration after) {
    if (ev == nullptr) {
        return;
    }
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(after).count();
    timeval tv{static_cast<time_t>(us / 1000000), static_cast<suseconds_t>(us % 1000000)};
    event_add(ev, &tv);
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
    return portFromEnvironment(kTcpPortEnv, fallback);
}

uint16_t CLibevent::portFromEnvironment(const char* name, uint16_t fallback) {
    const char* v = std::getenv(name);
    if (v == nullptr || *v == '\0') {
        return fallback;
    }
    char* end = nullptr;
    long p = std::strtol(v, &end, 10);
    if (end == v || *end != '\0' || p < 1 || p > static_cast<long>(kMaxPortNumber)) {
        spdlog::warn("{}={} is no port; {} stays", name, v, fallback);
        return fallback;
    }
    return static_cast<uint16_t>(p);
}

void CLibevent::startParamConfigHttpServer() {
    CCenterManager& center = CCenterManager::getInstance();
    CCommManager* comm = center.getCommManager();
    if (comm == nullptr) {
        return;
    }
    auto adder = [comm](int method, const std::string& route, CCommManager::HttpHandler handler) {
        comm->addHttpRoute(method, route, std::move(handler));
    };
    if (CMonitorManager* monitor = center.getMonitorManager()) {
        monitor->registerHttpApi2Server(adder);
    }
    if (CSelfCheckManager* selfCheck = center.getSelfCheckManager()) {
        selfCheck->registerHttpApi2Server(adder);
    }
    // \todo the operation-log manager's routes join here with the event centre.
    comm->startHttpServer(portFromEnvironment(kHttpPortEnv, CCommManager::kHttpPort));
}

bool CLibevent::createTcp(uint16_t port, event_base* base) {
    uint32_t p = port;
    // One pass over the whole port range; when nothing binds, the host TCP port stays closed.
    for (uint32_t tries = 0; tries < kMaxPortNumber && m_listener == nullptr; ++tries) {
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
    if (m_listener == nullptr) {
        spdlog::error("createTcp: no port of the range could be bound; the host TCP port stays closed");
    } else {
        sockaddr_in bound{};
        socklen_t len = sizeof(bound);
        getsockname(evconnlistener_get_fd(m_listener), reinterpret_cast<sockaddr*>(&bound), &len);
        m_tcpPort.store(ntohs(bound.sin_port));
        spdlog::info("host tcp server listening on port {}", m_tcpPort.load());
    }
    std::signal(SIGPIPE, SIG_IGN);
    m_signalEvent = evsignal_new(base, SIGINT, &signal_cb, base);
    // A service manager stops with SIGTERM: the same orderly road as an interrupt.
    m_termEvent = evsignal_new(base, SIGTERM, &signal_cb, base);
    if (m_signalEvent == nullptr || event_add(m_signalEvent, nullptr) < 0 || m_termEvent == nullptr ||
        event_add(m_termEvent, nullptr) < 0) {
        spdlog::info("Could not create/add a signal event!\n");
        std::exit(1);
    }
    return m_listener != nullptr;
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
    {
        std::lock_guard<std::mutex> lock(m_clientMutex);
        m_closing = false;
    }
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
    // The watchdog on the raw link's FPGA frames reports through the message bus, where the device
    // model pulls the slot cards out once the FPGA has fallen silent.
    CFtaParser::getInstance()->setTimeOutHandler(&publishFrame0aTimeOut);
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
    startParamConfigHttpServer();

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

    if (m_listener != nullptr) {
        evconnlistener_free(m_listener);
        m_listener = nullptr;
    }
    event_free(m_signalEvent);
    m_signalEvent = nullptr;
    event_free(m_termEvent);
    m_termEvent = nullptr;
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
    // Its handlers reach the managers that the process's end destroys.
    if (CCommManager* comm = CCenterManager::getInstance().getCommManager()) {
        comm->stopHttpServer();
    }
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
            if (m_udpServer != nullptr && m_udpServer->debuggerCount() > 0) {
                const std::vector<uint8_t> copy = hostframe::copyWithSecretsMasked(p, len);
                m_udpServer->send(copy.data(), copy.size());
            }
            auto frame = std::make_shared<SFrameWrapper>();
            frame->interface.bev = context->bev;
            frame->interface.connection = context->serial;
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
    tagSTcpClientContext* context = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_clientMutex);
        auto it = m_clients.find(bev);
        if (bev == nullptr || it == m_clients.end() || m_closing) {
            spdlog::warn("tcp-life sendDataToHost interfaceInfo not valid, bev={}: {}",
                         static_cast<void*>(bev), frame->toString());
            return;
        }
        if (frame->interface.connection != 0 && frame->interface.connection != it->second->serial) {
            // The connection the frame answers has gone and a new one got its buffered event's
            // address: the answer is not for this host.
            spdlog::warn("tcp-life sendDataToHost answer for a closed connection dropped: {}",
                         frame->toString());
            return;
        }
        if (!it->second->enabled) {
            // The main loop releases it on its next sweep.
            spdlog::error("STcpClientContext is unable, info:{}", it->second->toString());
            return;
        }
        // Keeps the connection's buffered event alive for the write without a libevent call here.
        context = it->second;
        ++context->outputUsers;
    }
    if (m_udpServer != nullptr) {
        m_udpServer->send(frame->data.get(), frame->bufferSize);
    }
    bool tooSlow = false;
    size_t pending = evbuffer_get_length(bufferevent_get_output(bev));
    if (pending + frame->bufferSize > kMaxClientOutputBytes) {
        spdlog::error("tcp-life host does not read its answers ({} bytes waiting); connection disabled",
                      pending);
        tooSlow = true;
    } else {
        int ret = bufferevent_write(bev, frame->data.get(), frame->bufferSize);
        if (ret != 0) {
            spdlog::error("ret {} curlen {}", ret, evbuffer_get_length(bufferevent_get_output(bev)));
        }
        if (context->heartBeatTimer) {
            context->heartBeatTimer->restart();
        }
    }
    {
        std::lock_guard<std::mutex> lock(m_clientMutex);
        --context->outputUsers;
    }
    m_clientCv.notify_all();
    if (tooSlow) {
        disableTcpClientContext(bev);
        return;
    }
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

bufferevent* CLibevent::getTcpClientContextBev(tagEInterfaceSource source, const std::string& ip) {
    std::lock_guard<std::mutex> lock(m_clientMutex);
    for (const auto& [bev, context] : m_clients) {
        if (context->enabled && context->source == source && context->ip == ip) {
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

std::vector<CLibevent::SUploadClient> CLibevent::getUploadDataTcpClientContexts() {
    std::lock_guard<std::mutex> lock(m_clientMutex);
    std::vector<SUploadClient> out;
    for (const auto& [bev, context] : m_clients) {
        if (context->activeUploadData && context->bev != nullptr) {
            out.push_back({context->bev, context->serial});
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
    m_graveyard.push_back(SGrave{context, std::chrono::steady_clock::now() + kDeferredFree});
}

void CLibevent::releaseRemoved(const std::vector<tagSTcpClientContext*>& removed) {
    // Only the small context waits out the deferred free (threads may still hold its pointer);
    // its buffered event, socket, timer and receive buffer go now.
    for (auto* context : removed) {
        CHtaBuilder::getInstance()->dropConnection(context->bev);
        if (context->heartBeatTimer) {
            context->heartBeatTimer->stop();
        }
        if (context->bev != nullptr) {
            bufferevent_free(context->bev);
        }
        context->buffer.reset();
        context->writePos = 0;
        context->cutter.reset();
    }
    purgeGraveyard(false);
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
    for (auto* context : expired) {
        delete context;
    }
}

void CLibevent::removeTcpClientContext(bufferevent* bev) {
    std::vector<tagSTcpClientContext*> removed;
    {
        std::lock_guard<std::mutex> lock(m_clientMutex);
        auto it = m_clients.find(bev);
        if (it == m_clients.end()) {
            return;
        }
        it->second->enabled = 0;
        // An output thread is writing to it: the next sweep takes it.
        if (it->second->outputUsers == 0) {
            buryLocked(it->second);
            removed.push_back(it->second);
            m_clients.erase(it);
        }
    }
    releaseRemoved(removed);
}

void CLibevent::removeTcpClientContextNoExist() {
    std::vector<tagSTcpClientContext*> removed;
    {
        std::lock_guard<std::mutex> lock(m_clientMutex);
        for (auto it = m_clients.begin(); it != m_clients.end();) {
            if (!it->second->enabled && it->second->outputUsers == 0) {
                buryLocked(it->second);
                removed.push_back(it->second);
                it = m_clients.erase(it);
            } else {
                ++it;
            }
        }
    }
    releaseRemoved(removed);
}

void CLibevent::clearTcpClientContext() {
    std::vector<std::pair<bufferevent*, tagSTcpClientContext*>> all;
    {
        std::unique_lock<std::mutex> lock(m_clientMutex);
        // No write starts from now on; the ones under way finish before their events go.
        m_closing = true;
        m_clientCv.wait(lock, [this] {
            for (const auto& [bev, context] : m_clients) {
                if (context->outputUsers > 0) {
                    return false;
                }
            }
            return true;
        });
        all.assign(m_clients.begin(), m_clients.end());
        m_clients.clear();
    }
    for (auto& [bev, context] : all) {
        CHtaBuilder::getInstance()->dropConnection(bev);
        delete context;
        bufferevent_free(bev);
    }
    purgeGraveyard(true);
}

void CLibevent::restartHeartBeatTimer(bufferevent* bev) {
    std::lock_guard<std::mutex> lock(m_clientMutex);
    auto it = m_clients.find(bev);
    if (it != m_clients.end() && it->second->heartBeatTimer) {
        // Only notes the time: no libevent call under the registry lock.
        it->second->heartBeatTimer->restart();
    }
}

size_t CLibevent::registeredClientCount() {
    std::lock_guard<std::mutex> lock(m_clientMutex);
    return m_clients.size();
}
