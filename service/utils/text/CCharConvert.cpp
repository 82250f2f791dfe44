#include "utils/text/CCharConvert.h"

#include <cstring>
#include <vector>

#include <iconv.h>

#include "runtime/log/CLog.h"

namespace {

constexpr const char* kGbk = "gbk";
constexpr const char* kUtf8 = "utf-8";

bool isContinuation(unsigned char c) {
    return c >= 0x80 && c <= 0xBF;
}

// Length of the character a lead byte starts; 0 for a malformed lead byte.
size_t leadLength(unsigned char c) {
    if (c < 0x80) {
        return 1;
    }
    if (c >= 0xC0 && c <= 0xDF) {
        return 2;
    }
    if (c >= 0xE0 && c <= 0xEF) {
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF7) {
        return 4;
    }
    return 0;
}

std::string convert(const char* from, const char* to, const char* text, size_t length, size_t capacity) {
    std::vector<char> in(text, text + length);
    std::vector<char> out(capacity + 1, '\0');
    if (CCharConvert::CodeConvert(from, to, in.data(), length, out.data(), capacity) != 0) {
        return {};
    }
    return std::string(out.data());
}

}  // namespace

int CCharConvert::CodeConvert(const char* fromCharset, const char* toCharset, char* input,
                              unsigned long inLength, char* output, unsigned long outCapacity) {
    iconv_t cd = iconv_open(toCharset, fromCharset);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        return -1;
    }
    std::memset(output, 0, outCapacity);
    char* inPtr = input;
    size_t inLeft = inLength;
    char* outPtr = output;
    size_t outLeft = outCapacity;
    size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    if (rc == static_cast<size_t>(-1) || inLeft != 0) {
        iconv_close(cd);
        return -1;
    }
    // Flush any shift state; stateless charsets write nothing here.
    if (iconv(cd, nullptr, nullptr, &outPtr, &outLeft) == static_cast<size_t>(-1)) {
        iconv_close(cd);
        return -1;
    }
    iconv_close(cd);
    *outPtr = '\0';
    return 0;
}

std::string CCharConvert::GbkToUtf8(const std::string& gbk) {
    return convert(kGbk, kUtf8, gbk.data(), gbk.size(), 2 * gbk.size() + 1);
}

std::string CCharConvert::SafeGbkToUtf8(const std::string& gbk) {
    std::string copy = gbk;
    while (true) {
        std::string utf8 = GbkToUtf8(copy);
        if (isUTF8Valid(utf8)) {
            return utf8;
        }
        copy.pop_back();
        if (copy.empty()) {
            return utf8;
        }
        spdlog::info("CCharConvert::SafeGbkToUtf8 gbkStr.pop_back()");
    }
}

std::string CCharConvert::Utf8ToGbk(const char* utf8) {
    if (utf8 == nullptr) {
        return {};
    }
    size_t n = std::strlen(utf8);
    return convert(kUtf8, kGbk, utf8, n, n);
}

std::string CCharConvert::Utf8ToGbk(const std::string& utf8) {
    return Utf8ToGbk(utf8.c_str());
}

bool CCharConvert::isUTF8Valid(const std::string& text) {
    size_t i = 0;
    while (i < text.size()) {
        auto c = static_cast<unsigned char>(text[i]);
        size_t k = leadLength(c);
        if (k == 0 || i + k > text.size()) {
            return false;
        }
        for (size_t j = 1; j < k; ++j) {
            if (!isContinuation(static_cast<unsigned char>(text[i + j]))) {
                return false;
            }
        }
        i += k;
    }
    return true;
}

std::string CCharConvert::safeGetUtf8(const std::string& text) {
    // The longest well-formed beginning ends where the first malformed character starts.
    size_t i = 0;
    while (i < text.size()) {
        auto c = static_cast<unsigned char>(text[i]);
        size_t k = leadLength(c);
        if (k == 0 || i + k > text.size()) {
            break;
        }
        bool ok = true;
        for (size_t j = 1; j < k; ++j) {
            ok = ok && isContinuation(static_cast<unsigned char>(text[i + j]));
        }
        if (!ok) {
            break;
        }
        i += k;
    }
    return text.substr(0, i);
}

std::vector<std::string> CCharConvert::utf8Group(const std::string& text) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < text.size()) {
        auto c = static_cast<unsigned char>(text[i]);
        size_t k = leadLength(c);
        if (k == 0 || i + k > text.size()) {
            k = 1;
        } else {
            for (size_t j = 1; j < k; ++j) {
                if (!isContinuation(static_cast<unsigned char>(text[i + j]))) {
                    k = 1;
                    break;
                }
            }
        }
        out.push_back(text.substr(i, k));
        i += k;
    }
    return out;
}
