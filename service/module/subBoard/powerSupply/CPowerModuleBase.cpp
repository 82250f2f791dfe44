#include "module/subBoard/powerSupply/CPowerModuleBase.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "module/base/detectAnswer/CoreDetectAnswers.h"
#include "module/subBoard/mainBoard/CRkToArmPowerFrame.h"
#include "platform/AtomicFile.h"
#include "platform/CommandRunner.h"
#include "platform/DeviceRoot.h"
#include "utils/device/CRkVendorStorage.h"
#include "utils/file/Cutils.h"
#include "utils/file/ProgramBackup.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t kVendorItemSize = 2;
constexpr size_t kVendorPowerOffByte = 0;
constexpr size_t kVendorBootFlagByte = 1;
constexpr const char* kGpioPowerDevice = "/dev/gpio_ctrl_power";
// GPIO lines that switch the device's power; 0 switches on, 1 off.
constexpr uint8_t kPowerGpioLines[] = {43, 44};
constexpr uint16_t kMaxWatts = 0xFFFF;
constexpr const char* kFactoryResetTopic = "factoryReset";
const SMsgObjPriority kFactoryResetPriority(2, 2);

std::atomic<CPowerModuleBase*> g_instance{nullptr};

}  // namespace

CPowerModuleBase* CPowerModuleBase::instance() {
    return g_instance.load();
}

tagSDeviceFanData tagSDeviceFanData::make(uint16_t rpm, uint8_t index, uint8_t kind) {
    tagSDeviceFanData d;
    d.bytes[0] = rpm != 0 ? 1 : 0;
    d.bytes[1] = static_cast<uint8_t>(rpm);
    d.bytes[2] = static_cast<uint8_t>(rpm >> 8);
    d.bytes[3] = index;
    d.bytes[4] = kind;
    return d;
}

CPowerModuleBase::CPowerModuleBase(EDeviceID id, const std::string& className)
    : IDifferenceTypeItem(id, className) {
    clearBootFlag();
    spdlog::info("power model start construct");
    bool controller = modeInPowerController();
    m_strartupMode = readModeByStorageRule();
    spdlog::info("CPowerModuleBase::CPowerModuleBase m_strartupMode{} ret{}", m_strartupMode, controller);
    m_powerCount = 0;
    clearBootFlag();
    subscribeFactoryReset();
    g_instance.store(this);
}

CPowerModuleBase::~CPowerModuleBase() {
    SelfMessager::unSubscribe<Msg::SFactoryReset>(std::string(kFactoryResetTopic), m_factoryResetSub);
    CPowerModuleBase* self = this;
    g_instance.compare_exchange_strong(self, nullptr);
}

void CPowerModuleBase::subscribeFactoryReset() {
    m_factoryResetSub = SMsgObj<Msg::SFactoryReset>(kFactoryResetPriority, this,
                                                    [this](Msg::SFactoryReset& m) { onFactoryReset(m); });
    SelfMessager::subcribeObj<Msg::SFactoryReset>(std::string(kFactoryResetTopic), m_factoryResetSub);
}

void CPowerModuleBase::onFactoryReset(Msg::SFactoryReset& message) {
    setDevicePowerOnMode(DEVICE_POWER_ON_MODE_ON_PLUG);
    auto status = std::make_shared<CDetect0089>("CUpload0089");
    status->setCmdIDAndInterface(message.cmdId, message.iface);
    IDataToHost::pushSharedPtrToHost({status}, UM_Queued);
}

void CPowerModuleBase::setDeviceSimulatorHelper(CDeviceSimulatorHelper* helper) {
    m_helper = helper;
}

void CPowerModuleBase::setStoreRoot(const std::string& helperStoreDir) {
    m_saveDirPath = helperStoreDir + "/" + kStoreFolder;
    m_savePath = m_saveDirPath + "/" + kStoreFile;
}

void CPowerModuleBase::setPowerSlots(uint8_t count) {
    std::lock_guard<std::recursive_mutex> lock(m_powerMutex);
    m_powerCount = count;
    m_powers.clear();
    for (PowerID slot = 0; slot < count; ++slot) {
        m_powers[slot] = nullptr;
    }
}

bool CPowerModuleBase::modeInPowerController() {
    return CRkToArmPowerFrame::usesPowerController();
}

uint8_t CPowerModuleBase::readModeByStorageRule() {
    if (modeInPowerController()) {
        return getDevicePowerOnModeFromArm();
    }
    uint8_t item[kVendorItemSize] = {};
    CRkVendorStorage::readVendorStorage(VENDOR_POWER_ON_SETTING, item, sizeof(item));
    return item[kVendorPowerOffByte] == 0 ? DEVICE_POWER_ON_MODE_ON_PLUG : DEVICE_POWER_ON_MODE_MANUAL;
}

void CPowerModuleBase::clearBootFlag() {
    setPowerBootFlag(false);
}

bool CPowerModuleBase::setDevicePowerOnMode(EDevicePowerOnMode mode) {
    CRkToArmPowerFrame::setPowerOnByPlugging(mode);
    uint8_t readMode = getDevicePowerOnModeFromArm();
    spdlog::info("CPowerModuleBase::setDevicePowerOnMode {} readMode{}", static_cast<int>(mode), readMode);

    uint8_t item[kVendorItemSize] = {};
    CRkVendorStorage::readVendorStorage(VENDOR_POWER_ON_SETTING, item, sizeof(item));
    item[kVendorPowerOffByte] = mode == DEVICE_POWER_ON_MODE_MANUAL ? 1 : 0;
    CRkVendorStorage::writeVendorStorage(VENDOR_POWER_ON_SETTING, item, sizeof(item));
    uint8_t back[kVendorItemSize] = {};
    int ret = CRkVendorStorage::readVendorStorage(VENDOR_POWER_ON_SETTING, back, sizeof(back));
    spdlog::info("CPowerModuleBase::setDevicePowerOnMode {} ret{}", back[kVendorPowerOffByte], ret);

    std::unique_lock<std::shared_mutex> lock(m_modeLock);
    m_strartupMode = mode;
    return true;
}

EDevicePowerOnMode CPowerModuleBase::getDevicePowerOnMode() {
    std::call_once(m_modeOnce, [this] {
        uint8_t mode = readModeByStorageRule();
        std::unique_lock<std::shared_mutex> lock(m_modeLock);
        m_strartupMode = mode;
    });
    std::shared_lock<std::shared_mutex> lock(m_modeLock);
    return static_cast<EDevicePowerOnMode>(m_strartupMode);
}

uint8_t CPowerModuleBase::getDevicePowerOnModeFromArm() {
    uint8_t data = 0;
    int ret = CRkToArmPowerFrame::readPowerOnMode(data);
    spdlog::info("CPowerModuleBase::getDevicePowerOnModeFromArm ret {} data{}", ret, data);
    return ret == 0 ? data : 0;
}

uint8_t CPowerModuleBase::getDevicePowerOnModeFromVendor() {
    uint8_t item[kVendorItemSize] = {};
    CRkVendorStorage::readVendorStorage(VENDOR_POWER_ON_SETTING, item, sizeof(item));
    spdlog::info("CPowerModuleBase::getDevicePowerOnModeFromVendor {}", item[kVendorPowerOffByte]);
    uint8_t mode =
        item[kVendorPowerOffByte] == 0 ? DEVICE_POWER_ON_MODE_ON_PLUG : DEVICE_POWER_ON_MODE_MANUAL;
    std::unique_lock<std::shared_mutex> lock(m_modeLock);
    m_strartupMode = mode;
    return mode;
}

bool CPowerModuleBase::paramToJson(nlohmann::json& value) {
    uint8_t mode = readModeByStorageRule();
    {
        std::unique_lock<std::shared_mutex> lock(m_modeLock);
        m_strartupMode = mode;
    }
    value[kModeKey] = mode;
    return true;
}

bool CPowerModuleBase::loadParamFromJson(const nlohmann::json& value) {
    uint8_t mode = DEVICE_POWER_ON_MODE_ON_PLUG;
    auto it = value.is_object() ? value.find(kModeKey) : value.end();
    if (it != value.end() && it->is_number()) {
        if (it->is_number_float()) {
            mode = static_cast<uint8_t>(static_cast<int64_t>(it->get<double>()));
        } else if (it->is_number_unsigned()) {
            mode = static_cast<uint8_t>(it->get<uint64_t>());
        } else {
            mode = static_cast<uint8_t>(it->get<int64_t>());
        }
    }
    setDevicePowerOnMode(static_cast<EDevicePowerOnMode>(mode));
    return true;
}

bool CPowerModuleBase::setDevicePower(bool on) {
    std::string path = platform::devicePath(kGpioPowerDevice);
    int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        printf("open gpio_ctrl_power error\n");
        return true;
    }
    uint8_t level = on ? 0 : 1;
    for (uint8_t line : kPowerGpioLines) {
        uint8_t request[3] = {line, 0, level};
        ssize_t ret = ::write(fd, request, sizeof(request));
        printf("write %d ret = %d\n", line, static_cast<int>(ret));
    }
    ::close(fd);
    return true;
}

void CPowerModuleBase::setPowerBootFlag(bool flag) {
    uint8_t item[kVendorItemSize] = {};
    CRkVendorStorage::readVendorStorage(VENDOR_POWER_ON_SETTING, item, sizeof(item));
    item[kVendorBootFlagByte] = flag ? 1 : 0;
    CRkVendorStorage::writeVendorStorage(VENDOR_POWER_ON_SETTING, item, sizeof(item));
}

bool CPowerModuleBase::removeProgram(const std::string& program, const std::string& backup,
                                     const std::string& process) {
    if (!programBackup::save(program, backup)) {
        return false;
    }
    Cutils::killPorcess(process);
    std::error_code ec;
    fs::remove(program, ec);
    return true;
}

bool CPowerModuleBase::recoverProgram(const std::string& backup, const std::string& program,
                                      const std::string& /*process*/) {
    return programBackup::recover(backup, program);
}

bool CPowerModuleBase::refreshPowerStatus() {
    std::lock_guard<std::recursive_mutex> lock(m_powerMutex);
    for (const auto& [slot, address] : getJDInfoMap()) {
        auto entry = m_powers.find(slot);
        if (entry == m_powers.end()) {
            spdlog::error("powerModel exec error");
            return false;
        }
        powerManufacture maker = CPowerSimulator::GetManufactureID(address);
        if (maker == POWER_MANUFACTURE_NONE) {
            if (entry->second) {
                entry->second.reset();
                spdlog::warn("power JD{} is pull out!!!", slot);
            }
            continue;
        }
        if (entry->second && entry->second->isManufactureMatched()) {
            continue;
        }
        entry->second.reset();
        if (maker == POWER_MANUFACTURE_FSP) {
            entry->second = std::make_unique<CPowerFSPGroup2Q01A>(address, slotName(slot));
            spdlog::info("JD{} recognieze FSPGroup2Q01A", slot);
        } else {
            entry->second = std::make_unique<CPowerGreadWallCRPS800N2>(address, slotName(slot));
            spdlog::info("JD{} recognieze GreadWallCRPS800N2", slot);
        }
    }
    return true;
}

std::map<PowerID, bool> CPowerModuleBase::getPowerConnected() {
    std::lock_guard<std::recursive_mutex> lock(m_powerMutex);
    std::map<PowerID, bool> result;
    for (PowerID slot = 0; slot < m_powerCount; ++slot) {
        auto it = m_powers.find(slot);
        result[slot] = it != m_powers.end() && it->second && it->second->isManufactureMatched();
    }
    return result;
}

std::map<PowerID, uint16_t> CPowerModuleBase::getPowerSupply() {
    std::lock_guard<std::recursive_mutex> lock(m_powerMutex);
    std::map<PowerID, uint16_t> result;
    for (PowerID slot = 0; slot < m_powerCount; ++slot) {
        auto it = m_powers.find(slot);
        uint16_t watts = 0;
        if (it != m_powers.end() && it->second) {
            float w = it->second->GetPowerSupplyIn();
            // Truncated toward zero; readings outside the 16-bit range saturate.
            watts = !(w > 0.0f) ? 0 : w >= kMaxWatts ? kMaxWatts : static_cast<uint16_t>(w);
        }
        result[slot] = watts;
    }
    return result;
}

std::map<PowerID, tagSDeviceFanData> CPowerModuleBase::getPowerFanSpeed() {
    std::lock_guard<std::recursive_mutex> lock(m_powerMutex);
    std::map<PowerID, tagSDeviceFanData> result;
    for (PowerID slot = 0; slot < m_powerCount; ++slot) {
        auto it = m_powers.find(slot);
        uint16_t rpm = 0;
        if (it != m_powers.end() && it->second) {
            auto fans = it->second->GetPowerFanSpeed();
            if (fans.empty()) {
                spdlog::warn("JD{} power fan error exist", slot);
            } else {
                rpm = fans.begin()->second;
            }
        }
        result[slot] = tagSDeviceFanData::make(rpm, slot, tagSDeviceFanData::kPowerSupplyFanKind);
    }
    return result;
}

std::map<PowerID, std::map<powerTemperaturePoint, float>> CPowerModuleBase::getPowerTemperature() {
    std::lock_guard<std::recursive_mutex> lock(m_powerMutex);
    std::map<PowerID, std::map<powerTemperaturePoint, float>> result;
    for (PowerID slot = 0; slot < m_powerCount; ++slot) {
        auto it = m_powers.find(slot);
        result[slot] = it != m_powers.end() && it->second ? it->second->GetPowerTemperature()
                                                          : std::map<powerTemperaturePoint, float>{};
    }
    return result;
}

uint8_t CPowerModuleBase::getDevicePowerCount() {
    std::lock_guard<std::recursive_mutex> lock(m_powerMutex);
    return m_powerCount;
}

CPowerModuleTable::CPowerModuleTable(EDeviceID id, const std::string& className,
                                     std::map<PowerID, uint8_t> addresses)
    : CPowerModuleBase(id, className), m_addresses(std::move(addresses)) {
    setPowerSlots(static_cast<uint8_t>(m_addresses.size()));
}
