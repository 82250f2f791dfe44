// Screen and device queries of the library family.
#include <algorithm>
#include <cstring>

#include "FunctionByQRDSdk.h"
#include "HandlerUtil.h"
#include "common/PDCommon.h"

using namespace QRDPDMsgProtobuf;
using namespace pdhandler;

namespace {
constexpr int32_t kSupportMaxPresetCount = 2000;
constexpr int32_t kHundredths = 100;
constexpr int32_t kSlotClassInput = 4;
constexpr uint32_t kSourceTypeMask = 0xFF;
// Sources of these kinds are never offered as layer inputs.
constexpr uint32_t kHiddenSourceTypes[] = {23, 24};

const char* const kSignalNormal = "正常";
const char* const kSignalAbnormal = "信号异常";
const char* const kSignalNone = "无信号";

// A zero-terminated text of a library record, never read past its field, made valid UTF-8.
template <size_t N>
std::string recordText(const char (&field)[N]) {
    return PDCommon::validUtf8(std::string(field, strnlen(field, N)));
}

std::string trimTrailingSpaces(std::string text) {
    auto end = text.find_last_not_of(' ');
    text.erase(end == std::string::npos ? 0 : end + 1);
    return text;
}

}  // namespace

std::string FunctionByQRDSdk::sourceTypeToString(int32_t sourceType) {
    switch (static_cast<uint32_t>(sourceType) & kSourceTypeMask) {
        case 16:
            return "DVI4";
        case 17:
            return "HDMI1";
        case 18:
            return "3G-SDI";
        case 19:
            return "VGA";
        case 20:
            return "CVBS";
        case 22:
            return "Dual-DVI";
        case 32:
            return "HDMI2";
        case 33:
            return "DP1.4";
        case 34:
            return "12G-SDI";
        case 35:
            return "HDMI2.1";
        case 41:
            return "DP1.2";
        case 42:
            return "HDBaseT4";
        case 66:
            return "MultiMedia";
        case 67:
            return "ZO40";
        default:
            return "Unknown";
    }
}

std::string FunctionByQRDSdk::colorSpaceToString(int32_t colorSpace) {
    static const char* const kNames[] = {"sRGB",     "PAL",        "Rec.709", "Rec.2020",
                                         "AdobeRGB", "SMPTE_170M", "DCI_P3"};
    if (colorSpace < 0 || colorSpace >= static_cast<int32_t>(std::size(kNames))) {
        return "Unknown";
    }
    return kNames[colorSpace];
}

void FunctionByQRDSdk::processInfo(std::string& data) {
    GetProcessBasicInfoRequest request;
    if (!decode(data, request)) {
        return;
    }
    searchDevice();
    if (!m_autoUpdate) {
        m_api.QRDProcessorVDetectBasicInfo(kDevice);
        m_api.QRDProcessorVDetectNetInfo(kDevice);
    }
    auto* out = request.mutable_output_msg();
    if (const auto* basic = m_api.QRDProcessorVGetProcessorBasicInfo(kDevice)) {
        out->set_prc_type(std::to_string(basic->type));
        out->set_prc_name(recordText(basic->name));
        out->set_device_id(recordText(basic->deviceId));
        out->set_main_version(std::to_string(basic->majorVersion) + "." +
                              std::to_string(basic->minorVersion));
        out->set_device_temp(basic->deviceTemperature);
    }
    if (const auto* net = m_api.QRDProcessorVGetNetInfo(kDevice)) {
        out->set_ip_addr(PDCommon::formatIPAddressFromInt(net->ipAddress));
        std::string mac, ip;
        PDCommon::getDeviceInfo(mac, ip);
        out->set_mac_addr(mac);
    }
    encode(request, data);
}

void FunctionByQRDSdk::getScreenBasicInfo(int32_t ogId, ScreenBasicInfo& info) {
    searchDevice();
    if (!m_autoUpdate) {
        m_api.QRDProcessorVDetectBasicInfo(kDevice);
        m_api.QRDProcessorVDetectScreenGroupCountInfo(kDevice);
        m_api.QRDProcessorVDetectCurrentGroupTotalInfo(kDevice);
        m_api.QRDProcessorVDetectScreenStateInfo(kDevice, ogId);
    }
    if (const auto* state = m_api.QRDProcessorVGetScreenStateInfo(kDevice, ogId)) {
        info.set_test_mode(state->testMode);
        info.set_screen_off(state->screenOff != 0);
        info.set_lock_screen(state->lock != 0);
    } else {
        spdlog::warn("Get Screen State Info failed");
    }
    if (!m_autoUpdate) {
        m_api.QRDProcessorVDetectScreenGroupColorInfo(kDevice, ogId);
    }
    if (const auto* color = m_api.QRDProcessorVGetScreenGroupColorInfo(kDevice, ogId)) {
        info.set_brightness(color->brightness / kHundredths);
    } else {
        spdlog::warn("Get Screen Group Color Info failed");
    }
    if (!m_autoUpdate) {
        m_api.QRDProcessorVDetectScreenGroupNameInfo(kDevice, ogId);
    }
    if (const auto* name = m_api.QRDProcessorVGetScreenGroupNameInfo(kDevice, ogId)) {
        info.set_og_id(name->groupId);
        info.set_og_name(recordText(name->name));
    } else {
        spdlog::warn("Get Screen Group Name Info failed");
    }
    if (const auto* edid = m_api.QRDProcessorVGetScreenGroupEdidInfo(kDevice, ogId)) {
        info.set_width(edid->width);
        info.set_height(edid->height);
    } else {
        spdlog::warn("Get Screen Group EDID Info failed");
    }
}

void FunctionByQRDSdk::getOutputGroupInfo(std::string& data) {
    GetScreenBasicInfoRequest request;
    if (!decode(data, request)) {
        return;
    }
    const int32_t ogId = request.input_msg().og_id();
    auto* status = request.mutable_common_output_msg();
    if (!isScreenGroupExists(ogId)) {
        spdlog::error("Screen group ID {} does not exist", ogId);
        status->set_code(kPDCodeNotFound);
        status->set_message("Screen group not found");
    } else {
        ScreenBasicInfo info;
        info.set_og_id(-1);
        getScreenBasicInfo(ogId, info);
        *request.mutable_output_msg() = info;
        status->set_code(kPDCodeSuccess);
        status->set_message(kSuccessText);
    }
    encode(request, data);
}

void FunctionByQRDSdk::getAllScreenBasicInfo(std::vector<ScreenBasicInfo>& list) {
    std::vector<int32_t> ids;
    if (!screenGroupIds(ids)) {
        return;
    }
    list.assign(ids.size(), ScreenBasicInfo());
    for (size_t i = 0; i < ids.size(); ++i) {
        auto& info = list[i];
        getScreenBasicInfo(ids[i], info);
        spdlog::info(
            "ogId: {}, Name: {}, TestMode: {}, IsOff: {}, IsLocked: {}, Brightness: {}, Width: {}, Height: "
            "{}",
            ids[i], info.og_name(), info.test_mode(), info.screen_off(), info.lock_screen(),
            info.brightness(), info.width(), info.height());
    }
    std::stable_sort(list.begin(), list.end(), [](const ScreenBasicInfo& a, const ScreenBasicInfo& b) {
        return a.og_id() < b.og_id();
    });
    spdlog::debug("Total screen groups info retrieved: {}", list.size());
}

void FunctionByQRDSdk::getOutputGroupInfoList(std::string& data) {
    GetAllScreenBasicInfoRequest request;
    if (!decode(data, request)) {
        return;
    }
    std::vector<ScreenBasicInfo> list;
    getAllScreenBasicInfo(list);
    auto* out = request.mutable_output_msg();
    if (list.empty()) {
        spdlog::warn("No screen basic info found");
    }
    for (const auto& info : list) {
        *out->add_screen_basic_info_list() = info;
    }
    encode(request, data);
}

template <class Req, class Fill>
void FunctionByQRDSdk::colorQuery(std::string& data, Fill fill) {
    Req request;
    if (!decode(data, request)) {
        return;
    }
    searchDevice();
    const int32_t ogId = request.input_msg().og_id();
    if (!m_autoUpdate) {
        m_api.QRDProcessorVDetectScreenGroupColorInfo(kDevice, ogId);
    }
    auto* out = request.mutable_output_msg();
    out->set_og_id(ogId);
    if (const auto* color = m_api.QRDProcessorVGetScreenGroupColorInfo(kDevice, ogId)) {
        fill(*color, *out);
    }
    encode(request, data);
}

void FunctionByQRDSdk::getBrightness(std::string& data) {
    colorQuery<GetScreenBrightnessRequest>(data, [](const SVScreenGroupColorInfo& color, auto& out) {
        out.set_brightness(color.brightness / kHundredths);
    });
}

void FunctionByQRDSdk::getColorTemperature(std::string& data) {
    colorQuery<GetScreenColorTemperatureRequest>(data, [](const SVScreenGroupColorInfo& color, auto& out) {
        out.set_color_temperature(color.colorTemperature);
        out.set_enable(color.colorTemperatureSwitch != 0);
    });
}

void FunctionByQRDSdk::getScreenLock(std::string& data) {
    GetScreenLockRequest request;
    if (!decode(data, request)) {
        return;
    }
    searchDevice();
    const int32_t ogId = request.input_msg().og_id();
    // The requested group's own state is refreshed: the whole-group detection only reads group 0.
    if (!m_autoUpdate) {
        m_api.QRDProcessorVDetectScreenStateInfo(kDevice, ogId);
    }
    auto* out = request.mutable_output_msg();
    out->set_og_id(ogId);
    const auto* state = m_api.QRDProcessorVGetScreenStateInfo(kDevice, ogId);
    out->set_flag(state != nullptr && state->lock != 0);
    encode(request, data);
}

void FunctionByQRDSdk::getPreset(std::string& data) {
    GetPresetInfoRequest request;
    if (!decode(data, request)) {
        return;
    }
    searchDevice();
    const int32_t ogId = request.input_msg().og_id();
    if (!m_autoUpdate) {
        m_api.QRDProcessorVDetectScreenGroupPresetSceneCount(kDevice, ogId);
        m_api.QRDProcessorVDetectScreenGroupPresetSceneName(kDevice, ogId);
    }
    const auto* scenes = m_api.QRDProcessorVGetSceneCountInfo(kDevice, ogId);
    if (scenes == nullptr) {
        spdlog::error("Failed to get scene count info for ogId: {}", ogId);
        return;
    }
    spdlog::info("GroupIndex: {}, SceneSum: {}", scenes->groupIndex, scenes->sceneCount);
    auto* out = request.mutable_output_msg();
    out->set_og_id(ogId);
    out->set_support_max_preset_count(kSupportMaxPresetCount);
    const int32_t count =
        std::min({static_cast<int32_t>(scenes->sceneCount), kSupportMaxPresetCount, kQrdMaxScenes});
    for (int32_t i = 0; i < count; ++i) {
        const int32_t scene = scenes->sceneIds[i];
        auto* preset = out->add_preset_info_list();
        preset->set_preset_index(scene);
        std::string name = "Scene_" + std::to_string(scene);
        if (const auto* stored = m_api.QRDProcessorVGetScreenGroupSceneNameInfo(kDevice, ogId, scene)) {
            auto text = recordText(stored->name);
            if (!text.empty()) {
                name = trimTrailingSpaces(text);
            }
        }
        preset->set_preset_name(name);
        preset->set_save_color_brightness(
            m_api.QRDProcessorVGetIsScenePresetColorBright(kDevice, ogId, scene));
    }
    encode(request, data);
}

void FunctionByQRDSdk::getAllInputSourceInfo(std::vector<InputSourceInfo>& list) {
    searchDevice();
    if (!m_autoUpdate && m_api.QRDProcessorVDetectAllInputVideoInfo(kDevice) != QRD_OK) {
        spdlog::warn("Failed to detect all input video info");
        return;
    }
    int32_t slots[kQrdMaxBoardSlots] = {};
    int32_t slotCount = 0;
    if (m_api.QRDProcessorVGetBoardSlotNumIndexBySlotClass(kDevice, slots, &slotCount, kSlotClassInput,
                                                           false) != QRD_OK) {
        spdlog::warn("Failed to get input board slot numbers");
        return;
    }
    list.clear();
    slotCount = std::clamp(slotCount, 0, kQrdMaxBoardSlots);
    for (int32_t s = 0; s < slotCount; ++s) {
        const int32_t slot = slots[s];
        const int32_t sources = m_api.QRDProcessorVGetBoardVideoCount(kDevice, slot);
        if (sources <= 0) {
            spdlog::warn("No input sources found on board slotNum: {}", slot);
            continue;
        }
        if (!m_autoUpdate && m_api.QRDProcessorVDetectInputVideoSignalInfo(kDevice, slot) != QRD_OK) {
            continue;
        }
        for (int32_t i = 0; i < sources; ++i) {
            const auto* signal = m_api.QRDProcessorVGetInputVideoSignalInfo(kDevice, slot, i);
            if (signal == nullptr) {
                spdlog::warn("Failed to get input video signal info for slotNum: {}, sourceIndex: {}", slot,
                             i);
                continue;
            }
            const uint32_t type = static_cast<uint32_t>(signal->mark.sourceType) & kSourceTypeMask;
            if (std::find(std::begin(kHiddenSourceTypes), std::end(kHiddenSourceTypes), type) !=
                std::end(kHiddenSourceTypes)) {
                continue;
            }
            if (signal->displayMark == 0) {
                spdlog::warn("Input source not marked for display, skipping: slotNum={}, sourceIndex={}",
                             slot, i);
                continue;
            }
            InputSourceInfo info;
            info.set_source_type(sourceTypeToString(signal->mark.sourceType));
            info.set_connected(signal->signal != 0);
            info.set_width(signal->width);
            info.set_height(signal->height);
            info.set_refresh_rate(signal->refreshRate / kHundredths);
            info.set_color_depth(signal->colorDepth);
            info.set_color_space(colorSpaceToString(signal->colorSpace));
            info.set_signal_status(signal->signal == 0        ? kSignalNone
                                   : signal->signalError == 0 ? kSignalNormal
                                                              : kSignalAbnormal);
            auto* mark = info.mutable_video_mark();
            mark->set_slot_num(signal->mark.slotNum);
            mark->set_board_type(signal->mark.boardType);
            mark->set_board_index(signal->mark.boardIndex);
            mark->set_source_type(signal->mark.sourceType);
            mark->set_source_index(signal->mark.sourceIndex);
            mark->set_source_type_index(signal->mark.sourceTypeIndex);
            mark->set_cut_id(signal->mark.cutId);
            list.push_back(std::move(info));
        }
    }
    spdlog::debug("Total input sources retrieved: {}", list.size());
}

void FunctionByQRDSdk::getInputSources(std::string& data) {
    GetInputSourcesRequest request;
    if (!decode(data, request)) {
        return;
    }
    auto* out = request.mutable_output_msg();
    out->set_code(kPDCodeSuccess);
    out->set_message(kSuccessText);
    std::vector<InputSourceInfo> list;
    getAllInputSourceInfo(list);
    if (list.empty()) {
        spdlog::warn("No input sources found");
    } else {
        for (const auto& info : list) {
            *out->add_sources() = info;
        }
        spdlog::debug("Total input sources retrieved: {}", list.size());
    }
    spdlog::debug("Response code: {}", out->code());
    encode(request, data);
}
