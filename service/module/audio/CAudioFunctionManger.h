#pragma once

#include <atomic>

// The audio manager of the device data. The audio connections and their FPGA settings join it
// with the audio subsystem; what the rest of the device reads today is the audio signal switch
// ("audioSignalSwitch"): while it is on, the device pushes the ports' signal levels after every
// board-status sweep.
class CAudioFunctionManger {
  public:
    bool getAudioSignalSwitch() const { return m_audioSignalSwitch.load(); }
    void setAudioSignalSwitch(bool on) { m_audioSignalSwitch = on; }

  private:
    std::atomic<bool> m_audioSignalSwitch{false};
};
