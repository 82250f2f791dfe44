#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "include/QRDDevice.h"
#include "transport/DeviceDiscovery.h"
#include "transport/DeviceSet.h"
#include "transport/ProgressInfo.h"

class CProcessorVInfo;
class CProcessorVOP;

// The description of a simulated processor.
struct SMAPrcInfo {
    uint32_t prcClass = 0;
    uint32_t reserved = 0;
    uint32_t prcType = 0;
    uint32_t deviceId = 0;
};

// Status words of the manager.
namespace manager {
constexpr uint32_t kBusy = 0xE0830006;
constexpr uint32_t kNoSet = 0xE0830240;
constexpr uint32_t kSameAddress = 0xE0831029;
constexpr uint32_t kBadSetIndex = 0xE0831028;
constexpr uint32_t kNoSetForAddress = 0xE0831032;
constexpr uint32_t kZeroAddress = 0xE0831033;
constexpr uint32_t kPathTooLong = 0x80000008;
constexpr size_t kMaxDataPath = 1024;
constexpr uint32_t kAddressRoom = 256;
constexpr int kSdkMajor = 1;
constexpr int kSdkMinor = 1;
constexpr int kSdkBuild = 53685;
constexpr size_t kSpecialWorkers = 20;
constexpr size_t kUsbPathBytes = 1024;
constexpr int kMaxUsbPaths = 255;
}  // namespace manager

// The one object every exported function starts from: the device sets, the devices discovery
// found (each owning its link), the settings that steer discovery and the progress channels.
class CDeviceManager {
  public:
    static CDeviceManager* getInstance();
    virtual ~CDeviceManager();

    bool Lock() {
        m_lock.lock();
        return true;
    }
    void Unlock() { m_lock.unlock(); }

    // Discovery and the sets built from it.
    uint32_t DiscoveryProcessors(SProgressWatcherEx2* watcher);
    uint32_t DisconnectWithProcessors();
    // Searches the given address and port pairs on up to 20 threads at once.
    uint32_t SpecialDiscoveryProcessors(const unsigned int* addresses, const int* ports, int count);
    // Addresses of the processors a fresh network search finds; at most `room` are written.
    int GetAllNetProcessorIPs(unsigned int* out, int room);
    // The addresses the last search found answered twice; at most `room` are written.
    void GetSameIPAddr(unsigned int* out, int* count, int room);
    bool IsExistSupportPrcConnect();
    // Appends a set of a simulated processor (no hardware); the current set is not changed.
    void CreateSimuDevice(const SMAPrcInfo* info, bool withReceivers);
    void SetDetectStrategy(EnDetectStrategy strategy);
    EnDetectStrategy GetDetectStrategy() const { return m_eDetectStrategy; }
    void SetManualIPList(const unsigned int* addresses, int count);
    void GetManualSpecifyIPs(std::vector<unsigned int>& out) const { out = m_vecManualIPs; }
    void SetTargetDevice(int kinds);
    int GetTargetDevice() const { return m_nTargetDevice; }
    void SetEnableStarNet(bool on);
    bool GetbEnableStarNet() const { return m_bEnableStarNet; }
    uint32_t SetUseLoopbackIP(bool on);
    bool GetUseLoopbackIP() const;
    void SetSupportedAndWithoutSupportTypes(const std::unordered_set<uint32_t>& without,
                                            const std::unordered_set<uint32_t>& supported);
    std::unordered_set<uint32_t> GetSupportPrcType() const { return m_setSupportTypes; }
    bool IsHaveNeedTipTypes() const { return m_bHaveNeedTipTypes; }
    uint32_t SetAndroidDataPath(const char* path);
    uint32_t GetSDKVersion(SSDKVersionInfo& out) const;
    uint32_t RegisterDataActiveUpdateCallback(QRDDataActiveUpdateCallback callback);
    uint32_t UnregisterDataActiveUpdateCallback();
    uint32_t SetCurScreenGroupId(SCurScreenGroupInfo info);
    bool IsSameIPAddrExist() const { return !m_vecSameIPs.empty(); }
    static uint32_t GetPrcClassByType(uint32_t type);

    // Choosing and listing sets.
    uint32_t SetCurDeviceSet(const GUID& id);
    CDeviceSet* GetDeviceSet(const GUID& id);
    int GetCurDeviceSetIndex();
    uint32_t ChangeCurDeviceSetByIndex(int index);
    uint32_t ChangeCurDeviceSet(unsigned int address);
    uint32_t GetCurDeviceIP(unsigned int& out);
    // `path` holds the 1024 bytes of a USB device path.
    uint32_t ChangeCurUSBDeviceSet(const uint8_t* path);
    // USB paths of the processor sets, 1024 bytes each, at most `room` of them (255 at most).
    int GetAllUSBProcessorPaths(uint8_t* out, int room);
    // Fills at most `room` records; returns the number of sets.
    int GetAllDeviceSetsInfo(SDeviceSetInfo* records, int room);
    CDeviceChainIO* GetDeviceChainIO(uint32_t type, unsigned int address, uint32_t classMask, int port,
                                     const uint8_t* path, int pathLength);

    // Accessors of the current set's objects (null when there is none or the family differs).
    CProcessorInfo* GetProcessorInfo();
    CProcessorVInfo* GetProcessorVInfo();
    CProcessorOP* GetProcessorOP();
    CProcessorVOP* GetProcessorVOP();
    // The connection type of the current set as the link threads read it (no discovery, no lock).
    uint32_t GetCurSetCnntTypeForLinks() const { return m_curCnntType.load(); }

    // Progress channels. An index outside 0 to 44 is refused: setters do nothing, getters answer
    // as an idle channel (finished, no cancel request).
    void SetCurrentProgressStart(int index);
    void SetCurrentProgressBeginEnd(int index, int begin, int end);
    void SetCurrentProgressValue(int index, float share);
    void SetCurrentProgressbFinish(int index, bool finished);
    void SetCurrentProgressOpRet(int index, unsigned status);
    int GetCurrentProgressBegin(int index);
    int GetCurrentProgressEnd(int index);
    float GetCurrentProgressValue(int index);
    bool GetCurrentProgressbFinish(int index);
    unsigned GetCurrentProgressOpRet(int index);
    bool GetCurrentProgressOpbCancel(int index);
    bool CancelCurrentProgressOp(int index);
    bool GetAllProgressbFinish();

    // The set that serves calls; a pending discovery runs first; null when there is none.
    CDeviceSet* GetCurDeviceSet();
    // Seam: a set built by a test becomes the only and current set (no discovery pending).
    void SetCurDeviceSet(std::unique_ptr<CDeviceSet> set);

    // Puts every channel back to its first state (tests and a library restart).
    void ResetProgress();

  private:
    CDeviceManager();
    static bool valid(int index) { return index >= 0 && index < THREAD_FUNC_COUNT; }
    void UpdateDeviceSets();
    bool takeRun();
    void clearNewDeviceInfos();
    void UpdateLocalDeviceInfos(bool removeUnlisted);
    void AddNewLocalDeviceSet();
    void UpdateLocalDeviceSets();
    void SortDeviceSet();
    void dropAll();
    void removeKnown(size_t index);
    void setCurrent(size_t index);
    CDeviceSet* currentWithoutDiscovery();
    void runPendingDiscovery();
    bool covers(CDeviceSet* set, const SDeviceInfo& r);

    std::recursive_mutex m_lock;
    std::vector<std::unique_ptr<CDeviceSet>> m_vecDeviceSets;
    std::vector<SDeviceInfo*> m_vecLocalDeviceInfos;
    std::vector<SDeviceInfo*> m_vecNewDeviceInfos;
    GUID m_curSetID{};
    EnDetectStrategy m_eDetectStrategy = DETECT_USB_THEN_NET;
    bool m_bEnableStarNet = false;
    bool m_bNeedDiscovery = true;
    int m_nTargetDevice = 1;
    unsigned int m_nCurDeviceIP = 0;
    std::vector<unsigned int> m_vecManualIPs;
    bool m_bManualIPsChanged = false;
    std::vector<unsigned int> m_vecSameIPs;
    int m_nCurSetIndex = -1;
    std::unordered_set<uint32_t> m_setSupportTypes;
    std::unordered_set<uint32_t> m_setWithoutSupportTypes;
    bool m_bHaveNeedTipTypes = false;
    std::string m_dataPath;
    std::atomic<uint32_t> m_curCnntType{0};
    std::mutex m_progressLock;
    SProgressInfo m_progressInfos[THREAD_FUNC_COUNT];
};
