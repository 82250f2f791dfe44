#pragma once

#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <vector>

#include "module/subBoard/IO/CIOBoardSimluator.h"

class COutputGroup;
class COutputPortSimulator;
class CInputPortSimulator;

// The rectangle of the group canvas that an output board covers.
struct tagSBoardCanvas {
    int32_t x = 0;
    int32_t y = 0;
    uint32_t width = 0;
    uint32_t height = 0;
};

// What the FPGA's scaler needs of one layer the board shows.
struct SSendToFpgaLayerInfo {
    static constexpr size_t kScalerBytes = 64;
    uint16_t sourceSlot = 0;                         // 0: the layer has no source
    std::array<uint8_t, kScalerBytes> scalerData{};  // the record sent as it is
    uint8_t layerValid = 0;
};

// Output board model: the part the chassis boards and the FPGA frames reach.
class COutputBoardSimulator : public CIOBoardSimluator {
  public:
    using CIOBoardSimluator::CIOBoardSimluator;

    EBoardSET GetBoardSet() override { return EBoardSET_Output; }
    void setIsBackUpWork(bool backup) { m_backUpWork = backup; }
    bool getIsBackUpWork() const { return m_backUpWork.load(); }

    // The output ports each FPGA chip of the board serves, chips ascending; empty for a board
    // without FPGA chips. Card models with another wiring override it.
    virtual std::map<SAllChipIdx, std::vector<COutputPortSimulator*>> GetPortWithChipIdx() const;

    // The group of the first port that belongs to one; empty when none does.
    std::shared_ptr<COutputGroup> getOutputGroup() const;
    // The same over the groups the ports left last.
    std::shared_ptr<COutputGroup> getLastOutputGroup() const;

    tagSBoardCanvas getCanvasSize() const;
    void setCanvasSize(const tagSBoardCanvas& canvas);
    // As sent to the FPGA; the 3D eye canvases are combined by the 3D feature.
    tagSBoardCanvas getCanvasSizeToFpga() const { return getCanvasSize(); }
    tagSBoardCanvas getRealPixelLeftEyeCanvasSize() const { return getCanvasSize(); }

    // The input ports whose pictures the layers of the board's group show.
    std::vector<CInputPortSimulator*> getInputVideoChannel() const;
    // Recomputes the scaler record of every layer; the layer feature fills it in.
    virtual void updateScalerParam() {}
    // The layers' scaler records, in the board's layer order.
    std::vector<SSendToFpgaLayerInfo> getLayerParamsForFpga() const;
    void setLayerParamsForFpga(std::vector<SSendToFpgaLayerInfo> layers);

  private:
    std::atomic<bool> m_backUpWork{false};
    mutable std::mutex m_layerMutex;
    std::vector<SSendToFpgaLayerInfo> m_layers;
    mutable std::mutex m_canvasMutex;
    tagSBoardCanvas m_canvas;
};
