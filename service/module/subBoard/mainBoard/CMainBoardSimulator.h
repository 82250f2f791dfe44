#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "module/subBoard/IO/input/CInputBoardSimulator.h"
#include "runtime/thread/IBaseThread.h"

// The main board (slot 240): the SoC running the service, the main FPGA, the web package and, on
// PCB revisions 4 and 5, the power microcontroller (its chip 3, the "ARM chip"). Its chips'
// versions and temperatures feed the host's sub-board answers; it is never retired. Its own HDMI
// input (and the thread that polls the receiver for it) stays off unless switched on.
//
// Lock: m_boardMutex guards the chip versions and temperatures against the threads that read them
// (answers, pushes) while the data-manager thread, a host command or an upgrade changes them.
class CMainBoardSimulator : public CInputBoardSimulator, public IBaseThread {
  public:
    // Identification GPIO lines, in the order their levels are reported.
    static constexpr std::array<int, 3> kIdGpioLines{155, 153, 151};
    // Resets the main FPGA (low pulse).
    static constexpr int kFpgaResetGpio = 112;
    static constexpr const char* kRkThermalZone = "/sys/devices/virtual/thermal/thermal_zone0/temp";
    static constexpr const char* kWebUpgradeScript = "/data/local/web/package/upgrade.sh";
    static constexpr const char* kUpgradeDoneText = "TrellanService upgrade done";
    static constexpr const char* kMaintenanceProcess = "qrdprocessor";
    static constexpr const char* kWebServerProcess = "ijetty";
    static constexpr uint16_t kMaintenancePort = 9100;
    // Override of the maintenance daemon's port (tests run side by side).
    static constexpr const char* kMaintenancePortEnv = "TRELLAN_MAINTENANCE_UDP_PORT";
    static constexpr int kProcessLookups = 12;
    static constexpr uint8_t kDefaultMaxLayerCnt = 96;
    static constexpr size_t kArmChipRecordSize = 32;
    static constexpr uint8_t kArmChipStatusRegister = 0x0A;
    static constexpr uint8_t kArmChipAddress8 = 0x48;

    // All-chip indexes of the main board's chips.
    static constexpr uint8_t kChipFpga = 0;
    static constexpr uint8_t kChipProgram = 1;
    static constexpr uint8_t kChipWeb = 2;
    static constexpr uint8_t kChipArm = 3;

    CMainBoardSimulator(uint16_t slot, ESubBoardID type, EBoardSET family, uint8_t valid,
                        CDeviceSimulator* owner);
    ~CMainBoardSimulator() override;

    std::string name() override { return "MAIN_BOARD_SIMULATOR"; }
    EBoardSET GetBoardSet() override { return EBoardSET_MainBoard; }
    bool paramToJson(nlohmann::json& value) override { return CInputBoardSimulator::paramToJson(value); }
    void resetChip(SAllChipIdx idx) override;
    EUnpackStatus matchFirmwarePack(tagSFirmwarePack* pack) override;
    void eventDone(std::shared_ptr<CBaseEvent> event) override;
    bool updateTemperature(const F2A::tagSBoardInfo& record) override;
    bool updateBoardVersion(const F2A::tagSBoardInfo& record) override;
    bool checkSlot() override;
    SubBoardChangeFlags updateVideoInfo(const F2A::tagSBoardInfo& record) override;
    void updateAllPortIdx() override;

    std::vector<tagSEachFpgaVersion> GetChipVersionInfos(bool onlyValid) override;
    std::vector<tagSBoardTempChipInfo> GetChipTempInfoInfos(bool onlyValid) override;

    // The web package's version as a host reports it (command 004100): the record's bytes from its
    // chip kind on, and its version text. False when the record is not for the web package or
    // nothing changed.
    bool setVersionNotify(const std::vector<uint8_t>& info, const std::string& text);

    // The three identification levels, read once per process (an unreadable line reads 0).
    static std::vector<uint8_t> getNowGPIO();
    // 4 for (0, 0, 1), 5 for (0, 1, 1), otherwise 0.
    static uint8_t getNowPCBVersion();
    // PCB revisions 4 and 5 carry the power microcontroller.
    static bool hasPowerController();
    // Forgets the identification levels read so far (tests that change the lines).
    static void resetGPIOForTest();
    // SoC temperature in hundredths of a degree; 0 when the sensor cannot be read.
    static int GetRkChipTemperature();

    uint8_t GetOutputType() const { return m_outputType.load(); }
    uint8_t getMaxLayerCnt() const { return m_maxLayerCnt.load(); }
    uint8_t getMaxPortCnt() const { return m_maxPortCnt.load(); }

    // Once a second: the power microcontroller's status as a board-status record of chip 3.
    void detectArmChipInfo();
    void setArmChipDetectEnabled(bool enabled) { m_armChipDetectEnabled = enabled; }

    // Tells the maintenance daemon by one datagram once its process runs (12 lookups, a second
    // apart); returns when the notice is queued.
    static void notifyQrdProcessorTools(const std::string& text);
    // After the main board's program upgrade (host command 00a105).
    void upgradeDoneNotifyReset();

  protected:
    void ThreadRun() override;

  private:
    void writeInitialRecords();
    void storeTemperature(EBoardChipType type, uint8_t allChipIdx, uint8_t sameTypeIdx, int value);
    void runWebInstall();
    static void resetFpga();
    static void runDisplayProps();

    mutable std::recursive_mutex m_boardMutex;
    std::atomic<uint8_t> m_maxLayerCnt{kDefaultMaxLayerCnt};
    std::atomic<uint8_t> m_outputType{0};
    std::atomic<uint8_t> m_maxPortCnt{0};
    std::atomic<bool> m_hdmiInputEnabled{false};
    std::atomic<bool> m_armChipDetectEnabled{true};
    // Touched by the board's own thread only.
    uint32_t m_passCount = 0;
    bool m_propsDone = false;
};
