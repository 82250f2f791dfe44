#pragma once

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "module/base/detectAnswer/detectAnswer.h"
#include "module/subBoard/base/SubBoardDefine.h"

class CSubBoardSimulator;

// The 32-byte header of every board answer and push to the host.
struct tagSAnsBoardHeader {
    static constexpr size_t kSize = 32;
    static constexpr size_t kCodeOffset = 4;
    static constexpr size_t kLengthOffset = 6;
    static constexpr size_t kItemSizeOffset = 8;
    static constexpr size_t kCountOffset = 12;
    static constexpr size_t kListFlagOffset = 16;

    // Writes magic, code and item size; count and length follow once known.
    static void write(uint8_t* p, uint16_t code, uint32_t itemSize);
};

// Base of the answers and pushes that report a list of boards.
class CDetectSubBoard : public IDataToHost {
  public:
    explicit CDetectSubBoard(std::string className) : IDataToHost(std::move(className)) {}
    CDetectSubBoard(const CDetectSubBoard& other) = default;
    ~CDetectSubBoard() override = default;

    virtual bool setSubBoards(const std::vector<SBoard>& boards) {
        m_subBoards = boards;
        return true;
    }
    // The stored boards sorted by slot and type, duplicates dropped.
    virtual std::vector<SBoard> _getSubBoards();
    bool isPushDataEqual(IDataToHost* other) override;

  protected:
    // Board models of the listed boards, in the device model's order, available ones only.
    static std::vector<CSubBoardSimulator*> boardModels(const std::vector<SBoard>& boards);
    // Boards a host names in a detect request: a count, then 4-byte entries (slot, type, spare).
    std::vector<SBoard> requestedBoards() const;
    // Writes the answer header (count and length follow at the end); null when it does not fit.
    uint8_t* beginAnswer(uint32_t& offset, uint16_t code, uint32_t itemSize);

    std::vector<SBoard> m_subBoards;
};

// Sub-board list of the device (answer 0062): every slot of the slot table.
class CDetect0062 : public IDataToHost {
  public:
    static constexpr uint16_t kCode = 0x0062;
    static constexpr uint32_t kItemSize = 12;
    explicit CDetect0062(std::string className) : IDataToHost(std::move(className)) { m_detectCode = kCode; }
    uint32_t doDetect() override;
    bool isPushDataEqual(IDataToHost* other) override { return other != nullptr; }
};
class CUpload0062 : public CDetect0062 {
  public:
    explicit CUpload0062(std::string className) : CDetect0062(std::move(className)) {}
};

// Chip versions of the listed boards (answer 00f0).
class CDetect00f0 : public CDetectSubBoard {
  public:
    static constexpr uint16_t kCode = 0x00F0;
    static constexpr uint32_t kItemSize = 48;
    explicit CDetect00f0(std::string className) : CDetectSubBoard(std::move(className)) {
        m_detectCode = kCode;
    }
    uint32_t doDetect() override;
    std::vector<SBoard> _getSubBoards() override { return requestedBoards(); }

  protected:
    uint32_t detectBoards(const std::vector<SBoard>& boards);
};
class CUpload00f0 : public CDetect00f0 {
  public:
    explicit CUpload00f0(std::string className) : CDetect00f0(std::move(className)) {}
    uint32_t doDetect() override { return detectBoards(CDetectSubBoard::_getSubBoards()); }
    std::vector<SBoard> _getSubBoards() override { return CDetectSubBoard::_getSubBoards(); }
};

// Chip temperatures of the listed boards (answer 00f1).
class CDetect00f1 : public CDetectSubBoard {
  public:
    static constexpr uint16_t kCode = 0x00F1;
    static constexpr uint32_t kItemSize = 16;
    explicit CDetect00f1(std::string className) : CDetectSubBoard(std::move(className)) {
        m_detectCode = kCode;
    }
    uint32_t doDetect() override;
    std::vector<SBoard> _getSubBoards() override { return requestedBoards(); }

  protected:
    uint32_t detectBoards(const std::vector<SBoard>& boards);
};
class CUpload00f1 : public CDetect00f1 {
  public:
    explicit CUpload00f1(std::string className) : CDetect00f1(std::move(className)) {}
    uint32_t doDetect() override { return detectBoards(CDetectSubBoard::_getSubBoards()); }
    std::vector<SBoard> _getSubBoards() override { return CDetectSubBoard::_getSubBoards(); }
};

// Input boards and their video connections (answer 0002), for the listed boards.
class CUpload0002 : public CDetectSubBoard {
  public:
    static constexpr uint16_t kCode = 0x0002;
    explicit CUpload0002(std::string className) : CDetectSubBoard(std::move(className)) {
        m_detectCode = kCode;
    }
};

// Audio information of the listed input boards (answer 07d8).
class CUpload07d8 : public CDetectSubBoard {
  public:
    static constexpr uint16_t kCode = 0x07D8;
    explicit CUpload07d8(std::string className) : CDetectSubBoard(std::move(className)) {
        m_detectCode = kCode;
    }
};
