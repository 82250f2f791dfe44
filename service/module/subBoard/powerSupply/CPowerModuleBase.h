#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>

#include "models/common/IDifferenceTypeItem.h"
#include "module/base/paramStore/IBaseStoreParam.h"
#include "module/subBoard/base/SubBoardMessages.h"
#include "module/subBoard/powerSupply/CPowerSimulator.h"
#include "runtime/messager/SelfMessager.h"

class CDeviceSimulatorHelper;

// Whether the device switches itself on as soon as mains power is plugged in.
enum EDevicePowerOnMode : uint8_t {
    DEVICE_POWER_ON_MODE_MANUAL = 0,
    DEVICE_POWER_ON_MODE_ON_PLUG = 1,
};

using PowerID = uint8_t;

// 8-byte fan record of the monitoring: running flag, speed (rpm, little-endian, unaligned), slot,
// fan kind (2 marks a power-supply fan), three zero bytes.
struct tagSDeviceFanData {
    static constexpr size_t kSize = 8;
    static constexpr uint8_t kPowerSupplyFanKind = 2;
    uint8_t bytes[kSize] = {};

    bool running() const { return bytes[0] != 0; }
    uint16_t speed() const { return static_cast<uint16_t>(bytes[1] | (bytes[2] << 8)); }
    uint8_t index() const { return bytes[3]; }
    uint8_t kind() const { return bytes[4]; }
    static tagSDeviceFanData make(uint16_t rpm, uint8_t index, uint8_t kind);
};

// The chassis' hot-pluggable power supplies (one reader per occupied slot, recognised by maker)
// and the device's power-on mode. Each model has a subclass (class name "CPowerModule") that sets
// the slot count and the bus address of each slot.
class CPowerModuleBase : public IDifferenceTypeItem, public IBaseStoreParam {
  public:
    static constexpr const char* kStoreFolder = "powerModule";
    static constexpr const char* kStoreFile = "powerModuleParam";
    static constexpr const char* kModeKey = "device_power_on_mode";

    CPowerModuleBase(EDeviceID id, const std::string& className);
    ~CPowerModuleBase() override;

    void setDeviceSimulatorHelper(CDeviceSimulatorHelper* helper);
    // Store folder: the device-data helper's store folder (given directly where no helper exists).
    void setStoreRoot(const std::string& helperStoreDir);

    bool paramToJson(nlohmann::json& value) override;
    bool loadParamFromJson(const nlohmann::json& value) override;

    // Slot -> 8-bit bus address of the model's supplies.
    virtual std::map<PowerID, uint8_t> getJDInfoMap() = 0;

    // Re-reads which supplies are present; false when the address map names a slot that has no
    // entry. Refreshes and status reads are serialised against each other, so a reader is never
    // deleted while a status read still uses it.
    virtual bool refreshPowerStatus();
    virtual std::map<PowerID, bool> getPowerConnected();
    virtual std::map<PowerID, uint16_t> getPowerSupply();
    virtual std::map<PowerID, tagSDeviceFanData> getPowerFanSpeed();
    virtual std::map<PowerID, std::map<powerTemperaturePoint, float>> getPowerTemperature();
    virtual uint8_t getDevicePowerCount();

    virtual bool removeProgram(const std::string& program, const std::string& backup,
                               const std::string& process);
    virtual bool recoverProgram(const std::string& backup, const std::string& program,
                                const std::string& process);

    virtual bool setDevicePowerOnMode(EDevicePowerOnMode mode);
    virtual EDevicePowerOnMode getDevicePowerOnMode();
    virtual uint8_t getDevicePowerOnModeFromVendor();
    uint8_t getDevicePowerOnModeFromArm();

    bool setDevicePower(bool on);
    void setPowerBootFlag(bool flag);

    // Whether the power-on mode lives in the power controller (identification pins 0,0,1 or
    // 0,1,1) rather than in vendor storage.
    static bool modeInPowerController();

    // The device's power-supply module (the one the device data built), or none.
    static CPowerModuleBase* instance();

    // Name of a slot's reader.
    static std::string slotName(PowerID slot) { return "JD" + std::to_string(slot); }

  protected:
    // The model subclass: count and empty slots 0..count-1.
    void setPowerSlots(uint8_t count);

  private:
    uint8_t readModeByStorageRule();
    void clearBootFlag();
    void subscribeFactoryReset();
    void onFactoryReset(Msg::SFactoryReset& message);

    std::map<PowerID, std::unique_ptr<CPowerSimulator>> m_powers;
    std::recursive_mutex m_powerMutex;
    uint8_t m_powerCount = 0;
    uint8_t m_strartupMode = DEVICE_POWER_ON_MODE_ON_PLUG;
    std::shared_mutex m_modeLock;
    std::once_flag m_modeOnce;
    CDeviceSimulatorHelper* m_helper = nullptr;
    SMsgObj<Msg::SFactoryReset> m_factoryResetSub;
};

// A model's power module from its slot address table.
class CPowerModuleTable : public CPowerModuleBase {
  public:
    CPowerModuleTable(EDeviceID id, const std::string& className, std::map<PowerID, uint8_t> addresses);
    std::map<PowerID, uint8_t> getJDInfoMap() override { return m_addresses; }

  private:
    std::map<PowerID, uint8_t> m_addresses;
};
