#include "core/channel/CUsart.h"

#include <unistd.h>

#include <cstring>
#include <sstream>
#include <thread>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "core/interface/CDataManager.h"
#include "core/output/COutputManager.h"
#include "core/vprotocal/hta_frame/HostFrameHeader.h"
#include "platform/ByteOrder.h"
#include "platform/Clock.h"
#include "platform/SerialPort.h"
#include "runtime/app/CCenterManager.h"

namespace {

std::string threadIdText() {
    std::ostringstream s;
    s << std::this_thread::get_id();
    return s.str();
}

std::string hexText(const uint8_t* data, size_t len) {
    std::string out;
    out.reserve(len * 3);
    for (size_t i = 0; i < len; ++i) {
        out += fmt::format("{:02x} ", data[i]);
    }
    return out;
}

}  // namespace

CUsart& CUsart::getInstance() {
    // Output threads write to the ports until the very end of the process: the object stays.
    static CUsart* instance = new CUsart();
    return *instance;
}

CUsart::CUsart() {
    const tagSUartParam param{{kSpeedCode115200, kDataBits, kParityNone, kParamFourth}};
    m_ports[kFrontPanel] = SPort{"/dev/ttyS0", FrameChannelType_FATA_RS232, param, -1};
    // Light-board frames go to the host parser like the front panel's, under the light board's
    // own inbound type; tagged with the outbound type they would be dropped unread.
    m_ports[kLightBoard] = SPort{"/dev/ttyS2", FrameChannelType_LATA_RS232, param, -1};
    m_ports[kExternal] = SPort{"/dev/ttyS4", FrameChannelType_HTA_RS232, param, -1};
    openPorts();
}

CUsart::~CUsart() {
    closePorts();
}

void CUsart::openPorts() {
    if (GetRS232UsartFd() < 0) {
        RS232UartInit();
    }
    if (GetRS232UartCOM2Fd() < 0) {
        UsartInit(kLightBoard, kSpeedCode115200);
    }
    if (GetExternalUartFd() < 0) {
        UsartInit(kExternal, kSpeedCode115200);
    }
    COutputManager::setSerialDescriptors(GetRS232UsartFd(), GetRS232UartCOM2Fd(), GetExternalUartFd());
}

void CUsart::closePorts() {
    std::lock_guard<std::mutex> writeLock(m_writeMutex);
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto& port : m_ports) {
        if (port.fd >= 0) {
            platform::serialPorts().close(port.fd);
            port.fd = -1;
        }
    }
    for (auto& [index, buff] : UartBuffPool) {
        buff->clear();
        buff->everRead = false;
    }
}

void CUsart::RS232UartInit() {
    UsartInit(kFrontPanel, kSpeedCode115200);
    spdlog::info("FrontUartInit\n");
}

void CUsart::UsartInit(int index, uint32_t speedCode) {
    if (index < 0 || index >= kPortCount || m_ports[index].path.empty()) {
        return;
    }
    int fd = platform::serialPorts().open(m_ports[index].path, static_cast<speed_t>(speedCode));
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_ports[index].fd = fd;
    }
    if (fd < 0) {
        spdlog::info("open usart port {} fail\n", index);
        return;
    }
    spdlog::info("open serial port done,fd={} com={}", fd, index);
}

int CUsart::fdOf(int index) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_ports[index].fd;
}

tagSUartParam CUsart::GetUartParam(int index) const {
    if (index < 0 || index >= kPortCount) {
        return {};
    }
    return m_ports[index].param;
}

std::string CUsart::devicePath(int index) const {
    if (index < 0 || index >= kPortCount) {
        return {};
    }
    return m_ports[index].path;
}

EFrameChannelType CUsart::channelType(int index) const {
    if (index < 0 || index >= kPortCount) {
        return FrameChannelType_UNKNOW;
    }
    return m_ports[index].channelType;
}

void CUsart::SendDataToUart(int64_t fd, const uint8_t* data, uint16_t len) {
    if (data == nullptr || len == 0 || len > kMaxWrite) {
        return;
    }
    std::lock_guard<std::mutex> writeLock(m_writeMutex);
    bool known = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const auto& port : m_ports) {
            known = known || (port.fd >= 0 && port.fd == fd);
        }
    }
    if (fd <= 0 || !known) {
        spdlog::error("SendDataToUart failed with invalid fd: {}", fd);
        return;
    }
    // One write per frame: the ports are raw and a frame is far below the line buffer.
    ssize_t n = ::write(static_cast<int>(fd), data, len);
    if (n != static_cast<ssize_t>(len)) {
        spdlog::debug("SendDataToUart wrote {} of {} bytes", n, len);
    }
}

std::shared_ptr<SUsartBuff> CUsart::getUsartBuff(int index) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto& buff = UartBuffPool[index];
    if (!buff) {
        buff = std::make_shared<SUsartBuff>();
    }
    return buff;
}

size_t CUsart::UartCmdParsing(int index) {
    if (index < 0 || index >= kPortCount) {
        return 0;
    }
    int fd = fdOf(index);
    auto buff = getUsartBuff(index);
    auto now = platform::clock().now();
    // Each port keeps its own gap clock: a partial frame of one port is not kept alive by
    // traffic on another.
    if (buff->everRead && now - buff->lastRead >= kGapLimit && buff->buffered() > 0) {
        spdlog::debug("uart {}: partial frame of {} bytes dropped after a pause", index, buff->buffered());
        buff->clear();
    }
    if (buff->readPos > 0) {
        std::memmove(buff->data, buff->data + buff->readPos, buff->buffered());
        buff->writePos -= buff->readPos;
        buff->readPos = 0;
    }
    ssize_t n = fd >= 0 ? ::read(fd, buff->data + buff->writePos, SUsartBuff::kSize - buff->writePos) : -1;
    buff->lastRead = now;
    buff->everRead = true;
    spdlog::info("UartCmdParsing: rcv data len {}", n);
    if (n > 0) {
        buff->writePos += static_cast<size_t>(n);
    }

    size_t queued = 0;
    CDataManager* dm = CCenterManager::getInstance().getDataManager();
    while (buff->buffered() >= kMinFrame) {
        const uint8_t* frameStart = buff->data + buff->readPos;
        size_t len = bytes::getLE16(frameStart + kLengthOffset);
        if (len > kMaxFrame || len < kMinFrame) {
            spdlog::warn("uart {}: frame length {} out of range; buffer emptied", index, len);
            buff->clear();
            break;
        }
        if (buff->buffered() < len) {
            break;
        }
        // Each whole frame is shown as it is taken, its login payload masked.
        const std::vector<uint8_t> shown = hostframe::copyWithSecretsMasked(frameStart, len);
        spdlog::info("uart recv : {}", hexText(shown.data(), shown.size()));
        auto frame = std::make_shared<SFrameWrapper>();
        frame->interface.fd = fd;
        frame->channelType = m_ports[index].channelType;
        frame->assign(frameStart, len);
        if (dm != nullptr) {
            dm->setInputFrame(frame);
        }
        ++queued;
        buff->readPos += len;
    }
    if (buff->readPos == buff->writePos) {
        buff->clear();
    }
    return queued;
}

void CUsart::UartCallBack(int, short, void* arg) {
    spdlog::debug("UartCallBack thread id : {}\n", threadIdText());
    static_cast<CUsart*>(arg)->UartCmdParsing(kFrontPanel);
}

void CUsart::UartCOM2CallBack(int, short, void* arg) {
    spdlog::debug("UartCOM2CallBack thread id : {}\n", threadIdText());
    static_cast<CUsart*>(arg)->UartCmdParsing(kLightBoard);
}

void CUsart::ExternalUart4CallBack(int, short, void* arg) {
    spdlog::debug("ExternalUart4CallBack thread id : {}\n", threadIdText());
    static_cast<CUsart*>(arg)->UartCmdParsing(kExternal);
}
