#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

class CInputBoardSimulator;
class CInputPortSimulator;
class COutputBoardSimulator;

// One serdes link an input port's picture may leave on.
class CBaseInputSerdesItem {
  public:
    CBaseInputSerdesItem(uint8_t serdesIdx, CInputPortSimulator* port)
        : m_serdesIdx(serdesIdx), m_port(port) {}
    virtual ~CBaseInputSerdesItem() = default;
    virtual void updateSerdesSwitchChipIdx() = 0;

    uint8_t getSerdesIdx() const { return m_serdesIdx; }
    uint8_t getSwitchChipIdx() const { return m_switchChipIdx; }
    void setSwitchChipIdx(uint8_t idx) { m_switchChipIdx = idx; }
    CInputPortSimulator* getInputPort() const { return m_port; }

  protected:
    uint8_t m_serdesIdx;
    uint8_t m_switchChipIdx = 0;
    CInputPortSimulator* m_port;
};

// One serdes link an output board may receive on.
class CBaseOutSerdesItem {
  public:
    explicit CBaseOutSerdesItem(uint8_t serdesIdx) : m_serdesIdx(serdesIdx) {}
    virtual ~CBaseOutSerdesItem() = default;
    virtual void updateSerdesSwitchChipIdx() = 0;

    std::shared_ptr<CBaseInputSerdesItem> getLinkedInput() const { return m_linked; }
    void setLinkedInput(std::shared_ptr<CBaseInputSerdesItem> item) { m_linked = std::move(item); }
    uint8_t getSerdesIdx() const { return m_serdesIdx; }
    uint8_t getSwitchChipIdx() const { return m_switchChipIdx; }
    void setSwitchChipIdx(uint8_t idx) { m_switchChipIdx = idx; }
    bool getIsPhysicsSerdes() const { return m_isPhysics; }
    void setIsPhysicsSerdes(bool physics) { m_isPhysics = physics; }

  protected:
    std::shared_ptr<CBaseInputSerdesItem> m_linked;
    uint8_t m_serdesIdx;
    uint8_t m_switchChipIdx = 0;
    bool m_isPhysics = true;
};

using InputSerdesItems = std::vector<std::shared_ptr<CBaseInputSerdesItem>>;
using OutputSerdesItems = std::vector<std::shared_ptr<CBaseOutSerdesItem>>;

// The serdes items of one input port; the model creates them.
class CBaseInputSerdes {
  public:
    CBaseInputSerdes(CInputBoardSimulator* board, CInputPortSimulator* port) : m_board(board), m_port(port) {}
    virtual ~CBaseInputSerdes() = default;
    virtual InputSerdesItems createSerdesItems(const std::vector<uint8_t>& serdesIdx) = 0;

    InputSerdesItems getSerdeItems() const;
    InputSerdesItems getbackSerdeItems() const;
    bool setSerdesItems(const InputSerdesItems& items);
    bool setbackSerdeItems(const InputSerdesItems& items);
    CInputBoardSimulator* getInputBoard() const { return m_board; }
    CInputPortSimulator* getInputPort() const { return m_port; }

  protected:
    mutable std::mutex m_mutex;
    InputSerdesItems m_items;
    InputSerdesItems m_backItems;
    CInputBoardSimulator* m_board;
    CInputPortSimulator* m_port;
};

// The serdes items of one output board with the mapping in force (now) and the one it replaced
// (fade). The model builds both.
class CBaseOutputSerdes {
  public:
    static constexpr int32_t kDefaultOutputLinkCnt = 16;
    using Mapping = std::pair<OutputSerdesItems, InputSerdesItems>;

    explicit CBaseOutputSerdes(COutputBoardSimulator* board) : m_board(board) {}
    virtual ~CBaseOutputSerdes() = default;

    virtual void inputSerdesMapToOutputSerde(const std::vector<CInputPortSimulator*>& ports) = 0;
    virtual void getLogicSerdesMapToPhysicsSerdes() = 0;
    virtual OutputSerdesItems getLogicFadeOutputSerdesByPort(CInputPortSimulator* port);
    virtual OutputSerdesItems getLogicNowOutputSerdesByPort(CInputPortSimulator* port);
    virtual void getPhysicsFadeSerdesMap() = 0;
    virtual void getPhysicsNowSerdesMap() = 0;

    Mapping getLogicFadeOutputSerdes() const;
    Mapping getLogicNowOutputSerdes() const;
    // The caller holds the mutex.
    void clearFadeInputSerdes();
    void clearNowInputSerdes();

    static std::vector<CInputPortSimulator*> inputPortSortBySerdesCnt(
        std::vector<CInputPortSimulator*> ports);
    static std::vector<InputSerdesItems> cognateGrouping(const InputSerdesItems& items);

  protected:
    int32_t m_outputLinkCnt = kDefaultOutputLinkCnt;
    OutputSerdesItems m_fadeOutput;
    InputSerdesItems m_fadeInput;
    OutputSerdesItems m_nowOutput;
    InputSerdesItems m_nowInput;
    mutable std::mutex m_mutex;
    COutputBoardSimulator* m_board;
};
