#include "platform/LogCrossPlatform.h"

#include <syslog.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

std::mutex g_sinkMutex;
qrd::LogSink g_sink;

std::string prefixed(const char* format) {
    return std::string(qrd::kLogPrefix) + (format != nullptr ? format : "");
}

void emit(const char* format, va_list args) {
    const std::string fmt = prefixed(format);
    qrd::LogSink sink;
    {
        std::lock_guard<std::mutex> lock(g_sinkMutex);
        sink = g_sink;
    }
    if (sink) {
        va_list copy;
        va_copy(copy, args);
        int n = std::vsnprintf(nullptr, 0, fmt.c_str(), copy);
        va_end(copy);
        std::vector<char> text(static_cast<size_t>(n > 0 ? n : 0) + 1, '\0');
        va_copy(copy, args);
        std::vsnprintf(text.data(), text.size(), fmt.c_str(), copy);
        va_end(copy);
        sink(std::string(text.data()));
    }
    vsyslog(qrd::kSyslogPriority, fmt.c_str(), args);
    std::fputc('\n', stdout);
}

}  // namespace

namespace qrd {
void setLogSink(LogSink sink) {
    std::lock_guard<std::mutex> lock(g_sinkMutex);
    g_sink = std::move(sink);
}
}  // namespace qrd

extern "C" void qrdlog(int /*level*/, const char* format, ...) {
    va_list args;
    va_start(args, format);
    emit(format, args);
    va_end(args);
}

extern "C" void qrdlogif(int /*level*/, bool condition, const char* format, ...) {
    if (!condition) {
        return;
    }
    va_list args;
    va_start(args, format);
    emit(format, args);
    va_end(args);
}

extern "C" void qrdwritelog(int level, const char* format, ...) {
    const std::string fmt = prefixed(format);
    // Longer output is cut at the buffer's end, never rejected.
    std::vector<char> text(fmt.size() + 1 + 1 + 1024, '\0');
    va_list args;
    va_start(args, format);
    std::vsnprintf(text.data(), text.size(), fmt.c_str(), args);
    va_end(args);
    CLogWritter::enLogLevel mapped = CLogWritter::LEVEL_INFO;
    if (level == 1 || level == 2 || level == 3) {
        mapped = static_cast<CLogWritter::enLogLevel>(level);
    }
    CLogWritter::getInstance()->WriteLog(std::string(text.data()), mapped);
}

void printLevelPrefix(int level) {
    static const char* const kTexts[] = {"INFO ", "WARNING ", "FATAL ", "ERROR "};
    if (level >= 0 && level <= 3) {
        std::fputs(kTexts[level], stdout);
    }
}

void printTimePrefix() {
    char buf[64] = {0};
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    std::strftime(buf, sizeof(buf), "%Y-%m-%d %H:%M:%S", &tm);
    std::printf("%s ", buf);
}

void printSourcePrefix() {
    std::cout << "["
              << "../../Include/Platform/LogCrossPlatform"
              << ":" << 33 << "]";
}

CLogWritter* CLogWritter::getInstance() {
    static CLogWritter instance;
    return &instance;
}

CLogWritter::~CLogWritter() {
    if (m_stream.is_open()) {
        m_stream.close();
    }
}

void CLogWritter::SetLogLevel(enLogLevel level) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_level = level;
}

CLogWritter::enLogLevel CLogWritter::GetLogLevel() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_level;
}

void CLogWritter::WriteLog(const std::string& text, enLogLevel level) {
    // The sink discards the line on this system: no file is opened and nothing is counted.
    if (observer) {
        observer(text, level);
    }
}

std::string CLogWritter::GetCurrentTime() {
    char buf[80] = {0};
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    std::strftime(buf, sizeof(buf), "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

std::string CLogWritter::LogLevelToString(int level) {
    switch (level) {
        case LEVEL_INFO:
            return "INFO";
        case LEVEL_WARNING:
            return "WARNING";
        case LEVEL_FATAL:
            return "FATAL";
        case LEVEL_ERROR:
            return "ERROR";
        default:
            return "UNKNOWN";
    }
}

void CLogWritter::CheckFileSize() {
    if (m_stream.is_open() && m_written >= kMaxFileBytes) {
        m_stream.seekp(0, std::ios::beg);
        m_stream << kWrapLine;
        m_stream.flush();
        m_written = std::strlen(kWrapLine);
    }
}
