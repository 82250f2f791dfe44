#include "PDPluginContext.h"

#include <spdlog/spdlog.h>

#include <cstdio>
#include <exception>

#include "runtime/messager/SelfMessager.h"

namespace {

spdlog::level::level_enum loggerLevel(QRPLogLevel level) {
    switch (level) {
        case QRP_LOG_TRACE:
            return spdlog::level::trace;
        case QRP_LOG_DEBUG:
            return spdlog::level::debug;
        case QRP_LOG_INFO:
            return spdlog::level::info;
        case QRP_LOG_WARNING:
            return spdlog::level::warn;
        case QRP_LOG_ERROR:
            return spdlog::level::err;
        case QRP_LOG_CRITICAL:
            return spdlog::level::critical;
    }
    return spdlog::level::info;
}

}  // namespace

std::string PDPluginContext::baseName(const char* file) {
    if (file == nullptr) {
        return {};
    }
    std::string text(file);
    auto sep = text.find_last_of("/\\");
    return sep == std::string::npos ? text : text.substr(sep + 1);
}

void PDPluginContext::log(QRPLogLevel level, const char* file, int line, const char* function,
                          const char* format, ...) {
    va_list args;
    va_start(args, format);
    vlog(level, file, line, function, format, args);
    va_end(args);
}

void PDPluginContext::vlog(QRPLogLevel level, const char* file, int line, const char* function,
                           const char* format, va_list args) {
    // A plug-in's log line must never take the daemon down: every failure falls back to writing
    // the format text itself.
    try {
        std::string prefix =
            fmt::format("{}:{}:{}", baseName(file), line, function != nullptr ? function : "");
        std::string message;
        if (format != nullptr) {
            va_list probe;
            va_copy(probe, args);
            int length = std::vsnprintf(nullptr, 0, format, probe);
            va_end(probe);
            if (length >= 0) {
                message.assign(static_cast<size_t>(length) + 1, '\0');
                va_list fill;
                va_copy(fill, args);
                std::vsnprintf(message.data(), message.size(), format, fill);
                va_end(fill);
                message.resize(static_cast<size_t>(length));
            } else {
                message = format;
            }
        }
        spdlog::log(loggerLevel(level), "[{}] {}", prefix, message);
    } catch (...) {
        try {
            spdlog::log(loggerLevel(level), "{}", format != nullptr ? format : "");
        } catch (...) {
        }
    }
}

void PDPluginContext::publish(QRDPDMessage::__QRDPDMsgData& record) {
    SelfMessager::publish<QRDPDMessage::__QRDPDMsgData>(kPDMessageTopic, record);
}

void PDPluginContext::publishSync(QRDPDMessage::__QRDPDMsgData& record) {
    SelfMessager::publish_sync<QRDPDMessage::__QRDPDMsgData>(kPDMessageTopic, record);
}

void PDPluginContext::addMessageHandler(PDMessageHandler handler) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_handlers.push_back(std::move(handler));
    spdlog::debug("Message handler added to plugin context, total handlers: {}", m_handlers.size());
}

bool PDPluginContext::notifyMessage(const QRDPDMessage::__QRDPDMsgData& record) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto type = static_cast<int>(record.msgType);
    if (m_handlers.empty()) {
        spdlog::debug("No message handler registered, message ignored, msgType: {}", type);
        return false;
    }
    bool handled = false;
    for (auto& handler : m_handlers) {
        try {
            if (handler(record)) {
                handled = true;
                spdlog::debug("Message handled by plugin, msgType: {}", type);
            }
        } catch (const std::exception& e) {
            spdlog::error("Exception in plugin message handler: {}", e.what());
        }
    }
    spdlog::debug("Message notified to {} handlers, msgType: {}, anyHandled: {}", m_handlers.size(), type,
                  handled);
    return handled;
}
