#pragma once

#include <string>
#include <vector>

#include "module/base/detectAnswer/detectAnswer.h"
#include "module/subBoard/base/SubBoardDefine.h"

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
    std::vector<SBoard> m_subBoards;
};

// Sub-board information of the device (answer 0062).
class CDetect0062 : public IDataToHost {
  public:
    static constexpr uint16_t kCode = 0x0062;
    explicit CDetect0062(std::string className) : IDataToHost(std::move(className)) { m_detectCode = kCode; }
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
    explicit CDetect00f0(std::string className) : CDetectSubBoard(std::move(className)) {
        m_detectCode = kCode;
    }
};
class CUpload00f0 : public CDetect00f0 {
  public:
    explicit CUpload00f0(std::string className) : CDetect00f0(std::move(className)) {}
};

// Chip temperatures of the listed boards (answer 00f1).
class CDetect00f1 : public CDetectSubBoard {
  public:
    static constexpr uint16_t kCode = 0x00F1;
    explicit CDetect00f1(std::string className) : CDetectSubBoard(std::move(className)) {
        m_detectCode = kCode;
    }
};
class CUpload00f1 : public CDetect00f1 {
  public:
    explicit CUpload00f1(std::string className) : CDetect00f1(std::move(className)) {}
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
