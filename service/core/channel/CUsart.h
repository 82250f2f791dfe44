#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "core/channel/UartParam.h"
#include "core/frame/SFrameWrapper.h"

// Receive buffer of one port: bytes between the read and write positions wait to be cut.
struct SUsartBuff {
    static constexpr size_t kSize = 32768;
    uint8_t data[kSize] = {};
    size_t readPos = 0;
    size_t writePos = 0;
    std::chrono::steady_clock::time_point lastRead{};
    bool everRead = false;

    size_t buffered() const { return writePos - readPos; }
    void clear() { readPos = writePos = 0; }
};

// The three serial ports of the main board: front panel (index 0), light board (2) and the
// external host port (4). Bytes are cut into host frames by the length at bytes 3 and 4 and
// queued to the data manager with the port's descriptor and channel type.
class CUsart {
  public:
    static constexpr int kPortCount = 5;
    static constexpr int kFrontPanel = 0;
    static constexpr int kLightBoard = 2;
    static constexpr int kExternal = 4;
    static constexpr uint32_t kSpeedCode115200 = 0x1002;
    static constexpr uint32_t kDataBits = 8;
    static constexpr uint32_t kParityNone = 0;
    static constexpr uint32_t kParamFourth = 10;
    static constexpr size_t kMinFrame = 16;
    static constexpr size_t kMaxFrame = 16384;
    static constexpr size_t kMaxWrite = 10240;
    static constexpr size_t kLengthOffset = 3;
    // A frame whose bytes pause this long is given up: the next bytes start a new frame.
    static constexpr std::chrono::nanoseconds kGapLimit{101000000};

    static CUsart& getInstance();

    ~CUsart();
    CUsart(const CUsart&) = delete;
    CUsart& operator=(const CUsart&) = delete;

    // Opens every port that is not open yet (the loop calls it at each start).
    void openPorts();
    // Closes the ports; the loop calls it when it ends.
    void closePorts();

    void RS232UartInit();
    void UsartInit(int index, uint32_t speedCode);

    int GetRS232UsartFd() const { return fdOf(kFrontPanel); }
    int GetRS232UartCOM2Fd() const { return fdOf(kLightBoard); }
    int GetExternalUartFd() const { return fdOf(kExternal); }
    tagSUartParam GetUartParam(int index) const;
    std::string devicePath(int index) const;
    EFrameChannelType channelType(int index) const;

    void SendDataToUart(int64_t fd, const uint8_t* data, uint16_t len);
    // Reads what the port has and queues every complete frame; the number of frames queued.
    size_t UartCmdParsing(int index);
    std::shared_ptr<SUsartBuff> getUsartBuff(int index);

    // Main-loop callbacks, one per port (the argument is this object).
    static void UartCallBack(int fd, short what, void* arg);
    static void UartCOM2CallBack(int fd, short what, void* arg);
    static void ExternalUart4CallBack(int fd, short what, void* arg);

  private:
    CUsart();
    int fdOf(int index) const;

    struct SPort {
        std::string path;
        EFrameChannelType channelType = FrameChannelType_UNKNOW;
        tagSUartParam param;
        int fd = -1;
    };

    mutable std::mutex m_mutex;
    // Held across a write and across closing the ports, so a descriptor is never closed (and
    // perhaps reused) under a write of an output thread. Taken before m_mutex, never after.
    std::mutex m_writeMutex;
    SPort m_ports[kPortCount];
    std::map<int, std::shared_ptr<SUsartBuff>> UartBuffPool;
};
