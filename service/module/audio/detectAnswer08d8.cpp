#include "core/factory/CObjectFactory.h"
#include "module/audio/CAudioFunctionManger.h"
#include "module/audio/CDetect08d8.h"
#include "module/base/simulator/CDeviceSimulator.h"
#include "module/base/simulator/CDeviceSimulatorHelper.h"
#include "module/subBoard/IO/CIOBoardSimluator.h"
#include "module/subBoard/base/CSubBoardDirectory.h"
#include "platform/ByteOrder.h"

namespace {
constexpr size_t kOffBoardCount = 16;
// Board entry.
constexpr size_t kOffSlot = 0;
constexpr size_t kOffBoardType = 2;
constexpr size_t kOffBoardSetIdx = 3;
constexpr size_t kOffPortCount = 5;
// Port entry.
constexpr size_t kOffPortType = 0;
constexpr size_t kOffPortIdx = 1;
constexpr size_t kOffLevel = 6;
// The family of the audio boards.
constexpr EBoardSET kAudioBoardSet = static_cast<EBoardSET>(14);

bool reportsPorts(EBoardSET set) {
    return set == EBoardSET_Input || set == EBoardSET_Output || set == kAudioBoardSet;
}

// Position of the board among the available boards of its family, in chassis order.
uint8_t boardSetIdx(CSubBoardSimulator* board) {
    uint8_t idx = 0;
    for (CSubBoardSimulator* b : subBoardDirectory::boards(true)) {
        if (b == board) {
            break;
        }
        if (b->GetBoardSet() == board->GetBoardSet()) {
            ++idx;
        }
    }
    return idx;
}
}  // namespace

uint32_t CDetect08d8::doDetect() {
    CDeviceSimulator* device = CDeviceSimulator::running();
    CDeviceSimulatorHelper* helper = device != nullptr ? device->getDeviceSimulatorHelper() : nullptr;
    CAudioFunctionManger* audio = helper != nullptr ? helper->getAudioManger() : nullptr;
    if (audio == nullptr) {
        spdlog::error("pAudioManger is nullptr");
        return 0;
    }
    uint32_t offset = 0;
    uint8_t* head = nextRecord(offset, kHeaderSize, "A2H::tagSAnsAudioInputBoardHeader");
    if (head == nullptr) {
        return 0;
    }
    uint16_t boards = 0;
    for (CIOBoardSimluator* board : subBoardDirectory::all<CIOBoardSimluator*>(true)) {
        if (!board->getInputAudioSupport() && !board->getVideoOutputAudioSupport()) {
            continue;
        }
        if (!reportsPorts(board->GetBoardSet())) {
            continue;
        }
        uint8_t* entry = nextRecord(offset, kBoardSize, "A2H::tagSAnsAudioInputBoard");
        if (entry == nullptr) {
            break;
        }
        bytes::putLE16(entry + kOffSlot, board->GetSlot());
        entry[kOffBoardType] = static_cast<uint8_t>(board->GetBoardType());
        entry[kOffBoardSetIdx] = boardSetIdx(board);
        for (CAbstractPortSimulator* port : board->getPortSimulators<CAbstractPortSimulator*>()) {
            uint8_t* p = nextRecord(offset, kPortSize, "A2H::tagSAnsAudioMaxSignalInfo");
            if (p == nullptr) {
                break;
            }
            p[kOffPortType] = static_cast<uint8_t>(port->GetPortType());
            p[kOffPortIdx] = port->GetPortIdxToBoard();
            // \todo while the audio signal switch is on, the port's max-signal level once ports
            // carry their audio source; with the switch off the host reads 0 whatever the level.
            p[kOffLevel] = 0;
            ++entry[kOffPortCount];
            spdlog::debug("CDetect08d8 slot {} port {}", board->GetSlot(), port->GetPortIdxToBoard());
        }
        ++boards;
        bytes::putLE16(head + kOffBoardCount, boards);
    }
    spdlog::debug("CDetect08d8 boards {}", boards);
    writeBlockHeader(head, m_detectCode, static_cast<uint16_t>(offset));
    return offset;
}

REGISTER_CLASS_BY_NAME(CDetect08d8);
REGISTER_CLASS_BY_NAME(CUpload08d8);
