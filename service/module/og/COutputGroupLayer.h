#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "module/og/COutputGroupIPC.h"
#include "module/subBoard/base/SubBoardDefine.h"

// The source of a layer's picture.
struct tagSOGLayerVideo {
    static constexpr uint8_t kTypeIpcLayer = 1;
    static constexpr uint8_t kTypeIpInputBoard = 2;

    // 1: an IP-camera layer layout, 2: a stitched view of an IP input board, else an input port.
    uint8_t type = 0;
    uint16_t slot = 0;
    ESubBoardID boardType = ESubBoardID_None;
    uint8_t videoIdx = 0;
    uint8_t clipId = 0;
    tagSOGIPCLayerLayoutHeader ipcLayoutHeader;
    uint16_t jointId = 0;
};

// One layer (window) of a group, bottom first in the group's list.
struct tagSOGLayerInfo {
    uint8_t layerIdx = 0;
    bool valid = false;
    tagSOGLayerVideo video;
};

// The group's canvas; the layers and output-port areas lie on it.
struct tagSOGCanvas {
    uint32_t width = 0;
    uint32_t height = 0;
};

// The group's layers with their sources, and its IP-camera layer layouts.
class COutputGroupLayer {
  public:
    tagSOGCanvas getCanvas() const;
    void setCanvas(const tagSOGCanvas& canvas);
    // All layers, valid or not.
    std::vector<tagSOGLayerInfo> getRawLayers() const;
    void setRawLayers(std::vector<tagSOGLayerInfo> layers);
    // The input boards whose ports the layers show, each once, in layer order.
    std::vector<SBoard> getInputBoardKeysInLayerInfo() const;
    // True when a layer shows that port of that input board.
    bool isInputPortInLayer(uint16_t slot, ESubBoardID boardType, uint8_t portIdx) const;
    COutputGroupIPC* getIpc() { return &m_ipc; }

    // A layer is valid while its source is in the chassis: the input port on an available input
    // board, or the available IP input board; camera layer layouts belong to the group itself.
    void updateLayerInfoValid();
    // HDBaseT inputs follow the same rule until their boards tell more about the link.
    void updateHDBTLayerInfoValid();
    // The top layer is the highest valid layer.
    void ogTopLayerChange();
    std::optional<uint8_t> getTopLayerIdx() const;

  private:
    mutable std::mutex m_mutex;
    tagSOGCanvas m_canvas;
    std::vector<tagSOGLayerInfo> m_layers;
    std::optional<uint8_t> m_topLayer;
    COutputGroupIPC m_ipc;
};
