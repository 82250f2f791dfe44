#include "platform/emu/EmulatedFpga.h"

#include "platform/ByteOrder.h"
#include "platform/emu/EmulatedBoards.h"

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <spdlog/spdlog.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform::emu {
namespace {

// Commands of the second Ethernet port check (ARM to FPGA) and the FPGA's status answer.
constexpr uint8_t kCmdEth2Status = 0x07;
constexpr uint8_t kCmdEth2Switch = 0xFE;
constexpr uint8_t kAnswerEth2Status = 0x08;
constexpr uint8_t kAnswerEth2StatusSub = 0x00;
constexpr size_t kFpgaHeadSize = 16;
// Largest frame length an SPI answer may announce (its header bytes not counted).
constexpr size_t kMaxSpiFrameLength = kMaxFrameSize - kFpgaHeadSize;

bool sigioHandled() {
    struct sigaction current {};
    if (::sigaction(SIGIO, nullptr, &current) != 0) {
        return false;
    }
    if (current.sa_flags & SA_SIGINFO) {
        return current.sa_sigaction != nullptr;
    }
    return current.sa_handler != SIG_DFL && current.sa_handler != SIG_IGN;
}

std::vector<uint8_t> eth2StatusBody(const Eth2PhyStatus& s) {
    std::vector<uint8_t> body;
    bytes::Writer w(body);
    w.u8(kAnswerEth2Status)
        .u8(kAnswerEth2StatusSub)
        .u8(s.timeOut)
        .le16(s.phyId)
        .u8(s.link)
        .u8(s.configStatus);
    w.le32(s.sendPackets).le32(s.recvPackets).le32(s.errorPackets);
    return body;
}

}  // namespace

uint16_t FpgaRequest::slot() const {
    return static_cast<uint16_t>(byteAt(kSlotOffset) | (byteAt(kSlotOffset + 1) << 8));
}

EmulatedFpga& EmulatedFpga::instance() {
    static EmulatedFpga* fpga = [] {
        auto* f = new EmulatedFpga();
        std::string error;
        if (!f->loadFromDeviceRoot(error)) {
            spdlog::error("emulated chassis: {}; the built-in chassis is used", error);
        }
        return f;
    }();
    return *fpga;
}

EmulatedFpga::EmulatedFpga() {
    installDefaultAnswerers();
    load(ChassisDescription::defaults());
}

EmulatedFpga::~EmulatedFpga() {
    if (m_rawServiceFd >= 0) {
        ::close(m_rawServiceFd);
    }
    if (m_rawFpgaFd >= 0) {
        ::close(m_rawFpgaFd);
    }
}

void EmulatedFpga::load(const ChassisDescription& chassis) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_chassis = chassis;
    m_records.clear();
    m_spiPending.clear();
    m_spiContinuation.clear();
    m_chipSelect = false;
    m_eth2 = chassis.eth2;
    m_eth2Functions.clear();
    EmulatedBoards::instance().loadStatusFaults(chassis);
    m_pcap.reset();
    m_spiPcap.reset();
    m_screenOff.clear();
    m_openBatches.clear();
    if (!chassis.spiCapture.empty()) {
        auto pcap = std::make_unique<PcapWriter>();
        if (pcap->open(chassis.spiCapture, PcapWriter::kLinkTypeUser0)) {
            m_spiPcap = std::move(pcap);
        } else {
            spdlog::error("emulated chassis: cannot write the capture {}", chassis.spiCapture);
        }
    }
    if (!chassis.rawLinkPcap.empty()) {
        auto pcap = std::make_unique<PcapWriter>();
        if (pcap->open(chassis.rawLinkPcap)) {
            m_pcap = std::move(pcap);
        } else {
            spdlog::error("emulated chassis: cannot write the capture {}", chassis.rawLinkPcap);
        }
    }
}

bool EmulatedFpga::loadFromDeviceRoot(std::string& error) {
    ChassisDescription d;
    if (!ChassisDescription::loadFromDeviceRoot(d, error)) {
        return false;
    }
    load(d);
    return true;
}

ChassisDescription EmulatedFpga::chassis() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_chassis;
}

namespace {
CardDescription* cardAtFpgaSlot(ChassisDescription& chassis, uint16_t slot) {
    if (EmulatedBoards::slotOf(chassis.backBoard) == slot) {
        return &chassis.backBoard;
    }
    for (auto& card : chassis.slots) {
        if (EmulatedBoards::slotOf(card) == slot) {
            return &card;
        }
    }
    return nullptr;
}
}  // namespace

bool EmulatedFpga::setCardPresent(uint16_t slot, bool present) {
    std::lock_guard<std::mutex> lock(m_mutex);
    CardDescription* card = cardAtFpgaSlot(m_chassis, slot);
    if (card == nullptr) {
        return false;
    }
    card->extra["present"] = present;
    return true;
}

bool EmulatedFpga::setCardBoardId(uint16_t slot, uint8_t boardId) {
    std::lock_guard<std::mutex> lock(m_mutex);
    CardDescription* card = cardAtFpgaSlot(m_chassis, slot);
    if (card == nullptr) {
        return false;
    }
    card->boardId = boardId;
    return true;
}

void EmulatedFpga::setAnswerer(uint8_t cmd, Answerer answerer) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (answerer) {
        m_answerers[cmd] = std::move(answerer);
    } else {
        m_answerers.erase(cmd);
    }
}

void EmulatedFpga::installDefaultAnswerers() {
    // The status request is read back by its sender without an interrupt, so none is raised.
    m_answerers[kCmdEth2Status] = [](EmulatedFpga& fpga, const FpgaRequest& request) {
        auto frame = buildFrame(kBackBoardSlot, kBackBoardType, 0, eth2StatusBody(fpga.eth2Status()));
        fpga.answer(request, std::move(frame), false);
    };
    m_answerers[kCmdEth2Switch] = [](EmulatedFpga& fpga, const FpgaRequest& request) {
        uint8_t function = request.byteAt(FpgaRequest::kCmdOffset + 1);
        bool on = request.byteAt(FpgaRequest::kCmdOffset + 2) != 0;
        std::lock_guard<std::mutex> lock(fpga.m_mutex);
        fpga.m_eth2Functions[function] = on;
    };
    // Board-status reports and the flash behind the boards' FPGAs.
    EmulatedBoards::instance().install(*this);
}

void EmulatedFpga::record(FpgaLink link, FrameDirection direction, const uint8_t* data, size_t len) {
    RecordedFrame r;
    r.sequence = ++m_sequence;
    r.link = link;
    r.direction = direction;
    r.bytes.assign(data, data + len);
    m_records.push_back(std::move(r));
    while (m_records.size() > kMaxRecords) {
        m_records.pop_front();
    }
    if (link == FpgaLink::Raw && m_pcap) {
        m_pcap->write(data, len);
    }
    if (link == FpgaLink::Spi && direction == FrameDirection::ToFpga && m_spiPcap) {
        m_spiPcap->write(data, len);
    }
}

namespace {
constexpr uint8_t kCmdScreenEnable = 0x81;
constexpr uint8_t kCmdBatchStart = 0x48;
constexpr uint8_t kCmdBatchEnd = 0x49;
constexpr size_t kGroupFlagOffset = 4;
constexpr size_t kGroupIdxOffset = 5;
constexpr size_t kScreenOffOffset = 17;
constexpr size_t kBatchTypeOffset = 18;
// Key of the batch of frames that name no group.
constexpr uint16_t kNoGroupKey = 0x100;

uint16_t batchKey(std::optional<uint8_t> group) {
    return group ? *group : kNoGroupKey;
}
}  // namespace

void EmulatedFpga::track(const FpgaRequest& request) {
    if (request.frame.size() <= FpgaRequest::kCmdOffset) {
        return;
    }
    std::optional<uint8_t> group;
    if (request.byteAt(kGroupFlagOffset) != 0) {
        group = request.byteAt(kGroupIdxOffset);
    }
    switch (request.cmd()) {
        case kCmdScreenEnable:
            m_screenOff[{request.slot(), request.boardType()}] = request.byteAt(kScreenOffOffset);
            break;
        case kCmdBatchStart:
            m_openBatches[batchKey(group)] = request.byteAt(kBatchTypeOffset);
            break;
        case kCmdBatchEnd:
            m_openBatches.erase(batchKey(group));
            break;
        default:
            break;
    }
}

std::optional<uint8_t> EmulatedFpga::screenOff(uint16_t slot, uint8_t boardType) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_screenOff.find({slot, boardType});
    if (it == m_screenOff.end()) {
        return std::nullopt;
    }
    return it->second;
}

std::optional<uint8_t> EmulatedFpga::openBatch(std::optional<uint8_t> group) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_openBatches.find(batchKey(group));
    if (it == m_openBatches.end()) {
        return std::nullopt;
    }
    return it->second;
}

void EmulatedFpga::dispatch(FpgaRequest request) {
    if (request.frame.size() <= FpgaRequest::kCmdOffset) {
        return;
    }
    Answerer answerer;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_answerers.find(request.cmd());
        if (it == m_answerers.end()) {
            return;
        }
        answerer = it->second;
    }
    try {
        answerer(*this, request);
    } catch (const std::exception& e) {
        spdlog::error("emulated FPGA: answerer of command 0x{:02x} failed: {}", request.cmd(), e.what());
    }
}

void EmulatedFpga::spiChipSelect(uint8_t level) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_chipSelect = level != 0;
    if (!m_chipSelect) {
        // A read ends with the chip select; what the ARM did not fetch is gone.
        m_spiContinuation.clear();
    }
}

void EmulatedFpga::spiTransfer(const uint8_t* tx, uint8_t* rx, size_t len) {
    if (rx != nullptr) {
        std::fill(rx, rx + len, 0);
    }
    FpgaRequest request;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        bool headerRead = tx != nullptr && len == kSpiHeaderTransfer && tx[0] == kSpiReadMarker;
        if (headerRead) {
            m_spiContinuation.clear();
            if (m_spiPending.empty()) {
                return;
            }
            std::vector<uint8_t> answer = std::move(m_spiPending.front());
            m_spiPending.pop_front();
            record(FpgaLink::Spi, FrameDirection::FromFpga, answer.data(), answer.size());
            size_t head = std::min(answer.size(), kSpiHeaderTransfer);
            if (rx != nullptr) {
                std::copy(answer.begin(), answer.begin() + head, rx);
            }
            m_spiContinuation.assign(answer.begin() + head, answer.end());
            // Without a continuation the next transfer is a write again.
            if (m_spiContinuation.empty()) {
                m_spiContinuation.shrink_to_fit();
            }
            return;
        }
        if (!m_spiContinuation.empty()) {
            size_t n = std::min(len, m_spiContinuation.size());
            if (rx != nullptr) {
                std::copy(m_spiContinuation.begin(), m_spiContinuation.begin() + n, rx);
            }
            m_spiContinuation.clear();
            return;
        }
        if (tx == nullptr || len == 0) {
            return;
        }
        record(FpgaLink::Spi, FrameDirection::ToFpga, tx, len);
        request.link = FpgaLink::Spi;
        request.frame.assign(tx, tx + len);
        track(request);
    }
    dispatch(std::move(request));
}

void EmulatedFpga::setInterruptArmed(bool armed) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_interruptArmed = armed;
}

size_t EmulatedFpga::pendingSpiFrames() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_spiPending.size();
}

int EmulatedFpga::openRawLink() {
    int fds[2] = {-1, -1};
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, fds) != 0) {
        return -1;
    }
    ::fcntl(fds[0], F_SETFL, ::fcntl(fds[0], F_GETFL) | O_NONBLOCK);
    ::fcntl(fds[1], F_SETFL, ::fcntl(fds[1], F_GETFL) | O_NONBLOCK);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_rawServiceFd >= 0) {
        ::close(m_rawServiceFd);
        ::close(m_rawFpgaFd);
    }
    m_rawServiceFd = fds[0];
    m_rawFpgaFd = fds[1];
    return m_rawServiceFd;
}

void EmulatedFpga::closeRawLink(int fd) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (fd < 0 || fd != m_rawServiceFd) {
        return;
    }
    ::close(m_rawServiceFd);
    ::close(m_rawFpgaFd);
    m_rawServiceFd = -1;
    m_rawFpgaFd = -1;
}

void EmulatedFpga::rawSend(const uint8_t* data, size_t len) {
    if (data == nullptr || len == 0) {
        return;
    }
    FpgaRequest request;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        record(FpgaLink::Raw, FrameDirection::ToFpga, data, len);
        // The FPGA only takes frames addressed to it with the link's own frame type.
        bool forFpga = len > kLinkHeaderSize && std::equal(kFpgaMac, kFpgaMac + 6, data) &&
                       data[12] == kLinkTypeHigh && data[13] == kLinkTypeLow;
        if (!forFpga) {
            return;
        }
        request.link = FpgaLink::Raw;
        request.frame.assign(data + kLinkHeaderSize, data + len);
        track(request);
    }
    dispatch(std::move(request));
}

std::vector<uint8_t> EmulatedFpga::buildFrame(uint16_t slot, uint8_t boardType, uint8_t chipIdx,
                                              const std::vector<uint8_t>& body) {
    std::vector<uint8_t> frame(kFpgaHeadSize, 0);
    frame[0] = kSpiReadMarker;
    bytes::putLE16(frame.data() + FpgaRequest::kSlotOffset, slot);
    frame[FpgaRequest::kBoardTypeOffset] = boardType;
    frame[FpgaRequest::kChipIdxOffset] = chipIdx;
    bytes::putLE16(frame.data() + FpgaRequest::kDataLenOffset, static_cast<uint16_t>(body.size()));
    frame.insert(frame.end(), body.begin(), body.end());
    return frame;
}

void EmulatedFpga::answerOnSpi(std::vector<uint8_t> frame, bool interrupt) {
    if (frame.size() < kFpgaHeadSize) {
        frame.resize(kFpgaHeadSize, 0);
    }
    if (frame.size() - kFpgaHeadSize > kMaxSpiFrameLength) {
        spdlog::error("emulated FPGA: SPI answer of {} bytes is too long", frame.size());
        return;
    }
    frame[0] = kSpiReadMarker;
    bytes::putLE16(frame.data() + FpgaRequest::kDataLenOffset,
                   static_cast<uint16_t>(frame.size() - kFpgaHeadSize));
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_spiPending.push_back(std::move(frame));
    }
    if (interrupt) {
        raiseInterrupt();
    }
}

void EmulatedFpga::answerOnSpiUnchecked(std::vector<uint8_t> bytes) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_spiPending.push_back(std::move(bytes));
}

void EmulatedFpga::answerOnRaw(std::vector<uint8_t> frame) {
    std::vector<uint8_t> out(kLinkHeaderSize, 0);
    std::copy(kArmMac, kArmMac + 6, out.begin());
    std::copy(kFpgaMac, kFpgaMac + 6, out.begin() + 6);
    out[12] = kLinkTypeHigh;
    out[13] = kLinkTypeLow;
    out.insert(out.end(), frame.begin(), frame.end());
    if (out.size() < kMinRawFrameSize) {
        out.resize(kMinRawFrameSize, 0);
    }
    if (out.size() > kMaxFrameSize) {
        spdlog::error("emulated FPGA: raw answer of {} bytes is too long", out.size());
        return;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    record(FpgaLink::Raw, FrameDirection::FromFpga, out.data(), out.size());
    if (m_rawFpgaFd >= 0) {
        if (::send(m_rawFpgaFd, out.data(), out.size(), MSG_DONTWAIT | MSG_NOSIGNAL) < 0) {
            spdlog::warn("emulated FPGA: raw link full, a frame to the ARM is lost");
        }
    }
}

void EmulatedFpga::answerOnRawUnchecked(std::vector<uint8_t> wholeFrame) {
    std::lock_guard<std::mutex> lock(m_mutex);
    record(FpgaLink::Raw, FrameDirection::FromFpga, wholeFrame.data(), wholeFrame.size());
    if (m_rawFpgaFd >= 0) {
        ::send(m_rawFpgaFd, wholeFrame.data(), wholeFrame.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    }
}

void EmulatedFpga::answer(const FpgaRequest& request, std::vector<uint8_t> frame, bool interrupt) {
    if (request.link == FpgaLink::Spi) {
        answerOnSpi(std::move(frame), interrupt);
    } else {
        answerOnRaw(std::move(frame));
    }
}

void EmulatedFpga::raiseInterrupt() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_interruptArmed) {
            return;
        }
    }
    // Without a handler SIGIO would end the process; a process that armed the interrupt but
    // does not listen (a test of the SPI read alone) just finds the frame waiting.
    if (sigioHandled()) {
        ::kill(::getpid(), SIGIO);
    }
}

std::vector<RecordedFrame> EmulatedFpga::records() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return {m_records.begin(), m_records.end()};
}

std::vector<std::vector<uint8_t>> EmulatedFpga::framesToFpga(FpgaLink link) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<std::vector<uint8_t>> out;
    for (auto& r : m_records) {
        if (r.link == link && r.direction == FrameDirection::ToFpga) {
            out.push_back(r.bytes);
        }
    }
    return out;
}

void EmulatedFpga::clearRecords() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_records.clear();
}

bool EmulatedFpga::startPcap(const std::string& path) {
    auto pcap = std::make_unique<PcapWriter>();
    if (!pcap->open(path)) {
        return false;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pcap = std::move(pcap);
    return true;
}

void EmulatedFpga::stopPcap() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pcap.reset();
}

Eth2PhyStatus EmulatedFpga::eth2Status() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_eth2;
}

void EmulatedFpga::setEth2Status(const Eth2PhyStatus& status) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_eth2 = status;
}

bool EmulatedFpga::eth2Function(uint8_t function) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_eth2Functions.find(function);
    return it != m_eth2Functions.end() && it->second;
}

}  // namespace platform::emu
