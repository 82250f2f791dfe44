#include "module/subBoard/IO/output/COutputBoardSimulator.h"

#include <spdlog/spdlog.h>

#include "module/og/COutputGroup.h"
#include "module/subBoard/IO/output/COutputPortSimulator.h"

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
