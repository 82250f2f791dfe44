#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <vector>

// Deferred-change queue of a model: setters mark the data ids whose data changed (optionally with
// the changed elements); start runs the action of every marked id, smallest id first, so the id
// numbering fixes the order in which dependent data are rebuilt. No lock of its own: used under
// its model's write lock.
class CDataStateMachine {
  public:
    explicit CDataStateMachine(std::map<uint16_t, std::function<void()>>&& actions);
    virtual ~CDataStateMachine() = default;

    bool currDataStateEmpty() const { return m_pending.empty(); }
    void addDataState(uint16_t id);
    // Marks the id and replaces the element ids stored for it.
    void addDataState(uint16_t id, const std::vector<uint32_t>& elementIds);
    std::vector<uint32_t> getChangedDataIds(uint16_t id) const;
    void removeDataState(uint16_t id);
    // The smallest pending id; meaningful only while an id is pending.
    virtual uint16_t getHighestPriorityDataState() const;
    // Runs the pending actions, smallest id first; an action may mark further ids.
    void start();
    // Drops everything pending without running it.
    void stop();

  private:
    std::set<uint16_t> m_pending;
    std::map<uint16_t, std::vector<uint32_t>> m_changedElements;
    std::map<uint16_t, std::function<void()>> m_actions;
};
