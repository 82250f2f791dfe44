#pragma once

#include <string>

// The folder that holds "plugins/" and "mount-origin/": QRDPD_PROGRAM_DIR when set, else the
// folder of the program file ("/proc/self/exe"), else the empty text.
std::string dockingProgramDir();
