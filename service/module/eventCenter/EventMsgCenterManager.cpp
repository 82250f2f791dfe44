#include "module/eventCenter/EventMsgCenterManager.h"

#include <spdlog/spdlog.h>

EventMsgCenterManager& EventMsgCenterManager::getInstance() {
    static EventMsgCenterManager instance;
    return instance;
}

void EventMsgCenterManager::publishOgVsyncEvent(const OutputGroupBasic& basic,
                                                const OutputGroupVsync& vsync) {
    spdlog::info(
        "EventMsgCenterManager::publishOgVsyncEvent og{} name{} type{} w{} h{} statusCode{} interval{} "
        "vsyncType{} input{}",
        basic.screengroupid(), basic.screengroupname(), basic.screengrouptype(), basic.width(),
        basic.height(), vsync.statuscode(), vsync.realfpgeframeinterval(), vsync.type(),
        vsync.input_source());
    std::lock_guard<std::mutex> lock(m_mutex);
    m_ogVsyncEvents.emplace_back(basic, vsync);
    while (m_ogVsyncEvents.size() > kKeptEvents) {
        m_ogVsyncEvents.pop_front();
    }
}

std::vector<EventMsgCenterManager::OgVsyncEvent> EventMsgCenterManager::getOgVsyncEvents() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return {m_ogVsyncEvents.begin(), m_ogVsyncEvents.end()};
}

namespace {
void keep(std::deque<EventMsgCenterManager::ProcessChange>& events,
          EventMsgCenterManager::ProcessChange event) {
    events.push_back(std::move(event));
    while (events.size() > EventMsgCenterManager::kKeptEvents) {
        events.pop_front();
    }
}
}  // namespace

void EventMsgCenterManager::publishProcessNameChange(const std::string& oldName, const std::string& newName) {
    spdlog::info("EventMsgCenterManager::publishProcessNameChange {} -> {}", oldName, newName);
    std::lock_guard<std::mutex> lock(m_mutex);
    keep(m_nameChanges, {oldName, newName});
}

void EventMsgCenterManager::publishProcessIpChange(const std::string& oldIp, const std::string& newIp) {
    spdlog::info("EventMsgCenterManager::publishProcessIpChange {} -> {}", oldIp, newIp);
    std::lock_guard<std::mutex> lock(m_mutex);
    keep(m_ipChanges, {oldIp, newIp});
}

std::vector<EventMsgCenterManager::ProcessChange> EventMsgCenterManager::getProcessNameChanges() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return {m_nameChanges.begin(), m_nameChanges.end()};
}

std::vector<EventMsgCenterManager::ProcessChange> EventMsgCenterManager::getProcessIpChanges() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return {m_ipChanges.begin(), m_ipChanges.end()};
}

void EventMsgCenterManager::publishOgHdcpSupportEvent(uint8_t groupIdx, bool hasNotSupportHdcpBoard) {
    spdlog::info("EventMsgCenterManager::publishOgHdcpSupportEvent og{} notSupport{}", groupIdx,
                 hasNotSupportHdcpBoard);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_ogHdcpEvents.emplace_back(groupIdx, hasNotSupportHdcpBoard);
    while (m_ogHdcpEvents.size() > kKeptEvents) {
        m_ogHdcpEvents.pop_front();
    }
}

std::vector<EventMsgCenterManager::OgHdcpEvent> EventMsgCenterManager::getOgHdcpSupportEvents() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return {m_ogHdcpEvents.begin(), m_ogHdcpEvents.end()};
}
