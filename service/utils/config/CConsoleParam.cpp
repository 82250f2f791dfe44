#include "utils/config/CConsoleParam.h"

#include <cstdlib>
#include <string>

void CConsoleParam::process(int argc, char** argv) {
    int value = kDefaultUdpPort;
    bool havePort = false;
    bool haveVersion = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i] != nullptr ? argv[i] : "";
        if (arg == "-v" || arg == "--version") {
            if (haveVersion) {
                return;  // repeated switch: the parse fails
            }
            haveVersion = true;
            continue;
        }
        if (arg.empty() || havePort || (arg.size() > 1 && arg[0] == '-' && (arg[1] < '0' || arg[1] > '9'))) {
            return;  // a second positional value or an unknown option: keep the default
        }
        havePort = true;
        value = std::atoi(arg.c_str());
    }
    port = value;
}
