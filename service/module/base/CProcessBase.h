#pragma once

#include <cstdint>
#include <string>

#include "core/frame/SFrameWrapper.h"
#include "module/base/detectAnswer/detectAnswer.h"
#include "module/base/simulator/CBasicData.h"
#include "module/base/simulator/EDeviceWorkStatus.h"
#include "runtime/common/TypedIndex.h"
#include "runtime/worker/CBaseEvent.h"

// Base of long operations that report progress to the host; run by CProcessInfoWork on the
// worker pool. updateProcessInfo does the operation.
class CProcessBase : public CBaseEvent {
  public:
    explicit CProcessBase(CEventCreator* creator = nullptr) : CBaseEvent(APP_EVENT_PROCESS_INFO, creator) {}
    // value: the operation's 16-bit argument as the host gave it.
    CProcessBase(uint16_t value, CEventCreator* creator)
        : CBaseEvent(APP_EVENT_PROCESS_INFO, creator), m_value(value) {}
    // A host request: the command identifier and the client that asked.
    CProcessBase(uint16_t cmdId, const tagSInterface& iface, CEventCreator* creator)
        : CBaseEvent(APP_EVENT_PROCESS_INFO, creator), m_cmdId(cmdId), m_interface(iface) {}
    ~CProcessBase() override = default;

    virtual void updateProcessInfo() = 0;

    uint16_t getValue() const { return m_value; }
    uint16_t getCmdId() const { return m_cmdId; }
    const tagSInterface& getInterface() const { return m_interface; }

    // Pushes the progress of a work status (for an output group) to the host.
    void activeProgressInfo(EDeviceWorkStatus status, SScreenGroupId group);

  protected:
    uint16_t m_value = 0;
    uint16_t m_cmdId = 0;
    tagSInterface m_interface{};
};

// Push of one device work status and its progress (answer 008a): the status, the output group
// and the progress record as they stood when the push was built.
class CDetect008a : public IDataToHost {
  public:
    static constexpr uint16_t kCode = 0x008A;
    static constexpr uint32_t kSize = 20;

    explicit CDetect008a(std::string className) : IDataToHost(std::move(className)) { m_detectCode = kCode; }
    uint32_t doDetect() override;

    void setProgress(EDeviceWorkStatus status, SScreenGroupId group, const tagSDeviceWorkProcessInfo& info) {
        m_status = status;
        m_group = group;
        m_info = info;
    }
    EDeviceWorkStatus getStatus() const { return m_status; }
    SScreenGroupId getGroup() const { return m_group; }
    tagSDeviceWorkProcessInfo getInfo() const { return m_info; }

  private:
    EDeviceWorkStatus m_status = EDeviceWorkStatus_Startup;
    SScreenGroupId m_group;
    tagSDeviceWorkProcessInfo m_info;
};
class CUpload008a : public CDetect008a {
  public:
    explicit CUpload008a(std::string className) : CDetect008a(std::move(className)) {}
};
