#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <string>

#include "common/proto/QRDPDMsgData.h"

class PDPluginManager;

// A handler family: message type to the handler of the record's data.
class FunctionBase {
  public:
    using Handler = std::function<void(std::string&)>;
    using HandlerMap = std::map<QRDPDMsgProtobuf::QRDPDMsg, Handler>;

    virtual ~FunctionBase() = default;

    void registerMsgDealFunc(const QRDPDMsgProtobuf::QRDPDMsg& type, const Handler& handler) {
        m_handlers[type] = handler;
    }
    HandlerMap getMsgDealFuncMap() const { return m_handlers; }
    // Handed over on the main thread once the plug-ins are loaded; read by the library's update
    // thread, which may already be running.
    void setPluginManager(PDPluginManager* manager) { m_pluginManager = manager; }

  protected:
    HandlerMap m_handlers;
    std::atomic<PDPluginManager*> m_pluginManager{nullptr};
};

class FunctionByCASdk : public FunctionBase {};
