#include "transport/DeviceSet.h"

#include <uuid/uuid.h>

#include <cstring>
#include <vector>

#include "platform/ByteOrder.h"

bool operator==(const GUID& a, const GUID& b) {
    return a.data1 == b.data1 && a.data2 == b.data2 && a.data3 == b.data3 &&
           std::memcmp(a.data4, b.data4, sizeof(a.data4)) == 0;
}

bool operator!=(const GUID& a, const GUID& b) {
    return !(a == b);
}

void XGUID::CreateGUID(GUID& out) {
    uuid_t id;
    uuid_generate(id);
    out.data1 = bytes::getBE32(id);
    out.data2 = bytes::getBE16(id + 4);
    out.data3 = bytes::getBE16(id + 6);
    std::memcpy(out.data4, id + 8, sizeof(out.data4));
}

namespace {
// Processor types whose devices push their changes.
constexpr uint32_t kAutoUpdateTypes[] = {0x2001A, 0x20022, 0x20023, 0x20026, 0x20027, 0x20029, 0x2002A};
}  // namespace

CDeviceInfo::CDeviceInfo(const SCreateSetInfo& info)
    : m_eCnntType(info.cnntType),
      m_ePrcClass(info.prcClass),
      m_nPrcSubClass(info.prcSubClass),
      m_nPrcType(info.prcType) {
    if (!info.bStarNet) {
        if (m_eCnntType == CNNT_TCP_STAR) {
            m_eCnntType = CNNT_TCP;
        } else if (m_eCnntType == CNNT_UDP_STAR) {
            m_eCnntType = CNNT_UDP;
        }
    }
    m_pProcessorInfo = CreateProcessorInfo(info);
}

bool CDeviceInfo::IsSupportAutoUpdate() const {
    for (uint32_t t : kAutoUpdateTypes) {
        if (t == m_nPrcType) {
            return true;
        }
    }
    return false;
}

void CDeviceInfo::DeleteAllSenderInfo() {
    if (m_pProcessorInfo) {
        m_pProcessorInfo->DeleteAllProcessorInfo();
    }
}

CDeviceSet::CDeviceSet(const SCreateSetInfo& info) {
    XGUID::CreateGUID(m_id);
    if (info.cnntType == CNNT_USB || info.cnntType == CNNT_USB_LINK) {
        m_pDeviceSetIO = std::make_unique<CDeviceSetIOUSB>(info, info.pChainIO);
    } else if (info.cnntType != CNNT_SIMULATED) {
        m_pDeviceSetIO = std::make_unique<CDeviceSetIONet>(info, info.pChainIO);
    }
    m_pDeviceInfo = std::make_unique<CDeviceInfo>(info);
    m_pDeviceOP = std::make_unique<CDeviceOP>(m_pDeviceInfo.get(), m_pDeviceSetIO.get());
}

CDeviceSet::~CDeviceSet() {
    // Operations first: they refer to the model and the transport.
    m_pDeviceOP.reset();
    m_pDeviceInfo.reset();
    m_pDeviceSetIO.reset();
}

uint32_t CDeviceSet::GetIPAddrs(unsigned int* addresses, uint32_t room) const {
    if (!m_pDeviceSetIO) {
        return 0;
    }
    std::vector<CDeviceChainIO*> links;
    m_pDeviceSetIO->GetChainIOInfo(links);
    for (uint32_t i = 0; addresses != nullptr && i < links.size() && i < room; ++i) {
        addresses[i] = links[i] != nullptr ? links[i]->GetIPAddr() : 0;
    }
    return static_cast<uint32_t>(links.size());
}

bool CDeviceSet::IsChainIOValid() const {
    if (!m_pDeviceSetIO) {
        return false;
    }
    std::vector<CDeviceChainIO*> links;
    m_pDeviceSetIO->GetChainIOInfo(links);
    if (links.empty()) {
        return false;
    }
    for (CDeviceChainIO* link : links) {
        if (link == nullptr || !link->IsOpen()) {
            return false;
        }
    }
    return true;
}

unsigned int CDeviceSet::firstAddress() const {
    unsigned int address = 0;
    return GetIPAddrs(&address, 1) > 0 ? address : 0;
}

bool CDeviceSet::CompareLess(const CDeviceSet* a, const CDeviceSet* b) {
    const uint32_t ka = a->orderKey();
    const uint32_t kb = b->orderKey();
    if (ka != kb) {
        return ka < kb;
    }
    if ((ka == 1 || ka == 2) && a->GetIPAddrs(nullptr, 0) > 0 && b->GetIPAddrs(nullptr, 0) > 0) {
        const unsigned int fa = a->firstAddress();
        const unsigned int fb = b->firstAddress();
        if (fa != fb) {
            return fa < fb;
        }
    }
    if (a->GetPrcClass() != b->GetPrcClass()) {
        return static_cast<int32_t>(a->GetPrcClass()) < static_cast<int32_t>(b->GetPrcClass());
    }
    return a->GetPrcType() < b->GetPrcType();
}
