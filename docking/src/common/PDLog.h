#pragma once

#include <string>

// The daemon's default logger "QRDPlatformDocking": colour console (debug) and the rotating file
// "/data/local/tmp/QRDPlatformDocking.log" under the device root (trace); logger level info.
void setupDockingLogger();
std::string dockingLogPath();
