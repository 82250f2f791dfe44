#include "CMsgDealManager.h"

#include <spdlog/spdlog.h>

#include "other/FunctionByOther.h"
#include "plugin/PDPluginContext.h"
#include "runtime/messager/SelfMessager.h"
#include "sdk/FunctionByQRDSdk.h"

namespace {
const SMsgObjPriority kDispatchPriority{2, 2};
}

CMsgDealManager::CMsgDealManager(IQrdApi* api) {
    init(api);
}

void CMsgDealManager::init(IQrdApi* api) {
    m_families.push_back(new FunctionByOther());
    auto* sdk = new FunctionByQRDSdk(api != nullptr ? *api : qrdApi());
    m_families.push_back(sdk);
    spdlog::info("Waiting for QRD SDK initialization...");
    if (!sdk->init()) {
        spdlog::warn("QRD SDK initialization failed or timeout, continuing anyway");
    }
    m_families.push_back(new FunctionByCASdk());
    subscribeMsg();
}

CMsgDealManager::~CMsgDealManager() {
    SelfMessager::unSubscribe<QRDPDMessage::__QRDPDMsgData>(
        kPDMessageTopic, SMsgObj<QRDPDMessage::__QRDPDMsgData>(kDispatchPriority, this, nullptr));
    for (auto* family : m_families) {
        delete family;
    }
}

void CMsgDealManager::setPluginManager(PDPluginManager* manager) {
    m_pluginManager = manager;
    for (auto* family : m_families) {
        family->setPluginManager(manager);
    }
}

void CMsgDealManager::subscribeMsg() {
    SelfMessager::subcribeObj<QRDPDMessage::__QRDPDMsgData>(
        kPDMessageTopic,
        SMsgObj<QRDPDMessage::__QRDPDMsgData>(
            kDispatchPriority, this, [this](QRDPDMessage::__QRDPDMsgData& record) { pdMsgDeal(record); }));
}

void CMsgDealManager::pdMsgDeal(QRDPDMessage::__QRDPDMsgData& record) const {
    for (const auto* family : m_families) {
        auto handlers = family->getMsgDealFuncMap();
        auto it = handlers.find(record.msgType);
        if (it != handlers.end()) {
            it->second(record.data);
        }
    }
}
