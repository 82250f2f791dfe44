#include "module/base/simulator/startup/htaFrame00a4.h"

#include <unistd.h>

#include <functional>
#include <memory>
#include <mutex>

#include <spdlog/spdlog.h>

#include "core/factory/CObjectFactory.h"
#include "module/base/detectAnswer/CoreDetectAnswers.h"
#include "module/base/paramStore/CSaveProcessorParamThread.h"
#include "module/subBoard/mainBoard/CRkToArmPowerFrame.h"
#include "module/subBoard/powerSupply/CPowerModuleBase.h"
#include "runtime/app/CCenterManager.h"
#include "runtime/thread/CThreadManager.h"
#include "utils/crypto/CBuiltInKeys.h"

namespace {

// Default shared with the host software; a setting may replace it on both sides.
constexpr char kDefaultPattern[] = "TrellanPowerCtl!";
static_assert(sizeof(kDefaultPattern) - 1 == powerCommands::kPatternSize, "pattern is 16 bytes");

bool patternMatches(const std::vector<uint8_t>& payload) {
    const auto expected = powerCommands::confirmationPattern();
    uint8_t diff = 0;
    for (size_t i = 0; i < powerCommands::kPatternSize; ++i) {
        diff |= static_cast<uint8_t>(payload[i] ^ expected[i]);
    }
    return diff == 0;
}

// No parameter file may be half written when the controller cuts the power: the save thread is
// kept out (after any batch in progress) while the file systems are flushed and the request goes.
void underSaveLock(const std::function<void()>& request) {
    CThreadManager* threads = CCenterManager::getInstance().getThreadManager();
    CSaveProcessorParamThread* saver = threads != nullptr ? threads->getSaveProcessorParamThread() : nullptr;
    std::unique_lock<std::mutex> lock;
    if (saver != nullptr) {
        lock = std::unique_lock<std::mutex>(saver->m_saveParamMutex);
    }
    ::sync();
    request();
}

}  // namespace

std::array<uint8_t, powerCommands::kPatternSize> powerCommands::confirmationPattern() {
    std::string text = CBuiltInKeys::getText(kPatternSetting, kDefaultPattern);
    if (text.size() != kPatternSize) {
        spdlog::warn("power command pattern setting has the wrong length; the default stays in force");
        text = kDefaultPattern;
    }
    std::array<uint8_t, kPatternSize> out{};
    for (size_t i = 0; i < kPatternSize; ++i) {
        out[i] = static_cast<uint8_t>(text[i]);
    }
    return out;
}

FrameList CHostToArmFrame00a402::localProcess() {
    if (patternMatches(getDataCopiedVector(powerCommands::kPatternSize, 0))) {
        underSaveLock([] { CRkToArmPowerFrame::rebootDevice(powerCommands::kRebootDelay); });
    }
    return {};
}

FrameList CHostToArmFrame00a405::localProcess() {
    if (patternMatches(getDataCopiedVector(powerCommands::kPatternSize, 0))) {
        underSaveLock([] { CRkToArmPowerFrame::shutdownDevice(); });
    }
    return {};
}

FrameList CHostToArmFrame00a403::localProcess() {
    const uint8_t mode = getDataCopiedVector(1, 0)[0];
    spdlog::info("{}: setPowerOnByPlugging = {}", getClassName(), mode);
    CPowerModuleBase* power = CPowerModuleBase::instance();
    if (power == nullptr) {
        spdlog::error("{}: no power-supply module", getClassName());
        return {};
    }
    power->setDevicePowerOnMode(static_cast<EDevicePowerOnMode>(mode));
    auto status = std::make_shared<CDetect0089>("CDetect0089");
    status->setCmdIDAndInterface(getCmdId(), m_frame ? m_frame->interface : tagSInterface{});
    IDataToHost::pushSharedPtrToHost({status}, UM_Queued);
    power->notifySaveThread();
    return {};
}

REGISTER_CLASS_BY_NAME(CHostToArmFrame00a401);
REGISTER_CLASS_BY_NAME(CHostToArmFrame00a402);
REGISTER_CLASS_BY_NAME(CHostToArmFrame00a403);
REGISTER_CLASS_BY_NAME(CHostToArmFrame00a405);
