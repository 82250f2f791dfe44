#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <spdlog/spdlog.h>

// The daemon's default logger "qrdprocessor": colour console and a rotating file.
namespace daemonlog {

constexpr const char* kLoggerName = "qrdprocessor";
constexpr const char* kLogFile = "/data/local/videoProcessor/logs/qrdprocessor.log";
constexpr size_t kMaxFileBytes = 16 * 1024 * 1024;
constexpr size_t kRotatedFiles = 2;
constexpr int kFlushSeconds = 5;

// The logger writing to `filePath` (a device path is resolved by the caller); console only when
// the file cannot be opened, so the daemon still starts.
std::shared_ptr<spdlog::logger> makeLogger(const std::string& filePath);

// A debug line on standard error: "DEBUG( <operation> :<line>):\t<message>".
void debugLine(const char* operation, int line, const std::string& message);

}  // namespace daemonlog

#define QRD_DEBUG(message) ::daemonlog::debugLine(__func__, __LINE__, (message))
