#pragma once

#include <string>
#include <vector>

#include "module/base/detectAnswer/detectAnswer.h"
#include "module/subBoard/base/SubBoardDefine.h"

// Fan information (answer 0x00F5): a header with the fan work-mode change reason, then one
// 32-byte entry per reported fan.
class CDetect00f5 : public IDataToHost {
  public:
    static constexpr uint16_t kCode = 0x00F5;
    static constexpr uint32_t kHeaderSize = 32;
    static constexpr uint32_t kEntrySize = 32;
    // Request: the board count at 18, then 4-byte entries (slot, board type, spare) from 22.
    static constexpr size_t kOffRequestCount = 18;
    static constexpr size_t kOffRequestBoards = 22;
    static constexpr size_t kRequestBoardSize = 4;

    explicit CDetect00f5(std::string className) : IDataToHost(std::move(className)) { m_detectCode = kCode; }
    uint32_t doDetect() override;
    // The boards the answer covers: those named in the query, in its order.
    virtual std::vector<SBoard> getFanBoards();
};

// The same block pushed unasked: every fan board and back board.
class CUpload00f5 : public CDetect00f5 {
  public:
    explicit CUpload00f5(std::string className = "CUpload00f5") : CDetect00f5(std::move(className)) {}
    std::vector<SBoard> getFanBoards() override;
};
