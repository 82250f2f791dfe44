#include "module/subBoard/IO/CIOBoardSimluator.h"

#include <spdlog/spdlog.h>

#include "core/factory/CObjectFactory.h"
#include "core/output/COutputFrames.h"
#include "module/subBoard/detectAnswer/CDetectSubBoard.h"

CIOBoardSimluator::CIOBoardSimluator(uint16_t slot, ESubBoardID type, EBoardSET family, uint8_t valid,
                                     CDeviceSimulator* owner)
    : CSubBoardSimulator(slot, type, family, valid, owner) {}

CIOBoardSimluator::~CIOBoardSimluator() {
    std::unique_lock<std::shared_mutex> lock(m_portLock);
    for (auto*& p : m_ports) {
        delete p;
        p = nullptr;
    }
    m_ports.clear();
}

std::vector<CAbstractPortSimulator*> CIOBoardSimluator::flattenedPorts() const {
    std::shared_lock<std::shared_mutex> lock(m_portLock);
    std::vector<CAbstractPortSimulator*> out;
    for (CAbstractPortSimulator* p : m_ports) {
        if (p == nullptr) {
            continue;
        }
        auto subs = p->getSubPorts();
        if (subs.empty()) {
            out.push_back(p);
            continue;
        }
        for (CAbstractPortSimulator* s : subs) {
            if (s != nullptr) {
                out.push_back(s);
            }
        }
    }
    return out;
}

void CIOBoardSimluator::init() {
    for (CAbstractPortSimulator* p : flattenedPorts()) {
        p->init();
        for (CAbstractPortSimulator* s : p->getSubPorts()) {
            s->init();
        }
    }
}

bool CIOBoardSimluator::updatePortsOrder() {
    std::unique_lock<std::shared_mutex> lock(m_portLock);
    bool changed = CAbstractPortSimulator::sortByBoardIndex(m_ports);
    for (CAbstractPortSimulator* p : m_ports) {
        if (p != nullptr && p->updateSubPortOrder()) {
            changed = true;
        }
    }
    return changed;
}

SubBoardChangeFlags CIOBoardSimluator::updateSingle(const F2A::tagSBoardInfo& record) {
    constexpr uint8_t kInputAudioBit = 0x08;
    constexpr uint8_t kVideoOutputAudioBit = 0x80;
    SubBoardChangeFlags f = CSubBoardSimulator::updateSingle(record);
    boardInfoChangeFlag.insert(f.begin(), f.end());
    if (record.chipIdx() == 0) {
        m_inputAudioSupport = (record.audioBits() & kInputAudioBit) != 0 ? 1 : 0;
        m_videoOutputAudioSupport = (record.audioBits() & kVideoOutputAudioBit) != 0 ? 1 : 0;
    }
    SubBoardChangeFlags video = updateVideoInfo(record);
    f.insert(video.begin(), video.end());
    boardInfoChangeFlag.insert(video.begin(), video.end());
    if (!f.empty() && f.count(ESubBoardChangeFlag_InputAudio) == 0) {
        boardInfoChangeFlag.insert(VIDEO_INFO);
        f.insert(VIDEO_INFO);
        spdlog::info("updateSingle slot{} board{} boardInfoChangeFlag insert VIDEO_INFO", GetSlot(),
                     static_cast<int>(GetBoardType()));
    }
    updateSubBoardOtherInfo(record);
    updateAllPortIdx();
    if (f.count(VIDEO_INFO_SIZE) != 0 || f.count(VIDEO_INFO) != 0) {
        addPushObjs(makeBoardPush("CUpload0002", true));
    }
    if (f.count(ESubBoardChangeFlag_InputAudio) != 0) {
        addPushObjs(makeBoardPush("CUpload07d8", true));
    }
    return f;
}

uint32_t CIOBoardSimluator::bytesToUIntLittleEndian(const uint8_t* data, size_t len) {
    uint32_t v = 0;
    for (size_t i = 0; i < len && i < sizeof(uint32_t); ++i) {
        v |= static_cast<uint32_t>(data[i]) << (8 * i);
    }
    return v;
}

uint32_t CIOBoardSimluator::roundToNearest(uint32_t v) {
    constexpr uint32_t kStep = 100;
    return (v + kStep / 2) / kStep * kStep;
}

std::shared_ptr<COutputParallelFrame> CIOBoardSimluator::transParallelFrame(
    const std::map<CSubBoardSimulator*, std::vector<std::shared_ptr<SFrameWrapper>>>& frames) {
    // Keyed by the board type (the second part of the key is always 0), then by slot; a later
    // board of the same type and slot replaces the frames of an earlier one.
    SlotFrameMap slotMap;
    for (const auto& [board, list] : frames) {
        if (board == nullptr) {
            continue;
        }
        OutputFrameList wrapped;
        for (const auto& frame : list) {
            wrapped.push_back(std::make_shared<COutputRawFrame>(frame));
        }
        slotMap[{static_cast<FrameBoardType>(board->GetBoardType()), 0}][board->GetSlot()] =
            std::move(wrapped);
    }
    return std::make_shared<COutputParallelFrame>(slotMap);
}
