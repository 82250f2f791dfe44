// Board and port inventory of the device data: summaries computed from the device model on each
// call; nothing is stored.
#include <algorithm>

#include "models/common/CDifferenceTypeFactory.h"
#include "module/base/simulator/CDeviceSimulator.h"
#include "module/base/simulator/CDeviceSimulatorHelper.h"
#include "module/og/COutputGroup.h"
#include "module/slotConfig/CDeviceSlotConfig.h"
#include "module/subBoard/IO/input/CInputBoardSimulator.h"
#include "module/subBoard/IO/output/COutputBoardSimulator.h"
#include "module/subBoard/backBoard/CBackBoardSimulator.h"
#include "module/subBoard/mainBoard/CMainBoardSimulator.h"
#include "platform/ByteOrder.h"

namespace {

// Family of the audio boards.
constexpr EBoardSET kAudioFamily = static_cast<EBoardSET>(14);
// Ports the output side offers at least per output board.
constexpr uint32_t kMinPortsPerBoard = 4;

template <class T>
std::set<ESubBoardID> typesOf(const std::vector<T>& boards) {
    std::set<ESubBoardID> out;
    for (T b : boards) {
        out.insert(b->GetBoardType());
    }
    return out;
}

}  // namespace

std::array<uint8_t, 32> SOutputPortCntInfo::bytes() const {
    std::array<uint8_t, 32> out{};
    const uint32_t values[] = {capacity,   inUse,    computed,        minimum,
                               fiberPorts, perBoard, perNetportBoard, total};
    for (size_t i = 0; i < 8; ++i) {
        bytes::putLE32(out.data() + 4 * i, values[i]);
    }
    return out;
}

std::set<ESubBoardID> CDeviceSimulatorHelper::getInputBoardTypes() const {
    if (m_device == nullptr) {
        return {};
    }
    // The main board is modelled over the input-board base for its own HDMI input; it is no
    // input card.
    std::vector<CInputBoardSimulator*> cards;
    for (CInputBoardSimulator* b : m_device->getSubBoardSimulators<CInputBoardSimulator*>(true)) {
        if (b->GetBoardSet() != EBoardSET_MainBoard) {
            cards.push_back(b);
        }
    }
    return typesOf(cards);
}

std::set<ESubBoardID> CDeviceSimulatorHelper::getOutputBoardTypes() const {
    return m_device ? typesOf(m_device->getSubBoardSimulators<COutputBoardSimulator*>(true))
                    : std::set<ESubBoardID>{};
}

std::set<ESubBoardID> CDeviceSimulatorHelper::getAudioOutputBoardTypes() const {
    std::set<ESubBoardID> out;
    if (m_device == nullptr) {
        return out;
    }
    for (COutputBoardSimulator* b : m_device->getSubBoardSimulators<COutputBoardSimulator*>(true)) {
        if (b->getVideoOutputAudioSupport()) {
            out.insert(b->GetBoardType());
        }
    }
    return out;
}

std::set<ESubBoardID> CDeviceSimulatorHelper::getAudioBoardTypes() const {
    std::set<ESubBoardID> out;
    if (m_device == nullptr) {
        return out;
    }
    for (CSubBoardSimulator* b : m_device->getSubBoardSimulators<CSubBoardSimulator*>(true)) {
        if (b->GetBoardSet() == kAudioFamily) {
            out.insert(b->GetBoardType());
        }
    }
    return out;
}

int CDeviceSimulatorHelper::getNetportCntOfNetportBoard() const {
    // No net-port output board model exists yet; the count of an absent class is 0.
    return 0;
}

int CDeviceSimulatorHelper::getFiberPortSimulatorCnt() const {
    // Nor a fibre output board model.
    return 0;
}

int CDeviceSimulatorHelper::getNetportCntOfFiberPort() const {
    return 0;
}

std::array<uint8_t, CDeviceSimulatorHelper::kBoardCntAndSlotBytes>
CDeviceSimulatorHelper::getBoardCntAndSlot() const {
    std::array<uint8_t, kBoardCntAndSlotBytes> out{};
    CBackBoardSimulator* back =
        m_device ? m_device->getFirstSubBoardSimulator<CBackBoardSimulator*>(true) : nullptr;
    if (back == nullptr) {
        return out;
    }
    const auto values = back->getBoardCntAndSlot();
    for (size_t i = 0; i < values.size() && 2 * i + 1 < out.size(); ++i) {
        out[2 * i] = static_cast<uint8_t>(values[i]);
        out[2 * i + 1] = static_cast<uint8_t>(values[i] >> 8);
    }
    return out;
}

uint32_t CDeviceSimulatorHelper::currentGroupOutputPortCnt() const {
    std::shared_ptr<COutputGroup> group = m_ogManager ? m_ogManager->getCurrentOutputGroup() : nullptr;
    return group ? group->getOutputPort()->getOutputPortCnt() : 0;
}

SOutputPortCntInfo CDeviceSimulatorHelper::getOutputPortCntInfo() const {
    const auto record = getBoardCntAndSlot();
    const uint32_t n = static_cast<uint32_t>(record[2]) | (static_cast<uint32_t>(record[3]) << 8);
    const uint32_t a = static_cast<uint8_t>(getNetportCntOfNetportBoard());
    const uint32_t f = static_cast<uint16_t>(getFiberPortSimulatorCnt());
    const uint32_t p = static_cast<uint8_t>(getNetportCntOfFiberPort());
    const uint32_t l = m_outputPortAreas ? m_outputPortAreas() : currentGroupOutputPortCnt();
    const uint32_t t = f != 0 ? f * p * n : a * n;
    SOutputPortCntInfo info;
    info.capacity = std::max(kMinPortsPerBoard * n, t);
    info.computed = t;
    info.minimum = kMinPortsPerBoard * n;
    if (a != 0) {
        info.inUse = a * n;
        info.fiberPorts = f * n;
        info.perBoard = a;
        info.perNetportBoard = a;
        info.total = a * n;
    } else if (f != 0) {
        info.inUse = f * p * n;
        info.fiberPorts = f * n;
        info.perBoard = f * p;
        info.total = f * p * n;
    } else {
        info.inUse = l;
        info.perBoard = kMinPortsPerBoard;
        info.total = kMinPortsPerBoard * n;
    }
    return info;
}

uint8_t CDeviceSimulatorHelper::GetOutputType() const {
    CMainBoardSimulator* main =
        m_device ? m_device->getFirstSubBoardSimulator<CMainBoardSimulator*>(false) : nullptr;
    return main ? main->GetOutputType() : 0;
}

uint16_t CDeviceSimulatorHelper::getMaxLayerCnt() const {
    CMainBoardSimulator* main =
        m_device ? m_device->getFirstSubBoardSimulator<CMainBoardSimulator*>(false) : nullptr;
    return main ? main->getMaxLayerCnt() : 0;
}

uint16_t CDeviceSimulatorHelper::getRkChipTemperature() const {
    // Hundredths of a degree; the sensor never reads below zero on a running device.
    return static_cast<uint16_t>(std::max(0, CMainBoardSimulator::GetRkChipTemperature()));
}

std::vector<tagSEachBoardTypeAndIdx> CDeviceSimulatorHelper::GetBoardsIncludeInValid() const {
    CDeviceSlotConfig* c = m_device ? m_device->getSlotConfig() : nullptr;
    return c ? c->GetBoardsIncludeInValid() : std::vector<tagSEachBoardTypeAndIdx>{};
}

std::vector<uint16_t> CDeviceSimulatorHelper::GetInputSlots() const {
    CDeviceSlotConfig* c = m_device ? m_device->getSlotConfig() : nullptr;
    return c ? c->GetInputSlots() : std::vector<uint16_t>{};
}

std::vector<uint16_t> CDeviceSimulatorHelper::GetOutputSlots() const {
    CDeviceSlotConfig* c = m_device ? m_device->getSlotConfig() : nullptr;
    return c ? c->GetOutputSlots() : std::vector<uint16_t>{};
}

size_t CDeviceSimulatorHelper::GetInputSlotCnt() const {
    return GetInputSlots().size();
}

bool CDeviceSimulatorHelper::isSupportDevice(EDeviceID id) {
    const auto models = CDifferenceTypeFactory::getInstance().getSupportDevices();
    return std::find(models.begin(), models.end(), id) != models.end();
}
