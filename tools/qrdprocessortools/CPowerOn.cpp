#include "CPowerOn.h"

#include <unistd.h>

#include <cstdio>
#include <vector>

#include "DaemonLog.h"
#include "DeviceService.h"
#include "platform/CommandRunner.h"
#include "platform/Gpio.h"
#include "platform/PowerKey.h"
#include "platform/Sysfs.h"
#include "utils/device/CRkVendorStorage.h"
#include "utils/file/Cutils.h"

namespace {

constexpr unsigned short kPowerRecordBytes = 2;
constexpr size_t kBootFlagByte = 1;
constexpr int kStateOn = 0;
constexpr int kStateOff = 1;
constexpr const char* kDisplayStatus = "/sys/class/drm/card0-DSI-1/status";
// Auxiliary outputs driven low when the device is switched off, in this order.
constexpr int kAuxLines[] = {89, 90, 91, 92};

void runShell(const std::vector<std::string>& argv) {
    if (!argv.empty()) {
        platform::commandRunner().run(argv);
    }
}

void ethernet(bool up) {
    platform::commandRunner().run({"ifconfig", "eth0", up ? "up" : "down"});
}

}  // namespace

CPowerOn& CPowerOn::getInstance() {
    static CPowerOn instance;
    return instance;
}

CPowerOn::CPowerOn() {
    int variant = kUnreadable;
    if (!platform::gpio().getLevel(kBoardVariantLine, variant)) {
        variant = kUnreadable;
    }
    spdlog::info("CPowerOn::CPowerOn v14gpio{}", variant);
    if (variant == 1) {
        setBootFlag(0);
        ethernet(true);
        return;
    }
    setBootFlag(0);
    m_powerKey.start({platform::kPowerKeySignal}, sighandler_handler);
    if (!platform::powerKey().registerProcess(static_cast<int>(::getpid()))) {
        spdlog::error("Failed to ioctl the device file {}", platform::kPowerKeyNode);
        setDevicePower(true);
    }
    // Switched off only when line 43 is read as 1; an unreadable line keeps the device on.
    bool off = false;
    if (readPowerState() != kStateOn) {
        off = readPowerState() == kStateOff;
    }
    if (!off) {
        ethernet(true);
        deviceservice::setBootProperty(true);
        spdlog::info("CPowerOn::CPowerOn ifconfig eth0 up {} {}", "CPowerOn", __LINE__);
    } else {
        ethernet(false);
        Cutils::killPorcess(deviceservice::kProcessName);
        deviceservice::setBootProperty(false);
        spdlog::info("CPowerOn::CPowerOn ifconfig eth0 down {} {}", "CPowerOn", __LINE__);
    }
    spdlog::info("set device OK ");
}

CPowerOn::~CPowerOn() {
    m_powerKey.stop();
}

int CPowerOn::readPowerState() {
    int level = kUnreadable;
    if (!platform::powerGpio().getLevel(kSupplyLine1, level)) {
        std::printf("open gpio_ctrl_power error\n");
        std::fflush(stdout);
        return kUnreadable;
    }
    return level;
}

bool CPowerOn::setDevicePower(bool on) {
    int level = on ? 0 : 1;
    auto& driver = platform::powerGpio();
    if (!driver.setLevel(kSupplyLine1, level) || !driver.setLevel(kSupplyLine2, level)) {
        spdlog::error("open gpio_ctrl_power error\n");
    }
    return true;
}

void CPowerOn::setBootFlag(unsigned char value) {
    unsigned char record[kPowerRecordBytes] = {0, 0};
    if (CRkVendorStorage::readVendorStorage(VENDOR_POWER_ON_SETTING, record, kPowerRecordBytes) != 0) {
        spdlog::warn("power record unreadable, boot flag left as it is");
        return;
    }
    record[kBootFlagByte] = value;
    CRkVendorStorage::writeVendorStorage(VENDOR_POWER_ON_SETTING, record, kPowerRecordBytes);
}

void CPowerOn::onPowerKey() {
    spdlog::info("got signal {}", readPowerState());
    if (readPowerState() == kStateOff) {
        deviceservice::setBootProperty(true);
        setBootFlag(1);
        platform::commandRunner().run({"busybox", "reboot", "-f"});
        spdlog::info("got signal yes");
        return;
    }
    if (readPowerState() == kStateOn) {
        switchOff();
    }
}

void CPowerOn::switchOff() {
    runShell(platform::sysfsWriteCommand("off", kDisplayStatus));
    deviceservice::setBootProperty(false);
    setDevicePower(false);
    for (int line : kAuxLines) {
        std::string number = std::to_string(line);
        std::string folder = "/sys/class/gpio/gpio" + number;
        runShell(platform::sysfsWriteCommand(number, "/sys/class/gpio/export"));
        runShell(platform::sysfsWriteCommand("out", folder + "/direction"));
        runShell(platform::sysfsWriteCommand("0", folder + "/value"));
    }
    ethernet(false);
}

void sighandler_handler(int signal) {
    if (signal == platform::kPowerKeySignal) {
        CPowerOn::getInstance().onPowerKey();
    }
}
