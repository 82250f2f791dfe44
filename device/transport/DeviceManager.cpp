#include "transport/DeviceManager.h"

#include <algorithm>
#include <cstring>
#include <thread>

#include "api/DataActiveUpdateManager.h"
#include "platform/LogCrossPlatform.h"
#include "processor/ProcessorInfo.h"
#include "processor/ProcessorOP.h"

namespace {
void refused(const char* what, int index) {
    qrdlog(0, "[CDeviceManager::%s] progress index %d is out of range.", what, index);
}
}  // namespace

CDeviceManager* CDeviceManager::getInstance() {
    static CDeviceManager instance;
    return &instance;
}

// The update worker is made first, so it is destroyed after the manager and outlives every upload
// thread of the links the manager destroys.
CDeviceManager::CDeviceManager() {
    CDataActiveUpdateManager::getInstance();
}

CDeviceManager::~CDeviceManager() {
    dropAll();
}

void CDeviceManager::SetCurrentProgressStart(int index) {
    if (!valid(index)) {
        return refused("SetCurrentProgressStart", index);
    }
    std::lock_guard<std::mutex> lock(m_progressLock);
    m_progressInfos[index].SetToDefault();
}

void CDeviceManager::SetCurrentProgressBeginEnd(int index, int begin, int end) {
    if (!valid(index)) {
        return refused("SetCurrentProgressBeginEnd", index);
    }
    std::lock_guard<std::mutex> lock(m_progressLock);
    m_progressInfos[index].nBegin = begin;
    m_progressInfos[index].nEnd = end;
}

void CDeviceManager::SetCurrentProgressValue(int index, float share) {
    if (!valid(index)) {
        return refused("SetCurrentProgressValue", index);
    }
    std::lock_guard<std::mutex> lock(m_progressLock);
    SProgressInfo& p = m_progressInfos[index];
    p.fValue = (static_cast<float>(p.nBegin) + static_cast<float>(p.nEnd - p.nBegin) * share) / 100.0f;
}

void CDeviceManager::SetCurrentProgressbFinish(int index, bool finished) {
    if (!valid(index)) {
        return refused("SetCurrentProgressbFinish", index);
    }
    std::lock_guard<std::mutex> lock(m_progressLock);
    SProgressInfo& p = m_progressInfos[index];
    p.fValue = static_cast<float>(p.nEnd / 100.0);
    p.bFinish = finished;
    p.bCancel = false;
}

void CDeviceManager::SetCurrentProgressOpRet(int index, unsigned status) {
    if (!valid(index)) {
        return refused("SetCurrentProgressOpRet", index);
    }
    std::lock_guard<std::mutex> lock(m_progressLock);
    m_progressInfos[index].nOpRet = status;
}

int CDeviceManager::GetCurrentProgressBegin(int index) {
    std::lock_guard<std::mutex> lock(m_progressLock);
    return valid(index) ? m_progressInfos[index].nBegin : 0;
}

int CDeviceManager::GetCurrentProgressEnd(int index) {
    std::lock_guard<std::mutex> lock(m_progressLock);
    return valid(index) ? m_progressInfos[index].nEnd : 100;
}

float CDeviceManager::GetCurrentProgressValue(int index) {
    std::lock_guard<std::mutex> lock(m_progressLock);
    return valid(index) ? m_progressInfos[index].fValue : 0.0f;
}

bool CDeviceManager::GetCurrentProgressbFinish(int index) {
    std::lock_guard<std::mutex> lock(m_progressLock);
    return valid(index) ? m_progressInfos[index].bFinish : true;
}

unsigned CDeviceManager::GetCurrentProgressOpRet(int index) {
    std::lock_guard<std::mutex> lock(m_progressLock);
    return valid(index) ? m_progressInfos[index].nOpRet : 1;
}

bool CDeviceManager::GetCurrentProgressOpbCancel(int index) {
    std::lock_guard<std::mutex> lock(m_progressLock);
    return valid(index) ? m_progressInfos[index].bCancel : false;
}

bool CDeviceManager::CancelCurrentProgressOp(int index) {
    if (!valid(index)) {
        refused("CancelCurrentProgressOp", index);
        return false;
    }
    std::lock_guard<std::mutex> lock(m_progressLock);
    if (m_progressInfos[index].bCancel) {
        return false;
    }
    m_progressInfos[index].bCancel = true;
    return true;
}

bool CDeviceManager::GetAllProgressbFinish() {
    std::lock_guard<std::mutex> lock(m_progressLock);
    for (const auto& p : m_progressInfos) {
        if (!p.bFinish) {
            return false;
        }
    }
    return true;
}

void CDeviceManager::ResetProgress() {
    std::lock_guard<std::mutex> lock(m_progressLock);
    for (auto& p : m_progressInfos) {
        p.Init();
    }
}

namespace {
constexpr uint32_t kHighNibble = 0xF0;
constexpr uint32_t kTcpBit = 0x10;
constexpr uint32_t kUdpBit = 0x20;
constexpr uint32_t kStarBit = 0x02;
constexpr uint32_t kDirectBit = 0x01;

// The processor-type ranges of the V and S families; every other type is a Z type.
struct TypeRange {
    uint32_t first;
    uint32_t last;
};
constexpr TypeRange kSTypes[] = {{1, 4}, {6, 14}, {18, 18}, {119, 119}};
constexpr TypeRange kVTypes[] = {{0x20002, 0x20010}, {0x20013, 0x2002A}, {0x200C9, 0x200CD}};

template <size_t N>
bool inRanges(const TypeRange (&ranges)[N], uint32_t type) {
    for (const auto& r : ranges) {
        if (type >= r.first && type <= r.last) {
            return true;
        }
    }
    return false;
}
}  // namespace

uint32_t CDeviceManager::GetPrcClassByType(uint32_t type) {
    if (inRanges(kSTypes, type)) {
        return PRC_CLASS_S;
    }
    return inRanges(kVTypes, type) ? PRC_CLASS_V : PRC_CLASS_Z;
}

void CDeviceManager::SetDetectStrategy(EnDetectStrategy strategy) {
    m_eDetectStrategy = strategy;
    if (strategy != DETECT_MANUAL) {
        m_vecManualIPs.clear();
        m_bManualIPsChanged = true;
    }
}

void CDeviceManager::SetManualIPList(const unsigned int* addresses, int count) {
    std::vector<unsigned int> old = m_vecManualIPs;
    m_vecManualIPs.clear();
    for (int i = 0; addresses != nullptr && i < count; ++i) {
        m_vecManualIPs.push_back(addresses[i]);
    }
    if (old.size() != m_vecManualIPs.size()) {
        m_bManualIPsChanged = true;
    } else if (old != m_vecManualIPs) {
        m_bManualIPsChanged = true;
    } else if (!old.empty()) {
        m_bManualIPsChanged = false;
    }
}

void CDeviceManager::SetTargetDevice(int kinds) {
    if (kinds == m_nTargetDevice) {
        return;
    }
    dropAll();
    m_nTargetDevice = (kinds == 1 || kinds == 2 || kinds == 3) ? kinds : 1;
}

void CDeviceManager::SetEnableStarNet(bool on) {
    if (on != m_bEnableStarNet) {
        m_bNeedDiscovery = true;
    }
    m_bEnableStarNet = on;
}

uint32_t CDeviceManager::SetUseLoopbackIP(bool on) {
    CDeviceDiscovery::SetUseLoopbackIP(on);
    return 0;
}

bool CDeviceManager::GetUseLoopbackIP() const {
    return CDeviceDiscovery::GetUseLoopbackIP();
}

void CDeviceManager::SetSupportedAndWithoutSupportTypes(const std::unordered_set<uint32_t>& without,
                                                        const std::unordered_set<uint32_t>& supported) {
    m_setSupportTypes = supported;
    m_setWithoutSupportTypes = without;
}

uint32_t CDeviceManager::SetAndroidDataPath(const char* path) {
    if (path == nullptr || std::strlen(path) >= manager::kMaxDataPath) {
        return manager::kPathTooLong;
    }
    m_dataPath = path;
    return 0;
}

uint32_t CDeviceManager::GetSDKVersion(SSDKVersionInfo& out) const {
    out.major = manager::kSdkMajor;
    out.minor = manager::kSdkMinor;
    out.build = manager::kSdkBuild;
    return 0;
}

uint32_t CDeviceManager::RegisterDataActiveUpdateCallback(QRDDataActiveUpdateCallback callback) {
    CDataActiveUpdateManager::getInstance()->RegisterCallback(callback);
    return 0;
}

uint32_t CDeviceManager::UnregisterDataActiveUpdateCallback() {
    CDataActiveUpdateManager::getInstance()->UnregisterCallback();
    return 0;
}

uint32_t CDeviceManager::SetCurScreenGroupId(SCurScreenGroupInfo info) {
    for (auto& set : m_vecDeviceSets) {
        if (set->GetID() == m_curSetID && set->GetDeviceSetIO() != nullptr) {
            set->GetDeviceSetIO()->SetCurScreenGroupInfo(info);
        }
    }
    return 0;
}

// Sets go first (they refer to the links), then the links with their records.
void CDeviceManager::dropAll() {
    m_vecDeviceSets.clear();
    m_curCnntType = 0;
    std::vector<CDeviceChainIO*> destroyed;
    for (SDeviceInfo* r : m_vecLocalDeviceInfos) {
        if (r != nullptr && r->pChainIO != nullptr &&
            std::find(destroyed.begin(), destroyed.end(), r->pChainIO) == destroyed.end()) {
            destroyed.push_back(r->pChainIO);
            delete r->pChainIO;
        }
        delete r;
    }
    m_vecLocalDeviceInfos.clear();
    clearNewDeviceInfos();
}

uint32_t CDeviceManager::DisconnectWithProcessors() {
    dropAll();
    return 0;
}

uint32_t CDeviceManager::DiscoveryProcessors(SProgressWatcherEx2* watcher) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (!GetAllProgressbFinish()) {
        return manager::kBusy;
    }
    SetCurrentProgressStart(0);
    CDeviceDiscovery discovery;
    uint32_t result = discovery.DiscoveryDevice(watcher);
    discovery.GetRepeatIP(m_vecSameIPs);
    discovery.GetDeviceInfos(m_vecNewDeviceInfos);
    if (takeRun()) {
        unsigned int addresses[manager::kAddressRoom] = {0};
        m_nCurDeviceIP =
            m_vecDeviceSets.front()->GetIPAddrs(addresses, manager::kAddressRoom) == 1 ? addresses[0] : 0;
    }
    if (!m_vecSameIPs.empty()) {
        result = manager::kSameAddress;
    } else {
        m_bNeedDiscovery = false;
    }
    SetCurrentProgressbFinish(0, true);
    CDeviceSet* current = currentWithoutDiscovery();
    m_curCnntType = current != nullptr ? current->GetPrcSetCnntType() : 0;
    return result;
}

void CDeviceManager::clearNewDeviceInfos() {
    for (SDeviceInfo* r : m_vecNewDeviceInfos) {
        delete r;
    }
    m_vecNewDeviceInfos.clear();
}

// Builds the sets from the run's records and drops them; a current set that is gone gives way to
// the first set. True when the first set became current.
bool CDeviceManager::takeRun() {
    UpdateDeviceSets();
    clearNewDeviceInfos();
    const bool currentKept = std::any_of(m_vecDeviceSets.begin(), m_vecDeviceSets.end(),
                                         [&](const auto& s) { return s->GetID() == m_curSetID; });
    if (currentKept || m_vecDeviceSets.empty()) {
        return false;
    }
    setCurrent(0);
    return true;
}

void CDeviceManager::UpdateDeviceSets() {
    UpdateLocalDeviceInfos(true);
    AddNewLocalDeviceSet();
    UpdateLocalDeviceSets();
    SortDeviceSet();
}

// Takes a known record out: its link leaves the sets (a set left without links goes), unless a
// record of the run still holds that very link; then the link and the record go.
void CDeviceManager::removeKnown(size_t index) {
    SDeviceInfo* k = m_vecLocalDeviceInfos[index];
    const bool linkReused = std::any_of(m_vecNewDeviceInfos.begin(), m_vecNewDeviceInfos.end(),
                                        [&](const SDeviceInfo* n) { return n->pChainIO == k->pChainIO; });
    if (!linkReused && k->pChainIO != nullptr) {
        for (auto it = m_vecDeviceSets.begin(); it != m_vecDeviceSets.end(); ++it) {
            CDeviceSetIO* io = (*it)->GetDeviceSetIO();
            if (io != nullptr && io->RemoveChainIO(k->nIPAddr) && (*it)->GetIPAddrs(nullptr, 0) == 0) {
                m_vecDeviceSets.erase(it);
                break;
            }
        }
        delete k->pChainIO;
    }
    delete k;
    m_vecLocalDeviceInfos.erase(m_vecLocalDeviceInfos.begin() + static_cast<long>(index));
}

void CDeviceManager::UpdateLocalDeviceInfos(bool removeUnlisted) {
    m_vecLocalDeviceInfos.erase(
        std::remove(m_vecLocalDeviceInfos.begin(), m_vecLocalDeviceInfos.end(), nullptr),
        m_vecLocalDeviceInfos.end());
    const bool manualKept = m_eDetectStrategy == DETECT_MANUAL && !m_bManualIPsChanged;
    for (size_t i = 0; i < m_vecLocalDeviceInfos.size();) {
        SDeviceInfo* k = m_vecLocalDeviceInfos[i];
        if (manualKept) {
            if (!removeUnlisted) {
                break;
            }
            if (std::find(m_vecManualIPs.begin(), m_vecManualIPs.end(), k->nIPAddr) == m_vecManualIPs.end()) {
                removeKnown(i);
                continue;
            }
            ++i;
            continue;
        }
        auto match =
            std::find_if(m_vecNewDeviceInfos.begin(), m_vecNewDeviceInfos.end(), [&](const SDeviceInfo* n) {
                return (n->eCnntType & kHighNibble) == (k->eCnntType & kHighNibble) &&
                       n->ePrcClass == k->ePrcClass && n->nPlayBox == k->nPlayBox &&
                       n->nPrcType == k->nPrcType && n->nIPAddr == k->nIPAddr && n->pChainIO != nullptr &&
                       k->pChainIO != nullptr &&
                       (!(n->nPlayBox && k->nPlayBox) ||
                        std::strncmp(n->playBoxInfo.szModel, k->playBoxInfo.szModel,
                                     sizeof(k->playBoxInfo.szModel)) == 0) &&
                       std::memcmp(n->wszUSBPath, k->wszUSBPath, sizeof(k->wszUSBPath)) == 0;
            });
        if (match != m_vecNewDeviceInfos.end()) {
            k->eCnntType = (*match)->eCnntType;
            ++i;
            continue;
        }
        removeKnown(i);
    }
    if (m_eDetectStrategy == DETECT_MANUAL && m_bManualIPsChanged) {
        m_bManualIPsChanged = false;
    }
    for (SDeviceInfo* n : m_vecNewDeviceInfos) {
        const bool known = std::any_of(m_vecLocalDeviceInfos.begin(), m_vecLocalDeviceInfos.end(),
                                       [&](const SDeviceInfo* k) { return *k == *n; });
        if (!known) {
            m_vecLocalDeviceInfos.push_back(new SDeviceInfo(*n));
        }
    }
}

bool CDeviceManager::covers(CDeviceSet* set, const SDeviceInfo& r) {
    const uint32_t type = set->GetPrcSetCnntType();
    unsigned int first = 0;
    const bool hasAddress = set->GetIPAddrs(&first, 1) > 0 && first != 0;
    const bool sameKind = set->GetPrcClass() == r.ePrcClass && set->GetPrcType() == r.nPrcType;
    if (type == CNNT_USB) {
        // A USB link reports an all-zero path, so one USB device of a class and type is one set.
        return r.eCnntType == CNNT_USB && sameKind && set->GetIPAddrs(nullptr, 0) == 1;
    }
    if (type == CNNT_USB_LINK) {
        return r.eCnntType == CNNT_USB_LINK && sameKind;
    }
    if (m_bEnableStarNet) {
        if (type == CNNT_TCP || type == CNNT_UDP) {
            return (r.eCnntType & kDirectBit) != 0 && sameKind && hasAddress && first == r.nIPAddr;
        }
        if (type == CNNT_TCP_STAR || type == CNNT_UDP_STAR) {
            return (r.eCnntType & kStarBit) != 0 && set->GetPrcClass() == r.ePrcClass &&
                   set->GetPrcType() == r.nPrcType;
        }
        return false;
    }
    return r.eCnntType != CNNT_USB && sameKind && hasAddress && first == r.nIPAddr;
}

void CDeviceManager::AddNewLocalDeviceSet() {
    m_bHaveNeedTipTypes = false;
    for (SDeviceInfo* r : m_vecLocalDeviceInfos) {
        bool covered = false;
        for (auto& set : m_vecDeviceSets) {
            if (covers(set.get(), *r)) {
                covered = true;
                break;
            }
        }
        if (!m_setSupportTypes.empty() && m_setSupportTypes.count(r->nPrcType) == 0 &&
            m_setWithoutSupportTypes.count(r->nPrcType) == 0) {
            m_bHaveNeedTipTypes = true;
        }
        if (!covered) {
            SCreateSetInfo info;
            info.bStarNet = m_bEnableStarNet;
            info.cnntType = r->eCnntType;
            info.prcClass = r->ePrcClass;
            info.prcSubClass = r->nPlayBox;
            info.prcType = r->nPrcType;
            info.pChainIO = r->pChainIO;
            info.modelName = std::string(r->playBoxInfo.szModel,
                                         strnlen(r->playBoxInfo.szModel, sizeof(r->playBoxInfo.szModel)));
            m_vecDeviceSets.push_back(std::make_unique<CDeviceSet>(info));
        }
    }
}

void CDeviceManager::UpdateLocalDeviceSets() {
    std::vector<SDeviceInfo*> attached;
    for (auto it = m_vecDeviceSets.begin(); it != m_vecDeviceSets.end();) {
        CDeviceSet* set = it->get();
        CDeviceSetIO* io = set->GetDeviceSetIO();
        if (set->GetPrcSetCnntType() == CNNT_SIMULATED) {
            if (m_vecDeviceSets.size() > 1) {
                it = m_vecDeviceSets.erase(it);
            } else {
                ++it;
            }
            continue;
        }
        if (io == nullptr) {
            ++it;
            continue;
        }
        const unsigned int created = io->GetCreateIPAddr();
        io->RemoveAllChainIO();
        const uint32_t type = set->GetPrcSetCnntType();
        for (SDeviceInfo* r : m_vecLocalDeviceInfos) {
            if (std::find(attached.begin(), attached.end(), r) != attached.end() ||
                r->ePrcClass != set->GetPrcClass() || r->nPrcType != set->GetPrcType()) {
                continue;
            }
            bool attach = false;
            if ((type == CNNT_USB_LINK && r->eCnntType == CNNT_USB_LINK) ||
                (type == CNNT_USB && r->eCnntType == CNNT_USB)) {
                attach = true;
            } else if (m_bEnableStarNet) {
                attach = r->eCnntType == type && (type == CNNT_TCP || type == CNNT_UDP ||
                                                  type == CNNT_TCP_STAR || type == CNNT_UDP_STAR);
            } else {
                attach = (((r->eCnntType & kTcpBit) != 0 && type == CNNT_TCP) ||
                          ((r->eCnntType & kUdpBit) != 0 && type == CNNT_UDP)) &&
                         r->nIPAddr == created;
            }
            if (!attach) {
                continue;
            }
            io->AddChainIO(r->pChainIO);
            attached.push_back(r);
            if (type == CNNT_TCP || type == CNNT_UDP || (!m_bEnableStarNet && set->GetPrcSubClass() == 1)) {
                break;
            }
        }
        if (set->GetIPAddrs(nullptr, 0) == 0) {
            it = m_vecDeviceSets.erase(it);
        } else {
            ++it;
        }
    }
}

void CDeviceManager::SortDeviceSet() {
    if (m_bEnableStarNet) {
        for (auto& set : m_vecDeviceSets) {
            if (set->GetDeviceSetIO() != nullptr) {
                set->GetDeviceSetIO()->SortChainIO();
            }
        }
    }
    std::stable_sort(m_vecDeviceSets.begin(), m_vecDeviceSets.end(),
                     [](const auto& a, const auto& b) { return CDeviceSet::CompareLess(a.get(), b.get()); });
}

void CDeviceManager::setCurrent(size_t index) {
    m_curSetID = m_vecDeviceSets[index]->GetID();
    m_nCurSetIndex = static_cast<int>(index);
    m_curCnntType = m_vecDeviceSets[index]->GetPrcSetCnntType();
}

void CDeviceManager::runPendingDiscovery() {
    if (m_bNeedDiscovery) {
        DiscoveryProcessors(nullptr);
    }
}

CDeviceSet* CDeviceManager::currentWithoutDiscovery() {
    if (m_nCurSetIndex >= 0 && static_cast<size_t>(m_nCurSetIndex) < m_vecDeviceSets.size() &&
        m_vecDeviceSets[static_cast<size_t>(m_nCurSetIndex)]->GetID() == m_curSetID) {
        return m_vecDeviceSets[static_cast<size_t>(m_nCurSetIndex)].get();
    }
    for (size_t i = 0; i < m_vecDeviceSets.size(); ++i) {
        if (m_vecDeviceSets[i]->GetID() == m_curSetID) {
            m_nCurSetIndex = static_cast<int>(i);
            return m_vecDeviceSets[i].get();
        }
    }
    return m_vecDeviceSets.empty() ? nullptr : m_vecDeviceSets.front().get();
}

CDeviceSet* CDeviceManager::GetCurDeviceSet() {
    runPendingDiscovery();
    return currentWithoutDiscovery();
}

void CDeviceManager::SetCurDeviceSet(std::unique_ptr<CDeviceSet> set) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_vecDeviceSets.clear();
    m_bNeedDiscovery = false;
    if (set) {
        m_vecDeviceSets.push_back(std::move(set));
        setCurrent(0);
    } else {
        m_curCnntType = 0;
    }
}

uint32_t CDeviceManager::SetCurDeviceSet(const GUID& id) {
    for (size_t i = 0; i < m_vecDeviceSets.size(); ++i) {
        if (m_vecDeviceSets[i]->GetID() == id) {
            setCurrent(i);
            return 0;
        }
    }
    return manager::kNoSet;
}

CDeviceSet* CDeviceManager::GetDeviceSet(const GUID& id) {
    runPendingDiscovery();
    for (auto& set : m_vecDeviceSets) {
        if (set->GetID() == id) {
            return set.get();
        }
    }
    return nullptr;
}

int CDeviceManager::GetCurDeviceSetIndex() {
    runPendingDiscovery();
    for (size_t i = 0; i < m_vecDeviceSets.size(); ++i) {
        if (m_vecDeviceSets[i]->GetID() == m_curSetID) {
            m_nCurSetIndex = static_cast<int>(i);
            return m_nCurSetIndex;
        }
    }
    return -1;
}

uint32_t CDeviceManager::ChangeCurDeviceSetByIndex(int index) {
    runPendingDiscovery();
    if (index < 0 || static_cast<size_t>(index) >= m_vecDeviceSets.size()) {
        return manager::kBadSetIndex;
    }
    setCurrent(static_cast<size_t>(index));
    return 0;
}

uint32_t CDeviceManager::ChangeCurDeviceSet(unsigned int address) {
    runPendingDiscovery();
    if (address == 0) {
        return manager::kZeroAddress;
    }
    for (size_t i = 0; i < m_vecDeviceSets.size(); ++i) {
        unsigned int addresses[manager::kAddressRoom] = {0};
        const uint32_t n =
            std::min(m_vecDeviceSets[i]->GetIPAddrs(addresses, manager::kAddressRoom), manager::kAddressRoom);
        if (std::find(addresses, addresses + n, address) != addresses + n) {
            setCurrent(i);
            m_nCurDeviceIP = address;
            return 0;
        }
    }
    return manager::kNoSetForAddress;
}

uint32_t CDeviceManager::GetCurDeviceIP(unsigned int& out) {
    if (m_nCurDeviceIP != 0) {
        out = m_nCurDeviceIP;
        return 0;
    }
    for (auto& set : m_vecDeviceSets) {
        if (set->GetID() == m_curSetID) {
            unsigned int first = 0;
            if (set->GetIPAddrs(&first, 1) == 0) {
                return manager::kNoSetForAddress;
            }
            out = first;
            return 0;
        }
    }
    return manager::kNoSetForAddress;
}

int CDeviceManager::GetAllDeviceSetsInfo(SDeviceSetInfo* records, int room) {
    const int count = static_cast<int>(m_vecDeviceSets.size());
    for (int i = 0; records != nullptr && i < count && i < room; ++i) {
        CDeviceSet* set = m_vecDeviceSets[static_cast<size_t>(i)].get();
        SDeviceSetInfo& r = records[i];
        r.id = set->GetID();
        r.cnntType = set->GetPrcSetCnntType();
        r.prcClass = set->GetPrcClass();
        r.prcType = set->GetPrcType();
        r.prcSubClass = set->GetPrcSubClass();
        unsigned int addresses[manager::kAddressRoom] = {0};
        const uint32_t n = set->GetIPAddrs(addresses, manager::kAddressRoom);
        r.ipCount = static_cast<int32_t>(n);
        r.ipAddr = n == 1 ? addresses[0] : 0;
        std::memset(r.usbPath, 0, sizeof(r.usbPath));
    }
    return count;
}

CDeviceChainIO* CDeviceManager::GetDeviceChainIO(uint32_t type, unsigned int address, uint32_t classMask,
                                                 int port, const uint8_t* path, int pathLength) {
    for (SDeviceInfo* r : m_vecLocalDeviceInfos) {
        if (r == nullptr || r->pChainIO == nullptr || (r->eCnntType & kHighNibble) != (type & kHighNibble) ||
            r->nIPAddr != address || (r->ePrcClass & classMask) == 0 ||
            r->pChainIO->GetTargetPort() != port) {
            continue;
        }
        if (type == CNNT_USB) {
            const bool pathMatches =
                pathLength == 0 || (pathLength >= 1024 && path != nullptr &&
                                    std::memcmp(r->wszUSBPath, path, sizeof(r->wszUSBPath)) == 0);
            if (!pathMatches) {
                continue;
            }
        }
        return r->pChainIO;
    }
    return nullptr;
}

CProcessorInfo* CDeviceManager::GetProcessorInfo() {
    CDeviceSet* set = GetCurDeviceSet();
    return set != nullptr && set->GetDeviceInfo() != nullptr ? set->GetDeviceInfo()->GetProcessorInfo()
                                                             : nullptr;
}

CProcessorVInfo* CDeviceManager::GetProcessorVInfo() {
    CProcessorInfo* info = GetProcessorInfo();
    return info != nullptr ? info->GetProcessorVInfo() : nullptr;
}

CProcessorOP* CDeviceManager::GetProcessorOP() {
    CDeviceSet* set = GetCurDeviceSet();
    return set != nullptr && set->GetDeviceOP() != nullptr ? set->GetDeviceOP()->GetProcessorOP() : nullptr;
}

CProcessorVOP* CDeviceManager::GetProcessorVOP() {
    CProcessorOP* op = GetProcessorOP();
    return op != nullptr ? op->GetProcessorVOP() : nullptr;
}

uint32_t CDeviceManager::SpecialDiscoveryProcessors(const unsigned int* addresses, const int* ports,
                                                    int count) {
    // Pair i goes to worker i mod 20; a worker only exists for a group that holds pairs.
    const size_t pairs =
        (addresses != nullptr && ports != nullptr && count > 0) ? static_cast<size_t>(count) : 0;
    const size_t workers = std::min(pairs, manager::kSpecialWorkers);
    std::vector<std::unique_ptr<CDeviceDiscovery>> searches;
    std::vector<std::thread> threads;
    for (size_t g = 0; g < workers; ++g) {
        std::vector<unsigned int> a;
        std::vector<int> p;
        for (size_t i = g; i < pairs; i += manager::kSpecialWorkers) {
            a.push_back(addresses[i]);
            p.push_back(ports[i]);
        }
        searches.push_back(std::make_unique<CDeviceDiscovery>());
        CDeviceDiscovery* search = searches.back().get();
        threads.emplace_back([search, a, p] {
            try {
                search->DiscoverySpecialDevice(a.data(), p.data(), static_cast<int>(a.size()), nullptr);
            } catch (...) {
                qrdlog(0, "[CDeviceManager] an address-list search worker failed.");
            }
            // Finished on every path, so the collector never waits for ever.
            search->MarkFinished();
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    for (auto& search : searches) {
        std::vector<SDeviceInfo*> found;
        search->GetDeviceInfos(found);
        m_vecNewDeviceInfos.insert(m_vecNewDeviceInfos.end(), found.begin(), found.end());
    }
    searches.clear();
    takeRun();
    if (!m_vecSameIPs.empty()) {
        return manager::kSameAddress;
    }
    m_bNeedDiscovery = false;
    SetCurrentProgressbFinish(0, true);
    return 0;
}

int CDeviceManager::GetAllNetProcessorIPs(unsigned int* out, int room) {
    CDeviceDiscovery search;
    search.DiscoveryNetSender();
    search.GetDeviceInfos(m_vecNewDeviceInfos);
    UpdateLocalDeviceInfos(false);
    int written = 0;
    for (SDeviceInfo* r : m_vecNewDeviceInfos) {
        if (r->ePrcClass == PRC_CLASS_S || r->ePrcClass == PRC_CLASS_Z || r->ePrcClass == PRC_CLASS_V) {
            if (out != nullptr && written < room) {
                out[written] = r->nIPAddr;
            }
            ++written;
        }
    }
    clearNewDeviceInfos();
    return std::min(written, std::max(room, 0));
}

void CDeviceManager::GetSameIPAddr(unsigned int* out, int* count, int room) {
    if (out == nullptr || count == nullptr) {
        return;
    }
    const int n = std::min(static_cast<int>(m_vecSameIPs.size()), std::max(room, 0));
    std::copy(m_vecSameIPs.begin(), m_vecSameIPs.begin() + n, out);
    *count = n;
}

bool CDeviceManager::IsExistSupportPrcConnect() {
    CDeviceDiscovery search;
    if (!search.IsExistSupportPrcConnect()) {
        return false;
    }
    // The records stay in the run's list until the next search replaces them.
    search.GetDeviceInfos(m_vecNewDeviceInfos);
    UpdateLocalDeviceInfos(false);
    return true;
}

void CDeviceManager::CreateSimuDevice(const SMAPrcInfo* info, bool withReceivers) {
    if (info == nullptr) {
        return;
    }
    SCreateSetInfo create;
    create.cnntType = CNNT_SIMULATED;
    create.prcClass = info->prcClass;
    create.prcType = info->prcType;
    m_vecDeviceSets.push_back(std::make_unique<CDeviceSet>(create));
    CProcessorInfo* model = m_vecDeviceSets.back()->GetDeviceInfo()->GetProcessorInfo();
    // \todo S and Z demo devices and simulated receiving cards come with their families' models.
    if (model != nullptr && model->GetProcessorVInfo() != nullptr) {
        model->GetProcessorVInfo()->DemoDevice_Init(info->deviceId, info->prcType, withReceivers);
    }
}

uint32_t CDeviceManager::ChangeCurUSBDeviceSet(const uint8_t* path) {
    runPendingDiscovery();
    for (size_t i = 0; path != nullptr && i < m_vecDeviceSets.size(); ++i) {
        CDeviceSetIO* io = m_vecDeviceSets[i]->GetDeviceSetIO();
        std::vector<CDeviceChainIO*> links;
        if (io == nullptr || !io->GetChainIOInfo(links)) {
            continue;
        }
        for (CDeviceChainIO* link : links) {
            std::vector<uint8_t> own(manager::kUsbPathBytes, 0);
            if (link != nullptr &&
                link->GetUSBPath(reinterpret_cast<wchar_t*>(own.data()), static_cast<int>(own.size())) &&
                std::memcmp(own.data(), path, own.size()) == 0) {
                setCurrent(i);
                return 0;
            }
        }
    }
    return manager::kNoSetForAddress;
}

int CDeviceManager::GetAllUSBProcessorPaths(uint8_t* out, int room) {
    CDeviceDiscovery search;
    search.DiscoveryUSBSender();
    search.GetDeviceInfos(m_vecNewDeviceInfos);
    UpdateLocalDeviceInfos(false);
    clearNewDeviceInfos();
    const int limit = std::min(room, manager::kMaxUsbPaths);
    int written = 0;
    for (auto& set : m_vecDeviceSets) {
        const uint32_t cls = set->GetPrcClass();
        CDeviceSetIO* io = set->GetDeviceSetIO();
        std::vector<CDeviceChainIO*> links;
        if ((cls != PRC_CLASS_S && cls != PRC_CLASS_Z && cls != PRC_CLASS_V) || io == nullptr ||
            !io->GetChainIOInfo(links)) {
            continue;
        }
        for (CDeviceChainIO* link : links) {
            std::vector<uint8_t> path(manager::kUsbPathBytes, 0);
            if (written >= limit || link == nullptr ||
                !link->GetUSBPath(reinterpret_cast<wchar_t*>(path.data()), static_cast<int>(path.size()))) {
                continue;
            }
            if (out != nullptr) {
                std::memcpy(out + static_cast<size_t>(written) * manager::kUsbPathBytes, path.data(),
                            path.size());
            }
            ++written;
        }
    }
    return written;
}
