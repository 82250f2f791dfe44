#include "transport/DeviceDiscovery.h"

#include <arpa/inet.h>
#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <syslog.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/LogCrossPlatform.h"
#include "platform/SocketPlatform.h"
#include "platform/USBPlatform.h"
#include "receiver/ProgressWatcher.h"
#include "transport/CmdAnalysisProtocolV.h"
#include "transport/CmdAnalysisProtocolZ.h"
#include "transport/DetectRecords.h"
#include "transport/DeviceChainIOTCP.h"
#include "transport/DeviceChainIOTCPNew.h"
#include "transport/DeviceChainIOTCPOld.h"
#include "transport/DeviceChainIOUDP.h"
#include "transport/DeviceChainIOUSB.h"
#include "transport/DeviceManager.h"
#include "transport/QrdPorts.h"

using namespace discovery;

std::atomic<bool> CDeviceDiscovery::m_bUseLoopbackIP{false};

namespace {
constexpr EnOperator kOpVDetect = 0x80AB;
constexpr uint8_t kZDetectCommand = 0x01;
constexpr uint8_t kZAnswerMark = 0xF1;
constexpr uint8_t kSAnswerMark = 0xAA;
constexpr uint32_t kSAnswerSize = SSCDetectBack::kSize;
constexpr uint32_t kSOffStarNet = 138;
constexpr uint8_t kZSignature[] = {0x13, 0x35, 0x57, 0x79, 0x14, 0x25, 0x36, 0x47};
constexpr uint32_t kSOffSignature = 4;
constexpr uint32_t kZOffLength = 2;
constexpr uint32_t kZHeadSize = 4;
constexpr uint32_t kClassMaskSZ = 3;
constexpr uint32_t kClassMaskV = PRC_CLASS_V;
constexpr unsigned int kBroadcast = 0xFFFFFFFF;
constexpr int kUsbKindSender = 3;
constexpr int kUsbKindProcessor = 4;

void sleepMs(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

bool isTcp(uint32_t type) {
    return type == CNNT_TCP || type == CNNT_TCP_STAR;
}

uint32_t toNoStar(uint32_t type) {
    return type == CNNT_TCP_STAR ? CNNT_TCP : (type == CNNT_UDP_STAR ? CNNT_UDP : type);
}

bool failed(uint32_t status) {
    return static_cast<int32_t>(status) < 0;
}
}  // namespace

bool SDeviceInfo::operator==(const SDeviceInfo& o) const {
    if (this == &o) {
        return true;
    }
    return eCnntType == o.eCnntType && ePrcClass == o.ePrcClass && nPlayBox == o.nPlayBox &&
           nPrcType == o.nPrcType && nIPAddr == o.nIPAddr && nPort == o.nPort && pChainIO == o.pChainIO &&
           std::memcmp(wszUSBPath, o.wszUSBPath, sizeof(wszUSBPath)) == 0;
}

CDeviceDiscovery::~CDeviceDiscovery() {
    // Records never handed over are the search's own, and so are the links it opened for them: a
    // search whose records nobody takes must not leave links (and their threads) running.
    for (SDeviceInfo* r : m_vecDeviceInfos) {
        if (r != nullptr && m_createdLinks.count(r->pChainIO) != 0) {
            delete r->pChainIO;
        }
        delete r;
    }
}

void CDeviceDiscovery::report(int percent) {
    if (m_pWatcher == nullptr || m_pWatcher->pSink == nullptr) {
        return;
    }
    m_pWatcher->pSink->OnProgress(0, 0, 0, static_cast<float>(std::min(percent, 99)));
}

uint32_t CDeviceDiscovery::DiscoveryDevice(SProgressWatcherEx2* watcher) {
    m_pWatcher = watcher;
    m_vecRepeatIPs.clear();
    uint32_t usb = kUsbFailed;
    uint32_t net = kNetFailed;
    switch (CDeviceManager::getInstance()->GetDetectStrategy()) {
        case DETECT_USB_THEN_NET:
            m_nSearchMode = 1;
            usb = DoUSBDiscovery();
            if (failed(usb)) {
                net = DoNetDiscovery();
            }
            break;
        case DETECT_USB_AND_NET:
            m_nSearchMode = 2;
            usb = DoUSBDiscovery();
            net = DoNetDiscovery();
            break;
        case DETECT_MANUAL:
            DoManualIPDiscovery();
            break;
        case DETECT_USB_ONLY:
            usb = DoUSBDiscovery();
            break;
        default:
            break;
    }
    if (failed(usb) && failed(net)) {
        return kNothingFound;
    }
    if (failed(usb)) {
        return kUsbFailed;
    }
    return failed(net) ? kNetFailed : 0;
}

uint32_t CDeviceDiscovery::DiscoveryNetSender() {
    m_vecRepeatIPs.clear();
    return DoNetDiscovery();
}

uint32_t CDeviceDiscovery::DiscoveryUSBSender() {
    m_vecRepeatIPs.clear();
    return DoUSBDiscovery();
}

bool CDeviceDiscovery::IsExistSupportPrcConnect() {
    CDeviceManager* manager = CDeviceManager::getInstance();
    const EnDetectStrategy strategy = manager->GetDetectStrategy();
    if (strategy == DETECT_MANUAL) {
        return false;
    }
    const auto supported = manager->GetSupportPrcType();
    auto anySupported = [&] {
        return std::any_of(m_vecDeviceInfos.begin(), m_vecDeviceInfos.end(),
                           [&](const SDeviceInfo* r) { return supported.count(r->nPrcType) != 0; });
    };
    bool found = false;
    if (DoUSBDiscovery() == 0 && (strategy == DETECT_USB_THEN_NET || strategy == DETECT_USB_ONLY)) {
        found = anySupported();
        if (found || strategy == DETECT_USB_ONLY) {
            return found;
        }
    }
    if (DoNetDiscovery() != 0) {
        return found;
    }
    return anySupported();
}

uint32_t CDeviceDiscovery::DoUSBDiscovery() {
    int kind = 0;
    if (CUSBPlatform::IsSenderUSBConnected()) {
        kind = kUsbKindSender;
    } else if (CUSBPlatform::IsProcessorUSBConnected()) {
        kind = kUsbKindProcessor;
    } else {
        return kNoUsbDevice;
    }
    std::vector<uint8_t> path(usblink::kPathBytes, 0);
    uint32_t result = kUsbFailed;
    const int start = m_pWatcher != nullptr ? m_pWatcher->nStart : 0;
    const int range = m_pWatcher != nullptr ? m_pWatcher->nEnd - start : 0;
    const int to = m_nSearchMode == 1 ? start + range : start + range / 2;
    report(start);
    if ((CDeviceManager::getInstance()->GetTargetDevice() & 1) != 0) {
        bool created = false;
        m_pChainIO = CDeviceManager::getInstance()->GetDeviceChainIO(
            CNNT_USB, 0, static_cast<uint32_t>(kind), 0, path.data(), static_cast<int>(path.size()));
        if (m_pChainIO == nullptr) {
            m_pChainIO = new CDeviceChainIOUSB(kind, reinterpret_cast<const wchar_t*>(path.data()),
                                               static_cast<int>(path.size()));
            created = true;
            if (!m_pChainIO->IsOpen()) {
                delete m_pChainIO;
                m_pChainIO = nullptr;
                return kNoUsbDevice;
            }
        }
        auto* record = new SDeviceInfo();
        if (kind == kUsbKindProcessor) {
            record->ePrcClass = PRC_CLASS_V;
            result = DoProcessorBasicDetect(record);
        } else {
            result = DoSenderSimpleDetect(record);
        }
        if (!failed(result)) {
            record->eCnntType = CNNT_USB;
            record->pChainIO = m_pChainIO;
            if (created) {
                m_createdLinks.insert(m_pChainIO);
            }
            std::memcpy(record->wszUSBPath, path.data(), sizeof(record->wszUSBPath));
            m_vecDeviceInfos.push_back(record);
        } else {
            if (created) {
                delete m_pChainIO;
            }
            delete record;
        }
        m_pChainIO = nullptr;
    }
    report(std::min(to, 99));
    dropRecordsWithoutLink();
    return result;
}

uint32_t CDeviceDiscovery::GetAllHostIPAddress(std::vector<std::string>& out) {
    out.clear();
    if (GetUseLoopbackIP()) {
        out.emplace_back("127.0.0.1");
        syslog(LOG_DEBUG, "qrddevice: use local loopback address(127.0.0.1)");
        return 0;
    }
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return kNoLocalAddress;
    }
    ifreq entries[kIfConfEntries];
    ifconf conf{};
    conf.ifc_len = sizeof(entries);
    conf.ifc_req = entries;
    if (::ioctl(fd, SIOCGIFCONF, &conf) == 0) {
        const int n = conf.ifc_len / static_cast<int>(sizeof(ifreq));
        for (int i = 0; i < n && i < kIfConfEntries; ++i) {
            char text[INET_ADDRSTRLEN] = {0};
            const auto* a = reinterpret_cast<const sockaddr_in*>(&entries[i].ifr_addr);
            ::inet_ntop(AF_INET, &a->sin_addr, text, sizeof(text));
            syslog(LOG_DEBUG, "qrddevice: interfaceIndex %d: %s", i, text);
            out.emplace_back(text);
        }
    }
    ::close(fd);
    return out.empty() ? kNoLocalAddress : 0;
}

bool CDeviceDiscovery::AnalysisData(const uint8_t* reply, int length, unsigned int source, bool manualOnly) {
    if (reply == nullptr || length < static_cast<int>(kReplyMinSize) || source == 0) {
        return false;
    }
    // Short replies read as zero past their end.
    uint8_t bytes[kProbeSize] = {0};
    std::memcpy(bytes, reply, std::min<size_t>(static_cast<size_t>(length), sizeof(bytes)));
    if (bytes[0] != kReplyMark || bytes[kReplyOffVersion] != kReplyVersion) {
        return false;
    }
    if (std::find(m_vecRepeatIPs.begin(), m_vecRepeatIPs.end(), source) != m_vecRepeatIPs.end()) {
        return false;
    }
    auto known = std::find_if(m_vecDeviceInfos.begin(), m_vecDeviceInfos.end(),
                              [&](const SDeviceInfo* r) { return r->nIPAddr == source; });
    if (known != m_vecDeviceInfos.end()) {
        // Two devices on one address answer one probe twice; the same device heard again through
        // another probe (another local address) is no conflict.
        if (m_probeSources.count(source) != 0) {
            m_vecRepeatIPs.push_back(source);
            delete *known;
            m_vecDeviceInfos.erase(known);
        } else {
            m_probeSources.insert(source);
        }
        return false;
    }
    if (manualOnly) {
        std::vector<unsigned int> manual;
        CDeviceManager::getInstance()->GetManualSpecifyIPs(manual);
        if (std::find(manual.begin(), manual.end(), source) == manual.end()) {
            return false;
        }
    }
    const uint8_t kind = bytes[kReplyOffDeviceKind];
    const int target = CDeviceManager::getInstance()->GetTargetDevice();
    if (((kind == kKindSender || kind == kKindV) && (target & 1) == 0) ||
        (kind == kKindPlayBox && (target & 2) == 0)) {
        return false;
    }
    const bool star = CDeviceManager::getInstance()->GetbEnableStarNet();
    auto* record = new SDeviceInfo();
    record->nPort = 0;
    record->playBoxInfo = SPlayBoxDiscoveryInfo();
    record->ePrcClass = 0;
    record->nIPAddr = source;
    record->eCnntType =
        bytes[kReplyOffLinkKind] == 1 ? (star ? CNNT_TCP_STAR : CNNT_TCP) : (star ? CNNT_UDP_STAR : CNNT_UDP);
    if (kind == kKindPlayBox) {
        record->ePrcClass = PRC_CLASS_Z;
        record->nPlayBox = 1;
    } else if (kind == kKindV) {
        record->ePrcClass = PRC_CLASS_V;
    }
    m_vecDeviceInfos.push_back(record);
    m_probeSources.insert(source);
    return true;
}

bool CDeviceDiscovery::UDPDiscovery(const char* local, unsigned int target, uint16_t port, bool manualOnly,
                                    bool retry) {
    const int attempts = retry ? kProbeAttempts : 1;
    bool accepted = false;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (attempt > 0) {
            sleepMs(kRetryPauseMs);
        }
        CSocketPlatform socket;
        socket.SetBlock(true);
        const unsigned long to = target == 0 ? kBroadcast : target;
        if (!socket.CreateUDPClient(to, CSocketPlatform::Htons(port), CSocketPlatform::Inet_aton(local), 0)) {
            return false;
        }
        socket.SetBroadcast(true);
        uint8_t probe[kProbeSize] = {0};
        std::memcpy(probe, kProbeHead, sizeof(kProbeHead));
        if (socket.SendTo(reinterpret_cast<const char*>(probe), kProbeSize) <= 0) {
            return false;
        }
        BeginProbe();
        sleepMs(kProbeSettleMs);
        socket.SetBlock(false);
        int idle = 0;
        accepted = false;
        while (idle < kIdlePollsToStop) {
            sleepMs(kPollPauseMs);
            socket.SetRecvTimeout(kPollTimeoutMs);
            uint8_t reply[kProbeSize] = {0};
            sockaddr_in sender{};
            int n = socket.RecvFrom(reinterpret_cast<char*>(reply), kProbeSize, sender);
            if (n < 1) {
                ++idle;
                continue;
            }
            idle = 0;
            accepted = AnalysisData(reply, n, sender.sin_addr.s_addr, manualOnly);
        }
        if (accepted || !retry) {
            return accepted;
        }
    }
    return accepted;
}

uint32_t CDeviceDiscovery::DoFindNetDevice(unsigned int address, bool manualOnly) {
    std::vector<std::string> locals;
    uint32_t status = GetAllHostIPAddress(locals);
    if (failed(status)) {
        return status;
    }
    if ((CDeviceManager::getInstance()->GetTargetDevice() & 2) != 0) {
        UDPDiscoveryUseJson(locals);
        std::vector<unsigned int> known;
        for (const auto& box : LastPlayBoxes()) {
            known.push_back(static_cast<unsigned int>(::inet_addr(box.szIPAddr)));
        }
        status = HttpDiscoveryUseJson(known);
        if (failed(status)) {
            return status;
        }
        return m_vecDeviceInfos.empty() ? kNetFailed : 0;
    }
    const int start = m_pWatcher != nullptr ? m_pWatcher->nStart : 0;
    const int range = m_pWatcher != nullptr ? m_pWatcher->nEnd - start : 0;
    const int from = m_nSearchMode == 1 ? start : start + range / 2;
    const int to = m_nSearchMode == 1 ? start + range / 2 : start + range * 3 / 4;
    report(from);
    for (size_t i = 0; i < locals.size(); ++i) {
        UDPDiscovery(locals[i].c_str(), address, qrdports::discoveryUdp(), manualOnly, false);
        report(from +
               static_cast<int>((to - from) * static_cast<double>(i) / static_cast<double>(locals.size())));
    }
    report(to);
    return m_vecDeviceInfos.empty() ? kNetFailed : 0;
}

uint32_t CDeviceDiscovery::DoFindNetDevice(unsigned int address, int port, int /*from*/, int /*to*/) {
    std::vector<std::string> locals;
    uint32_t status = GetAllHostIPAddress(locals);
    if (failed(status)) {
        return status;
    }
    for (const auto& local : locals) {
        UDPDiscovery(local.c_str(), address, static_cast<uint16_t>(port), false, true);
    }
    return m_vecDeviceInfos.empty() ? kNetFailed : 0;
}

uint32_t CDeviceDiscovery::DoNetDiscovery() {
    uint32_t status = DoFindNetDevice(0, false);
    std::vector<SPlayBoxDiscoveryInfo> boxes;
    rememberPlayBoxes(boxes);
    if (failed(status)) {
        return status;
    }
    for (SDeviceInfo* r : m_vecDeviceInfos) {
        if (r != nullptr && r->nPlayBox == 1) {
            boxes.push_back(r->playBoxInfo);
        }
    }
    linkAndDetectAll(false, false);
    rememberPlayBoxes(boxes);
    return 0;
}

uint32_t CDeviceDiscovery::DoManualIPDiscovery() {
    DoFindNetDevice(0, true);
    std::vector<unsigned int> manual;
    CDeviceManager::getInstance()->GetManualSpecifyIPs(manual);
    for (unsigned int address : manual) {
        DoFindNetDevice(address, true);
    }
    linkAndDetectAll(true, false);
    return 0;
}

uint32_t CDeviceDiscovery::DiscoverySpecialDevice(const unsigned int* addresses, const int* ports, int count,
                                                  ICustomProgressbar* /*bar*/) {
    m_bFinished = false;
    for (int i = 0; addresses != nullptr && ports != nullptr && i < count; ++i) {
        DoFindNetDevice(addresses[i], ports[i], 0, 0);
    }
    linkAndDetectAll(false, true);
    m_bFinished = true;
    return 0;
}

void CDeviceDiscovery::linkAndDetectAll(bool manualSearch, bool givenAddresses) {
    for (SDeviceInfo* record : m_vecDeviceInfos) {
        if (record != nullptr && record->nIPAddr != 0) {
            linkAndDetect(record, manualSearch, givenAddresses);
        }
    }
    dropRecordsWithoutLink();
}

void CDeviceDiscovery::linkAndDetect(SDeviceInfo* record, bool manualSearch, bool givenAddresses) {
    const bool v = record->ePrcClass == PRC_CLASS_V;
    const uint32_t mask = v ? kClassMaskV : kClassMaskSZ;
    const uint16_t port = isTcp(record->eCnntType) ? qrdports::processorTcp() : qrdports::discoveryUdp();
    auto detect = [&](SDeviceInfo* r) { return v ? DoProcessorBasicDetect(r) : DoSenderSimpleDetect(r); };
    m_pChainIO = CDeviceManager::getInstance()->GetDeviceChainIO(record->eCnntType, record->nIPAddr, mask,
                                                                 port, nullptr, 0);
    if (m_pChainIO != nullptr) {
        if (!failed(detect(record))) {
            record->pChainIO = m_pChainIO;
        }
        return;
    }
    CDeviceChainIO* link = nullptr;
    const bool tcp = isTcp(record->eCnntType);
    if (record->nPlayBox == 1 && !givenAddresses && tcp && !(manualSearch && record->eCnntType != CNNT_TCP)) {
        if (record->ePrcClass == PRC_CLASS_Z) {
            link = new CDeviceChainIOTCP(PRC_CLASS_Z, record->nIPAddr, port);
        } else {
            link = new CDeviceChainIOTCPOld(record->nIPAddr, port);
        }
    } else if (v) {
        link =
            tcp ? static_cast<CDeviceChainIO*>(new CDeviceChainIOTCPNew(kClassMaskV, record->nIPAddr, port))
                : new CDeviceChainIOUDP(record->nIPAddr, port);
    } else if (tcp) {
        link = (manualSearch || givenAddresses)
                   ? static_cast<CDeviceChainIO*>(new CDeviceChainIOTCP(kClassMaskSZ, record->nIPAddr, port))
                   : new CDeviceChainIOTCPNew(kClassMaskSZ, record->nIPAddr, port);
    } else {
        link = new CDeviceChainIOUDP(record->nIPAddr, port);
    }
    m_pChainIO = link;
    if (link->IsOpen() && !failed(detect(record))) {
        record->pChainIO = link;
        m_createdLinks.insert(link);
    } else {
        delete link;
    }
    m_pChainIO = nullptr;
}

void CDeviceDiscovery::SendAndReceiveData(CSendCmdReceiveData& record) {
    SemaphoreInit();
    m_pChainIO->SetNotifyCallback(this);
    if (m_pChainIO->WriteRead(&record)) {
        SemaphoreIncrease();
        ThreadWaitNotify();
    }
    m_pChainIO->CancelNotifyCallback();
}

uint32_t CDeviceDiscovery::DoProcessorBasicDetect(SDeviceInfo* record) {
    if (record == nullptr) {
        return kBadRecord;
    }
    SCreateSetInfo info;
    info.prcClass = PRC_CLASS_V;
    CCmdAnalysisProtocolV packer(info);
    SVHSDetectSenderInfo detect;
    CSendCmdReceiveData exchange;
    const uint32_t device = 0;
    packer.CommandPack(kOpVDetect, 0, &device, 1, 0, 0, nullptr, 0, detect.bytes, SVHSDetectSenderInfo::kSize,
                       &exchange);
    exchange.SetHasRetData(true);
    exchange.SetPrcClass(record->ePrcClass);
    SendAndReceiveData(exchange);
    const uint32_t status = exchange.GetRetHRESULT();
    if (failed(status)) {
        return status;
    }
    packer.UnpackFrameHeader(&exchange);
    std::vector<uint8_t> answer(kVAnswerRoom);
    const uint32_t n = exchange.GetAllReceiveData(answer.data(), static_cast<int>(answer.size()));
    SAnswerProcessorBasicInfo basic;
    std::memcpy(basic.bytes, answer.data(), std::min<uint32_t>(n, kVBasicAnswerSize));
    if ((basic.bytes[kVOffCapabilities] & kVStarNetCapable) == 0) {
        record->eCnntType = toNoStar(record->eCnntType);
    }
    std::memcpy(record->abyVBasicExtra, basic.bytes + kVBasicExtraFrom, kVBasicExtraSize);
    record->nPrcType = 0x00020000u | basic.bytes[kVOffModel];
    return 0;
}

uint32_t CDeviceDiscovery::DoSenderSimpleDetect(SDeviceInfo* record) {
    if (record == nullptr) {
        return kBadRecord;
    }
    auto exchangeS = [&](bool withClass, std::vector<uint8_t>& answer) {
        SSHSDetectSenderInfo request;
        CSendCmdReceiveData exchange;
        exchange.SetToDefault();
        exchange.SetHasRetData(true);
        exchange.SetSendData(request.bytes, SSHSDetectSenderInfo::kSize);
        exchange.AddCheckData({0, kSAnswerMark});
        if (withClass) {
            exchange.SetPrcClass(record->ePrcClass);
        }
        SendAndReceiveData(exchange);
        answer.assign(exchange.GetAllReceiveDataLen(), 0);
        exchange.GetAllReceiveData(answer.data(), static_cast<int>(answer.size()));
        return exchange.GetRetHRESULT();
    };
    auto familyS = [&](const std::vector<uint8_t>& answer) {
        record->ePrcClass = PRC_CLASS_S;
        if (answer.size() <= kSOffStarNet || answer[kSOffStarNet] == 0) {
            record->eCnntType = toNoStar(record->eCnntType);
        }
        // \todo The sending-card type comes from the S family's detect-answer parser.
        return 0u;
    };
    auto detectZ = [&]() -> uint32_t {
        record->ePrcClass = PRC_CLASS_Z;
        SZHSDetectSenderInfo payload;
        uint8_t frame[kPackBufferSize] = {0};
        const int length = SZHSPackage::GetPackage(kZDetectCommand, 0, 0, 0, 1, nullptr, payload.bytes,
                                                   SZHSDetectSenderInfo::kSize, frame);
        CSendCmdReceiveData exchange;
        exchange.SetToDefault();
        exchange.SetHasRetData(true);
        exchange.SetSendData(frame, static_cast<uint32_t>(length));
        exchange.AddCheckData({0, kZAnswerMark});
        exchange.SetPrcClass(PRC_CLASS_Z);
        SendAndReceiveData(exchange);
        // \todo The sender type comes from the Z family's detect-answer parser; the received
        // length is checked against the answer's own length field before any parse.
        return exchange.GetRetHRESULT();
    };
    if (record->nPlayBox == 1) {
        if (record->ePrcClass == PRC_CLASS_Z) {
            return detectZ();
        }
    } else if (isTcp(record->eCnntType)) {
        return detectZ();
    } else {
        std::vector<uint8_t> answer;
        uint32_t status = exchangeS(false, answer);
        if (failed(status)) {
            return status;
        }
        if (answer.size() > kSAnswerSize) {
            return kSenderAnswerTooLong;
        }
        answer.resize(kSAnswerSize, 0);
        if ((answer[1] & 0xF0) == 0) {
            if (std::memcmp(answer.data() + kSOffSignature, kZSignature, sizeof(kZSignature)) == 0) {
                return detectZ();
            }
            return familyS(answer);
        }
    }
    std::vector<uint8_t> answer;
    uint32_t status = exchangeS(true, answer);
    if (failed(status)) {
        return status;
    }
    if (record->nPlayBox != 1 && answer.size() > kSAnswerSize) {
        return kSenderAnswerTooLong;
    }
    answer.resize(kSAnswerSize, 0);
    if (answer[0] != kSAnswerMark || answer[1] > 15) {
        return status;
    }
    return familyS(answer);
}

void CDeviceDiscovery::dropRecordsWithoutLink() {
    auto end = std::remove_if(m_vecDeviceInfos.begin(), m_vecDeviceInfos.end(), [](SDeviceInfo* r) {
        if (r == nullptr || r->pChainIO == nullptr) {
            delete r;
            return true;
        }
        return false;
    });
    m_vecDeviceInfos.erase(end, m_vecDeviceInfos.end());
}

void CDeviceDiscovery::SortDeviceInfos() {
    auto key = [](const SDeviceInfo* r) { return r->eCnntType == CNNT_USB ? 0u : ntohl(r->nIPAddr); };
    std::stable_sort(m_vecDeviceInfos.begin(), m_vecDeviceInfos.end(),
                     [&](const SDeviceInfo* a, const SDeviceInfo* b) { return key(a) < key(b); });
}

void CDeviceDiscovery::GetDeviceInfos(std::vector<SDeviceInfo*>& out) {
    for (SDeviceInfo* r : out) {
        delete r;
    }
    SortDeviceInfos();
    out = m_vecDeviceInfos;
    m_vecDeviceInfos.clear();
    m_createdLinks.clear();
}

bool CDeviceDiscovery::GetRepeatIP(std::vector<unsigned int>& out) const {
    out = m_vecRepeatIPs;
    return !out.empty();
}
