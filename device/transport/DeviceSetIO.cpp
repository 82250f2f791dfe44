#include "transport/DeviceSetIO.h"

#include <algorithm>

#include "transport/ThreadNotifyCallback.h"

CDeviceSetIO::CDeviceSetIO(const SCreateSetInfo& info)
    : m_packer(CCmdAnalysis::Create(info)),
      m_starNet(info.cnntType == CNNT_TCP_STAR || info.cnntType == CNNT_UDP_STAR) {}

void CDeviceSetIO::SetCurScreenGroupInfo(const SCurScreenGroupInfo& info) {
    if (m_packer) {
        m_packer->SetCurScreenGroupInfo(info);
    }
}

void CDeviceSetIO::run(const std::vector<std::pair<CDeviceChainIO*, CSendCmdReceiveData*>>& pairs) {
    // Every link gets its exchange first; then one wait covers them all.
    CThreadNotifyCallback wake;
    wake.SemaphoreInit();
    std::vector<CDeviceChainIO*> taken;
    for (const auto& [link, record] : pairs) {
        if (link == nullptr) {
            continue;
        }
        link->SetNotifyCallback(&wake);
        taken.push_back(link);
        if (link->WriteRead(record)) {
            wake.SemaphoreIncrease();
        }
    }
    wake.ThreadWaitNotify();
    for (CDeviceChainIO* link : taken) {
        link->CancelNotifyCallback();
    }
}

CDeviceSetIONet::CDeviceSetIONet(const SCreateSetInfo& info, CDeviceChainIO* first) : CDeviceSetIO(info) {
    if (first != nullptr) {
        m_links.push_back(first);
        m_createAddress = first->GetIPAddr();
    }
}

bool CDeviceSetIONet::AddChainIO(CDeviceChainIO* link) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (link == nullptr || std::find(m_links.begin(), m_links.end(), link) != m_links.end()) {
        return false;
    }
    m_links.push_back(link);
    return true;
}

bool CDeviceSetIONet::RemoveChainIO(unsigned int address) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    auto before = m_links.size();
    m_links.erase(
        std::remove_if(m_links.begin(), m_links.end(),
                       [&](CDeviceChainIO* l) { return l == nullptr || l->GetIPAddr() == address; }),
        m_links.end());
    return m_links.size() != before;
}

void CDeviceSetIONet::RemoveAllChainIO() {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_links.clear();
}

bool CDeviceSetIONet::GetChainIOInfo(std::vector<CDeviceChainIO*>& out) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    out = m_links;
    return true;
}

void CDeviceSetIONet::SortChainIO() {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    std::stable_sort(m_links.begin(), m_links.end(), CDeviceChainIO::CompareLess);
}

void CDeviceSetIONet::pack(const SSendRequest& request, uint32_t device, uint16_t answers,
                           CSendCmdReceiveData& record) {
    m_packer->CommandPack(request.op, request.subCommand, &device, 1, request.relayPort, request.flags,
                          request.extras, answers, request.payload, request.length, &record);
}

CDeviceChainIO* CDeviceSetIONet::linkFor(uint32_t id, bool openOnly) {
    if (!m_starNet) {
        return m_links.empty() ? nullptr : m_links.front();
    }
    for (CDeviceChainIO* link : m_links) {
        if (link != nullptr && link->GetIPAddr() == id && (!openOnly || link->IsOpen())) {
            return link;
        }
    }
    return nullptr;
}

// The link of the connect-object and pushed-update operations: star-net by address (open), chain
// mode by the id's position in the list.
CDeviceChainIO* CDeviceSetIONet::connectLinkFor(uint32_t id) {
    if (m_starNet) {
        return linkFor(id, true);
    }
    return id < m_links.size() ? m_links[id] : nullptr;
}

uint32_t CDeviceSetIONet::SendData(uint32_t id, const SSendRequest& request) {
    if (!m_packer) {
        return setio::kNoPacker;
    }
    if (id == kDeviceIdAll32 || id == kDeviceIdAll16) {
        std::vector<SReturnInfo> results;
        if (SendData({kDeviceIdAll32}, request, results) == 0 || results.empty()) {
            // Nothing was sent to anyone: the refusal, not a success read from a missing record.
            return m_links.empty() ? setio::kNoLinkForAddress : setio::kFirstLinkClosed;
        }
        return results.front().result;
    }
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    CSendCmdReceiveData record;
    pack(request, m_starNet ? 0 : id, 0, record);
    CDeviceChainIO* link = linkFor(id, false);
    if (link == nullptr) {
        return setio::kNoLinkForAddress;
    }
    run({{link, &record}});
    return record.GetRetHRESULT();
}

int CDeviceSetIONet::SendData(const std::vector<uint32_t>& ids, const SSendRequest& request,
                              std::vector<SReturnInfo>& results) {
    if (!m_packer) {
        return 0;
    }
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (m_starNet) {
        std::vector<CDeviceChainIO*> chosen;
        if (ids.size() == 1 && ids.front() == kDeviceIdAll32) {
            chosen = m_links;
        } else {
            for (uint32_t id : ids) {
                CDeviceChainIO* link = linkFor(id, true);
                if (link == nullptr) {
                    results.push_back({id, setio::kNoLinkForAddress, {}});
                } else if (std::find(chosen.begin(), chosen.end(), link) == chosen.end()) {
                    // An address listed twice is one exchange; its result is copied below.
                    chosen.push_back(link);
                }
            }
        }
        std::vector<std::unique_ptr<CSendCmdReceiveData>> records;
        std::vector<std::pair<CDeviceChainIO*, CSendCmdReceiveData*>> pairs;
        for (CDeviceChainIO* link : chosen) {
            records.push_back(std::make_unique<CSendCmdReceiveData>());
            pack(request, 0, 0, *records.back());
            pairs.emplace_back(link, records.back().get());
        }
        run(pairs);
        if (ids.size() == 1 && ids.front() == kDeviceIdAll32) {
            for (auto& [link, record] : pairs) {
                results.push_back({link->GetIPAddr(), record->GetRetHRESULT(), {}});
            }
            return static_cast<int>(pairs.size());
        }
        for (uint32_t id : ids) {
            for (auto& [link, record] : pairs) {
                if (link->GetIPAddr() == id) {
                    results.push_back({id, record->GetRetHRESULT(), {}});
                    break;
                }
            }
        }
        return static_cast<int>(ids.size());
    }
    if (m_links.empty() || m_links.front() == nullptr) {
        return 0;
    }
    CDeviceChainIO* first = m_links.front();
    CSendCmdReceiveData all;
    int packed = m_packer->CommandPack(request.op, request.subCommand, ids.data(),
                                       static_cast<int>(ids.size()), request.relayPort, request.flags,
                                       request.extras, 0, request.payload, request.length, &all);
    if (!first->IsOpen()) {
        results.push_back({first->GetIPAddr(), setio::kFirstLinkClosed, {}});
        return 1;
    }
    if (packed == 1) {
        run({{first, &all}});
        results.push_back({first->GetIPAddr(), all.GetRetHRESULT(), {}});
        return 1;
    }
    for (uint32_t id : ids) {
        CSendCmdReceiveData one;
        pack(request, id, 0, one);
        run({{first, &one}});
        results.push_back({first->GetIPAddr(), one.GetRetHRESULT(), {}});
    }
    return static_cast<int>(ids.size());
}

uint32_t CDeviceSetIONet::SendReceiveData(uint32_t id, const SSendRequest& request, uint32_t timeOutMs,
                                          uint8_t* answer, uint32_t* answerLength) {
    if (!m_packer) {
        return setio::kNoPacker;
    }
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    CSendCmdReceiveData record;
    uint32_t room = answerLength != nullptr ? *answerLength : 0;
    pack(request, m_starNet ? 0 : id, static_cast<uint16_t>(room / 1024), record);
    record.SetTimeOut(timeOutMs);
    CDeviceChainIO* link = linkFor(id, false);
    if (link == nullptr) {
        return setio::kNoLinkForAddress;
    }
    run({{link, &record}});
    uint32_t result = record.GetRetHRESULT();
    if (static_cast<int32_t>(result) >= 0 && answer != nullptr && answerLength != nullptr) {
        m_packer->UnpackFrameHeader(&record);
        *answerLength = record.GetAllReceiveData(answer, static_cast<int>(room));
    }
    return result;
}

uint32_t CDeviceSetIONet::EnableDataActiveUpdate(uint32_t id, const uint8_t* payload, uint32_t length,
                                                 ActiveUpdateFunction& function, STxAdditionalData* extras) {
    if (!m_packer) {
        return setio::kNoPacker;
    }
    CSendCmdReceiveData record;
    uint32_t device = m_starNet ? 0 : id;
    m_packer->CommandPack(setio::kOpConnectObject, 0, &device, 1, 0, setio::kConnectObjectFlags, extras, 0,
                          payload, length, &record);
    CDeviceChainIO* link = connectLinkFor(id);
    if (link == nullptr) {
        return setio::kNoLinkForDevice;
    }
    return link->EnableDataActiveUpdate(record, function);
}

uint32_t CDeviceSetIONet::DisableDataActiveUpdate(uint32_t id) {
    CDeviceChainIO* link = connectLinkFor(id);
    if (link != nullptr) {
        link->DisableDataActiveUpdate();
    }
    return 0;
}

bool CDeviceSetIONet::GetIsEnableDataActiveUpdate(uint32_t id) {
    CDeviceChainIO* link = connectLinkFor(id);
    return link != nullptr && link->GetIsEnableDataActiveUpdate(id);
}

bool CDeviceSetIOUSB::RemoveChainIO(unsigned int address) {
    if (address != 0) {
        return false;
    }
    m_pUSBChainIO = nullptr;
    return true;
}

bool CDeviceSetIOUSB::GetChainIOInfo(std::vector<CDeviceChainIO*>& out) {
    out.clear();
    if (m_pUSBChainIO != nullptr) {
        out.push_back(m_pUSBChainIO);
    }
    return true;
}

uint32_t CDeviceSetIOUSB::SendData(uint32_t id, const SSendRequest& request) {
    if (!m_packer) {
        return setio::kNoPacker;
    }
    if (id == kDeviceIdAll32 || id == kDeviceIdAll16 || id == kAllDevices8) {
        std::vector<SReturnInfo> results;
        if (SendData({kDeviceIdAll32}, request, results) == 0 || results.empty()) {
            return m_pUSBChainIO == nullptr ? setio::kNoPacker : kNotPacked;
        }
        return results.front().result;
    }
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    CSendCmdReceiveData record;
    if (m_packer->CommandPack(request.op, request.subCommand, &id, 1, request.relayPort, request.flags,
                              request.extras, 0, request.payload, request.length, &record) != 1) {
        return kNotPacked;
    }
    if (m_pUSBChainIO == nullptr) {
        return setio::kNoPacker;
    }
    m_pUSBChainIO->WriteRead(&record);
    return record.GetRetHRESULT();
}

int CDeviceSetIOUSB::SendData(const std::vector<uint32_t>& ids, const SSendRequest& request,
                              std::vector<SReturnInfo>& results) {
    if (!m_packer || ids.size() > kMaxIds) {
        return 0;
    }
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (m_pUSBChainIO == nullptr) {
        return 0;
    }
    CSendCmdReceiveData all;
    if (m_packer->CommandPack(request.op, request.subCommand, ids.data(), static_cast<int>(ids.size()),
                              request.relayPort, request.flags, request.extras, 0, request.payload,
                              request.length, &all) != 0) {
        m_pUSBChainIO->WriteRead(&all);
        results.push_back({0, all.GetRetHRESULT(), {}});
        return 1;
    }
    for (uint32_t id : ids) {
        CSendCmdReceiveData one;
        if (m_packer->CommandPack(request.op, request.subCommand, &id, 1, request.relayPort, request.flags,
                                  request.extras, 0, request.payload, request.length, &one) != 1) {
            results.push_back({id, kNotPacked, {}});
            return 1;
        }
        m_pUSBChainIO->WriteRead(&one);
        results.push_back({id, one.GetRetHRESULT(), {}});
    }
    return static_cast<int>(ids.size());
}

uint32_t CDeviceSetIOUSB::SendReceiveData(uint32_t id, const SSendRequest& request, uint32_t timeOutMs,
                                          uint8_t* answer, uint32_t* answerLength) {
    if (!m_packer) {
        return setio::kNoPacker;
    }
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    CSendCmdReceiveData record;
    const uint32_t room = answerLength != nullptr ? *answerLength : 0;
    if (m_packer->CommandPack(request.op, request.subCommand, &id, 1, request.relayPort, request.flags,
                              request.extras, static_cast<uint16_t>(room / 1024), request.payload,
                              request.length, &record) != 1) {
        return kNotPacked;
    }
    record.SetTimeOut(timeOutMs);
    if (m_pUSBChainIO != nullptr) {
        m_pUSBChainIO->WriteRead(&record);
    }
    const uint32_t result = m_pUSBChainIO != nullptr ? record.GetRetHRESULT() : kNoAnswer;
    if (static_cast<int32_t>(result) < 0) {
        return result;
    }
    if (m_packer->UnpackFrameHeader(&record) != 1) {
        return kUnpackRefused;
    }
    if (answer != nullptr && answerLength != nullptr) {
        *answerLength = record.GetAllReceiveData(answer, static_cast<int>(room));
    }
    return result;
}

int CDeviceSetIONet::SendReceiveData(const std::vector<uint32_t>& ids, const SSendRequest& request,
                                     uint32_t timeOutMs, std::vector<SReturnInfo>& results) {
    if (!m_packer) {
        return 0;
    }
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (!m_starNet) {
        return 0;  // chain sets carry their device ids inside one frame
    }
    const bool every = ids.size() == 1 && ids.front() == kDeviceIdAll32;
    std::vector<CDeviceChainIO*> chosen;
    if (every) {
        chosen = m_links;
    } else {
        for (uint32_t id : ids) {
            CDeviceChainIO* link = linkFor(id, true);
            if (link == nullptr) {
                results.push_back({id, setio::kNoLinkForAddress, {}});
            } else {
                chosen.push_back(link);
            }
        }
    }
    std::vector<std::unique_ptr<CSendCmdReceiveData>> records;
    std::vector<std::pair<CDeviceChainIO*, CSendCmdReceiveData*>> pairs;
    for (CDeviceChainIO* link : chosen) {
        records.push_back(std::make_unique<CSendCmdReceiveData>());
        pack(request, 0, 1, *records.back());
        records.back()->SetTimeOut(timeOutMs);
        pairs.emplace_back(link, records.back().get());
    }
    run(pairs);
    for (auto& [link, record] : pairs) {
        SReturnInfo info{link->GetIPAddr(), record->GetRetHRESULT(), {}};
        if (static_cast<int32_t>(info.result) >= 0) {
            m_packer->UnpackFrameHeader(record);
            info.answer.resize(record->GetAllReceiveDataLen());
            record->GetAllReceiveData(info.answer.data(), static_cast<int>(info.answer.size()));
        }
        results.push_back(std::move(info));
    }
    return every ? static_cast<int>(pairs.size()) : static_cast<int>(ids.size());
}
