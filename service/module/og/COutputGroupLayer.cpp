#include "module/og/COutputGroupLayer.h"

#include <algorithm>

#include "module/subBoard/IO/input/CInputBoardSimulator.h"
#include "module/subBoard/IO/input/CInputPortSimulator.h"
#include "module/subBoard/base/CSubBoardDirectory.h"

namespace {

bool sourcePresent(const tagSOGLayerVideo& video) {
    if (video.type == tagSOGLayerVideo::kTypeIpcLayer) {
        return true;
    }
    auto* board =
        dynamic_cast<CInputBoardSimulator*>(subBoardDirectory::find(video.slot, video.boardType, true));
    if (board == nullptr) {
        return false;
    }
    if (video.type == tagSOGLayerVideo::kTypeIpInputBoard) {
        return true;
    }
    return board->getPortSimulator<CInputPortSimulator*>(video.videoIdx) != nullptr;
}

}  // namespace

tagSOGCanvas COutputGroupLayer::getCanvas() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_canvas;
}

void COutputGroupLayer::setCanvas(const tagSOGCanvas& canvas) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_canvas = canvas;
}

std::vector<tagSOGLayerInfo> COutputGroupLayer::getRawLayers() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_layers;
}

void COutputGroupLayer::setRawLayers(std::vector<tagSOGLayerInfo> layers) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_layers = std::move(layers);
}

void COutputGroupLayer::updateLayerInfoValid() {
    // The board lookups take the device model's lock: done on a copy, not under ours.
    std::vector<tagSOGLayerInfo> layers = getRawLayers();
    for (auto& layer : layers) {
        layer.valid = sourcePresent(layer.video);
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto& layer : m_layers) {
        for (const auto& computed : layers) {
            if (computed.layerIdx == layer.layerIdx) {
                layer.valid = computed.valid;
                break;
            }
        }
    }
}

void COutputGroupLayer::updateHDBTLayerInfoValid() {
    updateLayerInfoValid();
}

void COutputGroupLayer::ogTopLayerChange() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_topLayer.reset();
    for (const auto& layer : m_layers) {
        if (layer.valid) {
            m_topLayer = layer.layerIdx;
        }
    }
}

std::optional<uint8_t> COutputGroupLayer::getTopLayerIdx() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_topLayer;
}

std::vector<SBoard> COutputGroupLayer::getInputBoardKeysInLayerInfo() const {
    std::vector<SBoard> out;
    for (const auto& layer : getRawLayers()) {
        if (layer.video.type == tagSOGLayerVideo::kTypeIpcLayer) {
            continue;
        }
        SBoard key(layer.video.slot, layer.video.boardType);
        if (std::find(out.begin(), out.end(), key) == out.end()) {
            out.push_back(key);
        }
    }
    return out;
}

bool COutputGroupLayer::isInputPortInLayer(uint16_t slot, ESubBoardID boardType, uint8_t portIdx) const {
    for (const auto& layer : getRawLayers()) {
        if (layer.video.type != tagSOGLayerVideo::kTypeIpcLayer && layer.video.slot == slot &&
            layer.video.boardType == boardType && layer.video.videoIdx == portIdx) {
            return true;
        }
    }
    return false;
}
