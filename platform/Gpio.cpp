#include "platform/Gpio.h"

#include "platform/AtomicFile.h"
#include "platform/DeviceRoot.h"

#include <atomic>
#include <fcntl.h>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr const char* kGpioNode = "/dev/universalGpio";

std::mutex g_emuMutex;

std::string emuPath() {
    return emulatedStateDir() + "/gpio.json";
}

nlohmann::json loadEmu() {
    std::string text;
    if (!readWholeFile(emuPath(), text)) {
        return nlohmann::json::object();
    }
    auto j = nlohmann::json::parse(text, nullptr, false);
    return j.is_object() ? j : nlohmann::json::object();
}

class RealGpio : public IGpio {
  public:
    bool setLevel(int line, int level) override {
        int fd = ::open(devicePath(kGpioNode).c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0) {
            return false;
        }
        unsigned char rec[3] = {static_cast<unsigned char>(line & 0xFF),
                                static_cast<unsigned char>((line >> 8) & 0xFF),
                                static_cast<unsigned char>(level ? 1 : 0)};
        bool ok = ::write(fd, rec, sizeof(rec)) == static_cast<ssize_t>(sizeof(rec));
        ::close(fd);
        return ok;
    }
    bool getLevel(int line, int& level) override {
        int fd = ::open(devicePath(kGpioNode).c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0) {
            return false;
        }
        unsigned char rec[3] = {static_cast<unsigned char>(line & 0xFF),
                                static_cast<unsigned char>((line >> 8) & 0xFF), 0};
        // The driver answers a successful read with 0 and the level in byte 0.
        ssize_t rc = ::read(fd, rec, sizeof(rec));
        ::close(fd);
        if (rc != 0) {
            return false;
        }
        level = rec[0];
        return true;
    }
};

std::atomic<IGpio*> g_gpio{nullptr};

}  // namespace

bool EmulatedGpio::setLevel(int line, int level) {
    std::lock_guard<std::mutex> lock(g_emuMutex);
    auto j = loadEmu();
    j[std::to_string(line)] = level ? 1 : 0;
    return writeFileAtomic(emuPath(), j.dump());
}

bool EmulatedGpio::getLevel(int line, int& level) {
    std::lock_guard<std::mutex> lock(g_emuMutex);
    auto j = loadEmu();
    auto it = j.find(std::to_string(line));
    level = (it != j.end() && it->is_number_integer()) ? it->get<int>() : 0;
    return true;
}

std::map<int, int> EmulatedGpio::levels() {
    std::lock_guard<std::mutex> lock(g_emuMutex);
    std::map<int, int> out;
    for (auto& [k, v] : loadEmu().items()) {
        if (v.is_number_integer()) {
            out[std::stoi(k)] = v.get<int>();
        }
    }
    return out;
}

IGpio& gpio() {
    IGpio* g = g_gpio.load();
    if (g != nullptr) {
        return *g;
    }
    struct stat st {};
    if (isEmulated() || ::stat(devicePath(kGpioNode).c_str(), &st) != 0) {
        static EmulatedGpio emulated;
        return emulated;
    }
    static RealGpio real;
    return real;
}

void setGpio(IGpio* g) {
    g_gpio.store(g);
}

}  // namespace platform
