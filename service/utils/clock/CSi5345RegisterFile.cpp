// Register lists of the Si5345 clock chip as exported by the chip maker's configuration tool.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "runtime/log/CLog.h"
#include "utils/file/CFileHandler.h"

namespace {

constexpr int kParsed = 0;
constexpr int kMissing = 1;
constexpr int kBadFrame = 2;
constexpr int kCannotOpen = 3;

constexpr const char* kArrayMarker = "si5345_revd_register_t const si5345_revd_registers[";
constexpr const char* kArrayEnd = "};";
constexpr const char* kCommentStart = "/*";
constexpr const char* kTableHeading = "Address,Data";
constexpr const char* kHexPrefix = "0x";
constexpr int kHexBase = 16;
constexpr unsigned long kLowByteMask = 0xFF;

bool startsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

bool openChecked(const std::string& path, std::ifstream& in, int& code) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        spdlog::error("error : file {} does not exist", path);
        code = kMissing;
        return false;
    }
    in.open(path, std::ios::binary);
    if (!in.is_open() || std::filesystem::is_directory(path, ec)) {
        spdlog::error("error : failed to open file {}", path);
        code = kCannotOpen;
        return false;
    }
    return true;
}

// The digits after "0x"; "0xGG" is not a number (plain stoul would read it as 0).
unsigned long parseHex(const std::string& text) {
    return std::stoul(text.substr(std::char_traits<char>::length(kHexPrefix)), nullptr, kHexBase);
}

std::string removeBlanks(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c != ' ' && c != '\t') {
            out += c;
        }
    }
    return out;
}

void parseEntry(const std::string& entry, std::vector<uint8_t>& out) {
    auto open = entry.find('{');
    auto close = entry.find('}', open);
    std::string inner = removeBlanks(
        entry.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1));
    unsigned long last = 0;
    int inPair = 0;
    std::stringstream pieces(inner);
    std::string piece;
    while (std::getline(pieces, piece, ',')) {
        if (piece.empty()) {
            continue;
        }
        if (startsWith(piece, kHexPrefix)) {
            try {
                last = parseHex(piece);
            } catch (const std::exception& e) {
                spdlog::error("error : value {} is not valid. Error: {}", piece, e.what());
                continue;
            }
        }
        if (++inPair == 2) {
            out.push_back(static_cast<uint8_t>(last & kLowByteMask));
            inPair = 0;
        }
    }
}

}  // namespace

int CFileHandler::parseSI5345File_H(const std::string& filePath, std::vector<uint8_t>& out) {
    std::ifstream in;
    int code = kParsed;
    if (!openChecked(filePath, in, code)) {
        return code;
    }
    std::stringstream whole;
    whole << in.rdbuf();
    std::string text = whole.str();

    auto marker = text.find(kArrayMarker);
    if (marker == std::string::npos) {
        spdlog::error("error : si5345_revd_registers  404 not found ");
        return kBadFrame;
    }
    auto blockStart = marker + std::char_traits<char>::length(kArrayMarker);
    auto blockEnd = text.find(kArrayEnd, blockStart);
    if (blockEnd == std::string::npos) {
        spdlog::error("error : end marker '}};' not found ");
        return kBadFrame;
    }
    std::stringstream block(text.substr(blockStart, blockEnd - blockStart));
    std::string raw;
    while (std::getline(block, raw)) {
        std::string line = trim(raw);
        if (line.empty() || startsWith(line, kCommentStart) || line.find('{') == std::string::npos) {
            continue;
        }
        // An entry may be spread over several lines.
        while (line.find('}') == std::string::npos && std::getline(block, raw)) {
            line += raw;
        }
        parseEntry(line, out);
    }
    return kParsed;
}

int CFileHandler::parseSI5345File_TXT(const std::string& filePath, std::vector<uint8_t>& out) {
    std::ifstream in;
    int code = kParsed;
    if (!openChecked(filePath, in, code)) {
        return code;
    }
    bool headingSeen = false;
    std::string raw;
    while (std::getline(in, raw)) {
        std::string line = trim(raw);
        if (line.empty() || line.front() == '#') {
            continue;
        }
        if (!headingSeen) {
            headingSeen = line == kTableHeading;
            continue;
        }
        auto comma = line.find(',');
        if (comma == std::string::npos) {
            spdlog::error("error : invalid line format: {}", line);
            continue;
        }
        std::string value = trim(line.substr(comma + 1));
        if (!startsWith(value, kHexPrefix)) {
            continue;
        }
        try {
            out.push_back(static_cast<uint8_t>(parseHex(value) & kLowByteMask));
        } catch (const std::exception& e) {
            spdlog::error("error : invalid data value '{}' in line '{}'. Error: {}", value, line, e.what());
        }
    }
    if (!headingSeen) {
        spdlog::error("error : header 'Address,Data' not found");
        return kBadFrame;
    }
    return kParsed;
}
