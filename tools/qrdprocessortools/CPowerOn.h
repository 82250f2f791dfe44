#pragma once

#include "platform/SignalThread.h"

// Power control of the device: the power-on sequence at the daemon's start (first use of the
// singleton) and the reaction to the power key for the rest of the process's life.
class CPowerOn {
  public:
    // Supply lines of the power-control driver; line 43 is also the power state (1: off).
    static constexpr int kSupplyLine1 = 43;
    static constexpr int kSupplyLine2 = 44;
    // Board-variant input of the main board's driver; 1 selects the plain start-up.
    static constexpr int kBoardVariantLine = 151;
    static constexpr int kUnreadable = -1;

    static CPowerOn& getInstance();

    // Drives lines 43 and 44 to 0 (on) or 1 (off); always true.
    static bool setDevicePower(bool on);

    // One press of the power key, in thread context.
    void onPowerKey();

    CPowerOn(const CPowerOn&) = delete;
    CPowerOn& operator=(const CPowerOn&) = delete;

  private:
    CPowerOn();
    ~CPowerOn();

    static int readPowerState();
    // Read-modify-write of byte 1 of the power record; byte 0 belongs to the device service and
    // is never written unless it could be read first.
    static void setBootFlag(unsigned char value);
    void switchOff();

    platform::SignalThread m_powerKey;
};

// The power-key reaction, subscribed for SIGUSR1 only.
void sighandler_handler(int signal);
