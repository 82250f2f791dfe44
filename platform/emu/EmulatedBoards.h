#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/emu/ChassisDescription.h"

namespace platform::emu {

class EmulatedFpga;
struct FpgaRequest;

// A fault the emulated FPGA puts into one board-status report, as a flaky link or FPGA would.
enum class StatusFault {
    LostPacket,        // the last packet never arrives
    ReorderedPackets,  // the first two packets swap places
    RepeatedPacket,    // the second packet arrives twice
    RecordLenZero,     // every packet's first record states length 0
    RecordLen20,       // every packet's first record states length 20
    PacketCountZero,   // the second packet states a packet count of 0
};

// The boards of the emulated chassis as the FPGA reports them: a board-status report (command
// 0x0a, one packet per slot) for every board-information request (command 0x09), and the flash
// behind each board's FPGA for the full-speed flash operations (command 0x9e).
class EmulatedBoards {
  public:
    static constexpr uint8_t kCmdBoardInfoRequest = 0x09;
    static constexpr uint8_t kCmdBoardStatus = 0x0A;
    static constexpr uint8_t kCmdFlash = 0x9E;
    static constexpr size_t kFlashSize = 64 * 1024;
    // Sub-commands of the flash frame as the FPGA takes them.
    static constexpr uint8_t kFlashPrepare = 17;
    static constexpr uint8_t kFlashWrite = 6;
    static constexpr uint8_t kFlashRead = 7;
    static constexpr uint8_t kFlashClose = 9;
    // EDID read-back of a video output port: the request names the port in its data byte 2, the
    // answer carries the display's EDID ("edid", hex, of the port in the description).
    static constexpr uint8_t kCmdEdidRequest = 0xA1;
    static constexpr uint8_t kCmdEdidAnswer = 0xA2;
    static constexpr size_t kEdidRequestPort = 2;
    static constexpr size_t kEdidAnswerPort = 2;
    static constexpr size_t kEdidAnswerInvalid = 8;
    static constexpr size_t kEdidAnswerFlags = 10;
    static constexpr size_t kEdidAnswerLen = 11;
    static constexpr size_t kEdidAnswerData = 13;
    static constexpr uint8_t kDisplayConnected = 0x01;
    static constexpr uint8_t kEdidValid = 0x02;
    static constexpr size_t kMaxEdidLen = 512;

    static EmulatedBoards& instance();

    // Puts the answerers into the FPGA's table.
    void install(EmulatedFpga& fpga);

    // The packets of one board-status report for the chassis, in slot order (back board first).
    // With "emptySlotsReported" in the description, every card slot of the model without a card
    // follows as a packet with one record that shows nothing present, as the FPGA reports them.
    static std::vector<std::vector<uint8_t>> buildStatusReport(const ChassisDescription& chassis);
    // Card slots of a device model (4096 upward), empty for an unknown model.
    static std::vector<uint16_t> cardSlotsOfModel(int deviceId);
    // The records of one board (one per chip).
    static std::vector<uint8_t> buildBoardRecords(const CardDescription& card, int deviceId);
    // Slot number a card of the description sits in (positions below the first card slot count
    // from it).
    static uint16_t slotOf(const CardDescription& card);
    static uint16_t encodeTemperature(double celsius);

    // The data (from the command byte on) of the answer to an EDID read-back of a port: no card
    // at the slot is an invalid request; a port without an "edid" has no display connected.
    static std::vector<uint8_t> buildEdidAnswer(const ChassisDescription& chassis, uint16_t slot,
                                                uint8_t port);
    // Faults for the next reports, one report each, in order.
    void injectStatusFault(StatusFault fault);
    // Faults named in the description ("statusFaults": ["lost", "reordered", "repeated",
    // "recordLen0", "recordLen20", "packetCount0"]) replace the pending ones.
    void loadStatusFaults(const ChassisDescription& chassis);
    size_t pendingStatusFaults();
    static void applyStatusFault(std::vector<std::vector<uint8_t>>& packets, StatusFault fault);

    // Flash behind a board's FPGA, per slot and parameter type.
    std::vector<uint8_t> flash(uint16_t slot, uint8_t paramType);
    void setFlash(uint16_t slot, uint8_t paramType, std::vector<uint8_t> bytes);
    void clearFlash();

  private:
    void answerFlash(EmulatedFpga& fpga, const FpgaRequest& request);

    std::mutex m_mutex;
    std::map<std::pair<uint16_t, uint8_t>, std::vector<uint8_t>> m_flash;
    std::deque<StatusFault> m_faults;
};

}  // namespace platform::emu
