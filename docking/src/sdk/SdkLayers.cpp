// Layer commands of the library family.
#include <functional>
#include <vector>

#include "FunctionByQRDSdk.h"
#include "HandlerUtil.h"

using namespace QRDPDMsgProtobuf;
using namespace pdhandler;

namespace {
// Word positions inside the library's layer entries.
constexpr int kAddWordSourceKind = 2;
constexpr int kAddWordVideoMark = 7;
constexpr int kAddWordRect = 17;
constexpr int kCoordinateWordRect = 2;
constexpr int kSourceWordSourceKind = 1;
constexpr int kSourceWordVideoMark = 6;
constexpr int32_t kSourceKindInput = 0;
constexpr int32_t kMoveAbove = 1;
constexpr int32_t kMoveBelow = 0;

enum ZOrderOperation : int32_t { kToTop = 1, kToBottom = 2, kOneUp = 3, kOneDown = 4 };

void putVideoMark(int32_t* words, const VideoMark& m) {
    const int32_t values[] = {m.slot_num(),     m.board_type(),        m.board_index(), m.source_type(),
                              m.source_index(), m.source_type_index(), m.cut_id()};
    std::copy(std::begin(values), std::end(values), words);
}

void putRect(int32_t* words, const LayerPosition& p) {
    words[0] = p.x();
    words[1] = p.y();
    words[2] = p.width();
    words[3] = p.height();
}

bool sizeValid(const LayerPosition& p) {
    if (p.width() < 1 || p.height() < 1) {
        spdlog::error("Layer size invalid: width={}, height={}", p.width(), p.height());
        return false;
    }
    return true;
}

bool markValid(const VideoMark& m, const char* logText) {
    if (m.slot_num() < 0 || m.source_index() < 0) {
        spdlog::error(fmt::runtime(logText), m.slot_num(), m.source_index());
        return false;
    }
    return true;
}

// The library takes batches of up to 640 entries; the handlers send one.
template <class Entry>
struct OneEntryBatch {
    std::vector<Entry> entries = std::vector<Entry>(kQrdMaxLayers);
    SVLayerBatch<Entry> record{};
    explicit OneEntryBatch(int32_t ogId) {
        record.groupId = ogId;
        record.count = 1;
        record.entries = entries.data();
    }
};

template <class Req>
void runLayerCommand(FunctionByQRDSdk& sdk, std::string& data, const std::function<Outcome(Req&)>& body) {
    Req request;
    if (!decode(data, request)) {
        return;
    }
    sdk.searchDevice();
    Outcome outcome;
    if (!sdk.isScreenGroupExists(request.input_msg().og_id())) {
        spdlog::error("Screen group ID {} does not exist", request.input_msg().og_id());
        outcome = {kPDCodeNotFound, "Screen group not found"};
    } else {
        outcome = body(request);
    }
    request.mutable_output_msg()->set_code(outcome.code);
    request.mutable_output_msg()->set_message(outcome.message);
    encode(request, data);
}

}  // namespace

void FunctionByQRDSdk::layerAdd(std::string& data) {
    runLayerCommand<LayerAddRequest>(*this, data, [this](LayerAddRequest& r) -> Outcome {
        const auto& in = r.input_msg();
        if (!sizeValid(in.position())) {
            return {kPDCodeInvalid, "Layer size invalid"};
        }
        if (!markValid(in.video_mark(), "VideoMark invalid: slotNum={}, sourceIndex={}")) {
            return {kPDCodeInvalid, "VideoMark invalid"};
        }
        // The device gives the new layer its id; the requested one is not passed on.
        OneEntryBatch<SVLayerAddEntry> batch(in.og_id());
        auto* words = batch.entries[0].words;
        words[kAddWordSourceKind] = kSourceKindInput;
        putVideoMark(words + kAddWordVideoMark, in.video_mark());
        putRect(words + kAddWordRect, in.position());
        uint32_t ret = m_api.QRDProcessorVAddScreenGroupInputLayer(kDevice, batch.record);
        if (ret != QRD_OK) {
            spdlog::error(
                "Failed to add layer for ogId: {}, layerId: {}, retCode: 0x{:x}, videoMark: slotNum={}, "
                "sourceIndex={}",
                in.og_id(), in.layer_id(), ret, in.video_mark().slot_num(), in.video_mark().source_index());
            return {kPDCodeFailed, "Failed to add layer"};
        }
        spdlog::debug("Layer added for ogId: {}, x: {}, y: {}, width: {}, height: {}", in.og_id(),
                      in.position().x(), in.position().y(), in.position().width(), in.position().height());
        return success();
    });
}

void FunctionByQRDSdk::layerDelete(std::string& data) {
    runLayerCommand<LayerDeleteRequest>(*this, data, [this](LayerDeleteRequest& r) -> Outcome {
        const auto& in = r.input_msg();
        if (!isLayerExists(in.og_id(), in.layer_id())) {
            spdlog::error("Layer ID {} does not exist in screen group ID {}", in.layer_id(), in.og_id());
            return {kPDCodeNotFound, "Layer not found"};
        }
        OneEntryBatch<SVLayerDeleteEntry> batch(in.og_id());
        batch.entries[0].layerId = in.layer_id();
        if (m_api.QRDProcessorVDeleteScreenGroupInputLayer(kDevice, batch.record) != QRD_OK) {
            spdlog::error("Failed to delete layer for ogId: {}, layerId: {}", in.og_id(), in.layer_id());
            return {kPDCodeFailed, "Failed to delete layer"};
        }
        spdlog::debug("Layer deleted for ogId: {}, layerId: {}", in.og_id(), in.layer_id());
        return success();
    });
}

void FunctionByQRDSdk::layerSetPosition(std::string& data) {
    runLayerCommand<LayerSetPositionRequest>(*this, data, [this](LayerSetPositionRequest& r) -> Outcome {
        const auto& in = r.input_msg();
        const auto& pos = in.position();
        if (!sizeValid(pos)) {
            return {kPDCodeInvalid, "Layer size invalid"};
        }
        if (!isLayerExists(in.og_id(), in.layer_id())) {
            spdlog::error("Layer ID {} does not exist in screen group ID {}", in.layer_id(), in.og_id());
            return {kPDCodeNotFound, "Layer not found"};
        }
        OneEntryBatch<SVLayerCoordinateEntry> batch(in.og_id());
        batch.entries[0].words[0] = in.layer_id();
        putRect(batch.entries[0].words + kCoordinateWordRect, pos);
        if (m_api.QRDProcessorVSetScreenGroupInputLayerCoordinate(kDevice, batch.record) != QRD_OK) {
            spdlog::error(
                "Failed to set layer position for ogId: {}, layerId: {}, x: {}, y: {}, width: {}, height: {}",
                in.og_id(), in.layer_id(), pos.x(), pos.y(), pos.width(), pos.height());
            return {kPDCodeFailed, "Failed to set layer position"};
        }
        spdlog::debug("Layer position set for ogId: {}, layerId: {}, x: {}, y: {}, width: {}, height: {}",
                      in.og_id(), in.layer_id(), pos.x(), pos.y(), pos.width(), pos.height());
        return success();
    });
}

void FunctionByQRDSdk::layerSetSource(std::string& data) {
    runLayerCommand<LayerSetSourceRequest>(*this, data, [this](LayerSetSourceRequest& r) -> Outcome {
        const auto& in = r.input_msg();
        if (!markValid(in.video_mark(), "Video mark invalid: slotNum={}, sourceIndex={}")) {
            return {kPDCodeInvalid, "Video mark invalid"};
        }
        if (!isLayerExists(in.og_id(), in.layer_id())) {
            spdlog::error("Layer ID {} does not exist in screen group ID {}", in.layer_id(), in.og_id());
            return {kPDCodeNotFound, "Layer not found"};
        }
        OneEntryBatch<SVLayerSourceEntry> batch(in.og_id());
        auto* words = batch.entries[0].words;
        words[0] = in.layer_id();
        words[kSourceWordSourceKind] = kSourceKindInput;
        putVideoMark(words + kSourceWordVideoMark, in.video_mark());
        if (m_api.QRDProcessorVSetScreenGroupInputLayerSource(kDevice, batch.record) != QRD_OK) {
            spdlog::error(
                "Failed to set layer source for ogId: {}, layerId: {}, videoMark: slotNum={}, sourceIndex={}",
                in.og_id(), in.layer_id(), in.video_mark().slot_num(), in.video_mark().source_index());
            return {kPDCodeFailed, "Failed to set layer source"};
        }
        spdlog::debug("Layer source set for ogId: {}, layerId: {}", in.og_id(), in.layer_id());
        return success();
    });
}

void FunctionByQRDSdk::layerSetZOrder(std::string& data) {
    runLayerCommand<LayerSetZOrderRequest>(*this, data, [this](LayerSetZOrderRequest& r) -> Outcome {
        const auto& in = r.input_msg();
        const int32_t ogId = in.og_id();
        const int32_t layerId = in.layer_id();
        const int32_t operation = in.operation();
        if (operation < kToTop || operation > kOneDown) {
            spdlog::error("Invalid operation: {}", operation);
            return {kPDCodeInvalid, "Invalid operation, must be 1-4"};
        }
        if (!isLayerExists(ogId, layerId)) {
            spdlog::error("Layer ID {} does not exist in screen group ID {}", layerId, ogId);
            return {kPDCodeNotFound, "Layer not found"};
        }
        if (!m_autoUpdate) {
            m_api.QRDProcessorVDetectScreenGroupLayerInfo(kDevice, ogId);
        }
        const auto* list = m_api.QRDProcessorVGetScreenGroupLayerCountInfo(kDevice, ogId);
        if (list == nullptr) {
            spdlog::error("Failed to get layer count info for ogId: {}", ogId);
            return {kPDCodeFailed, "Failed to get layer count info"};
        }
        const int32_t count = std::min(list->count, kQrdMaxLayers);
        if (count < 1) {
            spdlog::error("No layers found in screen group ID {}", ogId);
            return {kPDCodeInvalid, "No layers found in screen group"};
        }
        int32_t index = -1;
        for (int32_t i = 0; i < count && index < 0; ++i) {
            if (list->layerIds[i] == layerId) {
                index = i;
            }
        }
        if (index < 0) {
            spdlog::error("Layer ID {} not found in layer list for ogId: {}", layerId, ogId);
            return {kPDCodeNotFound, "Layer not found in layer list"};
        }
        spdlog::info("Layer {} found at index {} in screen group {}", layerId, index, ogId);
        const int32_t top = count - 1;
        int32_t target = 0;
        int32_t mode = kMoveAbove;
        switch (operation) {
            case kToTop:
                if (index == top) {
                    spdlog::info("Layer {} is already at top", layerId);
                    spdlog::info("Layer {} does not need to move for operation {}", layerId, operation);
                    return success();
                }
                target = list->layerIds[top];
                mode = kMoveAbove;
                break;
            case kToBottom:
                if (index == 0) {
                    spdlog::info("Layer {} is already at bottom", layerId);
                    spdlog::info("Layer {} does not need to move for operation {}", layerId, operation);
                    return success();
                }
                target = list->layerIds[0];
                mode = kMoveBelow;
                break;
            case kOneUp:
                if (index == top) {
                    spdlog::warn("Layer {} is already at top, cannot move up", layerId);
                    return {kPDCodeInvalid, "Layer is already at top, cannot move up"};
                }
                target = list->layerIds[index + 1];
                mode = kMoveAbove;
                break;
            default:
                if (index == 0) {
                    spdlog::warn("Layer {} is already at bottom, cannot move down", layerId);
                    return {kPDCodeInvalid, "Layer is already at bottom, cannot move down"};
                }
                target = list->layerIds[index - 1];
                mode = kMoveBelow;
                break;
        }
        SVMoveScreenGroupInputLayerParam p{};
        p.groupId = ogId;
        p.moveMode = mode;
        p.targetLayerId = target;
        p.layerId = layerId;
        if (m_api.QRDProcessorVMoveScreenGroupInputLayer(kDevice, p) != QRD_OK) {
            spdlog::error(
                "Failed to move layer for ogId: {}, layerId: {}, operation: {}, targetLayer: {}, moveMode: "
                "{}",
                ogId, layerId, operation, target, mode);
            return {kPDCodeFailed, "Failed to move layer"};
        }
        spdlog::info(
            "Layer moved successfully for ogId: {}, layerId: {}, operation: {}, targetLayer: {}, moveMode: "
            "{}",
            ogId, layerId, operation, target, mode);
        return success();
    });
}

void FunctionByQRDSdk::getScreenGroupLayerList(std::string& data) {
    GetScreenGroupLayerListRequest request;
    if (!decode(data, request)) {
        return;
    }
    searchDevice();
    auto* out = request.mutable_output_msg();
    const int32_t ogId = request.input_msg().og_id();
    if (!isScreenGroupExists(ogId)) {
        spdlog::error("Screen group ID {} does not exist", ogId);
        out->set_code(kPDCodeNotFound);
        out->set_message("Screen group not found");
    } else {
        if (!m_autoUpdate) {
            m_api.QRDProcessorVDetectScreenGroupLayerInfo(kDevice, ogId);
        }
        const auto* list = m_api.QRDProcessorVGetScreenGroupLayerCountInfo(kDevice, ogId);
        if (list == nullptr) {
            spdlog::error("Get Screen Group Layer Count Info failed for ogId: {}", ogId);
            out->set_code(kPDCodeFailed);
            out->set_message("Failed to get layer count info");
        } else {
            out->set_og_id(ogId);
            const int32_t count = std::min(list->count, kQrdMaxLayers);
            for (int32_t i = 0; i < count; ++i) {
                out->add_layer_ids(list->layerIds[i]);
            }
            out->set_code(kPDCodeSuccess);
            out->set_message(kSuccessText);
            spdlog::info("Get layer list for ogId: {}, layer count: {}", ogId, list->count);
        }
    }
    encode(request, data);
}
