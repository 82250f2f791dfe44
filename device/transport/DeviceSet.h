#pragma once

#include <cstdint>
#include <memory>

#include "include/QRDDevice.h"
#include "processor/ProcessorInfo.h"
#include "processor/ProcessorOP.h"
#include "transport/CreateSetInfo.h"
#include "transport/DeviceSetIO.h"

using GUID = QRDGUID;
bool operator==(const GUID& a, const GUID& b);
bool operator!=(const GUID& a, const GUID& b);

namespace XGUID {
void CreateGUID(GUID& out);
}

// The cached model of one set: its kind and the processor model of its family.
class CDeviceInfo {
  public:
    explicit CDeviceInfo(const SCreateSetInfo& info);
    virtual ~CDeviceInfo() = default;
    uint32_t GetPrcSetCnntType() const { return m_eCnntType; }
    uint32_t GetPrcClass() const { return m_ePrcClass; }
    uint32_t GetPrcSubClass() const { return m_nPrcSubClass; }
    uint32_t GetPrcType() const { return m_nPrcType; }
    bool IsSupportAutoUpdate() const;
    bool IsPrcSimulate() const { return m_eCnntType == CNNT_SIMULATED; }
    CProcessorInfo* GetProcessorInfo() { return m_pProcessorInfo.get(); }
    void ChangePrcSetCnntType(uint32_t type) { m_eCnntType = type; }
    void DeleteAllSenderInfo();

  private:
    uint32_t m_eCnntType;
    uint32_t m_ePrcClass;
    uint32_t m_nPrcSubClass;
    uint32_t m_nPrcType;
    std::unique_ptr<CProcessorInfo> m_pProcessorInfo;
};

// The operation objects of one set.
class CDeviceOP {
  public:
    CDeviceOP(CDeviceInfo* info, CDeviceSetIO* io) : m_pProcessorOP(CreateProcessorOP(info, io)) {}
    virtual ~CDeviceOP() = default;
    CProcessorOP* GetProcessorOP() { return m_pProcessorOP.get(); }

  private:
    std::unique_ptr<CProcessorOP> m_pProcessorOP;
};

// One connected processor chain: its transport, its model and its operations.
class CDeviceSet {
  public:
    static constexpr uint32_t kKeyMask = 0x0F;

    explicit CDeviceSet(const SCreateSetInfo& info);
    virtual ~CDeviceSet();
    CDeviceSet(const CDeviceSet&) = delete;
    CDeviceSet& operator=(const CDeviceSet&) = delete;

    GUID GetID() const { return m_id; }
    uint32_t GetPrcSetCnntType() const { return m_pDeviceInfo->GetPrcSetCnntType(); }
    uint32_t GetPrcClass() const { return m_pDeviceInfo->GetPrcClass(); }
    uint32_t GetPrcSubClass() const { return m_pDeviceInfo->GetPrcSubClass(); }
    uint32_t GetPrcType() const { return m_pDeviceInfo->GetPrcType(); }
    // Number of links; with an array, entry i gets link i's address (room is the caller's count).
    uint32_t GetIPAddrs(unsigned int* addresses, uint32_t room) const;
    bool IsChainIOValid() const;
    CDeviceInfo* GetDeviceInfo() { return m_pDeviceInfo.get(); }
    CDeviceOP* GetDeviceOP() { return m_pDeviceOP.get(); }
    CDeviceSetIO* GetDeviceSetIO() { return m_pDeviceSetIO.get(); }
    void ChangePrcSetCnntType(uint32_t type) { m_pDeviceInfo->ChangePrcSetCnntType(type); }
    static bool CompareLess(const CDeviceSet* a, const CDeviceSet* b);

  private:
    uint32_t orderKey() const { return GetPrcSetCnntType() & kKeyMask; }
    unsigned int firstAddress() const;

    GUID m_id{};
    std::unique_ptr<CDeviceSetIO> m_pDeviceSetIO;
    std::unique_ptr<CDeviceInfo> m_pDeviceInfo;
    std::unique_ptr<CDeviceOP> m_pDeviceOP;
};
