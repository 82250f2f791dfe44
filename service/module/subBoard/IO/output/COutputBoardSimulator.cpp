#include "module/subBoard/IO/output/COutputBoardSimulator.h"

#include <spdlog/spdlog.h>

#include <algorithm>

#include "module/og/COutputGroup.h"
#include "module/og/COutputGroupLayer.h"
#include "module/subBoard/IO/input/CInputBoardSimulator.h"
#include "module/subBoard/IO/input/CInputPortSimulator.h"
#include "module/subBoard/IO/output/COutputPortSimulator.h"
#include "module/subBoard/base/CSubBoardDirectory.h"

std::map<SAllChipIdx, std::vector<COutputPortSimulator*>> COutputBoardSimulator::GetPortWithChipIdx() const {
    std::map<SAllChipIdx, std::vector<COutputPortSimulator*>> out;
    for (COutputPortSimulator* port : getPortSimulators<COutputPortSimulator*>()) {
        out[port->GetChipIdx()].push_back(port);
    }
    return out;
}

std::shared_ptr<COutputGroup> COutputBoardSimulator::getOutputGroup() const {
    for (COutputPortSimulator* port : getPortSimulators<COutputPortSimulator*>()) {
        if (auto group = port->getOutputGroup()) {
            return group;
        }
    }
    return nullptr;
}

std::shared_ptr<COutputGroup> COutputBoardSimulator::getLastOutputGroup() const {
    for (COutputPortSimulator* port : getPortSimulators<COutputPortSimulator*>()) {
        if (auto group = port->getLastOutputGroup()) {
            return group;
        }
    }
    return nullptr;
}

tagSBoardCanvas COutputBoardSimulator::getCanvasSize() const {
    tagSBoardCanvas canvas;
    {
        std::lock_guard<std::mutex> lock(m_canvasMutex);
        canvas = m_canvas;
    }
    if (canvas.width == 0 || canvas.height == 0) {
        spdlog::warn("COutputBoardSimulator::getCanvasSize() is Empty slot{} board{}", GetSlot(),
                     static_cast<int>(GetBoardType()));
    }
    return canvas;
}

void COutputBoardSimulator::setCanvasSize(const tagSBoardCanvas& canvas) {
    std::lock_guard<std::mutex> lock(m_canvasMutex);
    m_canvas = canvas;
}

std::vector<SSendToFpgaLayerInfo> COutputBoardSimulator::getLayerParamsForFpga() const {
    std::lock_guard<std::mutex> lock(m_layerMutex);
    return m_layers;
}

void COutputBoardSimulator::setLayerParamsForFpga(std::vector<SSendToFpgaLayerInfo> layers) {
    std::lock_guard<std::mutex> lock(m_layerMutex);
    m_layers = std::move(layers);
}

std::vector<CInputPortSimulator*> COutputBoardSimulator::getInputVideoChannel() const {
    std::vector<CInputPortSimulator*> out;
    const auto og = getOutputGroup();
    if (og == nullptr) {
        return out;
    }
    for (const auto& layer : og->getLayer()->getRawLayers()) {
        const tagSOGLayerVideo& v = layer.video;
        if (v.type == tagSOGLayerVideo::kTypeIpcLayer) {
            continue;
        }
        for (CInputBoardSimulator* board : subBoardDirectory::all<CInputBoardSimulator*>(true)) {
            if (board->GetSlot() != v.slot || board->GetBoardType() != v.boardType) {
                continue;
            }
            auto* port = board->getPortSimulator<CInputPortSimulator*>(v.videoIdx);
            if (port != nullptr && std::find(out.begin(), out.end(), port) == out.end()) {
                out.push_back(port);
            }
        }
    }
    return out;
}
