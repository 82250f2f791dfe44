#pragma once

#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "module/eventCenter/EventMessageRecords.h"

// The one publisher of domain events. Until the events have their transport to the observers,
// a published event is logged and kept among the latest events, where readers find it.
class EventMsgCenterManager {
  public:
    // Older events give way beyond this many.
    static constexpr size_t kKeptEvents = 64;

    using OgVsyncEvent = std::pair<OutputGroupBasic, OutputGroupVsync>;

    static EventMsgCenterManager& getInstance();

    void publishOgVsyncEvent(const OutputGroupBasic& basic, const OutputGroupVsync& vsync);
    // The latest vsync events, oldest first.
    std::vector<OgVsyncEvent> getOgVsyncEvents() const;

    // A change of the processor's name or eth0 address: the old and the new value.
    using ProcessChange = std::pair<std::string, std::string>;
    void publishProcessNameChange(const std::string& oldName, const std::string& newName);
    void publishProcessIpChange(const std::string& oldIp, const std::string& newIp);
    std::vector<ProcessChange> getProcessNameChanges() const;
    std::vector<ProcessChange> getProcessIpChanges() const;

    // A group now holds (or no longer holds) a board that cannot show protected input.
    using OgHdcpEvent = std::pair<uint8_t, bool>;
    void publishOgHdcpSupportEvent(uint8_t groupIdx, bool hasNotSupportHdcpBoard);
    std::vector<OgHdcpEvent> getOgHdcpSupportEvents() const;

  private:
    EventMsgCenterManager() = default;

    mutable std::mutex m_mutex;
    std::deque<OgVsyncEvent> m_ogVsyncEvents;
    std::deque<ProcessChange> m_nameChanges;
    std::deque<ProcessChange> m_ipChanges;

    std::deque<OgHdcpEvent> m_ogHdcpEvents;
};
