#include "DeviceService.h"

#include <sys/stat.h>

#include "platform/CommandRunner.h"
#include "platform/DeviceRoot.h"

namespace deviceservice {

void setBootProperty(bool run) {
    platform::commandRunner().run({"setprop", kBootProperty, run ? "1" : "0"});
}

void remountRootWritable() {
    platform::commandRunner().run({"mount", "-o", "rw,remount", "/dev/root", "/"});
}

void remountRootReadOnly() {
    platform::commandRunner().run({"mount", "-o", "ro,remount", "/dev/root", "/"});
}

void killProcess(int pid) {
    platform::commandRunner().run({"kill", "-9", std::to_string(pid)});
}

bool makeProgramExecutable(const std::string& devicePath) {
    return ::chmod(platform::devicePath(devicePath).c_str(), kProgramMode) == 0;
}

}  // namespace deviceservice
