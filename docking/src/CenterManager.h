#pragma once

#include "net/PDNetworkInterface.h"

class ICommManager;
class PDPluginManager;
class CMsgDealManager;

// Builds the daemon's four parts in their fixed order: the device connection is open before any
// plug-in loads, the dispatcher is subscribed before any plug-in's init, all plug-ins are loaded
// before their routes are collected, and the HTTP server opens last (start()).
class CenterManager {
  public:
    CenterManager();
    void init();
    void start() const;

  private:
    PDNetworkInterface* m_networkInterface = nullptr;
    ICommManager* m_commManager = nullptr;
    PDPluginManager* m_pluginManager = nullptr;
    CMsgDealManager* m_msgDealManager = nullptr;
    PDHttpSettings m_httpSettings;
};
