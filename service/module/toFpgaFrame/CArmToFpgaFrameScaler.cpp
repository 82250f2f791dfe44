// What the output boards' scalers take: the Lanczos coefficient table and one scaler record per
// layer the board shows.
#include <array>

#include <spdlog/spdlog.h>

#include "module/og/COutputGroup.h"
#include "module/subBoard/IO/output/COutputBoardSimulator.h"
#include "module/toFpgaFrame/CArmToFpgaFrame.h"
#include "module/toFpgaFrame/FpgaBoardLookup.h"
#include "module/toFpgaFrame/FpgaRecord.h"
#include "module/toFpgaFrame/ScalerCoefficients.h"
#include "platform/ByteOrder.h"

namespace {

using fpgaRecord::kCmd;

// Coefficient frame (offsets from the FPGA head on).
constexpr uint8_t kCmdCoefficients = 0x19;
constexpr size_t kCoefficientLen = 16 + 150;
constexpr size_t kCoefPhases = kCmd + 6;
constexpr size_t kCoefTaps = kCmd + 8;
constexpr uint16_t kCoefTapsMask = 0x3F;
constexpr size_t kCoefUnknownA = kCmd + 10;
constexpr size_t kCoefUnknownB = kCmd + 11;
constexpr size_t kCoefFractionBits = kCmd + 12;
constexpr size_t kCoefTable = kCmd + 22;

// Scaler and scaler-delete frames.
constexpr uint8_t kCmdScaler = 0x1A;
constexpr size_t kScalerLen = 16 + 80;
constexpr size_t kScalerCounter = kCmd + 2;
constexpr size_t kScalerLayerCount = kCmd + 3;
constexpr size_t kScalerLayerIdx = kCmd + 4;
constexpr size_t kScalerValid = kCmd + 6;
constexpr size_t kScalerPerLayer = kCmd + 7;
constexpr size_t kScalerRecord = kCmd + 16;

using namespace scalerCoefficients;

void fillCoefficients(tagSA2FCmdDeal& r) {
    std::array<std::array<int32_t, kTaps>, kPhases> table{};
    std::array<int32_t*, kPhases> rows{};
    for (size_t i = 0; i < rows.size(); ++i) {
        rows[i] = table[i].data();
    }
    generate_lanczos_coefficients(rows.data(), kTaps, kPhases, kLanczosA, kFractionBits);
    uint8_t* d = r.data.data();
    d[kCoefPhases] = kPhases;
    bytes::putLE16(d + kCoefTaps, kTaps & kCoefTapsMask);
    d[kCoefUnknownA] = 1;
    d[kCoefUnknownB] = 1;
    d[kCoefFractionBits] = kFractionBits;
    for (size_t p = 0; p < kPhases; ++p) {
        for (size_t t = 0; t < kTaps; ++t) {
            // Two's complement in 16 bits: the low half of the 32-bit weight.
            bytes::putLE16(d + kCoefTable + 8 * p + 2 * t, static_cast<uint16_t>(table[p][t] & 0xFFFF));
        }
    }
}

// The frame of one board without layers, or of one layer of it.
tagSA2FCmdDeal scalerRecord(const COutputBoardSimulator* board, uint8_t groupIdx, uint8_t counter) {
    tagSA2FCmdDeal r = fpgaRecord::prepare(kCmdScaler, kScalerLen);
    fpgaRecord::target(r, board->GetSlot(), board->GetBoardType(), 0);
    fpgaRecord::group(r, true, groupIdx);
    r.data[kScalerCounter] = counter;
    return r;
}

template <class BoardForm>
SFrameWrapperList perGroup(const OutputGroupList& groups, BoardForm form) {
    SFrameWrapperList out;
    for (const auto& og : groups) {
        if (og != nullptr) {
            fpgaRecord::appendAll(out, form(og->getOutputPort()->getOutputBoardKeys()));
        }
    }
    return out;
}

}  // namespace

SFrameWrapperList CArmToFpgaFrame::setTagCoefficient_ex(const std::vector<SBoard>& boards) {
    SFrameWrapperList out;
    for (COutputBoardSimulator* board : fpgaBoards::byKeys<COutputBoardSimulator*>(boards, true)) {
        const auto og = board->getOutputGroup();
        if (og == nullptr) {
            continue;
        }
        tagSA2FCmdDeal r = fpgaRecord::prepare(kCmdCoefficients, kCoefficientLen);
        fpgaRecord::target(r, board->GetSlotToFPGA(), board->GetBoardType(), 0);
        fpgaRecord::group(r, true, fpgaRecord::groupIdx(og));
        fillCoefficients(r);
        fpgaRecord::append(out, r, "setTagCoefficient_ex");
    }
    log("setTagCoefficient_ex");
    return out;
}

SFrameWrapperList CArmToFpgaFrame::setTagCoefficient_ex(OutputGroupList groups) {
    auto out = perGroup(groups, [](const std::vector<SBoard>& keys) { return setTagCoefficient_ex(keys); });
    log("setTagCoefficient_ex");
    return out;
}

SFrameWrapperList CArmToFpgaFrame::setScalerParam_ex(const std::vector<SBoard>& boards) {
    // Every frame of one call carries the same count, so the FPGA tells calls apart.
    static uint8_t counterNumber = 0;
    const uint8_t counter = counterNumber++;
    SFrameWrapperList out;
    for (COutputBoardSimulator* board : fpgaBoards::byKeys<COutputBoardSimulator*>(boards, true)) {
        board->updateScalerParam();
        auto og = board->getOutputGroup();
        if (og == nullptr) {
            og = board->getLastOutputGroup();
        }
        if (og == nullptr) {
            spdlog::error("line:{} pOG is nullptr", __LINE__);
            continue;
        }
        const auto layers = board->getLayerParamsForFpga();
        tagSA2FCmdDeal r = scalerRecord(board, fpgaRecord::groupIdx(og), counter);
        if (layers.empty()) {
            fpgaRecord::append(out, r, "setScalerParam_ex");
            continue;
        }
        for (size_t i = 0; i < layers.size(); ++i) {
            const SSendToFpgaLayerInfo& layer = layers[i];
            if (layer.sourceSlot == 0) {
                spdlog::error("line:{}, 111 layerIdx:{}", __LINE__, i);
                continue;
            }
            r.data[kScalerLayerCount] = static_cast<uint8_t>(layers.size());
            bytes::putLE16(r.data.data() + kScalerLayerIdx, static_cast<uint16_t>(i));
            r.data[kScalerValid] = layer.layerValid & 0x01;
            r.data[kScalerPerLayer] = 1;
            std::copy(layer.scalerData.begin(), layer.scalerData.end(), r.data.begin() + kScalerRecord);
            fpgaRecord::append(out, r, "setScalerParam_ex");
        }
    }
    return out;
}

SFrameWrapperList CArmToFpgaFrame::setScalerParam_ex(OutputGroupList groups) {
    spdlog::info("{} 01", "setScalerParam_ex");
    return perGroup(groups, [](const std::vector<SBoard>& keys) { return setScalerParam_ex(keys); });
}

SFrameWrapperList CArmToFpgaFrame::deleteScalerParam_ex(const std::vector<SBoard>& boards) {
    spdlog::info("{} 01", "deleteScalerParam_ex");
    static uint8_t counterNumber = 0;
    const uint8_t counter = counterNumber++;
    SFrameWrapperList out;
    for (COutputBoardSimulator* board : fpgaBoards::byKeys<COutputBoardSimulator*>(boards, true)) {
        tagSA2FCmdDeal r = scalerRecord(board, fpgaRecord::groupIdx(board->getOutputGroup()), counter);
        fpgaRecord::append(out, r, "deleteScalerParam_ex");
    }
    return out;
}

void CArmToFpgaFrame::deleteScalerParam(const std::vector<SBoard>& boards) {
    sendNormalComposistSerialFrames(deleteScalerParam_ex(boards));
}
