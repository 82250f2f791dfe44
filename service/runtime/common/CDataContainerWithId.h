#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <utility>
#include <vector>

#include "utils/state/CErrorCode.h"

// An identifier with a copy of its entry: read-outs and adds under a chosen identifier.
template <class T>
struct copiedDataWrapper {
    uint32_t id = 0;
    T data{};
};

// Records addressed by a small identifier that also keep an order of their own (insertion order by
// default, stacking order for layers). Identifiers start at 0 and the lowest free one is always
// used next. No lock of its own: the owner locks around every call. Raw read-out pointers stay
// valid until the container changes.
template <class T>
class CDataContainerWithId {
  public:
    static constexpr uint32_t kInvalidId = 0xFFFFFFFF;
    static constexpr uint32_t kUnlimited = 0xFFFFFFFF;

    explicit CDataContainerWithId(uint32_t maxCnt = kUnlimited) : m_maxCnt(maxCnt) {}

    // The new identifier, or kInvalidId when the container is full (resource_quantity_limit_exceeded).
    uint32_t addData(const T& data, CErrorCode& ec) {
        ec.clear();
        if (isFull()) {
            ec.reset(EErrorCode::resource_quantity_limit_exceeded);
            return kInvalidId;
        }
        uint32_t id = m_nextId;
        m_entries.emplace(id, data);
        m_order.push_back(id);
        advanceNextId();
        return id;
    }
    uint32_t addData(const T& data) {
        CErrorCode ec;
        return addData(data, ec);
    }

    bool addIdData(const copiedDataWrapper<T>& item, CErrorCode& ec) {
        ec.clear();
        if (m_entries.count(item.id) != 0) {
            ec.reset(EErrorCode::argument_out_of_domain);
            return false;
        }
        if (isFull()) {
            ec.reset(EErrorCode::resource_quantity_limit_exceeded);
            return false;
        }
        m_entries.emplace(item.id, item.data);
        m_order.push_back(item.id);
        if (item.id == m_nextId) {
            advanceNextId();
        }
        return true;
    }
    bool addIdData(const copiedDataWrapper<T>& item) {
        CErrorCode ec;
        return addIdData(item, ec);
    }

    bool removeDataById(uint32_t id, CErrorCode& ec) {
        ec.clear();
        auto it = m_entries.find(id);
        if (it == m_entries.end()) {
            ec.reset(EErrorCode::argument_out_of_domain);
            return false;
        }
        m_entries.erase(it);
        m_order.remove(id);
        if (id < m_nextId) {
            m_nextId = id;
        }
        return true;
    }
    bool removeDataById(uint32_t id) {
        CErrorCode ec;
        return removeDataById(id, ec);
    }

    // Overwrites an existing entry in place; the order does not change. Replacing does not add an
    // entry, so a full container accepts it too.
    bool replaceDataById(uint32_t id, const T& data, CErrorCode& ec) {
        ec.clear();
        auto it = m_entries.find(id);
        if (it == m_entries.end()) {
            ec.reset(EErrorCode::argument_out_of_domain);
            return false;
        }
        it->second = data;
        return true;
    }
    bool replaceDataById(uint32_t id, const T& data) {
        CErrorCode ec;
        return replaceDataById(id, data, ec);
    }

    // Puts the identifier just before the target in the order (just after it when `after`).
    bool moveDataById(uint32_t id, uint32_t target, bool after, CErrorCode& ec) {
        ec.clear();
        if (id == target) {
            ec.reset(EErrorCode::invalid_argument);
            return false;
        }
        if (m_entries.count(id) == 0 || m_entries.count(target) == 0) {
            ec.reset(EErrorCode::argument_out_of_domain);
            return false;
        }
        m_order.remove(id);
        auto pos = std::find(m_order.begin(), m_order.end(), target);
        if (after) {
            ++pos;
        }
        m_order.insert(pos, id);
        return true;
    }
    bool moveDataById(uint32_t id, uint32_t target, bool after) {
        CErrorCode ec;
        return moveDataById(id, target, after, ec);
    }

    // Sets the capacity and keeps only the first `count` entries of the order.
    void resetMaxCnt(uint32_t count) {
        m_maxCnt = count;
        while (m_order.size() > count) {
            uint32_t id = m_order.back();
            m_order.pop_back();
            m_entries.erase(id);
            if (id < m_nextId) {
                m_nextId = id;
            }
        }
    }

    std::vector<copiedDataWrapper<T>> getOrderedCopiedData() const {
        std::vector<copiedDataWrapper<T>> out;
        out.reserve(m_order.size());
        for (uint32_t id : m_order) {
            out.push_back({id, m_entries.at(id)});
        }
        return out;
    }
    std::vector<copiedDataWrapper<T>> getCopiedDataById(uint32_t id) const {
        auto it = m_entries.find(id);
        if (it == m_entries.end()) {
            return {};
        }
        return {{id, it->second}};
    }
    std::vector<std::pair<uint32_t, T*>> getOrderedRawData() {
        std::vector<std::pair<uint32_t, T*>> out;
        out.reserve(m_order.size());
        for (uint32_t id : m_order) {
            out.emplace_back(id, &m_entries.at(id));
        }
        return out;
    }
    std::vector<std::pair<uint32_t, T*>> getRawDataById(const std::vector<uint32_t>& ids) {
        std::vector<std::pair<uint32_t, T*>> out;
        for (uint32_t id : ids) {
            auto it = m_entries.find(id);
            if (it != m_entries.end()) {
                out.emplace_back(id, &it->second);
            }
        }
        return out;
    }
    // Matching entries in identifier order (not list order).
    std::vector<std::pair<uint32_t, T*>> getRawDataIf(const std::function<bool(const T&)>& pred) {
        std::vector<std::pair<uint32_t, T*>> out;
        for (auto& [id, data] : m_entries) {
            if (pred(data)) {
                out.emplace_back(id, &data);
            }
        }
        return out;
    }

    size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    uint32_t maxCnt() const { return m_maxCnt; }
    uint32_t nextId() const { return m_nextId; }
    std::vector<uint32_t> orderedIds() const { return {m_order.begin(), m_order.end()}; }

  private:
    bool isFull() const { return m_entries.size() >= m_maxCnt; }
    void advanceNextId() {
        while (m_entries.count(m_nextId) != 0) {
            ++m_nextId;
        }
    }

    uint32_t m_nextId = 0;
    uint32_t m_maxCnt;
    std::list<uint32_t> m_order;
    std::map<uint32_t, T> m_entries;
};
