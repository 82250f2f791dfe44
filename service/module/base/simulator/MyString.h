#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <string>

// A fixed-size, NUL-padded text field of persisted and wire records. Its value is the bytes up
// to the first NUL, at most N. Assignment clears all N bytes and copies at most N.
template <std::size_t N>
struct MyString {
    std::array<char, N> data{};

    MyString() = default;
    MyString(const std::string& text) { assign(text); }  // NOLINT: implicit like a string field
    MyString(const MyString& other) { assign(other.str()); }
    MyString& operator=(const MyString& other) {
        if (this != &other) {
            assign(other.str());
        }
        return *this;
    }
    MyString& operator=(const std::string& text) {
        assign(text);
        return *this;
    }

    void assign(const std::string& text) {
        data.fill(0);
        std::memcpy(data.data(), text.data(), std::min(N, text.size()));
    }
    std::string str() const {
        const auto* end = std::find(data.begin(), data.end(), '\0');
        return std::string(data.begin(), end);
    }
    static constexpr std::size_t size() { return N; }

    bool operator==(const MyString& other) const { return str() == other.str(); }
    bool operator!=(const MyString& other) const { return !(*this == other); }
};
