#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/frame/SFrameWrapper.h"
#include "core/loop/CHostFrameCutter.h"
#include "core/message/CMessageCenter.h"

struct event_base;
struct event;
struct evconnlistener;
struct bufferevent;
class CUdpServer;
class CConnectOtherTrellanService;
struct tagSTcpClientContext;
namespace platform {
class IRawLink;
}

// The 32-byte link header of a frame from the ARM to the FPGA on the raw link: destination
// (the FPGA), source (the ARM), frame type 0A 00, then zeros.
struct taSRawContextMac {
    static constexpr size_t kSize = 32;
    uint8_t bytes[kSize] = {};
};

// Levels of the three GPIO lines (151, 153, 155) that route the second UART to the light board.
struct tagSUART2_SET_PINS {
    static constexpr int kLines[3] = {151, 153, 155};
    uint8_t levels[3] = {};
    tagSUART2_SET_PINS(uint8_t a, uint8_t b, uint8_t c) : levels{a, b, c} {}
    bool rkPinUART2Write() const;
};

// Heartbeat of one host connection: a connection on which nothing is received and nothing is
// sent for one period is disabled. Expiry is judged on the monotonic clock.
struct tagCTcpHeartBeatTimer {
    event_base* base = nullptr;
    tagSTcpClientContext* context = nullptr;
    event* ev = nullptr;
    std::chrono::steady_clock::time_point lastRestart{};
    uint32_t period = 0;

    void init(uint32_t periodSeconds, void (*callback)(int, short, void*));
    void restart();
    bool expire() const;
    void stop();
    ~tagCTcpHeartBeatTimer() { stop(); }
};

// One accepted host TCP connection.
struct tagSTcpClientContext {
    static constexpr size_t kBufferSize = 65536;

    bufferevent* bev = nullptr;
    uint8_t source = EInterfaceSource_Undeclared;
    std::string ip;
    uint16_t port = 0;
    uint8_t enabled = 1;
    uint8_t activeUploadData = 0;
    uint8_t bOnlyUploadOtherOject = 0;
    // Passed the login check (command 001400) on this connection; a new connection starts without.
    uint8_t loggedIn = 0;
    std::unique_ptr<uint8_t[]> buffer{new uint8_t[kBufferSize]};
    size_t writePos = 0;
    CHostFrameCutter cutter;
    std::chrono::steady_clock::time_point lastRead{};
    std::unique_ptr<tagCTcpHeartBeatTimer> heartBeatTimer;

    std::string toString() const { return "ip: " + ip + " port: " + std::to_string(port); }
};

// The service's main event loop: the host TCP server with its client registry, the UDP channel,
// the message event of the message centre, and the routing of every outgoing frame to its
// channel. Channels that need hardware plug in through addReadSource and setChannelWriter.
class CLibevent {
  public:
    static constexpr uint16_t kDefaultTcpPort = 9999;
    static constexpr const char* kTcpPortEnv = "TRELLAN_HOST_TCP_PORT";
    static constexpr uint32_t kHeartBeatPeriodS = 10;
    static constexpr size_t kMaxRegistered = 256;
    static constexpr int kSocketRcvBuf = 262144;
    static constexpr size_t kMaxSingleRead = 16384;
    static constexpr size_t kMinFrame = CHostFrameCutter::kMinFrame;
    static constexpr size_t kHeartBeatSize = CHostFrameCutter::kHeartBeatSize;
    static constexpr std::chrono::nanoseconds kIdleDrop{1001000000};
    // A host that does not read its answers is cut off here instead of piling up memory.
    static constexpr size_t kMaxClientOutputBytes = 16u * 1024 * 1024;
    static constexpr std::chrono::seconds kDeferredFree{20};

    static uint16_t m_calibrateDownInterval;
    static uint16_t m_calibrateUpInterval;

    CLibevent();
    ~CLibevent();

    // The life of the service: opens the channels and dispatches until the loop is broken.
    void run(uint16_t tcpPort, uint32_t udpPort);
    // The TCP port from the environment override, else the given default.
    static uint16_t tcpPortFromEnvironment(uint16_t fallback);
    bool createTcp(uint16_t port, event_base* base);
    void stop();
    bool isRunning() const { return m_running.load(); }
    uint16_t getTcpPort() const { return m_tcpPort.load(); }
    uint32_t getUdpPort() const { return m_udpPort; }
    CUdpServer* getUdpServer() const { return m_udpServer; }
    event_base* getBase() const { return m_base; }

    // Extension points for the hardware channels.
    using ReadCallback = std::function<void(int fd)>;
    using ChannelWriter = std::function<void(const std::shared_ptr<SFrameWrapper>&)>;
    using StartHook = std::function<void(event_base*)>;
    // A persistent read event on the main loop (added at once when the loop exists, else at start).
    void addReadSource(int fd, ReadCallback callback);
    // The writer of one outgoing channel type (serial, SPI, raw link, I2C).
    void setChannelWriter(EFrameChannelType type, ChannelWriter writer);
    // Runs on the main thread once the loop's channels are open, before dispatching.
    void addStartHook(StartHook hook);

    // Device channels: the FPGA interrupt, the serial ports and the raw link to the FPGA.
    static constexpr const char* kRawInterface = "eth2";
    static constexpr size_t kRawLinkHeader = 32;
    static constexpr size_t kRawRecvBuffer = 3456;
    static constexpr uint8_t kFpgaMac[6] = {0x30, 0x22, 0x33, 0x44, 0x55, 0x66};
    static constexpr uint8_t kArmMac[6] = {0x40, 0x22, 0x33, 0x44, 0x55, 0x66};
    static constexpr uint8_t kRawTypeHigh = 0x0A;
    static constexpr uint8_t kRawTypeLow = 0x00;
    static constexpr uint32_t kFpgaTimeOutMs = 5000;
    static constexpr int32_t kFpgaLanPriority = 4;
    static constexpr uint8_t kIic7WritePrefix = 0x06;
    static constexpr uint8_t kIic7DeviceAddress = 0x48;
    bool createSPISignal(event_base* base);
    // Writes one ARM-to-FPGA frame (with its link header) on the raw link.
    void sendRawFrame(const std::shared_ptr<SFrameWrapper>& frame);
    void createSerialPorts(event_base* base);
    void createRaw(event_base* base);
    int createRawSocket(const std::string& interfaceName);
    void getRawSocketRkMac(taSRawContextMac& mac) const;
    int getRawSocketFd() const { return m_rawFd.load(); }
    // Takes one frame from the raw link (the read event's work).
    void rawRead();
    static void rawReadCallback(int fd, short what, void* arg);
    static void SPISignalCallBack(int signal, short what, void* arg);
    // The relay to the partner device's service (exists while the loop runs).
    CConnectOtherTrellanService* getRelay() const { return m_relay.get(); }
    // Address of the first enabled host client of that kind ("" when there is none).
    std::string getTcpClientIp(tagEInterfaceSource source);

    // Message event of the message centre.
    void pumpMessage();
    static void evMessageCallback(int, short, void*);

    // Outgoing routing by channel.
    void sendData(const std::shared_ptr<SFrameWrapper>& frame);
    void sendDataToHost(const std::shared_ptr<SFrameWrapper>& frame);
    void sendDataToExternal(const std::shared_ptr<SFrameWrapper>& frame);
    void sendDataToFrontPanel(const std::shared_ptr<SFrameWrapper>& frame);
    void sendDataToLightBoard(const std::shared_ptr<SFrameWrapper>& frame);
    void sendDataToFPGA(const std::shared_ptr<SFrameWrapper>& frame);
    void sendDataToIIC7(const std::shared_ptr<SFrameWrapper>& frame);

    // Client registry.
    void addTcpClientContext(tagSTcpClientContext* context);
    tagSTcpClientContext* getTcpClientContext(bufferevent* bev);
    bufferevent* getTcpClientContextBev(tagEInterfaceSource source);
    uint8_t getTcpClientContextSource(bufferevent* bev);
    void setTcpClientSource(bufferevent* bev, tagEInterfaceSource source, uint8_t activeUpload,
                            uint8_t onlyOther);
    bool isMatchTcpClientSource(bufferevent* bev, tagEInterfaceSource source);
    // Login state of one connection, copied under the registry lock.
    struct STcpClientLogin {
        bool known = false;
        bool loggedIn = false;
        std::string ip;
    };
    STcpClientLogin getTcpClientLogin(bufferevent* bev);
    void setTcpClientLoggedIn(bufferevent* bev, bool loggedIn);
    std::vector<tagSTcpClientContext*> getUploadDataTcpClientContexts();
    void disableTcpClientContext(bufferevent* bev);
    void removeTcpClientContext(bufferevent* bev);
    void removeTcpClientContextNoExist();
    void clearTcpClientContext();
    void restartHeartBeatTimer(bufferevent* bev);
    size_t registeredClientCount();

    // Cuts the buffered bytes of one connection into frames (heartbeats answered at once).
    void cutFrames(tagSTcpClientContext* context);

  private:
    struct SReadSource {
        int fd;
        ReadCallback callback;
        event* ev = nullptr;
    };
    struct SGrave {
        tagSTcpClientContext* context;
        std::chrono::steady_clock::time_point freeAt;
    };

    void addReadEvent(SReadSource& source);
    void buryLocked(tagSTcpClientContext* context);
    void purgeGraveyard(bool all);
    // A writer installed with setChannelWriter takes the frame; false when there is none.
    bool forwardToOutputWriter(EFrameChannelType type, const std::shared_ptr<SFrameWrapper>& frame);
    void closeDeviceChannels();

    event_base* m_base = nullptr;
    evconnlistener* m_listener = nullptr;
    event* m_signalEvent = nullptr;
    event* m_timerEvent = nullptr;
    event* m_messageEvent = nullptr;
    std::atomic<uint16_t> m_tcpPort{0};
    uint32_t m_udpPort = 0;
    CUdpServer* m_udpServer = nullptr;
    std::atomic<bool> m_running{false};

    std::mutex m_clientMutex;
    std::map<bufferevent*, tagSTcpClientContext*> m_clients;
    std::vector<SGrave> m_graveyard;

    std::mutex m_extMutex;
    std::vector<std::unique_ptr<SReadSource>> m_readSources;
    std::map<EFrameChannelType, ChannelWriter> m_writers;
    std::vector<StartHook> m_startHooks;

    event* m_spiEvent = nullptr;
    std::vector<event*> m_serialEvents;
    std::shared_ptr<platform::IRawLink> rawLink() const;
    mutable std::mutex m_rawMutex;
    std::shared_ptr<platform::IRawLink> m_rawLink;
    std::atomic<int> m_rawFd{-1};
    event* m_rawEvent = nullptr;
    taSRawContextMac m_rawMac;
    std::unique_ptr<CConnectOtherTrellanService> m_relay;

    CMessageSubscriber m_subscriber;
    std::string m_name = "CLibevent";
};
