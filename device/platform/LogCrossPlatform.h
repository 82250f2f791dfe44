#pragma once

#include <cstdint>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>

#include "platform/QrdExport.h"

// Every diagnostic line of the library. The level argument selects nothing; lines go to the system
// log at priority 6 with the "qrddevice: " prefix. Outside text must be passed as a "%s" argument,
// never as the format.
extern "C" {
QRD_API void qrdlog(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
QRD_API void qrdwritelog(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
QRD_API void qrdlogif(int level, bool condition, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
}

namespace qrd {
constexpr const char* kLogPrefix = "qrddevice: ";
constexpr int kSyslogPriority = 6;
// Receives every formatted line (prefix included) before it reaches the system log; tests install
// one to see what the library logs. Null restores the system log alone.
using LogSink = std::function<void(const std::string& line)>;
void setLogSink(LogSink sink);
}  // namespace qrd

void printLevelPrefix(int level);
void printTimePrefix();
void printSourcePrefix();

// The file logger. Its sink discards every line on this system; the level texts, the time stamp and
// the wrap rule are kept for the callers that use them.
class CLogWritter {
  public:
    enum enLogLevel { LEVEL_INFO = 0, LEVEL_WARNING = 1, LEVEL_FATAL = 2, LEVEL_ERROR = 3 };
    static constexpr uint64_t kMaxFileBytes = 524288000;  // 500 MiB
    static constexpr const char* kWrapLine = "--- LOG FILE REACHED SIZE LIMIT, WRAPPING AROUND ---\n";

    static CLogWritter* getInstance();
    void SetLogLevel(enLogLevel level);
    enLogLevel GetLogLevel();
    void WriteLog(const std::string& text, enLogLevel level);
    static std::string GetCurrentTime();
    static std::string LogLevelToString(int level);
    void CheckFileSize();
    ~CLogWritter();

    // Seams for tests of the wrap rule: the stream and the count it is measured by.
    std::ofstream& stream() { return m_stream; }
    void setWrittenBytes(uint64_t n) { m_written = n; }
    uint64_t writtenBytes() const { return m_written; }
    // Called by WriteLog with what it received (tests observe the level mapping through it).
    std::function<void(const std::string&, enLogLevel)> observer;

  private:
    CLogWritter() = default;
    std::mutex m_mutex;
    std::ofstream m_stream;
    enLogLevel m_level = LEVEL_INFO;
    uint64_t m_written = 0;
};
