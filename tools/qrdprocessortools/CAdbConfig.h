#pragma once

#include <string>

// Hook for a USB disk that has been mounted. Nothing is read from the disk and nothing is run
// from it.
class CAdbConfig {
  public:
    CAdbConfig() {}
    ~CAdbConfig() {}
    void AdbConfig(std::string diskPath) {}
};
