// Input groups and input bindings of the basic data: the two records, their file sections and
// the operations the host's group and binding commands call.
#include <algorithm>

#include <spdlog/spdlog.h>

#include "core/factory/CObjectFactory.h"
#include "module/base/detectAnswer/detectAnswer.h"
#include "module/base/paramStore/SStoreParamItem.h"
#include "module/base/simulator/CBasicData.h"

namespace {

constexpr uint8_t kFirstGroupId = 1;
constexpr uint8_t kLastGroupId = 255;

// Numbers of the two sections are read from any JSON number kind; a missing or non-numeric value
// reads as 0.
template <typename T>
T numberOr0(const nlohmann::json& object, const char* key) {
    if (!object.is_object()) {
        return 0;
    }
    auto it = object.find(key);
    if (it == object.end() || !it->is_number()) {
        return 0;
    }
    if (it->is_number_float()) {
        return static_cast<T>(static_cast<int64_t>(it->get<double>()));
    }
    return static_cast<T>(it->is_number_unsigned() ? it->get<uint64_t>()
                                                   : static_cast<uint64_t>(it->get<int64_t>()));
}

tagSIGInputInfo groupEntryFromJson(const nlohmann::json& j) {
    tagSIGInputInfo e;
    e.slot = numberOr0<uint16_t>(j, "group_input_slot");
    e.boardType = numberOr0<uint8_t>(j, "group_input_board_type");
    e.portType = numberOr0<uint8_t>(j, "group_input_number");
    e.portIndex = numberOr0<uint8_t>(j, "group_input_index");
    e.signalSource = numberOr0<uint8_t>(j, "group_input_signal_source");
    e.ipcId = numberOr0<uint32_t>(j, "group_input_ipcId");
    return e;
}

tagSIBInputPortInfo bindPortFromJson(const nlohmann::json& j) {
    tagSIBInputPortInfo p;
    p.slot = numberOr0<uint16_t>(j, "bind_input_slot");
    p.boardType = numberOr0<uint8_t>(j, "bind_input_board_type");
    p.inputType = numberOr0<uint8_t>(j, "bind_input_type");
    p.inputIndex = numberOr0<uint8_t>(j, "bind_input_index");
    p.clipId = numberOr0<uint8_t>(j, "bind_clip_id");
    p.posWidth = numberOr0<uint32_t>(j, "bind_pos_width");
    p.posHeight = numberOr0<uint32_t>(j, "bind_pos_height");
    p.signalWidth = numberOr0<uint32_t>(j, "bind_signal_width");
    p.signalHeight = numberOr0<uint32_t>(j, "bind_signal_height");
    return p;
}

unsigned u(uint32_t v) {
    return static_cast<unsigned>(v);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// File sections

void CBasicData::SaveInputGroup(nlohmann::json& value) const {
    if (m_inputGroups.empty()) {
        return;
    }
    nlohmann::json groups = nlohmann::json::array();
    for (const auto& g : m_inputGroups) {
        nlohmann::json entries = nlohmann::json::array();
        for (const auto& e : g.inputs) {
            entries.push_back({{"group_input_slot", u(e.slot)},
                               {"group_input_board_type", u(e.boardType)},
                               {"group_input_number", u(e.portType)},
                               {"group_input_index", u(e.portIndex)},
                               {"group_input_signal_source", u(e.signalSource)},
                               {"group_input_ipcId", u(e.ipcId)}});
        }
        groups.push_back({{"group_id", u(g.id)}, {"group_name", g.name}, {"port_info_vector", entries}});
    }
    value["intput_group"] = groups;
}

void CBasicData::SaveInputBind(nlohmann::json& value) const {
    if (m_inputBindings.empty()) {
        return;
    }
    nlohmann::json binds = nlohmann::json::array();
    for (const auto& b : m_inputBindings) {
        nlohmann::json ports = nlohmann::json::array();
        for (const auto& p : b.ports) {
            ports.push_back({{"bind_input_slot", u(p.slot)},
                             {"bind_input_board_type", u(p.boardType)},
                             {"bind_input_type", u(p.inputType)},
                             {"bind_input_index", u(p.inputIndex)},
                             {"bind_clip_id", u(p.clipId)},
                             {"bind_pos_width", u(p.posWidth)},
                             {"bind_pos_height", u(p.posHeight)},
                             {"bind_signal_width", u(p.signalWidth)},
                             {"bind_signal_height", u(p.signalHeight)}});
        }
        binds.push_back({{"bind_id", u(b.id)},
                         {"bind_name", b.name.str()},
                         {"bind_w", u(b.geometry.width)},
                         {"bind_h", u(b.geometry.height)},
                         {"bind_iw", u(b.geometry.innerWidth)},
                         {"bind_ih", u(b.geometry.innerHeight)},
                         {"bind_row", u(b.geometry.rows)},
                         {"bind_col", u(b.geometry.columns)},
                         {"port_info_vector", ports}});
    }
    value["input_bind"] = binds;
}

void CBasicData::LoadInputGroup(const nlohmann::json& value) {
    auto section = value.find("intput_group");
    if (section == value.end() || section->is_null()) {
        return;
    }
    std::vector<tagSInputGroup> groups;
    if (section->is_array() || section->is_object()) {
        for (const auto& element : *section) {
            auto id = element.is_object() ? element.find("group_id") : element.end();
            if (!element.is_object() || id == element.end() || !id->is_number()) {
                break;  // a malformed group ends the walk; what was read so far stays
            }
            tagSInputGroup g;
            g.id = numberOr0<uint8_t>(element, "group_id");
            auto name = element.find("group_name");
            if (name != element.end() && name->is_string()) {
                g.name = name->get<std::string>();
            }
            auto entries = element.find("port_info_vector");
            if (entries != element.end() && entries->is_array()) {
                for (const auto& e : *entries) {
                    g.inputs.push_back(groupEntryFromJson(e));
                }
            }
            groups.push_back(std::move(g));
        }
    }
    m_inputGroups = std::move(groups);
    for (auto& g : m_inputGroups) {
        filterInputGroup(g.inputs);
    }
    spdlog::debug("LoadInputGroup");
}

void CBasicData::LoadInputBind(const nlohmann::json& value) {
    auto section = value.find("input_bind");
    if (section == value.end()) {
        return;
    }
    std::vector<tagSInputBinding> binds;
    if (section->is_array()) {
        for (const auto& element : *section) {
            tagSInputBinding b;
            b.id = numberOr0<uint8_t>(element, "bind_id");
            if (element.is_object()) {
                auto name = element.find("bind_name");
                if (name != element.end() && name->is_string()) {
                    b.name = name->get<std::string>();
                }
                auto ports = element.find("port_info_vector");
                if (ports != element.end() && ports->is_array()) {
                    for (const auto& p : *ports) {
                        b.ports.push_back(bindPortFromJson(p));
                    }
                }
            }
            b.geometry.width = numberOr0<uint32_t>(element, "bind_w");
            b.geometry.height = numberOr0<uint32_t>(element, "bind_h");
            b.geometry.innerWidth = numberOr0<uint32_t>(element, "bind_iw");
            b.geometry.innerHeight = numberOr0<uint32_t>(element, "bind_ih");
            b.geometry.rows = numberOr0<uint16_t>(element, "bind_row");
            b.geometry.columns = numberOr0<uint16_t>(element, "bind_col");
            binds.push_back(std::move(b));
        }
    }
    m_inputBindings = std::move(binds);
    spdlog::debug("LoadInputBind");
}

// ---------------------------------------------------------------------------------------------
// Input groups

bool CBasicData::NewInputGroup(uint8_t& id) {
    std::lock_guard<std::recursive_mutex> lock(m_dataMutex);
    for (unsigned candidate = kFirstGroupId; candidate <= kLastGroupId; ++candidate) {
        const bool taken = std::any_of(m_inputGroups.begin(), m_inputGroups.end(),
                                       [candidate](const tagSInputGroup& g) { return g.id == candidate; });
        if (!taken) {
            tagSInputGroup g;
            g.id = static_cast<uint8_t>(candidate);
            m_inputGroups.push_back(g);
            id = g.id;
            return true;
        }
    }
    id = kFirstGroupId;
    return false;
}

bool CBasicData::DeleteInputGroup(uint8_t id) {
    std::lock_guard<std::recursive_mutex> lock(m_dataMutex);
    auto it = std::find_if(m_inputGroups.begin(), m_inputGroups.end(),
                           [id](const tagSInputGroup& g) { return g.id == id; });
    if (it == m_inputGroups.end()) {
        return false;
    }
    m_inputGroups.erase(it);
    return true;
}

bool CBasicData::SetInputGroupInputInfo(uint8_t id, tagSInputGroupInputInfoSetting& setting) {
    std::lock_guard<std::recursive_mutex> lock(m_dataMutex);
    auto it = std::find_if(m_inputGroups.begin(), m_inputGroups.end(),
                           [id](const tagSInputGroup& g) { return g.id == id; });
    if (it == m_inputGroups.end()) {
        return false;
    }
    filterInputGroup(setting.inputs);
    remove_duplicates(setting.inputs);
    if (setting.inputs == it->inputs) {
        return false;
    }
    it->inputs = setting.inputs;
    return true;
}

bool CBasicData::SetInputGroupName(uint8_t id, const tagSInputGroupNameSetting& setting) {
    std::lock_guard<std::recursive_mutex> lock(m_dataMutex);
    auto it = std::find_if(m_inputGroups.begin(), m_inputGroups.end(),
                           [id](const tagSInputGroup& g) { return g.id == id; });
    if (it == m_inputGroups.end() || it->name == setting.name) {
        return false;
    }
    it->name = setting.name;
    return true;
}

bool CBasicData::GetInputGroup(uint8_t id, tagSInputGroup& out) const {
    std::lock_guard<std::recursive_mutex> lock(m_dataMutex);
    for (const auto& g : m_inputGroups) {
        if (g.id == id) {
            out = g;
            return true;
        }
    }
    return false;
}

std::vector<tagSInputGroup> CBasicData::GetInputGroups() const {
    std::lock_guard<std::recursive_mutex> lock(m_dataMutex);
    return m_inputGroups;
}

void CBasicData::GetInputGroupNumAndIds(std::vector<uint8_t>& ids) const {
    std::lock_guard<std::recursive_mutex> lock(m_dataMutex);
    ids.clear();
    for (const auto& g : m_inputGroups) {
        ids.push_back(g.id);
    }
}

bool CBasicData::filterInputGroup(std::vector<tagSIGInputInfo>& /*inputs*/) {
    // Entries that name one connector of a two-connector input board are moved to its active
    // connector by that board's model; the chassis has no such model yet, so every entry stays.
    return false;
}

void CBasicData::remove_duplicates(std::vector<tagSIGInputInfo>& inputs) {
    std::vector<tagSIGInputInfo> unique;
    for (const auto& e : inputs) {
        if (std::find(unique.begin(), unique.end(), e) == unique.end()) {
            unique.push_back(e);
        }
    }
    inputs = std::move(unique);
}

void CBasicData::onActivePortChange(const Msg::SInBoardActivePortChange& change) {
    bool changed = false;
    {
        std::lock_guard<std::recursive_mutex> lock(m_dataMutex);
        const auto before = m_inputGroups;
        for (auto& g : m_inputGroups) {
            for (auto& e : g.inputs) {
                if (e.slot == change.slot && e.boardType == change.boardType &&
                    e.portIndex == change.oldPortIndex) {
                    e.portIndex = change.newPortIndex;
                    e.portType = change.newPortType;
                }
            }
        }
        changed = m_inputGroups != before;
    }
    if (!changed) {
        return;
    }
    IDataToHost::pushSharedPtrToHost({CObjectFactory::createSharedPtrObject<IDataToHost>("CUpload35b1")},
                                     UM_Queued);
    SStoreParamItem({this}, {}, false).activeSaveThread();
}

// ---------------------------------------------------------------------------------------------
// Input bindings

bool CBasicData::DeleteInputBinding(uint8_t id) {
    std::lock_guard<std::recursive_mutex> lock(m_dataMutex);
    auto it = std::find_if(m_inputBindings.begin(), m_inputBindings.end(),
                           [id](const tagSInputBinding& b) { return b.id == id; });
    if (it == m_inputBindings.end()) {
        return false;
    }
    m_inputBindings.erase(it);
    return true;
}

bool CBasicData::SetInputBindingInputInfo(uint8_t id, const tagSInputBindingInputInfoSetting& setting) {
    std::lock_guard<std::recursive_mutex> lock(m_dataMutex);
    for (auto& b : m_inputBindings) {
        if (b.id == id) {
            b.geometry = setting.geometry;
            b.ports = setting.ports;
            return true;
        }
    }
    return false;
}

bool CBasicData::GetInputBinding(uint8_t id, tagSInputBinding& out) const {
    std::lock_guard<std::recursive_mutex> lock(m_dataMutex);
    for (const auto& b : m_inputBindings) {
        if (b.id == id) {
            out = b;
            return true;
        }
    }
    return false;
}

void CBasicData::GetInputBindingNumAndIds(std::vector<uint8_t>& ids) const {
    std::lock_guard<std::recursive_mutex> lock(m_dataMutex);
    ids.clear();
    for (const auto& b : m_inputBindings) {
        ids.push_back(b.id);
    }
}
