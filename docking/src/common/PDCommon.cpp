#include "PDCommon.h"

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

#include <fmt/format.h>

#include "utils/text/CCharConvert.h"

namespace PDCommon {
namespace {
constexpr const char* kInterface = "eth0";
constexpr const char* kReplacementCharacter = "\xEF\xBF\xBD";
}  // namespace

std::string formatIPAddressFromInt(uint32_t ip) {
    return fmt::format("{}.{}.{}.{}", (ip >> 24) & 0xFF, (ip >> 16) & 0xFF, (ip >> 8) & 0xFF, ip & 0xFF);
}

std::string decimalToHex(int32_t value) {
    return fmt::format("{:02x}", static_cast<uint32_t>(value));
}

void getDeviceInfo(std::string& mac, std::string& ip) {
    mac.clear();
    ip.clear();
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return;
    }
    ifreq req{};
    std::strncpy(req.ifr_name, kInterface, IFNAMSIZ - 1);
    if (::ioctl(fd, SIOCGIFFLAGS, &req) != 0 || (req.ifr_flags & IFF_UP) == 0) {
        ::close(fd);
        return;
    }
    if (::ioctl(fd, SIOCGIFHWADDR, &req) != 0) {
        ::close(fd);
        return;
    }
    for (int i = 0; i < 6; ++i) {
        mac += (i == 0 ? "" : ":") + decimalToHex(static_cast<unsigned char>(req.ifr_hwaddr.sa_data[i]));
    }
    if (::ioctl(fd, SIOCGIFADDR, &req) == 0) {
        const auto* addr = reinterpret_cast<const sockaddr_in*>(&req.ifr_addr);
        uint32_t host = ntohl(addr->sin_addr.s_addr);
        ip = formatIPAddressFromInt(host);
    }
    ::close(fd);
}

std::string utf8Prefix(const std::string& text, size_t maxBytes) {
    std::string out;
    for (const auto& ch : CCharConvert::utf8Group(text)) {
        if (out.size() + ch.size() > maxBytes) {
            break;
        }
        out += ch;
    }
    return out;
}

std::string validUtf8(const std::string& text) {
    if (CCharConvert::isUTF8Valid(text)) {
        return text;
    }
    std::string out;
    for (const auto& ch : CCharConvert::utf8Group(text)) {
        bool malformed = ch.size() == 1 && (static_cast<unsigned char>(ch[0]) & 0x80) != 0;
        out += malformed ? kReplacementCharacter : ch;
    }
    return out;
}

}  // namespace PDCommon
