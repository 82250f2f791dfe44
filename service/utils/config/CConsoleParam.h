#pragma once

// The command line of the service: one positional number, the UDP port of the second host
// channel (9099 by default), and a version switch ("-v", "--version") that does nothing.
// A command line that does not parse leaves the default; nothing is printed.
class CConsoleParam {
  public:
    static constexpr int kDefaultUdpPort = 9099;

    CConsoleParam() = default;
    void process(int argc, char** argv);
    int getPort() const { return port; }

  private:
    int port = kDefaultUdpPort;
};
