#include "module/subBoard/mainBoard/CRkToArmPowerFrame.h"

#include <algorithm>
#include <mutex>

#include <spdlog/spdlog.h>

#include "core/frame/SFrameWrapper.h"
#include "core/interface/CDataManager.h"
#include "core/loop/CLibevent.h"
#include "module/subBoard/mainBoard/CMainBoardSimulator.h"
#include "module/toFpgaFrame/CArmToFpgaFrame.h"
#include "platform/I2c.h"
#include "runtime/app/CCenterManager.h"
#include "runtime/common/CSingleton.h"

namespace {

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
    for (uint8_t level : CMainBoardSimulator::getNowGPIO()) {
        levels.push_back(level);
    }
    return levels;
}

bool CRkToArmPowerFrame::usesPowerController() {
    return CMainBoardSimulator::hasPowerController();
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

std::shared_ptr<SFrameWrapper> CRkToArmPowerFrame::wrapPowerFrame(const std::vector<uint8_t>& frame,
                                                                  const std::string& tag) {
    auto w = std::make_shared<SFrameWrapper>();
    w->channelType = FrameChannelType_ARM_IIC7;
    w->ctlType = FrameControlType_UNKNOWN;
    w->interval = CframeIntervalUs(kFrameIntervalUs);
    w->tag = tag;
    w->assign(frame.data(), frame.size());
    return w;
}

void CRkToArmPowerFrame::queue(const std::shared_ptr<SFrameWrapper>& frame) {
    if (CDataManager* dm = CCenterManager::getInstance().getDataManager()) {
        dm->setOutputFrame(frame);
        return;
    }
    // Without the output threads (a tool or a test of the frame alone) the channel's writer
    // takes the frame at once.
    CSingleton<CLibevent>::getInstance().sendData(frame);
}

void CRkToArmPowerFrame::sendPowerFrame(uint8_t command, uint8_t parameter, const char* tag) {
    auto w = wrapPowerFrame(buildPowerFrame(command, parameter), tag);
    spdlog::info("CRkToArmPowerFrame::{}: {}", tag, w->toString());
    queue(w);
}

void CRkToArmPowerFrame::rebootDevice(uint8_t mode) {
    sendPowerFrame(kRebootCommand, mode, "rebootDevice");
}

void CRkToArmPowerFrame::resetArmChip() {
    sendPowerFrame(kResetArmChipCommand, kResetArmChipParameter, "resetArmChip");
}

void CRkToArmPowerFrame::shutdownDevice() {
    sendPowerFrame(kShutdownCommand, 0, "shutdownDevice");
}

void CRkToArmPowerFrame::sendSFrameWrapperIIC7(const tagSA2FCmdDeal& record, const std::string& tag) {
    auto w = std::make_shared<SFrameWrapper>();
    w->channelType = FrameChannelType_ARM_IIC7;
    w->slot = record.slot;
    w->boardType = static_cast<uint8_t>(record.boardType);
    w->assign(record.data.data(), record.data.size());
    w->interval = record.interval;
    w->priority = record.priority;
    w->ctlType = record.ctlType;
    w->tag = tag;
    queue(w);
}

bool CRkToArmPowerFrame::writeBytes(const std::vector<uint8_t>& bytes) {
    std::vector<uint8_t> copy = bytes;
    std::vector<platform::I2cMessage> messages(1);
    messages[0].address = kAddress8 >> 1;
    messages[0].buffer = copy.data();
    messages[0].length = static_cast<uint16_t>(copy.size());
    return transfer(messages);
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
