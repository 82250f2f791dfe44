#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/emu/ChassisDescription.h"
#include "platform/emu/PcapWriter.h"

namespace platform::emu {

enum class FpgaLink { Spi, Raw };
enum class FrameDirection { ToFpga, FromFpga };

// One frame that crossed a link to or from the emulated FPGA, exactly as it was on the wire:
// SPI frames from the FPGA head on, raw-link frames with their 32-byte link header.
struct RecordedFrame {
    uint64_t sequence = 0;
    FpgaLink link = FpgaLink::Spi;
    FrameDirection direction = FrameDirection::ToFpga;
    std::vector<uint8_t> bytes;
};

// An ARM-to-FPGA frame as an answerer sees it: the frame from the 16-byte FPGA head on,
// whichever link carried it.
struct FpgaRequest {
    FpgaLink link = FpgaLink::Spi;
    std::vector<uint8_t> frame;

    uint8_t cmd() const { return byteAt(kCmdOffset); }
    uint8_t subCmd() const { return byteAt(kCmdOffset + 1); }
    uint16_t slot() const;
    uint8_t boardType() const { return byteAt(kBoardTypeOffset); }
    uint8_t chipIdx() const { return byteAt(kChipIdxOffset); }
    // Byte of the frame, 0 past its end.
    uint8_t byteAt(size_t offset) const { return offset < frame.size() ? frame[offset] : 0; }

    static constexpr size_t kSlotOffset = 1;
    static constexpr size_t kBoardTypeOffset = 6;
    static constexpr size_t kChipIdxOffset = 7;
    static constexpr size_t kDataLenOffset = 14;
    static constexpr size_t kCmdOffset = 16;
};

// Fixed link-layer addresses of the raw link and its frame type.
inline constexpr uint8_t kFpgaMac[6] = {0x30, 0x22, 0x33, 0x44, 0x55, 0x66};
inline constexpr uint8_t kArmMac[6] = {0x40, 0x22, 0x33, 0x44, 0x55, 0x66};
inline constexpr uint8_t kLinkTypeHigh = 0x0A;
inline constexpr uint8_t kLinkTypeLow = 0x00;
inline constexpr size_t kLinkHeaderSize = 32;
// Every frame on the raw link is at least this long (the link header plus 32 bytes).
inline constexpr size_t kMinRawFrameSize = 64;
// Largest frame either link carries in one piece.
inline constexpr size_t kMaxFrameSize = 3456;

// The emulated FPGA and its chassis. It sits behind the SPI and raw-link layers of the platform,
// takes every ARM-to-FPGA frame, records it (in memory, and as a pcap file of the raw link when
// asked) and answers through a table of answerers keyed by the frame's command byte. Answers go
// back on the link the request came on; SPI answers wait for the ARM's next read and may raise
// the FPGA interrupt.
class EmulatedFpga {
  public:
    using Answerer = std::function<void(EmulatedFpga&, const FpgaRequest&)>;

    // The process-wide emulated FPGA; built on first use from "<root>/emulated/chassis.json".
    static EmulatedFpga& instance();

    EmulatedFpga();
    ~EmulatedFpga();
    EmulatedFpga(const EmulatedFpga&) = delete;
    EmulatedFpga& operator=(const EmulatedFpga&) = delete;

    // Replaces the chassis and forgets every pending answer, record and link state (answerers
    // registered with setAnswerer stay).
    void load(const ChassisDescription& chassis);
    bool loadFromDeviceRoot(std::string& error);
    ChassisDescription chassis() const;
    // Hot-plug: a card (by the slot number the FPGA reports) is pulled out or put back, or
    // replaced by a card of another board type. False when the chassis has no card there.
    bool setCardPresent(uint16_t slot, bool present);
    bool setCardBoardId(uint16_t slot, uint8_t boardId);

    // Answerer of one command byte (replaces the one there was; an empty function removes it).
    void setAnswerer(uint8_t cmd, Answerer answerer);

    // ---- SPI side (called by the platform's emulated SPI link) ----
    void spiChipSelect(uint8_t level);
    void spiTransfer(const uint8_t* tx, uint8_t* rx, size_t len);
    // The interrupt node was opened for asynchronous notification by this process.
    void setInterruptArmed(bool armed);
    size_t pendingSpiFrames() const;

    // ---- raw-link side (called by the platform's emulated raw link) ----
    // Opens the link and gives the descriptor the service reads the FPGA's frames from.
    int openRawLink();
    void closeRawLink(int fd);
    // A whole link-layer frame from the ARM.
    void rawSend(const uint8_t* data, size_t len);

    // ---- answers ----
    // An FPGA-to-ARM frame from its 16-byte head on. On SPI the head carries the SPI read
    // marker and the length (filled here); on the raw link the link header is put in front.
    void answerOnSpi(std::vector<uint8_t> frame, bool raiseInterrupt);
    void answerOnRaw(std::vector<uint8_t> frame);
    // Queues SPI answer bytes exactly as given (a misbehaving FPGA: wrong marker or length).
    void answerOnSpiUnchecked(std::vector<uint8_t> bytes);
    // Puts a whole link-layer frame on the raw link exactly as given (another station on the
    // wire, a wrong frame type, a short frame).
    void answerOnRawUnchecked(std::vector<uint8_t> wholeFrame);
    void answer(const FpgaRequest& request, std::vector<uint8_t> frame, bool raiseInterrupt = false);
    // An FPGA-to-ARM frame: head (slot, board type, chip index, data length) and body from the
    // command byte on.
    static std::vector<uint8_t> buildFrame(uint16_t slot, uint8_t boardType, uint8_t chipIdx,
                                           const std::vector<uint8_t>& body);

    // ---- records ----
    std::vector<RecordedFrame> records() const;
    // ARM-to-FPGA frames of one link, in order.
    std::vector<std::vector<uint8_t>> framesToFpga(FpgaLink link) const;
    void clearRecords();
    bool startPcap(const std::string& path);
    void stopPcap();

    // ---- state the answerers keep ----
    Eth2PhyStatus eth2Status() const;
    void setEth2Status(const Eth2PhyStatus& status);
    // Last on/off state of one of the second Ethernet port's switchable functions (1 to 3).
    bool eth2Function(uint8_t function) const;
    // Last screen-off byte a screen-enable frame (0x81) gave the board; none before the first.
    std::optional<uint8_t> screenOff(uint16_t slot, uint8_t boardType) const;
    // Type of the batch a batch start (0x48) opened for the group (none: frames without a group)
    // and no batch end (0x49) closed yet.
    std::optional<uint8_t> openBatch(std::optional<uint8_t> group) const;

    // Most recent frames kept in memory; older ones are dropped so a long run stays bounded.
    static constexpr size_t kMaxRecords = 65536;
    // SPI read marker in byte 0 of the ARM's header transfer and of the FPGA's answer.
    static constexpr uint8_t kSpiReadMarker = 0x02;
    static constexpr size_t kSpiHeaderTransfer = 64;

  private:
    void installDefaultAnswerers();
    void record(FpgaLink link, FrameDirection direction, const uint8_t* data, size_t len);
    void dispatch(FpgaRequest request);
    void raiseInterrupt();
    // Keeps what the pipeline remembers of an ARM-to-FPGA frame (called under m_mutex).
    void track(const FpgaRequest& request);

    mutable std::mutex m_mutex;
    ChassisDescription m_chassis;
    std::map<uint8_t, Answerer> m_answerers;
    std::deque<RecordedFrame> m_records;
    uint64_t m_sequence = 0;
    std::unique_ptr<PcapWriter> m_pcap;
    std::unique_ptr<PcapWriter> m_spiPcap;
    std::map<std::pair<uint16_t, uint8_t>, uint8_t> m_screenOff;
    std::map<uint16_t, uint8_t> m_openBatches;

    // SPI
    std::deque<std::vector<uint8_t>> m_spiPending;  // whole answers, SPI header included
    std::vector<uint8_t> m_spiContinuation;         // rest of the answer being read
    bool m_chipSelect = false;
    bool m_interruptArmed = false;

    // raw link
    int m_rawServiceFd = -1;
    int m_rawFpgaFd = -1;

    // second Ethernet port
    Eth2PhyStatus m_eth2;
    std::map<uint8_t, bool> m_eth2Functions;
};

}  // namespace platform::emu
