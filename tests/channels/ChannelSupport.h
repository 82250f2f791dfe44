#pragma once

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "../hostlink/HostFrameBuilder.h"
#include "../hostlink/LoopSupport.h"
#include "core/frame/CBaseFrame.h"
#include "core/loop/CLibevent.h"
#include "core/loop/CUdpServer.h"
#include "platform/SerialPort.h"
#include "platform/emu/EmulatedFpga.h"
#include "runtime/common/CSingleton.h"
#include "support/TempDeviceRoot.h"

// What the test handlers saw: one entry per frame they handled.
struct SSeenFrame {
    std::string handler;
    EFrameChannelType channel = FrameChannelType_UNKNOW;
    int64_t fd = 0;
    std::vector<uint8_t> bytes;
};

class SeenFrames {
  public:
    static SeenFrames& instance() {
        static SeenFrames s;
        return s;
    }
    void add(SSeenFrame f) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_frames.push_back(std::move(f));
    }
    std::vector<SSeenFrame> all() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_frames;
    }
    std::vector<SSeenFrame> of(const std::string& handler) {
        std::vector<SSeenFrame> out;
        for (auto& f : all()) {
            if (f.handler == handler) {
                out.push_back(f);
            }
        }
        return out;
    }
    void clear() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_frames.clear();
    }

  private:
    std::mutex m_mutex;
    std::vector<SSeenFrame> m_frames;
};

inline SSeenFrame seen(const std::string& handler, const std::shared_ptr<SFrameWrapper>& f) {
    SSeenFrame s;
    s.handler = handler;
    s.channel = f->channelType;
    s.fd = f->interface.fd;
    s.bytes.assign(f->data.get(), f->data.get() + f->bufferSize);
    return s;
}

// Opens the far end of an emulated serial port ("ttyS4" for the external port).
inline int openCable(const std::string& node) {
    std::string link = platform::EmulatedSerialPorts::peerLink("/dev/" + node);
    return ::open(link.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
}

// Reads one host frame from a descriptor, cut by its length field.
inline std::vector<uint8_t> readHostFrame(int fd, int timeoutMs = 5000) {
    std::vector<uint8_t> out;
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    size_t want = 5;
    while (out.size() < want) {
        int left = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now())
                .count());
        if (left <= 0) {
            break;
        }
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, left) <= 0) {
            break;
        }
        uint8_t buf[4096];
        ssize_t r = ::read(fd, buf, std::min(sizeof(buf), want - out.size()));
        if (r <= 0) {
            break;
        }
        out.insert(out.end(), buf, buf + r);
        if (out.size() >= 5) {
            want = bytes::getLE16(out.data() + 3);
        }
    }
    return out;
}

// The service's main loop on a thread of the test, over the emulated chassis.
class ServiceLoop : public ::testing::Test {
  protected:
    void SetUp() override {
        SeenFrames::instance().clear();
        platform::emu::EmulatedFpga::instance().load(platform::emu::ChassisDescription::defaults());
        m_thread = std::thread([] { CSingleton<CLibevent>::getInstance().run(0, 0); });
        ASSERT_TRUE(looptest::waitFor([] { return loop().isRunning(); }));
        ASSERT_TRUE(loop().getUdpServer()->waitBound(5000));
    }
    void TearDown() override {
        loop().stop();
        m_thread.join();
    }
    static CLibevent& loop() { return CSingleton<CLibevent>::getInstance(); }

    TempDeviceRoot m_root;
    std::thread m_thread;
};
