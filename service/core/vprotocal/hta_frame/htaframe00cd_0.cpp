#include <algorithm>
#include <array>
#include <string>

#include <spdlog/spdlog.h>

#include "core/factory/CObjectFactory.h"
#include "core/loop/CLibevent.h"
#include "core/vprotocal/atr_frame/CArmToRcvCardFrame.h"
#include "core/vprotocal/hta_frame/CHostToArmFrameGroups.h"
#include "module/base/simulator/CDeviceSimulatorHelper.h"
#include "module/monitor/CMonitorManager.h"
#include "platform/ByteOrder.h"
#include "runtime/log/CLog.h"

namespace {

// Head of the request, then the data.
constexpr size_t kOffPort = 0;
constexpr size_t kOffGroup = 2;
constexpr size_t kOffFlags = 3;
constexpr size_t kOffLength = 4;
constexpr size_t kHeadSize = 6;

constexpr uint8_t kFlagMultiFrame = 0x02;
constexpr uint8_t kFlagExplicitPause = 0x10;

// Calibration downloads come in pieces of this size; a shorter rest is not sent.
constexpr size_t kDownloadPiece = 1038;
// Packets led by these bytes need the receiving cards to take longer between them.
constexpr uint8_t kSlowPacketF7 = 0xF7;
constexpr uint8_t kSlowPacketD4 = 0xD4;
constexpr uint32_t kPauseF7Us = 14000;
constexpr uint32_t kPauseD4Us = 4500;
constexpr uint32_t kDefaultPauseUs = 1000;
// Data this long cannot go out in one packet: the request and the one before it are dumped.
constexpr uint16_t kDumpFromLength = 3434;
constexpr size_t kKeptBytes = 100;

std::string dump(const uint8_t* p, size_t n) {
    std::string out;
    char buf[8];
    for (size_t i = 0; i < n; ++i) {
        std::snprintf(buf, sizeof(buf), " %02x ", p[i]);
        out += buf;
    }
    return out;
}

}  // namespace

// Transparent data for the LED receiving cards behind the output ports. The receiving cards'
// answers go back to the host that sent the last of these requests.
class CHostToArmFrame00cd00 : public CHostToArmFrame00 {
  public:
    using CHostToArmFrame00::CHostToArmFrame00;

    FrameList localProcess() override {
        CMonitorManager::pauseRcvCaptureForHost(m_frame->interface);
        if (CDeviceSimulatorHelper::current() == nullptr) {
            return {};
        }
        CDeviceSimulatorHelper::setTransparentRcvDestination(m_frame->channelType, m_frame->interface);

        const size_t frameLen = receivedLength();
        const size_t payload = frameLen > m_headerLength ? frameLen - m_headerLength : 0;
        if (payload < kHeadSize) {
            spdlog::error("CHostToArmFrame00cd00::localProcess payload of {} bytes has no head", payload);
            return {};
        }
        tagSSendToRcvHeader head;
        head.port = getDataCopied<uint16_t>(kOffPort);
        head.group = getDataCopied<uint8_t>(kOffGroup);
        head.flags = getDataCopied<uint8_t>(kOffFlags);
        const uint16_t len = getDataCopied<uint16_t>(kOffLength);
        const uint8_t* data = m_frame->data.get() + m_headerLength + kHeadSize;
        const size_t present = payload - kHeadSize;
        const SGlobalPort port(head.port);
        const SScreenGroupId group(head.group);

        if ((head.flags & kFlagMultiFrame) != 0) {
            const size_t pieces = present / kDownloadPiece;
            const CframeIntervalUs pause(CLibevent::m_calibrateDownInterval);
            spdlog::debug("CHostToArmFrame00cd00 frameDataLength:{} frameNum；{}, frameInterval:{}", present,
                          pieces, CLibevent::m_calibrateDownInterval.load());
            for (size_t i = 0; i < pieces; ++i) {
                CArmToRcvCardFrame::sendToRcv(port, group, &head, data + i * kDownloadPiece, kDownloadPiece,
                                              pause);
            }
        } else if (present > 0 && (data[0] == kSlowPacketF7 || data[0] == kSlowPacketD4)) {
            if (len > present) {
                refuseLength(frameLen, len, present);
                return {};
            }
            const uint32_t pause = data[0] == kSlowPacketF7 ? kPauseF7Us : kPauseD4Us;
            CArmToRcvCardFrame::sendToRcv(port, group, &head, data, len, CframeIntervalUs(pause));
        } else if ((head.flags & kFlagExplicitPause) != 0) {
            // The data starts with the pause; the bytes to send follow the stated length.
            const uint16_t sendLen = getDataCopied<uint16_t>(kHeadSize + len);
            if (payload != static_cast<size_t>(len) + sendLen + 8) {
                spdlog::error("CHostToArmFrame00cd00::localProcess m_pfw->bufferSize {} {} {}", frameLen, len,
                              sendLen);
                return {};
            }
            const uint32_t pause = getDataCopied<uint32_t>(kHeadSize);
            CArmToRcvCardFrame::sendToRcv(port, group, &head, data + len + 2, sendLen,
                                          CframeIntervalUs(pause));
            if (dumpOversized(len)) {
                return {};
            }
        } else {
            if (len > present) {
                refuseLength(frameLen, len, present);
                return {};
            }
            CArmToRcvCardFrame::sendToRcv(port, group, &head, data, len, CframeIntervalUs(kDefaultPauseUs));
            if (dumpOversized(len)) {
                return {};
            }
        }
        keepAsPrevious();
        return {};
    }

  private:
    // The first bytes of the last transparent request, for the dump of an oversized one. Only
    // the data-manager thread runs these handlers.
    static std::array<uint8_t, kKeptBytes>& previous() {
        static std::array<uint8_t, kKeptBytes> bytes{};
        return bytes;
    }

    std::array<uint8_t, kKeptBytes> firstBytes() const {
        std::array<uint8_t, kKeptBytes> out{};
        std::copy_n(m_frame->data.get(), std::min(kKeptBytes, m_frame->bufferSize), out.begin());
        return out;
    }

    void keepAsPrevious() const { previous() = firstBytes(); }

    bool dumpOversized(uint16_t len) const {
        if (len < kDumpFromLength) {
            return false;
        }
        const auto current = firstBytes();
        CLog::sys_error("CArmToRcvCardFrame::sendToRcv, lastBuf:");
        CLog::sys_error("{}", dump(previous().data(), kKeptBytes));
        CLog::sys_error("CArmToRcvCardFrame::sendToRcv, len={}, currBuf:", len);
        CLog::sys_error("{}", dump(current.data(), kKeptBytes));
        CLog::sys_flush();
        return true;
    }

    // The stated data length runs past the request: nothing is sent.
    static void refuseLength(size_t frameLen, uint16_t len, size_t present) {
        spdlog::error(
            "CHostToArmFrame00cd00::localProcess data length {} beyond the {} bytes present (frame {})", len,
            present, frameLen);
    }
};

REGISTER_CLASS_BY_NAME(CHostToArmFrame00cd00);
