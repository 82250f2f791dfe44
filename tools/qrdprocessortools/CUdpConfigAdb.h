#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/StopEvent.h"

// Service commands as UDP text datagrams (port 9100). The device service uses it to have its own
// upgrade finished; every command but "test loopback" is taken from a loopback sender only.
class CUdpConfigAdb {
  public:
    static constexpr int kDefaultPort = 9100;
    static constexpr const char* kPortVariable = "QRDPROCESSOR_UDP_PORT";
    static constexpr size_t kReceiveBuffer = 1024;
    static constexpr const char* kInvalidAnswer = "cmd str is invalid";
    static constexpr const char* kLoopbackTest = "test loopback";

    using Handler = std::function<std::string()>;

    // Restores a missing device-service program from its backup, then builds the command table.
    CUdpConfigAdb();
    CUdpConfigAdb(const CUdpConfigAdb&) = delete;
    CUdpConfigAdb& operator=(const CUdpConfigAdb&) = delete;

    // The receive loop; returns when the socket cannot be set up or stop() was called.
    void udpServerRun();
    void stop();
    // True once the socket is bound (the loop answers from then on).
    bool listening() const { return m_listening.load(); }

    // Concatenated answers of the text's handlers, "" for a text not in the table.
    std::string doFuncByIndex(const std::string& text);

    // QRDPROCESSOR_UDP_PORT when it holds a port number, else 9100.
    static int portFromEnvironment();

  private:
    void restoreProgram();
    std::string adbOn();
    std::string upgradeDone();
    std::string selectModel(int model, const std::string& answer);
    std::string clearAllData();

    std::map<std::string, std::vector<Handler>> m_commands;
    platform::StopEvent m_stop;
    std::atomic<bool> m_listening{false};
};

// Installs a waiting update package and has the platform start the device service.
void runTrellanService();
