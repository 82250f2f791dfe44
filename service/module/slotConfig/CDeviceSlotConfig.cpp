#include "module/slotConfig/CDeviceSlotConfig.h"

#include <algorithm>

#include "platform/ByteOrder.h"

void tagSEachBoardTypeAndIdx::toBytes(uint8_t* out) const {
    out[0] = boardSet;
    out[1] = status;
    bytes::putLE16(out + 2, slot);
    out[4] = boardType;
    out[5] = reserved;
    out[6] = slotBoardSet;
}

CDeviceSlotConfig::CDeviceSlotConfig(EDeviceID id, const std::string& className)
    : IDifferenceTypeItem(id, className) {}

CDeviceSlotConfig::~CDeviceSlotConfig() {
    m_dev = nullptr;
}

uint16_t CDeviceSlotConfig::GetIOSlotIndex(uint16_t slot) {
    return static_cast<uint16_t>(slot - kFirstIoSlot);
}

std::set<ESubBoardID> CDeviceSlotConfig::getLimitBoardTypes(uint16_t /*slot*/) {
    return {};
}

std::set<uint16_t> CDeviceSlotConfig::GetIOSlots() {
    std::set<uint16_t> out;
    for (uint16_t s : GetInputSlots()) {
        out.insert(s);
    }
    for (uint16_t s : GetOutputSlots()) {
        out.insert(s);
    }
    return out;
}

CTableSlotConfig::CTableSlotConfig(EDeviceID id, const std::string& className, SSlotConfigTable table)
    : CDeviceSlotConfig(id, className), m_table(std::move(table)) {}

uint16_t CTableSlotConfig::GetOutputSlotIndex(uint16_t slot) {
    int diff = static_cast<int>(slot) - static_cast<int>(m_table.firstOutputSlot);
    // Truncated toward zero, as the device numbers them.
    return static_cast<uint16_t>(diff / static_cast<int>(m_table.outputSlotStep));
}

std::vector<uint16_t> CTableSlotConfig::getSingle4KInputSlots() {
    std::vector<uint16_t> out;
    for (uint16_t s : m_table.inputSlots) {
        if (std::find(m_table.double4KInputSlots.begin(), m_table.double4KInputSlots.end(), s) ==
            m_table.double4KInputSlots.end()) {
            out.push_back(s);
        }
    }
    return out;
}

std::set<ESubBoardID> CTableSlotConfig::getLimitBoardTypes(uint16_t slot) {
    if (m_table.limitTypesOutsideDouble4K.empty()) {
        return {};
    }
    if (std::find(m_table.double4KInputSlots.begin(), m_table.double4KInputSlots.end(), slot) !=
        m_table.double4KInputSlots.end()) {
        return {};
    }
    return m_table.limitTypesOutsideDouble4K;
}

std::vector<uint16_t> CTableSlotConfig::range(uint16_t first, uint16_t last, uint16_t step) {
    std::vector<uint16_t> out;
    for (uint32_t s = first; s <= last; s += step) {
        out.push_back(static_cast<uint16_t>(s));
    }
    return out;
}

std::vector<uint16_t> CTableSlotConfig::join(std::vector<uint16_t> a, const std::vector<uint16_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<SSlotConfigFixedPosition> CTableSlotConfig::standardFixedPositions(bool withFanBoards,
                                                                               uint8_t backBoardStatus) {
    constexpr uint8_t kFixedValid = 0x81;
    constexpr uint8_t kFixedAbsent = 0x80;
    constexpr uint8_t kFanBoardStatus = 0xC0;
    constexpr uint16_t kPreviewSlot = 0x00E0;
    constexpr uint8_t kPreviewBoardType = 193;
    constexpr uint16_t kFanBoardSlots[2] = {0x2000, 0x2001};
    std::vector<SSlotConfigFixedPosition> out = {
        {EBoardSET_MainBoard, kFixedValid, kMainBoardSlot, ESubBoardID_MainBoard},
        {EBoardSET_FrontPanel, kFixedValid, kFrontPanelSlot, ESubBoardID_FrontPanel},
        {EBoardSET_BackBoard, backBoardStatus, kBackBoardSlot, ESubBoardID_BackBoard},
        {EBoardSET_Preview, kFixedAbsent, kPreviewSlot, kPreviewBoardType},
    };
    if (withFanBoards) {
        for (uint16_t s : kFanBoardSlots) {
            out.push_back({EBoardSET_FanBoard, kFanBoardStatus, s, ESubBoardID_FanCtrlBoard});
        }
    }
    return out;
}

std::vector<tagSEachBoardTypeAndIdx> CTableSlotConfig::GetBoardsIncludeInValid() {
    constexpr uint8_t kCardSlotStatus = 0x80;
    std::vector<tagSEachBoardTypeAndIdx> out;
    std::set<uint16_t> inputs(m_table.inputSlots.begin(), m_table.inputSlots.end());
    std::set<uint16_t> outputs(m_table.outputSlots.begin(), m_table.outputSlots.end());
    for (uint16_t s : GetIOSlots()) {
        tagSEachBoardTypeAndIdx e;
        e.status = kCardSlotStatus;
        e.slot = s;
        const bool in = inputs.count(s) != 0;
        const bool outSlot = outputs.count(s) != 0;
        if (in && outSlot) {
            e.boardSet = EBoardSET_Output;
            e.slotBoardSet = EBoardSET_InputOrOutput;
        } else if (outSlot) {
            e.boardSet = EBoardSET_Output;
            e.slotBoardSet = EBoardSET_Output;
        } else {
            e.boardSet = EBoardSET_Input;
            e.slotBoardSet = EBoardSET_Input;
        }
        out.push_back(e);
    }
    for (const auto& f : m_table.fixedPositions) {
        tagSEachBoardTypeAndIdx e;
        e.boardSet = f.boardSet;
        e.status = f.status;
        e.slot = f.slot;
        e.boardType = f.boardType;
        e.slotBoardSet = f.boardSet;
        out.push_back(e);
    }
    fillInstalledBoards(out);
    return out;
}
