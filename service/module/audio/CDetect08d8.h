#pragma once

#include <string>

#include "module/base/detectAnswer/detectAnswer.h"

// Signal levels of every audio-capable port (answer 0x08D8): a board entry per input, output or
// audio board with audio, then one entry per port.
class CDetect08d8 : public IDataToHost {
  public:
    static constexpr uint16_t kCode = 0x08D8;
    // A2H::tagSAnsAudioInputBoardHeader
    static constexpr uint32_t kHeaderSize = 18;
    // A2H::tagSAnsAudioInputBoard
    static constexpr uint32_t kBoardSize = 6;
    // A2H::tagSAnsAudioMaxSignalInfo
    static constexpr uint32_t kPortSize = 12;

    explicit CDetect08d8(std::string className) : IDataToHost(std::move(className)) { m_detectCode = kCode; }
    uint32_t doDetect() override;
};

// The same block pushed after every sweep while the audio signal switch is on.
class CUpload08d8 : public CDetect08d8 {
  public:
    explicit CUpload08d8(std::string className = "CUpload08d8") : CDetect08d8(std::move(className)) {}
};
