// Where each output port takes its picture from: output-port and video output areas, board
// grouping and the background geometry.
#include <spdlog/spdlog.h>

#include "module/og/COutputGroup.h"
#include "module/subBoard/IO/output/CNetportOrFiberBoardSimulator.h"
#include "module/subBoard/IO/output/CNetportSimulator.h"
#include "module/subBoard/IO/output/COutputBoardSimulator.h"
#include "module/subBoard/IO/output/CVideoOutputBoardSimulator.h"
#include "module/subBoard/backBoard/CBackBoardSimulator.h"
#include "module/toFpgaFrame/CArmToFpgaFrame.h"
#include "module/toFpgaFrame/FpgaBoardLookup.h"
#include "module/toFpgaFrame/FpgaRecord.h"
#include "platform/ByteOrder.h"

namespace {

// Output-port and video output area frame.
constexpr uint8_t kCmdPortArea = 0x21;
constexpr size_t kAreaPortCount = 17;
constexpr size_t kAreaBitWidth = 19;
constexpr size_t kAreaPortType = 20;
constexpr size_t kAreaEntries = 24;
constexpr size_t kAreaEntrySize = 10;
constexpr size_t kEntryX = 2;
constexpr size_t kEntryW = 4;
constexpr size_t kEntryY = 6;
constexpr size_t kEntryH = 8;

// Port-type codes of the area frame.
constexpr uint8_t kPortFiber = 129;
constexpr uint8_t kPortRj45 = 130;
constexpr uint8_t kRj45FastSpeed = 1;
constexpr uint8_t kCodeFiber = 1;
constexpr uint8_t kCodeRj45Fast = 2;
constexpr uint8_t kCodeVideo = 3;
constexpr uint8_t kCodeVideoHighRate = 4;
constexpr uint8_t kVideoPortTypes[] = {160, 161, 162, 164, 178};
constexpr uint8_t kHighRateVideoPortTypes[] = {165, 176};

// Board grouping frame.
constexpr uint8_t kCmdGrouping = 0x10;
constexpr size_t kGroupingLen = 34;
constexpr size_t kGroupingSubCmd = 17;
constexpr size_t kGroupingBound = 26;
constexpr size_t kGroupingSlot = 27;
constexpr size_t kGroupingGroup = 31;
constexpr uint8_t kSubCmdBind = 0;
constexpr uint8_t kSubCmdClear = 1;

// Background frame.
constexpr uint8_t kCmdBackground = 0x15;
constexpr size_t kBackgroundLen = 44;
constexpr size_t kBgGroupWidth = 24;
constexpr size_t kBgGroupHeight = 26;
constexpr size_t kBgX = 32;
constexpr size_t kBgW = 34;
constexpr size_t kBgY = 36;
constexpr size_t kBgH = 38;
constexpr unsigned kCanvasHeightShift = 32;

uint16_t low16(int64_t v) {
    return static_cast<uint16_t>(static_cast<uint64_t>(v) & 0xFFFFu);
}

void putEntry(tagSA2FCmdDeal& r, size_t port, const tagSOutputPortArea& a) {
    uint8_t* e = r.data.data() + kAreaEntries + kAreaEntrySize * port;
    bytes::putLE16(e + kEntryX, low16(a.x));
    bytes::putLE16(e + kEntryW, low16(a.width));
    bytes::putLE16(e + kEntryY, low16(a.y));
    bytes::putLE16(e + kEntryH, low16(a.height));
}

// The area frame of one board with n ports; the entries are filled by the caller.
tagSA2FCmdDeal areaRecord(const COutputBoardSimulator* board, size_t n,
                          const std::shared_ptr<COutputGroup>& og, uint8_t portTypeCode) {
    tagSA2FCmdDeal r = fpgaRecord::prepare(kCmdPortArea, kAreaEntries + kAreaEntrySize * n);
    fpgaRecord::target(r, board->GetSlot(), board->GetBoardType(), 0);
    fpgaRecord::group(r, og);
    bytes::putLE16(r.data.data() + kAreaPortCount, static_cast<uint16_t>(n));
    r.data[kAreaBitWidth] = og != nullptr ? og->getColor()->GetOGBitWidth() : 0;
    r.data[kAreaPortType] = portTypeCode;
    return r;
}

std::shared_ptr<COutputGroup> currentOrLastGroup(const COutputBoardSimulator* board) {
    auto og = board->getOutputGroup();
    return og != nullptr ? og : board->getLastOutputGroup();
}

// A rectangle relative to the board's canvas origin; a side left of (or above) the origin keeps
// its absolute value, as the FPGA expects.
tagSOutputPortArea relativeToCanvas(const tagSOutputPortArea& a, const tagSBoardCanvas& canvas) {
    tagSOutputPortArea rel = a;
    rel.x = a.x >= canvas.x ? a.x - canvas.x : a.x;
    rel.y = a.y >= canvas.y ? a.y - canvas.y : a.y;
    return rel;
}

SFrameWrapperList groupingFrames(const std::vector<SBoard>& boards, uint8_t subCmd, bool bind,
                                 const std::string& tag) {
    SFrameWrapperList out;
    const auto outputs = fpgaBoards::byKeys<COutputBoardSimulator*>(boards, true);
    CBackBoardSimulator* back = fpgaBoards::backBoard();
    if (back == nullptr) {
        return out;
    }
    tagSA2FCmdDeal r = fpgaRecord::prepare(kCmdGrouping, kGroupingLen);
    r.data[kGroupingSubCmd] = subCmd;
    for (COutputBoardSimulator* board : outputs) {
        const auto og = bind ? board->getOutputGroup() : nullptr;
        fpgaRecord::group(r, og);
        r.data[kGroupingBound] = og != nullptr ? 1 : 0;
        bytes::putLE16(r.data.data() + kGroupingSlot, board->GetSlotToFPGA());
        r.data[kGroupingGroup] = fpgaRecord::groupIdx(og);
        for (uint8_t chip : back->getChipIdxToFpga(kCmdGrouping, 0)) {
            fpgaRecord::target(r, kBackBoardSlot, ESubBoardID_BackBoard, chip);
            fpgaRecord::append(out, r, tag);
        }
        fpgaRecord::target(r, board->GetSlotToFPGA(), board->GetBoardType(), 0);
        fpgaRecord::append(out, r, tag);
    }
    return out;
}

}  // namespace

uint8_t CArmToFpgaFrame::tranOutputPortAreaPortType(uint8_t portType, uint8_t speed) {
    if (portType == kPortFiber) {
        return kCodeFiber;
    }
    if (portType == kPortRj45) {
        return speed == kRj45FastSpeed ? kCodeRj45Fast : 0;
    }
    for (uint8_t t : kVideoPortTypes) {
        if (portType == t) {
            return kCodeVideo;
        }
    }
    for (uint8_t t : kHighRateVideoPortTypes) {
        if (portType == t) {
            return kCodeVideoHighRate;
        }
    }
    return 0;
}

SFrameWrapperList CArmToFpgaFrame::setOutputPortArea_ex(const std::vector<SBoard>& boards) {
    spdlog::info("{}", "setOutputPortArea_ex");
    SFrameWrapperList out;
    for (CNetportOrFiberBoardSimulator* board :
         fpgaBoards::byKeys<CNetportOrFiberBoardSimulator*>(boards, true)) {
        const tagSBoardCanvas canvas = board->getRealPixelLeftEyeCanvasSize();
        const auto ports = board->getPortSimulators<CNetportSimulator*>();
        const auto boardGroup = board->getOutputGroup();
        uint8_t lastType = 0;
        uint8_t lastSpeed = 0;
        std::vector<tagSOutputPortArea> entries(ports.size());
        for (size_t i = 0; i < ports.size(); ++i) {
            CNetportSimulator* port = ports[i];
            if (auto og = port->getOutputGroup()) {
                const tagSOutputPortArea a = port->GetFobOrNobOutputPortArea();
                if (a.width != 0 && a.height != 0) {
                    entries[i] = OutputGroupVirtualPixel::calVirtualPixelNetArea_fix(
                        og->getVirtualPixel()->GetVirtualPixelInfo(), relativeToCanvas(a, canvas), true, a.x,
                        a.y);
                }
            }
            lastType = static_cast<uint8_t>(port->GetPortType());
            lastSpeed = port->GetPortSpeed();
        }
        tagSA2FCmdDeal r =
            areaRecord(board, ports.size(), boardGroup, tranOutputPortAreaPortType(lastType, lastSpeed));
        for (size_t i = 0; i < entries.size(); ++i) {
            putEntry(r, i, entries[i]);
        }
        fpgaRecord::append(out, r, "setOutputPortArea_ex");
    }
    log("setOutputPortArea_ex");
    return out;
}

void CArmToFpgaFrame::deleteOutputPortArea_ex(const std::vector<SBoard>& boards) {
    spdlog::info("{}", "deleteOutputPortArea_ex");
    SFrameWrapperList areas;
    for (CNetportOrFiberBoardSimulator* board :
         fpgaBoards::byKeys<CNetportOrFiberBoardSimulator*>(boards, true)) {
        const auto ports = board->getPortSimulators<CNetportSimulator*>();
        uint8_t lastType = 0;
        uint8_t lastSpeed = 0;
        for (CNetportSimulator* port : ports) {
            spdlog::info("CArmToFpgaFrame::deleteOutputPortArea_ex slot{} bboard{} {} {} {} {}",
                         board->GetSlot(), static_cast<int>(board->GetBoardType()), 0, 0, 0, 0);
            lastType = static_cast<uint8_t>(port->GetPortType());
            lastSpeed = port->GetPortSpeed();
        }
        fpgaRecord::append(areas,
                           areaRecord(board, ports.size(), currentOrLastGroup(board),
                                      tranOutputPortAreaPortType(lastType, lastSpeed)),
                           "deleteOutputPortArea_ex");
    }
    if (!areas.empty()) {
        SFrameWrapperList out = setBatchStart_ex(boards, EBatchParamType_Normal);
        out.splice(out.end(), areas);
        fpgaRecord::appendAll(out, setBatchEnd_ex(boards, EBatchParamType_Normal));
        sendNormalComposistSerialFrames(out);
    }
    log("deleteOutputPortArea_ex");
}

SFrameWrapperList CArmToFpgaFrame::setSubBoardInfoGrouping_ex(const std::vector<SBoard>& boards) {
    spdlog::info("CArmToFpgaFrame::setSubBoardInfoGrouping_ex subBoards size{}", boards.size());
    return groupingFrames(boards, kSubCmdBind, true, "setSubBoardInfoGrouping_ex");
}

SFrameWrapperList CArmToFpgaFrame::setSubBoardInfoGrouping_ex(const OutputGroupList& groups) {
    SFrameWrapperList out;
    for (const auto& og : groups) {
        if (og != nullptr) {
            fpgaRecord::appendAll(out, setSubBoardInfoGrouping_ex(og->getOutputPort()->getOutputBoardKeys()));
        }
    }
    return out;
}

SFrameWrapperList CArmToFpgaFrame::setSubBoardInfoGrouping_ex() {
    return setSubBoardInfoGrouping_ex(fpgaBoards::keys<CSubBoardSimulator*>(true));
}

void CArmToFpgaFrame::clearSubBoardBindGroup(const std::vector<SBoard>& boards) {
    if (fpgaBoards::backBoard() == nullptr) {
        return;
    }
    sendNormalComposistSerialFrames(groupingFrames(boards, kSubCmdClear, false, "clearSubBoardBindGroup"));
}

SFrameWrapperList CArmToFpgaFrame::setOutputVideoArea_ex(const std::vector<SBoard>& boards) {
    spdlog::info("{}", "setOutputVideoArea_ex");
    const auto outputs = fpgaBoards::byKeys<CVideoOutputBoardSimulator*>(boards, true);
    spdlog::info("{}, outputBoards.size={}", "setOutputVideoArea_ex", outputs.size());
    SFrameWrapperList out;
    for (CVideoOutputBoardSimulator* board : outputs) {
        const tagSBoardCanvas canvas = board->getCanvasSize();
        const auto ports = board->getPortSimulators<CVideoOutputPortSimulator*>();
        uint8_t lastType = 0;
        uint8_t lastSpeed = 0;
        std::vector<tagSOutputPortArea> entries(ports.size());
        for (size_t i = 0; i < ports.size(); ++i) {
            CVideoOutputPortSimulator* port = ports[i];
            if (port->getOutputGroup() != nullptr) {
                // Always relative: a port left of the canvas origin goes out negative.
                tagSOutputPortArea a = port->GetFobOrNobOutputPortArea();
                a.x -= canvas.x;
                a.y -= canvas.y;
                entries[i] = a;
            }
            spdlog::info("CArmToFpgaFrame::setOutputVideoArea_ex slot{} board{} videoIdx{} x{} y{} w{} h{}",
                         board->GetSlot(), static_cast<int>(board->GetBoardType()), port->GetPortIdxToBoard(),
                         entries[i].x, entries[i].y, entries[i].width, entries[i].height);
            lastType = static_cast<uint8_t>(port->GetPortType());
            lastSpeed = port->getPortSpeed();
        }
        tagSA2FCmdDeal r = areaRecord(board, ports.size(), board->getOutputGroup(),
                                      tranOutputPortAreaPortType(lastType, lastSpeed));
        for (size_t i = 0; i < entries.size(); ++i) {
            putEntry(r, i, entries[i]);
        }
        fpgaRecord::append(out, r, "setOutputVideoArea_ex");
    }
    log("setOutputVideoArea_ex");
    return out;
}

void CArmToFpgaFrame::deleteOutputVideoArea(const std::vector<SBoard>& boards) {
    spdlog::info("{}", "deleteOutputVideoArea");
    const auto outputs = fpgaBoards::byKeys<CVideoOutputBoardSimulator*>(boards, true);
    spdlog::info("{}, outputBoards.size={}", "deleteOutputVideoArea", outputs.size());
    SFrameWrapperList out;
    for (CVideoOutputBoardSimulator* board : outputs) {
        const auto ports = board->getPortSimulators<CVideoOutputPortSimulator*>();
        uint8_t lastType = 0;
        uint8_t lastSpeed = 0;
        for (CVideoOutputPortSimulator* port : ports) {
            spdlog::info("CArmToFpgaFrame::deleteOutputVideoArea_ex slot{} board{} x{} y{} w{} h{}",
                         board->GetSlot(), static_cast<int>(board->GetBoardType()), 0, 0, 0, 0);
            lastType = static_cast<uint8_t>(port->GetPortType());
            lastSpeed = port->getPortSpeed();
        }
        fpgaRecord::append(out,
                           areaRecord(board, ports.size(), currentOrLastGroup(board),
                                      tranOutputPortAreaPortType(lastType, lastSpeed)),
                           "deleteOutputVideoArea");
    }
    log("deleteOutputVideoArea");
    sendNormalComposistSerialFrames(out);
}

SFrameWrapperList CArmToFpgaFrame::setBackground_ex(const std::vector<SBoard>& boards) {
    SFrameWrapperList out;
    for (COutputBoardSimulator* board : fpgaBoards::byKeys<COutputBoardSimulator*>(boards, true)) {
        const auto current = board->getOutputGroup();
        const auto og = current != nullptr ? current : board->getLastOutputGroup();
        if (og == nullptr) {
            continue;
        }
        const uint64_t ogSize = og->GetOGCanvasSizeToFpga();
        const uint32_t ogW = static_cast<uint32_t>(ogSize);
        const uint32_t ogH = static_cast<uint32_t>(ogSize >> kCanvasHeightShift);
        const tagSBoardCanvas c = board->getCanvasSizeToFpga();
        spdlog::info("CArmToFpgaFrame::setBackground_ex slot{} board{} x{} y{} w{} h{} ogW{} ogH{}",
                     board->GetSlot(), static_cast<int>(board->GetBoardType()), c.x, c.y, c.width, c.height,
                     ogW, ogH);
        tagSA2FCmdDeal r = fpgaRecord::prepare(kCmdBackground, kBackgroundLen);
        fpgaRecord::target(r, board->GetSlotToFPGA(), board->GetBoardType(), 0);
        // The flag says whether the board still shows the group; the index names it either way.
        fpgaRecord::group(r, current != nullptr, fpgaRecord::groupIdx(og));
        r.data[fpgaRecord::kGroupIdx] = fpgaRecord::groupIdx(og);
        bytes::putLE16(r.data.data() + kBgGroupWidth, low16(ogW));
        bytes::putLE16(r.data.data() + kBgGroupHeight, low16(ogH));
        bytes::putLE16(r.data.data() + kBgX, low16(c.x));
        bytes::putLE16(r.data.data() + kBgW, low16(c.width));
        bytes::putLE16(r.data.data() + kBgY, low16(c.y));
        bytes::putLE16(r.data.data() + kBgH, low16(c.height));
        fpgaRecord::append(out, r, "setBackground_ex");
    }
    return out;
}

SFrameWrapperList CArmToFpgaFrame::setBackground_ex(const OutputGroupList& groups) {
    SFrameWrapperList out;
    for (const auto& og : groups) {
        if (og != nullptr) {
            fpgaRecord::appendAll(out, setBackground_ex(og->getOutputPort()->getOutputBoardKeys()));
        }
    }
    return out;
}
