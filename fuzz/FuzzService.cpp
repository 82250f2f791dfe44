#include "FuzzService.h"

#include <cstdlib>
#include <string>

#include <spdlog/spdlog.h>

#include "core/parser/CFtaParser.h"
#include "core/parser/CHtaParser.h"
#include "module/base/simulator/CDeviceSimulator.h"

namespace fuzzservice {

void init() {
    static const bool done = [] {
        char root[] = "/tmp/trellan-fuzz-XXXXXX";
        if (::mkdtemp(root) == nullptr) {
            std::abort();
        }
        ::setenv("DEVICE_ROOT", root, 1);
        ::setenv("DEVICE_EMULATED", "1", 1);
        spdlog::set_level(spdlog::level::off);
        CDeviceSimulator::SOptions options;
        options.storeRoot = std::string(root) + "/store";
        options.startServices = false;
        // Kept for the life of the process: the handlers reach it through the device directory.
        static CDeviceSimulator device(options);
        return true;
    }();
    (void)done;
}

std::shared_ptr<SFrameWrapper> frame(const uint8_t* data, size_t size, EFrameChannelType channel) {
    auto f = std::make_shared<SFrameWrapper>();
    f->channelType = channel;
    f->interface.fd = -1;
    f->assign(data, size);
    return f;
}

namespace {
void endRunHere() {
    std::_Exit(0);
}
}  // namespace

void parse(const std::shared_ptr<SFrameWrapper>& f) {
    switch (f->channelType) {
        case FrameChannelType_FTA_SPI:
        case FrameChannelType_FTA_LAN:
            CFtaParser::getInstance()->setInputFrame(f);
            break;
        default:
            CHtaParser::getInstance()->setInputFrame(f);
            break;
    }
}

void inputDone() {
    // The service's threads (output, save, timers) run until the process ends; static destruction
    // at the fuzzer's final exit would pull their objects away under them. That order is the
    // service's own business, not an input's: the run ends before the destructors of everything
    // made so far (exit handlers run in reverse order of registration).
    std::atexit(&endRunHere);
}

}  // namespace fuzzservice
