#include "module/subBoard/mainBoard/CRkToArmPowerFrame.h"

#include <memory>
#include <mutex>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "platform/Gpio.h"
#include "platform/I2c.h"

namespace {

constexpr int kIdPins[] = {155, 153, 151};
constexpr size_t kMarkOffset = 0;
constexpr size_t kBoardTypeOffset = 6;
constexpr size_t kChipIdxOffset = 7;
constexpr size_t kCmdOffset = 16;
constexpr size_t kPowerCommandOffset = 17;
constexpr size_t kParameterOffset = 18;
constexpr uint8_t kMainBoardType = 240;
constexpr uint8_t kPowerChipIdx = 3;
constexpr uint8_t kPowerCmd = 0x06;

std::mutex g_busMutex;

std::string hex(const std::vector<uint8_t>& bytes) {
    std::string s;
    for (uint8_t b : bytes) {
        s += fmt::format("{:02x} ", b);
    }
    return s;
}

bool transfer(std::vector<platform::I2cMessage>& messages) {
    std::lock_guard<std::mutex> lock(g_busMutex);
    static std::unique_ptr<platform::II2cBus> bus;
    if (!bus) {
        bus = platform::createI2cBus();
    }
    if (!bus->isOpen() && !bus->open(CRkToArmPowerFrame::kBusNode)) {
        spdlog::error("can't open {}", CRkToArmPowerFrame::kBusNode);
        return false;
    }
    return bus->transfer(messages);
}

}  // namespace

std::vector<int> CRkToArmPowerFrame::getNowGPIO() {
    std::vector<int> levels;
    for (int line : kIdPins) {
        int level = 0;
        platform::gpio().getLevel(line, level);
        levels.push_back(level);
    }
    return levels;
}

bool CRkToArmPowerFrame::usesPowerController() {
    auto p = getNowGPIO();
    return p == std::vector<int>{0, 0, 1} || p == std::vector<int>{0, 1, 1};
}

std::vector<uint8_t> CRkToArmPowerFrame::buildPowerFrame(uint8_t command, uint8_t parameter) {
    std::vector<uint8_t> frame(kFrameSize, 0);
    frame[kMarkOffset] = 1;
    frame[kBoardTypeOffset] = kMainBoardType;
    frame[kChipIdxOffset] = kPowerChipIdx;
    frame[kCmdOffset] = kPowerCmd;
    frame[kPowerCommandOffset] = command;
    frame[kParameterOffset] = parameter;
    return frame;
}

bool CRkToArmPowerFrame::writeBytes(const std::vector<uint8_t>& bytes) {
    std::vector<uint8_t> copy = bytes;
    std::vector<platform::I2cMessage> messages(1);
    messages[0].address = kAddress8 >> 1;
    messages[0].buffer = copy.data();
    messages[0].length = static_cast<uint16_t>(copy.size());
    return transfer(messages);
}

void CRkToArmPowerFrame::rebootDevice(uint8_t mode) {
    auto frame = buildPowerFrame(kRebootCommand, mode);
    spdlog::info("CRkToArmPowerFrame::rebootDevice: {}", hex(frame));
    frame.insert(frame.begin(), kFrameRegister);
    writeBytes(frame);
}

void CRkToArmPowerFrame::shutdownDevice() {
    auto frame = buildPowerFrame(kShutdownCommand, 0);
    spdlog::info("CRkToArmPowerFrame::shutdownDevice: {}", hex(frame));
    frame.insert(frame.begin(), kFrameRegister);
    writeBytes(frame);
}

void CRkToArmPowerFrame::setPowerOnByPlugging(uint8_t value) {
    if (!usesPowerController()) {
        return;
    }
    writeBytes({kPowerOnByPluggingRegister, value});
}

int CRkToArmPowerFrame::readPowerOnMode(uint8_t& value) {
    uint8_t reg = kPowerOnModeReadRegister;
    uint8_t data = 0;
    std::vector<platform::I2cMessage> messages(2);
    messages[0].address = kAddress8 >> 1;
    messages[0].buffer = &reg;
    messages[0].length = 1;
    messages[1].address = kAddress8 >> 1;
    messages[1].flags = platform::kI2cRead;
    messages[1].buffer = &data;
    messages[1].length = 1;
    if (!transfer(messages)) {
        return -1;
    }
    value = data;
    return 0;
}
