#pragma once

#include <vector>

#include "FunctionBase.h"

class IQrdApi;

// Runs plug-in requests: subscribed on the bus topic "QRDPDMessage", it hands each record to the
// one handler its type has on this device model.
class CMsgDealManager {
  public:
    // `api`: the library seam (the process's forwarder when null).
    explicit CMsgDealManager(IQrdApi* api = nullptr);
    // The daemon never destroys it; tests do, and the bus must then forget the dispatcher.
    ~CMsgDealManager();
    CMsgDealManager(const CMsgDealManager&) = delete;
    CMsgDealManager& operator=(const CMsgDealManager&) = delete;

    void setPluginManager(PDPluginManager* manager);
    void subscribeMsg();
    void pdMsgDeal(QRDPDMessage::__QRDPDMsgData& record) const;

    const std::vector<FunctionBase*>& families() const { return m_families; }

  private:
    void init(IQrdApi* api);

    std::vector<FunctionBase*> m_families;
    PDPluginManager* m_pluginManager = nullptr;
};
