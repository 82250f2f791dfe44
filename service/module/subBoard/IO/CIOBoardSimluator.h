#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <vector>

#include "module/subBoard/base/CAbstractPortSimulator.h"
#include "module/subBoard/base/CSubBoardSimulator.h"

class COutputParallelFrame;

// Base of every slot card with ports. Ports are owned and kept in board order.
class CIOBoardSimluator : public CSubBoardSimulator {
  public:
    CIOBoardSimluator(uint16_t slot, ESubBoardID type, EBoardSET family, uint8_t valid,
                      CDeviceSimulator* owner);
    ~CIOBoardSimluator() override;

    void init() override;
    SubBoardChangeFlags updateSingle(const F2A::tagSBoardInfo& record) override;

    virtual SubBoardChangeFlags updateVideoInfo(const F2A::tagSBoardInfo& record) = 0;
    virtual void updateAllPortIdx() = 0;
    virtual bool updatePortsOrder();
    virtual void updateSubBoardOtherInfo(const F2A::tagSBoardInfo& record) {}

    // Ports in board order; a port with sub-ports stands for them.
    template <class T>
    std::vector<T> getPortSimulators() const {
        std::vector<T> out;
        for (CAbstractPortSimulator* p : flattenedPorts()) {
            if (T typed = dynamic_cast<T>(p)) {
                out.push_back(typed);
            }
        }
        return out;
    }
    template <class T>
    T getPortSimulator(uint8_t index) const {
        for (CAbstractPortSimulator* p : flattenedPorts()) {
            if (p->GetPortIdxToBoard() == index) {
                return dynamic_cast<T>(p);
            }
        }
        return nullptr;
    }
    template <class T>
    T getPortSimulator(SAllChipIdx chip, SFpgaChipPort chipPort) const {
        for (CAbstractPortSimulator* p : flattenedPorts()) {
            if (p->GetChipIdx() == chip && p->GetPortIdxToChip() == chipPort) {
                return dynamic_cast<T>(p);
            }
        }
        return nullptr;
    }
    template <class T>
    T* createPortSimulator(EVideoPortType type, SAllChipIdx chip, SFpgaChipPort chipPort,
                           CSubBoardSimulator* board) {
        std::unique_lock<std::shared_mutex> lock(m_portLock);
        T* port = new T(type, chip, chipPort, board);
        port->init();
        m_ports.push_back(port);
        return port;
    }

    int32_t getPortCnt() const { return m_portCnt; }

    static uint32_t bytesToUIntLittleEndian(const uint8_t* data, size_t len);
    static uint32_t roundToNearest(uint32_t v);
    static std::shared_ptr<COutputParallelFrame> transParallelFrame(
        const std::map<CSubBoardSimulator*, std::vector<std::shared_ptr<SFrameWrapper>>>& frames);

  protected:
    std::vector<CAbstractPortSimulator*> flattenedPorts() const;

    std::vector<CAbstractPortSimulator*> m_ports;
    int32_t m_portCnt = 0;
    mutable std::shared_mutex m_portLock;
};
