#pragma once

// The binary interface between the docking daemon and its plug-ins. A plug-in library exports
// `create` and `destroy` with C names; everything else crosses as message records.

#include <functional>
#include <map>
#include <string>

#include <httplib.h>

#include "QRDPDMsgData.h"

enum QRPLogLevel : int32_t {
    QRP_LOG_TRACE = 0,
    QRP_LOG_DEBUG = 1,
    QRP_LOG_INFO = 2,
    QRP_LOG_WARNING = 3,
    QRP_LOG_ERROR = 4,
    QRP_LOG_CRITICAL = 5,
};

using PDHttpHandler = std::function<void(const httplib::Request&, httplib::Response&)>;
// Path to handler, ordered by path.
using PDRouteTable = std::map<std::string, PDHttpHandler>;
using PDMessageHandler = std::function<bool(const QRDPDMessage::__QRDPDMsgData&)>;

class IPluginContext {
  public:
    virtual ~IPluginContext() = default;
    // printf-style; never fails.
    virtual void log(QRPLogLevel level, const char* file, int line, const char* function, const char* format,
                     ...) __attribute__((format(printf, 6, 7))) = 0;
    // Asynchronous request: the record is copied; the answer is discarded.
    virtual void publish(QRDPDMessage::__QRDPDMsgData& record) = 0;
    // Synchronous request: on return `data` holds the answer.
    virtual void publishSync(QRDPDMessage::__QRDPDMsgData& record) = 0;
    virtual void addMessageHandler(PDMessageHandler handler) = 0;
    // Push to every handler; true when any handled it.
    virtual bool notifyMessage(const QRDPDMessage::__QRDPDMsgData& record) = 0;
};

class IPDPlugin {
  public:
    virtual ~IPDPlugin() = default;
    virtual bool init(IPluginContext* context) = 0;
    virtual std::string getPluginName() const = 0;
    virtual std::string getPluginVersion() const = 0;
    virtual std::string getPluginDesc() const = 0;
    virtual std::string getPluginStatusApi() const = 0;
    virtual void getApiAllHandler(PDRouteTable& get, PDRouteTable& post) = 0;
    virtual void getHtmlDivAndScript(std::string& tab, std::string& div, std::string& script) = 0;
    virtual bool onMessage(const QRDPDMessage::__QRDPDMsgData& record) = 0;
};

extern "C" {
using PDPluginCreateFn = IPDPlugin* (*)();
using PDPluginDestroyFn = void (*)(IPDPlugin*);
}
