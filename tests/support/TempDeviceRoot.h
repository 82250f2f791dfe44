#pragma once

#include <string>

// Gives one test its own device root (a fresh temporary folder) for its lifetime.
class TempDeviceRoot {
  public:
    TempDeviceRoot();
    ~TempDeviceRoot();
    TempDeviceRoot(const TempDeviceRoot&) = delete;
    TempDeviceRoot& operator=(const TempDeviceRoot&) = delete;

    const std::string& path() const { return m_path; }
    // Absolute device path under this root.
    std::string operator()(const std::string& devicePath) const { return m_path + devicePath; }

    // Writes a file under the root (parents created).
    void writeFile(const std::string& devicePath, const std::string& content) const;
    std::string readFile(const std::string& devicePath) const;
    bool exists(const std::string& devicePath) const;

  private:
    std::string m_path;
};
