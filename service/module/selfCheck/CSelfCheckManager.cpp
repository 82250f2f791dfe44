#include "module/selfCheck/CSelfCheckManager.h"

#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include "module/subBoard/voltageMonitor/voltageMonitor.h"
#include "runtime/messager/SelfMessager.h"

namespace {
constexpr int kHttpGet = 0;
constexpr int kHttpPost = 1;
const SMsgObjPriority kVoltageSubscriberPriority(1, 1);
}  // namespace

CSelfCheckManager::CSelfCheckManager(CCenterManager* center)
    : m_engine(createSelfCheckManager()), m_center(center) {}

CSelfCheckManager::~CSelfCheckManager() {
    // The topic was kept when subscribing: at process exit the topic table may already be gone.
    if (m_subscribed) {
        SelfMessager::unSubscribe<SelfCheckMessage::tagSelfCheckVoltageInfo>(
            m_voltageTopic,
            SMsgObj<SelfCheckMessage::tagSelfCheckVoltageInfo>(kVoltageSubscriberPriority, this, nullptr));
    }
    destroySelfCheckManager(m_engine);
}

void CSelfCheckManager::initSelfCheckModule() {
    subscribeMsg();
}

void CSelfCheckManager::subscribeMsg() {
    if (m_subscribed) {
        return;
    }
    m_subscribed = true;
    m_voltageTopic = SelfCheckMessage::topicOf(SelfCheckMessage::SELF_CHECK_VOLTAGE_INFO);
    SelfMessager::subcribeObj<SelfCheckMessage::tagSelfCheckVoltageInfo>(
        m_voltageTopic,
        SMsgObj<SelfCheckMessage::tagSelfCheckVoltageInfo>(
            kVoltageSubscriberPriority, this,
            [this](SelfCheckMessage::tagSelfCheckVoltageInfo& info) { checkVoltageInfo(info); }));
}

std::string CSelfCheckManager::buildVoltageReport(const CVoltageMonitor* monitor) {
    VoltageTable table;
    bool ok = monitor != nullptr && monitor->GetAllVoltages(table);
    nlohmann::ordered_json info;
    info["flag"] = ok;
    info["total"] = static_cast<uint64_t>(table.size());
    if (ok) {
        nlohmann::ordered_json lists = nlohmann::ordered_json::array();
        for (const auto& [board, items] : table) {
            nlohmann::ordered_json b;
            b["slot"] = static_cast<uint64_t>(board.slot);
            b["boardType"] = static_cast<uint64_t>(board.boardType);
            b["count"] = static_cast<uint64_t>(items.size());
            nlohmann::ordered_json voltages = nlohmann::ordered_json::array();
            for (const auto& item : items) {
                nlohmann::ordered_json v;
                v["name"] = item.name;
                v["maxVoltage"] = item.maxVoltage;
                v["minVoltage"] = item.minVoltage;
                v["currentVoltage"] = item.currentVoltage;
                v["status"] = static_cast<uint64_t>(item.status);
                voltages.push_back(std::move(v));
            }
            b["voltages"] = std::move(voltages);
            lists.push_back(std::move(b));
        }
        info["voltageInfoLists"] = std::move(lists);
        spdlog::info("{} get voltage info success! size: {}", "checkVoltageInfo", table.size());
    } else {
        spdlog::error("{} no voltage info! volMonitor is{}nullptr!", "checkVoltageInfo",
                      monitor != nullptr ? " not " : "");
    }
    nlohmann::ordered_json root;
    root["voltageInfo"] = std::move(info);
    return root.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void CSelfCheckManager::checkVoltageInfo(SelfCheckMessage::tagSelfCheckVoltageInfo& info) {
    CVoltageMonitor* monitor = m_voltageMonitorSource ? m_voltageMonitorSource() : nullptr;
    info.voltageInfo = buildVoltageReport(monitor);
}

void CSelfCheckManager::registerHttpApi2Server(const HttpRouteAdder& adder) {
    ISelfCheckManager::HttpRoutes getRoutes;
    ISelfCheckManager::HttpRoutes postRoutes;
    m_engine->getHttpApiGetInterfaces(getRoutes);
    m_engine->getHttpApiPostInterfaces(postRoutes);
    for (const auto& [route, handler] : getRoutes) {
        spdlog::info("CSelfCheckManager addHttpApiInterface Get:{}", route);
        if (adder) {
            adder(kHttpGet, route, handler);
        }
    }
    for (const auto& [route, handler] : postRoutes) {
        spdlog::info("CSelfCheckManager addHttpApiInterface Post:{}", route);
        if (adder) {
            adder(kHttpPost, route, handler);
        }
    }
}
