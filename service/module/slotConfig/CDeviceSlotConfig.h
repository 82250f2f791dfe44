#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "models/common/CDifferenceTypeFactory.h"
#include "models/common/IDifferenceTypeItem.h"
#include "module/subBoard/base/SubBoardDefine.h"

class CDeviceSimulator;
class CSubBoardSimulator;

// One board position of the chassis with what occupies it (seven bytes on the wire).
struct tagSEachBoardTypeAndIdx {
    static constexpr size_t kWireSize = 7;
    static constexpr uint8_t kStatusValid = 0x01;
    static constexpr uint8_t kStatusSlotMismatch = 0x20;

    uint8_t boardSet = 0;
    uint8_t status = 0;
    uint16_t slot = 0;
    uint8_t boardType = 0;
    uint8_t reserved = 0;
    uint8_t slotBoardSet = 0;

    void toBytes(uint8_t* out) const;
};

// Which slots of the running model take input and output cards. Input/output slot numbers start
// at 0x1000. The per-model tables supply the model answers.
class CDeviceSlotConfig : public IDifferenceTypeItem {
  public:
    CDeviceSlotConfig(EDeviceID id, const std::string& className);
    ~CDeviceSlotConfig() override;

    virtual std::vector<tagSEachBoardTypeAndIdx> GetBoardsIncludeInValid() = 0;
    virtual std::vector<uint16_t> GetInputSlots() = 0;
    virtual std::vector<uint16_t> GetOutputSlots() = 0;
    virtual uint16_t GetOutputSlotIndex(uint16_t slot) = 0;
    virtual uint16_t GetIOSlotIndex(uint16_t slot);
    virtual uint16_t GetSubBoardSlotEnd() = 0;
    virtual uint16_t GetOutputSubBoardSlotEnd() = 0;
    virtual int32_t GetAllOutputBoardMaxNetportCnt() = 0;
    virtual std::vector<uint16_t> getDouble4KInputSlots() = 0;
    virtual std::vector<uint16_t> getSingle4KInputSlots() = 0;
    virtual std::set<ESubBoardID> getLimitBoardTypes(uint16_t slot);
    virtual std::set<uint16_t> GetIOSlots();

    void setDeviceSimulator(CDeviceSimulator* dev) { m_dev = dev; }
    CDeviceSimulator* getDeviceSimulator() const { return m_dev; }

  protected:
    CDeviceSimulator* m_dev = nullptr;
};

// The fixed positions of a chassis besides its card slots.
struct SSlotConfigFixedPosition {
    uint8_t boardSet;
    uint8_t status;
    uint16_t slot;
    uint8_t boardType;
};

// Everything a model's slot table says, as data.
struct SSlotConfigTable {
    std::vector<uint16_t> inputSlots;
    std::vector<uint16_t> outputSlots;
    uint16_t firstOutputSlot = 0;
    // Output slots are every slot or every second slot from the first one.
    uint16_t outputSlotStep = 1;
    uint16_t subBoardSlotEnd = 0;
    uint16_t outputSubBoardSlotEnd = 0;
    int32_t maxNetportCnt = 0;
    std::vector<uint16_t> double4KInputSlots;
    // Types refused in every slot that is not a double-bandwidth slot.
    std::set<ESubBoardID> limitTypesOutsideDouble4K;
    std::vector<SSlotConfigFixedPosition> fixedPositions;
};

// A model's slot configuration built from its table.
class CTableSlotConfig : public CDeviceSlotConfig {
  public:
    CTableSlotConfig(EDeviceID id, const std::string& className, SSlotConfigTable table);

    std::vector<tagSEachBoardTypeAndIdx> GetBoardsIncludeInValid() override;
    std::vector<uint16_t> GetInputSlots() override { return m_table.inputSlots; }
    std::vector<uint16_t> GetOutputSlots() override { return m_table.outputSlots; }
    uint16_t GetOutputSlotIndex(uint16_t slot) override;
    uint16_t GetSubBoardSlotEnd() override { return m_table.subBoardSlotEnd; }
    uint16_t GetOutputSubBoardSlotEnd() override { return m_table.outputSubBoardSlotEnd; }
    int32_t GetAllOutputBoardMaxNetportCnt() override { return m_table.maxNetportCnt; }
    std::vector<uint16_t> getDouble4KInputSlots() override { return m_table.double4KInputSlots; }
    std::vector<uint16_t> getSingle4KInputSlots() override;
    std::set<ESubBoardID> getLimitBoardTypes(uint16_t slot) override;

    // Slot ranges used by the tables.
    static std::vector<uint16_t> range(uint16_t first, uint16_t last, uint16_t step = 1);
    static std::vector<uint16_t> join(std::vector<uint16_t> a, const std::vector<uint16_t>& b);
    // The fixed positions every model except the smallest has.
    static std::vector<SSlotConfigFixedPosition> standardFixedPositions(bool withFanBoards,
                                                                        uint8_t backBoardStatus);

  private:
    // Puts what the device model holds at each position into the entries.
    void fillInstalledBoards(std::vector<tagSEachBoardTypeAndIdx>& entries);

    SSlotConfigTable m_table;
};
