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

std::string emuPath(const char* stateFile) {
    return emulatedStateDir() + "/" + stateFile;
}

nlohmann::json loadEmu(const char* stateFile) {
    std::string text;
    if (!readWholeFile(emuPath(stateFile), text)) {
        return nlohmann::json::object();
    }
    auto j = nlohmann::json::parse(text, nullptr, false);
    return j.is_object() ? j : nlohmann::json::object();
}

class RealGpio : public IGpio {
  public:
    explicit RealGpio(const char* node) : m_node(node) {}
    bool setLevel(int line, int level) override {
        int fd = ::open(devicePath(m_node).c_str(), O_RDWR | O_CLOEXEC);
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
        int fd = ::open(devicePath(m_node).c_str(), O_RDWR | O_CLOEXEC);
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

  private:
    const char* m_node;
};

std::atomic<IGpio*> g_gpio{nullptr};
std::atomic<IGpio*> g_powerGpio{nullptr};

}  // namespace

bool EmulatedGpio::setLevel(int line, int level) {
    std::lock_guard<std::mutex> lock(g_emuMutex);
    auto j = loadEmu(m_stateFile);
    j[std::to_string(line)] = level ? 1 : 0;
    return writeFileAtomic(emuPath(m_stateFile), j.dump());
}

bool EmulatedGpio::getLevel(int line, int& level) {
    std::lock_guard<std::mutex> lock(g_emuMutex);
    auto j = loadEmu(m_stateFile);
    auto it = j.find(std::to_string(line));
    level = (it != j.end() && it->is_number_integer()) ? it->get<int>() : 0;
    return true;
}

std::map<int, int> EmulatedGpio::levels() {
    std::lock_guard<std::mutex> lock(g_emuMutex);
    std::map<int, int> out;
    for (auto& [k, v] : loadEmu(m_stateFile).items()) {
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
    static RealGpio real(kGpioNode);
    return real;
}

void setGpio(IGpio* g) {
    g_gpio.store(g);
}

IGpio& powerGpio() {
    IGpio* g = g_powerGpio.load();
    if (g != nullptr) {
        return *g;
    }
    struct stat st {};
    if (isEmulated() || ::stat(devicePath(kPowerGpioNode).c_str(), &st) != 0) {
        static EmulatedGpio emulated("gpio_ctrl_power.json");
        return emulated;
    }
    static RealGpio real(kPowerGpioNode);
    return real;
}

void setPowerGpio(IGpio* g) {
    g_powerGpio.store(g);
}

}  // namespace platform
