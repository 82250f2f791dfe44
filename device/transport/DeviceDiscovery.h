#pragma once

#include <atomic>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "transport/CreateSetInfo.h"
#include "transport/ThreadNotifyCallback.h"

class CDeviceChainIO;
class CSendCmdReceiveData;
struct SProgressWatcherEx2;
class ICustomProgressbar;

// Status words of a search.
namespace discovery {
constexpr uint32_t kBadRecord = 0xE0830001;
constexpr uint32_t kNoMemory = 0xE0830004;
constexpr uint32_t kSenderAnswerTooLong = 0xE0830036;
constexpr uint32_t kNothingFound = 0xE0830101;
constexpr uint32_t kUsbFailed = 0xE0830102;
constexpr uint32_t kNetFailed = 0xE0830103;
constexpr uint32_t kNoUsbDevice = 0xE0830104;
constexpr uint32_t kNoLocalAddress = 0xE0830106;

constexpr uint32_t kProbeSize = 256;
constexpr uint8_t kProbeHead[] = {0xEB, 0x00, 0x00, 0xFF, 0x01, 0x55, 0xEE, 0xCC};
constexpr uint32_t kReplyMinSize = 13;
constexpr uint8_t kReplyMark = 0xEA;
constexpr uint32_t kReplyOffVersion = 4;
constexpr uint8_t kReplyVersion = 0x01;
constexpr uint32_t kReplyOffLinkKind = 21;  // 1: TCP, otherwise UDP
constexpr uint32_t kReplyOffDeviceKind = 22;
constexpr uint8_t kKindSender = 0;
constexpr uint8_t kKindPlayBox = 1;
constexpr uint8_t kKindV = 2;
constexpr int kProbeAttempts = 3;
constexpr int kProbeSettleMs = 5;
constexpr int kPollPauseMs = 10;
constexpr int kPollTimeoutMs = 10;
constexpr int kIdlePollsToStop = 10;
constexpr int kRetryPauseMs = 100;
constexpr uint32_t kVBasicExtraFrom = 106;
constexpr uint32_t kVBasicExtraSize = 64;
constexpr uint32_t kVOffModel = 16;
constexpr uint32_t kVOffCapabilities = 19;
constexpr uint8_t kVStarNetCapable = 0x10;
constexpr uint32_t kVAnswerRoom = 64 * 1024;
constexpr uint32_t kVBasicAnswerSize = 300;
constexpr int kIfConfEntries = 16;
}  // namespace discovery

enum EnDetectStrategy : uint32_t {
    DETECT_USB_THEN_NET = 0,
    DETECT_USB_AND_NET = 1,
    DETECT_MANUAL = 2,
    DETECT_NETCARD = 3,
    DETECT_USB_ONLY = 4,
};

// Player-box facts (filled by the player-box search). Texts end with a zero byte inside their field.
struct SPlayBoxDiscoveryInfo {
    static constexpr char kDefaultTerminalName[] = "Terminate";
    SPlayBoxDiscoveryInfo();
    char szTerminalName[256] = {0};
    char szPassword[32] = {0};
    char szIPAddr[16] = {0};
    char szModel[16] = {0};
    char szSerial[32] = {0};
    char szImgVersion[16] = {0};
    uint8_t bReserved = 0;
    uint8_t bRepeated = 0;
    uint8_t bUSBConnected = 0;
    uint8_t abyReserved[16] = {0};
    uint32_t nIPAddr = 0;
};

// The player-box settings of the library: the default password and the model names that speak the
// Z protocol. Both are configuration, never built into the code paths that use them.
namespace playbox {
constexpr char kDefaultPassword[] = "73914";  // QRD_PLAYBOX_PASSWORD
std::string defaultPassword();
bool usesProtocolZ(const std::string& model);  // QRD_PLAYBOX_Z_MODELS, comma-separated
constexpr char kProbeText[] = "{\"mType\":73,\"netType\":1}";
constexpr int kProbeType = 73;
constexpr int kTerminalType = 74;
constexpr int kRepliesSettleMs = 500;
constexpr int kReplyTimeoutMs = 10;
constexpr int kReplyPauseMs = 1;
constexpr size_t kReplyBuffer = 1024;
constexpr int kMinReply = 12;
constexpr int kShortRepliesLimit = 10;
constexpr uint32_t kProbeNotSent = 0xE0830022;
constexpr uint32_t kNoBoxes = 0xE0830030;
constexpr char kUsbAddressText[] = "192.168.42.129";
constexpr char kBasicInfoPath[] = "/api/basic_info.json";
}  // namespace playbox

// One found device with the open link it was detected over.
struct SDeviceInfo {
    uint32_t eCnntType = 0;
    uint32_t ePrcClass = PRC_CLASS_S;
    uint32_t nPlayBox = 0;
    uint32_t nPrcType = 0;
    uint32_t nIPAddr = 0;  // network byte order
    uint16_t nPort = 9999;
    uint8_t wszUSBPath[1024] = {0};
    CDeviceChainIO* pChainIO = nullptr;
    SPlayBoxDiscoveryInfo playBoxInfo;
    uint8_t abyVBasicExtra[discovery::kVBasicExtraSize] = {0};

    bool operator==(const SDeviceInfo& other) const;
};

// One search for processors and sending devices.
class CDeviceDiscovery : public CThreadNotifyCallback {
  public:
    CDeviceDiscovery() = default;
    ~CDeviceDiscovery() override;

    uint32_t DiscoveryDevice(SProgressWatcherEx2* watcher);
    uint32_t DiscoveryNetSender();
    uint32_t DiscoveryUSBSender();
    uint32_t DiscoverySpecialDevice(const unsigned int* addresses, const int* ports, int count,
                                    ICustomProgressbar* bar);
    // Whether a device of a processor type the host supports is reachable.
    bool IsExistSupportPrcConnect();
    bool IsDiscoveryFinished() const { return m_bFinished.load(); }
    void MarkFinished() { m_bFinished = true; }
    // Hands the found records (and their links) over, sorted; the caller's old records are deleted.
    void GetDeviceInfos(std::vector<SDeviceInfo*>& out);
    bool GetRepeatIP(std::vector<unsigned int>& out) const;

    static void SetUseLoopbackIP(bool on) { m_bUseLoopbackIP.store(on); }
    static bool GetUseLoopbackIP() { return m_bUseLoopbackIP.load(); }
    static uint32_t GetAllHostIPAddress(std::vector<std::string>& out);
    static unsigned int PLAYBOX_USBIP();
    static std::vector<SPlayBoxDiscoveryInfo> LastPlayBoxes();

    // The player-box search (its steps are seams for the tests).
    uint32_t UDPDiscoveryUseJson(const std::vector<std::string>& locals);
    int Js_ParseData(const char* text, int length, unsigned int source);
    uint32_t HttpDiscoveryUseJson(const std::vector<unsigned int>& addresses);
    void DetectPlayBoxByHttp(unsigned int address);
    void Js_ParseData_HttpDetectDevice(const std::string& body, unsigned int address);

    // Seam: the reply analysis of one probe's datagram.
    bool AnalysisData(const uint8_t* reply, int length, unsigned int source, bool manualOnly);
    void BeginProbe() { m_probeSources.clear(); }
    const std::vector<SDeviceInfo*>& records() const { return m_vecDeviceInfos; }

  private:
    uint32_t DoUSBDiscovery();
    uint32_t DoNetDiscovery();
    uint32_t DoManualIPDiscovery();
    uint32_t DoFindNetDevice(unsigned int address, bool manualOnly);
    uint32_t DoFindNetDevice(unsigned int address, int port, int from, int to);
    bool UDPDiscovery(const char* local, unsigned int target, uint16_t port, bool manualOnly, bool retry);
    void linkAndDetectAll(bool manualSearch, bool givenAddresses);
    void linkAndDetect(SDeviceInfo* record, bool manualSearch, bool givenAddresses);
    uint32_t DoProcessorBasicDetect(SDeviceInfo* record);
    uint32_t DoSenderSimpleDetect(SDeviceInfo* record);
    void SendAndReceiveData(CSendCmdReceiveData& record);
    void dropRecordsWithoutLink();
    void SortDeviceInfos();
    void report(int percent);

    std::vector<SDeviceInfo*> m_vecDeviceInfos;
    // Links this search opened (not those it borrowed from the manager's devices).
    std::set<CDeviceChainIO*> m_createdLinks;
    CDeviceChainIO* m_pChainIO = nullptr;
    std::vector<unsigned int> m_vecRepeatIPs;
    std::set<unsigned int> m_probeSources;
    SProgressWatcherEx2* m_pWatcher = nullptr;
    int m_nSearchMode = 1;
    std::atomic<bool> m_bFinished{false};

    void Js_ParseData_ResponseFindTeminals(const void* reply, unsigned int address, bool fromHttp);
    static void rememberPlayBoxes(const std::vector<SPlayBoxDiscoveryInfo>& boxes);

    static std::atomic<bool> m_bUseLoopbackIP;
};
