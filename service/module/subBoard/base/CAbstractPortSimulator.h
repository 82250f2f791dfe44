#pragma once

#include <cstdint>
#include <memory>
#include <shared_mutex>
#include <string>
#include <vector>

#include "module/base/paramStore/IBaseStoreParam.h"
#include "module/base/simulator/CAbstractSimulator.h"
#include "module/subBoard/base/SubBoardDefine.h"

class CSubBoardSimulator;

// Base of every port model of an input/output board. A port may own sub-ports (a fibre port owns
// the network ports behind it); they are kept sorted by their index on the board.
class CAbstractPortSimulator : public CAbstractSimulator, public IBaseStoreParam {
  public:
    CAbstractPortSimulator(EVideoPortType type, SAllChipIdx chip, SFpgaChipPort chipPort,
                           CSubBoardSimulator* board);
    ~CAbstractPortSimulator() override;

    std::string name() override { return "CAbstractPortSimulator"; }
    void parse(std::shared_ptr<SFrameWrapper> frame) override {}
    // Ports that persist override these.
    bool loadParamFromJson(const nlohmann::json& value) override { return false; }
    std::string saveParam() override { return std::string(); }
    bool loadParamFromFile(const std::string& path) override { return false; }
    bool loadParam() override { return false; }
    virtual void init() {}

    EVideoPortType GetPortType() const { return m_portType; }
    SAllChipIdx GetChipIdx() const { return m_chipIdx; }
    SFpgaChipPort GetPortIdxToChip() const { return m_chipPort; }
    uint8_t GetPortIdxToBoard() const { return m_portIdxToBoard; }
    CSubBoardSimulator* getBoard() const { return m_board; }
    bool setPortIdxToBoard(uint8_t idx);
    bool equal(uint8_t idx) const { return m_portIdxToBoard == idx; }

    std::vector<CAbstractPortSimulator*> getSubPorts() const;
    // Takes ownership; false when that very port is a sub-port already.
    bool addSubPort(CAbstractPortSimulator* port);
    // True when the order changed anywhere below this port.
    bool updateSubPortOrder();

    // Sorts by index on the board; true when the order differs from the given one.
    static bool sortByBoardIndex(std::vector<CAbstractPortSimulator*>& ports);

  private:
    uint8_t m_portIdxToBoard = 0;
    SFpgaChipPort m_chipPort;
    SAllChipIdx m_chipIdx;
    EVideoPortType m_portType;
    CSubBoardSimulator* m_board;
    std::vector<CAbstractPortSimulator*> m_subPorts;
    mutable std::shared_mutex m_subPortLock;
};
