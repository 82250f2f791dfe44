#include "platform/JsonRewrite.h"

#include <cctype>

namespace Json {

bool ToCJson2(std::string& text) {
    size_t i = 0;
    while (i + 1 < text.size()) {
        if (text[i] == ':' && text[i + 1] == '{') {
            text.insert(i + 1, 1, '"');
            size_t j = i + 2;  // the opening brace
            int depth = 0;
            bool closed = false;
            while (j < text.size()) {
                const char c = text[j];
                if (c == '{') {
                    ++depth;
                    ++j;
                } else if (c == '"') {
                    text.insert(j, 1, '\\');
                    j += 2;
                } else if (c == '}') {
                    if (depth == 1) {
                        text.insert(j + 1, 1, '"');
                        i = j + 2;
                        closed = true;
                        break;
                    }
                    --depth;
                    ++j;
                } else {
                    ++j;
                }
            }
            if (!closed) {
                break;
            }
            continue;
        }
        ++i;
    }
    return false;
}

bool ToCJson(std::string& text) {
    int depth = 0;
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '{') {
            if (depth == 1 && i > 0 && text[i - 1] == '"') {
                text.erase(i - 1, 1);
                --i;
            }
            ++depth;
            ++i;
        } else if (c == '}') {
            if (depth == 2 && i + 1 < text.size() && text[i + 1] == '"') {
                text.erase(i + 1, 1);
            }
            --depth;
            ++i;
        } else if (c == ':') {
            size_t start = i;
            while (start > 0 && std::isalpha(static_cast<unsigned char>(text[start - 1]))) {
                --start;
            }
            const std::string key = text.substr(start, i - start);
            text.insert(i, 1, '"');
            text.insert(start, 1, '"');
            i += 3;  // past the two quotes and the colon
            if (key == "time") {
                // The time value's escapes go, and its inner colons are not key separators.
                int removed = 0;
                while (i + 1 < text.size() && removed < 2) {
                    if (text[i] == '\\' && text[i + 1] == '"') {
                        text.erase(i, 1);
                        ++removed;
                    }
                    ++i;
                }
            }
        } else if (c == '\\') {
            text.erase(i, 1);
        } else {
            ++i;
        }
    }
    return false;
}

}  // namespace Json
