// The player-box half of the search: the JSON probe on port 9041 and the HTTP query of the boxes
// the previous search knew.
#include <arpa/inet.h>
#include <json/json.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "platform/LogCrossPlatform.h"
#include "platform/SocketPlatform.h"
#include "transport/DeviceDiscovery.h"
#include "transport/DeviceManager.h"
#include "transport/HttpClient.h"
#include "transport/QrdPorts.h"

namespace {
std::mutex g_lastLock;
std::vector<SPlayBoxDiscoveryInfo> g_lastPlayBoxes;

template <size_t N>
void copyText(char (&field)[N], const std::string& text) {
    const size_t n = std::min(text.size(), N - 1);
    std::memcpy(field, text.data(), n);
    field[n] = '\0';
}

std::string dotted(unsigned int address) {
    char text[INET_ADDRSTRLEN] = {0};
    in_addr a{};
    a.s_addr = address;
    ::inet_ntop(AF_INET, &a, text, sizeof(text));
    return text;
}

// Members of the wrong type read as empty (the reply is then mostly ignored, never thrown on).
std::string textMember(const Json::Value& object, const char* name) {
    const Json::Value& v = object[name];
    return v.isString() ? v.asString() : std::string();
}
}  // namespace

SPlayBoxDiscoveryInfo::SPlayBoxDiscoveryInfo() {
    copyText(szTerminalName, kDefaultTerminalName);
    copyText(szPassword, playbox::defaultPassword());
}

std::string playbox::defaultPassword() {
    const char* setting = std::getenv("QRD_PLAYBOX_PASSWORD");
    return setting != nullptr && *setting != '\0' ? setting : kDefaultPassword;
}

bool playbox::usesProtocolZ(const std::string& model) {
    const char* setting = std::getenv("QRD_PLAYBOX_Z_MODELS");
    if (model.empty() || setting == nullptr) {
        return false;
    }
    std::istringstream list(setting);
    std::string name;
    while (std::getline(list, name, ',')) {
        if (name == model) {
            return true;
        }
    }
    return false;
}

unsigned int CDeviceDiscovery::PLAYBOX_USBIP() {
    return static_cast<unsigned int>(::inet_addr(playbox::kUsbAddressText));
}

std::vector<SPlayBoxDiscoveryInfo> CDeviceDiscovery::LastPlayBoxes() {
    std::lock_guard<std::mutex> lock(g_lastLock);
    return g_lastPlayBoxes;
}

uint32_t CDeviceDiscovery::UDPDiscoveryUseJson(const std::vector<std::string>& locals) {
    if (locals.empty()) {
        return 1;
    }
    std::vector<std::unique_ptr<CSocketPlatform>> sockets;
    const std::string probe = playbox::kProbeText;
    bool anySent = false;
    for (const auto& local : locals) {
        auto s = std::make_unique<CSocketPlatform>();
        s->CreateUDPClient(0xFFFFFFFFul, CSocketPlatform::Htons(qrdports::playBoxJsonUdp()),
                           CSocketPlatform::Inet_aton(local.c_str()), 0);
        s->SetBroadcast(true);
        anySent |= s->SendTo(probe.data(), static_cast<int>(probe.size())) == static_cast<int>(probe.size());
        sockets.push_back(std::move(s));
    }
    if (!anySent) {
        return playbox::kProbeNotSent;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(playbox::kRepliesSettleMs));
    for (auto& s : sockets) {
        s->SetRecvTimeout(playbox::kReplyTimeoutMs);
        int shortReplies = 0;
        for (;;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(playbox::kReplyPauseMs));
            char buffer[playbox::kReplyBuffer] = {0};
            sockaddr_in sender{};
            const int n = s->RecvFrom(buffer, static_cast<int>(playbox::kReplyBuffer) - 1, sender);
            if (n <= 0) {
                break;
            }
            if (n < playbox::kMinReply) {
                if (++shortReplies >= playbox::kShortRepliesLimit) {
                    break;
                }
                continue;
            }
            buffer[n] = '\n';
            Js_ParseData(buffer, n + 1, sender.sin_addr.s_addr);
        }
    }
    return m_vecDeviceInfos.empty() ? playbox::kNoBoxes : 0;
}

int CDeviceDiscovery::Js_ParseData(const char* text, int length, unsigned int source) {
    std::string rest(text, static_cast<size_t>(std::max(length, 0)));
    int type = 0;
    for (;;) {
        const size_t end = rest.find('\n');
        if (end == std::string::npos) {
            break;
        }
        Json::Value object;
        Json::CharReaderBuilder builder;
        std::string errors;
        std::istringstream in(rest.substr(0, end));
        if (!Json::parseFromStream(builder, in, &object, &errors) || !object.isObject()) {
            break;
        }
        type = object["mType"].isInt() ? object["mType"].asInt() : 0;
        if (type == playbox::kTerminalType) {
            Js_ParseData_ResponseFindTeminals(&object, source, false);
        }
        if (end + 1 >= rest.size()) {
            break;
        }
        rest = rest.substr(end + 1);
    }
    return type;
}

void CDeviceDiscovery::Js_ParseData_ResponseFindTeminals(const void* reply, unsigned int address,
                                                         bool fromHttp) {
    const Json::Value& object = *static_cast<const Json::Value*>(reply);
    std::string password, name, model, serial, version;
    if (!fromHttp) {
        password = textMember(object, "password");
        name = textMember(object, "terminateName");
        model = textMember(object, "modelName");
        serial = textMember(object, "serial");
        version = textMember(object, "imgVersion");
    } else {
        for (const auto& last : LastPlayBoxes()) {
            if (::inet_addr(last.szIPAddr) == address) {
                password = last.szPassword;
                name = last.szTerminalName;
                model = last.szModel;
                serial = last.szSerial;
                version = last.szImgVersion;
                break;
            }
        }
        if (object["name"].isString()) {
            name = object["name"].asString();
        }
        if (object["model"].isString()) {
            model = object["model"].asString();
        }
    }
    const unsigned int usb = PLAYBOX_USBIP();
    for (SDeviceInfo* r : m_vecDeviceInfos) {
        if (r == nullptr) {
            continue;
        }
        if (r->nIPAddr == address) {
            r->playBoxInfo.bRepeated = 1;
            return;
        }
        const std::string known(r->playBoxInfo.szSerial,
                                strnlen(r->playBoxInfo.szSerial, sizeof(r->playBoxInfo.szSerial)));
        if (!serial.empty() && serial.substr(0, sizeof(r->playBoxInfo.szSerial)) == known) {
            if (address == usb || r->nIPAddr == usb) {
                r->nIPAddr = usb;
                r->playBoxInfo.nIPAddr = usb;
                copyText(r->playBoxInfo.szIPAddr, playbox::kUsbAddressText);
                r->playBoxInfo.bUSBConnected = 1;
                r->playBoxInfo.bRepeated = 1;
            }
            return;
        }
    }
    auto* r = new SDeviceInfo();
    r->nPort = 0;
    copyText(r->playBoxInfo.szPassword, password);
    copyText(r->playBoxInfo.szTerminalName, name);
    copyText(r->playBoxInfo.szModel, model);
    copyText(r->playBoxInfo.szSerial, serial);
    copyText(r->playBoxInfo.szImgVersion, version);
    copyText(r->playBoxInfo.szIPAddr, dotted(address));
    r->eCnntType = CDeviceManager::getInstance()->GetbEnableStarNet() ? CNNT_TCP_STAR : CNNT_TCP;
    r->nIPAddr = address;
    r->playBoxInfo.nIPAddr = address;
    r->nPlayBox = 1;
    r->ePrcClass = playbox::usesProtocolZ(r->playBoxInfo.szModel) ? PRC_CLASS_Z : PRC_CLASS_S;
    r->playBoxInfo.bUSBConnected = address == usb ? 1 : 0;
    m_vecDeviceInfos.push_back(r);
}

uint32_t CDeviceDiscovery::HttpDiscoveryUseJson(const std::vector<unsigned int>& addresses) {
    for (unsigned int address : addresses) {
        const bool known =
            std::any_of(m_vecDeviceInfos.begin(), m_vecDeviceInfos.end(),
                        [&](const SDeviceInfo* r) { return r != nullptr && r->nIPAddr == address; });
        if (address == PLAYBOX_USBIP() || known) {
            continue;
        }
        DetectPlayBoxByHttp(address);
    }
    return 0;
}

void CDeviceDiscovery::DetectPlayBoxByHttp(unsigned int address) {
    const std::string url = "http://" + dotted(address) + playbox::kBasicInfoPath;
    try {
        HttpClient client;
        const uint16_t port = qrdports::playBoxHttp();
        HttpClient::Response answer = client.Get(url, {{"Content-Type", "application/json"}},
                                                 port == qrdports::kPlayBoxHttp ? 0 : port);
        // The body may hold device facts: only its size goes to the log.
        qrdlog(0, "[CDeviceDiscovery::DetectPlayBoxByHttp] Detect play box answer (http): %zu bytes.",
               answer.body.size());
        Js_ParseData_HttpDetectDevice(answer.body, address);
    } catch (const std::exception& e) {
        qrdlog(3, "[CDeviceDiscovery::DetectPlayBoxByHttp] Detect play box error (http): %s.", e.what());
    }
}

void CDeviceDiscovery::Js_ParseData_HttpDetectDevice(const std::string& body, unsigned int address) {
    Json::Value object;
    Json::CharReaderBuilder builder;
    std::string errors;
    std::istringstream in(body);
    if (!Json::parseFromStream(builder, in, &object, &errors) || !object.isObject()) {
        qrdlog(0, "[CDeviceDiscovery::Js_ParseData_HttpDetectDevice] Parse json data failed.");
        return;
    }
    Js_ParseData_ResponseFindTeminals(&object, address, true);
}

void CDeviceDiscovery::rememberPlayBoxes(const std::vector<SPlayBoxDiscoveryInfo>& boxes) {
    std::lock_guard<std::mutex> lock(g_lastLock);
    g_lastPlayBoxes = boxes;
}
