#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/vprotocal/hta_frame/CHostToArmFrameGroups.h"

// The host's general query: answers the block of one detect code, as one single-answer frame
// (0x00F1) or, when the request sets the large-answers flag, as answer packets (0x00F9).
class CHostToArmFrame000100 : public CHostToArmFrame00 {
  public:
    static constexpr size_t kRequestCopySize = 8234;
    static constexpr uint32_t kSmallAnswerCapacity = 1536;
    static constexpr uint32_t kLargeAnswerCapacity = 65000;
    static constexpr size_t kMinRequestLength = 34;
    static constexpr uint16_t kSingleAnswerCmd = 0x00F1;
    static constexpr size_t kSingleAnswerHeader = 8;
    static constexpr uint16_t kPacketAnswerCmd = 0x00F9;
    static constexpr uint8_t kPacketAnswerSubCmd = 1;
    static constexpr size_t kPacketAnswerHeader = 26;
    static constexpr size_t kPacketPayload = 1400;
    static constexpr int64_t kSlowQueryMs = 50;

    explicit CHostToArmFrame000100(std::string className) : CHostToArmFrame00(std::move(className)) {}

    void setFrameWrapper(std::shared_ptr<SFrameWrapper> frame) override;
    bool isReady() override { return true; }
    FrameList localProcess() override;

    uint16_t getSn() const;
    const uint8_t* getDetectData() const { return m_detectData; }
    // Bytes of the detect data the host really sent (the rest of the copy reads as zero).
    size_t getSentDetectLength() const { return m_sentDetectLength; }

    static std::string detectClassName(uint16_t code);
    static void disassemblePackets(uint32_t length, std::vector<uint16_t>& sizes);

  private:
    void getAnswerData(FrameList& out, uint32_t length, const std::string& className);
    void getAnswerPackets(FrameList& out, uint32_t length, const std::string& className);

    const uint8_t* m_detectData = nullptr;
    size_t m_sentDetectLength = 0;
    uint8_t* m_answerData = nullptr;
    uint32_t m_answerCapacity = 0;
};
