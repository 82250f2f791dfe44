// Screen and device commands of the library family.
#include <cstring>
#include <functional>
#include <thread>

#include "FunctionByQRDSdk.h"
#include "HandlerUtil.h"
#include "common/PDCommon.h"
#include "platform/Clock.h"

using namespace QRDPDMsgProtobuf;
using namespace pdhandler;

namespace {
constexpr int32_t kBrightnessMax = 100;
// The library takes brightness in hundredths of a percent.
constexpr int32_t kBrightnessScale = 100;
constexpr int32_t kUint16Max = 0xFFFF;
// Names travel in 256-byte fields, zero-terminated.
constexpr size_t kNameMaxBytes = kQrdNameBytes - 1;
constexpr uint16_t kDeviceNameOption = 1;
constexpr uint8_t kAudioMuteSecondSwitch = 1;
constexpr uint8_t kClearAllBoards = 1;
constexpr std::chrono::milliseconds kPowerDelay{2000};

void copyName(char (&field)[kQrdNameBytes], const std::string& name) {
    std::memset(field, 0, sizeof(field));
    auto cut = PDCommon::utf8Prefix(name, kNameMaxBytes);
    std::memcpy(field, cut.data(), cut.size());
}

// The common road of a command whose answer is a CommonOutputMsg: decode, find the device, check
// the screen group (when the command names one), run the body, answer.
template <class Req, bool GroupCheck>
void runCommand(FunctionByQRDSdk& sdk, std::string& data, const std::function<Outcome(Req&)>& body,
                const std::function<void(const Req&)>& onSuccess = nullptr) {
    Req request;
    if (!decode(data, request)) {
        return;
    }
    sdk.searchDevice();
    auto* output = request.mutable_output_msg();
    Outcome outcome{kPDCodeSuccess, kSuccessText};
    if constexpr (GroupCheck) {
        if (!sdk.isScreenGroupExists(request.input_msg().og_id())) {
            spdlog::error("Screen group ID {} does not exist", request.input_msg().og_id());
            output->set_code(kPDCodeNotFound);
            output->set_message("Screen group not found");
            encode(request, data);
            return;
        }
    }
    outcome = body(request);
    if (outcome.code == kPDCodeSuccess && onSuccess) {
        onSuccess(request);
    }
    output->set_code(outcome.code);
    output->set_message(outcome.message);
    encode(request, data);
}

Outcome saveSettings(IQrdApi& api) {
    if (api.QRDProcessorVSaveSettings(kDeviceList, kDeviceListCount) != QRD_OK) {
        return {kPDCodeFailed, "Failed to save settings"};
    }
    return success();
}

}  // namespace

void FunctionByQRDSdk::brightnessAdjust(std::string& data) {
    runCommand<BrightnessRequest, true>(
        *this, data,
        [this](BrightnessRequest& r) -> Outcome {
            int32_t brightness = r.input_msg().brightness();
            // A value outside the percent range would wrap in the library's 16-bit field.
            if (brightness < 0 || brightness > kBrightnessMax) {
                spdlog::error("Brightness {} out of range [0-{}]", brightness, kBrightnessMax);
                return {kPDCodeInvalid, "Brightness out of range"};
            }
            SVSetGroupBright p{};
            p.groupId = r.input_msg().og_id();
            p.brightness = static_cast<uint16_t>(brightness * kBrightnessScale);
            if (m_api.QRDProcessorVSetScreenGroupBright(kDeviceList, kDeviceListCount, p) != QRD_OK) {
                return {kPDCodeFailed, "Failed to set brightness"};
            }
            return saveSettings(m_api);
        },
        [](const BrightnessRequest&) { spdlog::debug("Brightness adjusted"); });
}

void FunctionByQRDSdk::freezeScreen(std::string& data) {
    runCommand<FreezeRequest, true>(
        *this, data,
        [this](FreezeRequest& r) -> Outcome {
            SVSetScreenLockScreen p{};
            p.groupId = r.input_msg().og_id();
            p.lock = r.input_msg().flag() ? 1 : 0;
            if (m_api.QRDProcessorVSetScreenLockScreen(kDevice, p) != QRD_OK) {
                return {kPDCodeFailed, "Failed to set screen freeze"};
            }
            return success();
        },
        [](const FreezeRequest& r) { spdlog::debug("FreezeScreen, flag: {}", r.input_msg().flag()); });
}

void FunctionByQRDSdk::loadPreset(std::string& data) {
    runCommand<LoadPresetRequest, true>(
        *this, data,
        [this](LoadPresetRequest& r) -> Outcome {
            int32_t ogId = r.input_msg().og_id();
            int32_t index = r.input_msg().preset_index();
            if (!m_autoUpdate &&
                m_api.QRDProcessorVDetectScreenGroupSceneGroupInfo(kDevice, ogId) != QRD_OK) {
                return {kPDCodeNotFound, "Failed to detect scene group info"};
            }
            const auto* scenes = m_api.QRDProcessorVGetSceneCountInfo(kDevice, ogId);
            if (scenes == nullptr) {
                spdlog::error("LoadPreset, no scene list for screen group ID {}", ogId);
                return {kPDCodeNotFound, "Scene list not found"};
            }
            int32_t count = std::min<int32_t>(scenes->sceneCount, kQrdMaxScenes);
            if (count == 0) {
                spdlog::error("LoadPreset, no preset scenes available for screen group ID {}", ogId);
                return {kPDCodeInvalid, "No preset scenes available"};
            }
            if (index < 1 || index > count) {
                spdlog::error("LoadPreset, index: {}, out of range: [1-{}]", index, count);
                return {kPDCodeInvalid, "Invalid preset index"};
            }
            SVLoadingScene p{};
            p.groupId = ogId;
            p.sceneId = scenes->sceneIds[index - 1];
            if (m_api.QRDProcessorVLoadingPresetScene(kDevice, p) != QRD_OK) {
                return {kPDCodeFailed, "Failed to load preset scene"};
            }
            return saveSettings(m_api);
        },
        [](const LoadPresetRequest& r) {
            spdlog::debug("LoadPreset, index: {}", r.input_msg().preset_index());
        });
}

void FunctionByQRDSdk::powerScreen(std::string& data) {
    runCommand<ScreenPowerRequest, true>(
        *this, data,
        [this](ScreenPowerRequest& r) -> Outcome {
            SVSetScreenOnOrOff p{};
            p.groupId = r.input_msg().og_id();
            p.onOff = r.input_msg().flag() ? 1 : 0;
            if (m_api.QRDProcessorVSetScreenOnOrOff(kDevice, p) != QRD_OK) {
                return {kPDCodeFailed, "Failed to set screen power"};
            }
            return success();
        },
        [](const ScreenPowerRequest& r) { spdlog::debug("PowerScreen, flag: {}", r.input_msg().flag()); });
}

void FunctionByQRDSdk::testPattern(std::string& data) {
    runCommand<TestPatternRequest, true>(
        *this, data,
        [this](TestPatternRequest& r) -> Outcome {
            SVSetScreenTestMode p{};
            p.groupId = r.input_msg().og_id();
            p.testMode = r.input_msg().mode();
            if (m_api.QRDProcessorVSetScreenTestMode(kDevice, &p) != QRD_OK) {
                return {kPDCodeFailed, "Failed to set test pattern"};
            }
            return success();
        },
        [](const TestPatternRequest& r) { spdlog::debug("SetTestPattern, mode: {}", r.input_msg().mode()); });
}

void FunctionByQRDSdk::colorTemperatureAdjust(std::string& data) {
    runCommand<ColorTemperatureRequest, true>(
        *this, data,
        [this](ColorTemperatureRequest& r) -> Outcome {
            int32_t temperature = r.input_msg().color_temperature();
            if (temperature < 0 || temperature > kUint16Max) {
                spdlog::error("Color temperature {} out of range [0-{}]", temperature, kUint16Max);
                return {kPDCodeInvalid, "Color temperature out of range"};
            }
            SVSetGroupColorTemperature t{};
            t.groupId = r.input_msg().og_id();
            t.colorTemperature = static_cast<uint16_t>(temperature);
            if (m_api.QRDProcessorVSetScreenGroupColorTemperature(kDeviceList, kDeviceListCount, t) !=
                QRD_OK) {
                return {kPDCodeFailed, "Failed to set color temperature"};
            }
            SVSetGroupColorTemperatureSwitch s{};
            s.groupId = r.input_msg().og_id();
            s.sw = r.input_msg().enable() ? 1 : 0;
            if (m_api.QRDProcessorVSetScreenGroupColorTemperatureSwitch(kDeviceList, kDeviceListCount, s) !=
                QRD_OK) {
                return {kPDCodeFailed, "Failed to set color temperature switch"};
            }
            return saveSettings(m_api);
        },
        [](const ColorTemperatureRequest&) { spdlog::debug("ColorTemperature adjusted"); });
}

void FunctionByQRDSdk::screenNameAdjust(std::string& data) {
    runCommand<ModifyScreenNameRequest, true>(
        *this, data,
        [this](ModifyScreenNameRequest& r) -> Outcome {
            SVSetScreenGroupNameParam p{};
            p.groupId = r.input_msg().og_id();
            copyName(p.name, r.input_msg().name());
            if (m_api.QRDProcessorVSetScreenGroupNameNew(kDevice, p) != QRD_OK) {
                return {kPDCodeFailed, "Failed to set screen name"};
            }
            return success();
        },
        [](const ModifyScreenNameRequest&) { spdlog::debug("Screen Name adjusted"); });
}

void FunctionByQRDSdk::setScreenFadeEffect(std::string& data) {
    runCommand<SetFadeEffectRequest, true>(
        *this, data,
        [this](SetFadeEffectRequest& r) -> Outcome {
            int32_t ogId = r.input_msg().og_id();
            int32_t duration = r.input_msg().duration();
            // The device takes 16 bits of the fade time; a longer one would wrap.
            if (r.input_msg().enable() && (duration < 0 || duration > kUint16Max)) {
                spdlog::error("Fade time {} out of range [0-{}] for ogId: {}", duration, kUint16Max, ogId);
                return {kPDCodeInvalid, "Fade time out of range"};
            }
            SVSetScreenGroupFadeSwitch s{};
            s.groupId = ogId;
            s.sw = r.input_msg().enable() ? 1 : 0;
            if (m_api.QRDProcessorVSetScreenGroupFadeSwitch(kDevice, s) != QRD_OK) {
                spdlog::error("Failed to set fade effect switch for ogId: {}", ogId);
                return {kPDCodeFailed, "Failed to set fade effect switch"};
            }
            if (r.input_msg().enable()) {
                SVSetScreenGroupFadeTime t{};
                t.groupId = ogId;
                t.time = static_cast<uint32_t>(duration);
                if (m_api.QRDProcessorVSetScreenGroupFadeTime(kDevice, t) != QRD_OK) {
                    spdlog::error("Failed to set fade effect time for ogId: {}", ogId);
                    return {kPDCodeFailed, "Failed to set fade effect time"};
                }
            }
            return success();
        },
        [](const SetFadeEffectRequest& r) {
            spdlog::debug("Set fade effect for ogId: {}, enable: {}, duration: {}", r.input_msg().og_id(),
                          r.input_msg().enable(), r.input_msg().duration());
        });
}

void FunctionByQRDSdk::setAudioMute(std::string& data) {
    runCommand<SetAudioMuteRequest, false>(
        *this, data,
        [this](SetAudioMuteRequest& r) -> Outcome {
            SVMuteAllAudioBoard p{};
            p.mute = r.input_msg().mute() ? 1 : 0;
            p.secondSwitch = kAudioMuteSecondSwitch;
            if (m_api.QRDProcessorVMuteAllAudioBoard(kDevice, p) != QRD_OK) {
                spdlog::error("Failed to set audio mute to {}", r.input_msg().mute());
                return {kPDCodeFailed, "Failed to set audio mute"};
            }
            return success();
        },
        [](const SetAudioMuteRequest& r) { spdlog::debug("Audio mute set to {}", r.input_msg().mute()); });
}

void FunctionByQRDSdk::loadAudioPreset(std::string& data) {
    runCommand<LoadAudioPresetRequest, false>(
        *this, data,
        [this](LoadAudioPresetRequest& r) -> Outcome {
            int32_t index = r.input_msg().preset_index();
            if (index < 1) {
                spdlog::error("Preset index invalid: {}", index);
                return {kPDCodeInvalid, "Preset index invalid, must be >= 1"};
            }
            if (!isAudioPresetExists(index)) {
                spdlog::error("Preset index {} not found", index);
                return {kPDCodeInvalid, "Preset index not found"};
            }
            SVLoadAudioPreset p{};
            p.presetIndex = index;
            if (m_api.QRDProcessorVLoadAudioPreset(kDevice, p) != QRD_OK) {
                spdlog::error("Failed to load audio preset for presetIndex: {}", index);
                return {kPDCodeFailed, "Failed to load audio preset"};
            }
            return success();
        },
        [](const LoadAudioPresetRequest& r) {
            spdlog::debug("Audio preset loaded for presetIndex: {}", r.input_msg().preset_index());
        });
}

void FunctionByQRDSdk::resetReceiveErrorRateAdjust(std::string& data) {
    ResetReceiveErrorRateRequest request;
    if (!decode(data, request)) {
        return;
    }
    searchDevice();
    SVClearBoardSerdesErrorRate p{};
    p.allBoards = kClearAllBoards;
    m_api.QRDProcessorVClearOutputBoardSerdesErrorRate(kDevice, p);
}

void FunctionByQRDSdk::setDeviceName(std::string& data) {
    SetDeviceNameRequest request;
    if (!decode(data, request)) {
        return;
    }
    searchDevice();
    SVProcessorName p{};
    p.option = kDeviceNameOption;
    copyName(p.name, request.input_msg().device_name());
    uint32_t ret = m_api.QRDProcessorVSetName(kDevice, p);
    spdlog::info("SetDeviceName ret: {}", ret);
    request.mutable_output_msg()->set_success(ret == QRD_OK);
    encode(request, data);
}

void FunctionByQRDSdk::delayedPower(bool shutdown) {
    const char* what = shutdown ? "Shutdown" : "Reboot";
    spdlog::info("{} device thread started, will {} after {} ms", what, shutdown ? "shutdown" : "reboot",
                 kPowerDelay.count());
    std::thread([this, shutdown] {
        platform::clock().sleepFor(kPowerDelay);
        spdlog::info(shutdown ? "Shutting down device now" : "Rebooting device now");
        SVTransmissionOption p{};
        uint32_t ret = shutdown ? m_api.QRDProcessorVShutdownDevice(kDevice, p)
                                : m_api.QRDProcessorVRebootDevice(kDevice, p);
        if (ret != QRD_OK) {
            spdlog::error(shutdown ? "Failed to shutdown device" : "Failed to reboot device");
        }
    }).detach();
}

void FunctionByQRDSdk::rebootDevice(std::string&) {
    spdlog::info("Reboot device requested");
    delayedPower(false);
}

void FunctionByQRDSdk::shutdownDevice(std::string&) {
    spdlog::info("Shutdown device requested");
    delayedPower(true);
}
