#pragma once

#include <string>
#include <vector>

// GBK (the host software's double-byte character set) and UTF-8 (what the service stores and
// shows). Stateless; every call opens its own converter.
class CCharConvert {
  public:
    // 0 on success (output NUL-terminated right after the converted bytes; it needs one byte of
    // room beyond outCapacity unless the text stays shorter), -1 on any failure.
    static int CodeConvert(const char* fromCharset, const char* toCharset, char* input,
                           unsigned long inLength, char* output, unsigned long outCapacity);

    static std::string GbkToUtf8(const std::string& gbk);
    // Drops trailing GBK bytes until the result is well-formed UTF-8.
    static std::string SafeGbkToUtf8(const std::string& gbk);
    static std::string Utf8ToGbk(const char* utf8);
    static std::string Utf8ToGbk(const std::string& utf8);

    static bool isUTF8Valid(const std::string& text);
    // Longest well-formed beginning of the text.
    static std::string safeGetUtf8(const std::string& text);
    // One element per character; malformed bytes come out one per element.
    static std::vector<std::string> utf8Group(const std::string& text);
};
