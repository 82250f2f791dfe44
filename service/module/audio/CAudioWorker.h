#pragma once

#include <cstdint>
#include <vector>

#include "core/frame/SFrameWrapper.h"

enum EAudioCmdType : uint8_t {
    EAudioCmdType_PowerOn = 1,
    // Back to the factory audio routing and settings.
    EAudioCmdType_Reset = 4,
};

// One audio job, run on the caller's thread. Power-on sends the stored audio connections and
// settings of the audio boards to the FPGA.
class CAudioWorker {
  public:
    CAudioWorker(EAudioCmdType cmd, uint16_t value, const tagSInterface& iface)
        : m_cmd(cmd), m_value(value), m_interface(iface) {}

    void run();

    // The jobs run since start, oldest first. The audio frames come with the audio boards'
    // connection model; until then this is what shows that the audio was brought up.
    static std::vector<EAudioCmdType> commandsRun();
    static void clearCommandsRun();

  private:
    EAudioCmdType m_cmd;
    uint16_t m_value;
    tagSInterface m_interface;
};
