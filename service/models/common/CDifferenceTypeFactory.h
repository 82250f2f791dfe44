#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <spdlog/spdlog.h>

#include "models/common/IDifferenceTypeItem.h"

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

    // Per-model items: model -> class name -> creator.
    using ItemCreator = std::function<IDifferenceTypeItem*(EDeviceID)>;
    static std::map<EDeviceID, std::map<std::string, ItemCreator>>& getConstructorMap1();

    // The item of the running model registered under the key (owned by the caller), or null.
    template <class T>
    static T createDifferenceTypeObj(const std::string& key) {
        EDeviceID id = getNowDeviceIDByJson();
        auto& registry = getConstructorMap1();
        auto m = registry.find(id);
        if (m != registry.end()) {
            auto c = m->second.find(key);
            if (c != m->second.end()) {
                IDifferenceTypeItem* item = c->second(id);
                T typed = dynamic_cast<T>(item);
                if (typed == nullptr) {
                    delete item;
                }
                return typed;
            }
        }
        spdlog::error("cant find deviceID:{} className:{} {} {}", static_cast<int>(id), key, __FILE__,
                      __LINE__);
        return nullptr;
    }

    // Registrar of one per-model class, defined once per class from a static initialiser.
    template <class T>
    class Register {
      public:
        static IDifferenceTypeItem* createInstance(EDeviceID id, const std::string& key) {
            return new T(id, key);
        }
        Register(EDeviceID id, const std::string& key) {
            getConstructorMap1()[id][key] = [key](EDeviceID model) { return createInstance(model, key); };
        }
    };

  private:
    SHardwareId m_hardwareId;
    std::map<SHardwareId, std::pair<EDeviceID, std::string>> m_deviceMap;
    std::map<SHardwareId, uint8_t> m_pcbVersionMap;
    bool m_configFlag = false;
};
