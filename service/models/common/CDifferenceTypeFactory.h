#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

// One-byte model identifier of the chassis.
enum EDeviceID : uint8_t {
    EDeviceID_None = 0,
    EDeviceID_Tolvane = 35,
    EDeviceID_Vardo = 38,
    EDeviceID_Varduna = 39,
    EDeviceID_Sorrine = 41,
};

// Four-bit hardware id read from GPIO lines 83 (bit 3), 84, 85 and 86 (bit 0).
struct SHardwareId {
    uint8_t value = 0;
    bool operator<(const SHardwareId& o) const { return value < o.value; }
    bool operator==(const SHardwareId& o) const { return value == o.value; }
};

// Decides at start which chassis model the service runs on, and answers its name.
class CDifferenceTypeFactory {
  public:
    static constexpr const char* kConfigFile = "/data/local/videoProcessor/defaultConfig.json";
    static constexpr int kHardwareIdGpio[4] = {83, 84, 85, 86};
    static constexpr const char* kPcbVersionProperty = "rw.qrd.back_board_pcb_version";
    // Name used when no model matches the stored identifier.
    static constexpr const char* kFallbackName = "X";

    static CDifferenceTypeFactory& getInstance();

    CDifferenceTypeFactory();

    // The cached running model, loaded from the configuration file on first use.
    static EDeviceID& getNowDeviceIDByJson();
    // Writes the model into the configuration file and the cache; with killService the service
    // ends its own process so that it starts again under the new model.
    static void updateConfigJson(EDeviceID id, bool killService);

    int getBackActualPCBId_int() const;
    std::vector<EDeviceID> getSupportDevices() const;
    std::string getDeviceName() const;
    std::map<SHardwareId, std::pair<EDeviceID, std::string>> getHardWareIdMap() const { return m_deviceMap; }
    bool getConfigFlag() const { return m_configFlag; }
    SHardwareId getHardwareId() const { return m_hardwareId; }

    // Forgets the cached model (tests only).
    static void resetCacheForTest();

  private:
    SHardwareId m_hardwareId;
    std::map<SHardwareId, std::pair<EDeviceID, std::string>> m_deviceMap;
    std::map<SHardwareId, uint8_t> m_pcbVersionMap;
    bool m_configFlag = false;
};
