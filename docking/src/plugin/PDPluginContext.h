#pragma once

#include <cstdarg>
#include <mutex>
#include <string>
#include <vector>

#include "common/proto/IPDPlugin.h"

// Topic of the plug-in message records on the in-process bus.
constexpr const char* kPDMessageTopic = "QRDPDMessage";

// The one host context of all plug-ins. Lock order: the handler-list mutex is held while pushes
// run, so a push handler must not add handlers or push; publishing takes only the bus lock.
class PDPluginContext : public IPluginContext {
  public:
    void log(QRPLogLevel level, const char* file, int line, const char* function, const char* format,
             ...) override __attribute__((format(printf, 6, 7)));
    void vlog(QRPLogLevel level, const char* file, int line, const char* function, const char* format,
              va_list args);
    void publish(QRDPDMessage::__QRDPDMsgData& record) override;
    void publishSync(QRDPDMessage::__QRDPDMsgData& record) override;
    void addMessageHandler(PDMessageHandler handler) override;
    bool notifyMessage(const QRDPDMessage::__QRDPDMsgData& record) override;

    // Text after the last '/' or '\'.
    static std::string baseName(const char* file);

  private:
    std::mutex m_mutex;
    std::vector<PDMessageHandler> m_handlers;
};
