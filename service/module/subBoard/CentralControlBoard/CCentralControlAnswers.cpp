#include "module/subBoard/CentralControlBoard/CCentralControlAnswers.h"

#include <algorithm>
#include <set>

#include "core/factory/CObjectFactory.h"
#include "module/subBoard/CentralControlBoard/CCentralControlBoardSimulator.h"
#include "module/subBoard/base/CSubBoardDirectory.h"
#include "platform/ByteOrder.h"

namespace {
constexpr size_t kOffHasBoard = 8;
constexpr size_t kOffResultBytes = 9;

// The available central-control boards named in the list, in the device's board order.
std::vector<CCentralControlBoardSimulator*> selectBoards(const std::vector<SBoard>& keys) {
    const std::set<SBoard> wanted(keys.begin(), keys.end());
    std::vector<CCentralControlBoardSimulator*> out;
    for (auto* b : subBoardDirectory::all<CCentralControlBoardSimulator*>(true)) {
        if (wanted.count(b->getBoardKey()) != 0) {
            out.push_back(b);
        }
    }
    return out;
}
}  // namespace

uint32_t CDetect08d0::doDetect() {
    uint32_t offset = 0;
    uint8_t* header = nextRecord(offset, kHeaderSize, "tagSAnswerCentralControlBoarIrInfoHeader");
    if (header == nullptr) {
        return 0;
    }
    bytes::putLE16(header + kOffResultBytes, kResultBytes);
    const auto boards = selectBoards(_getSubBoards());
    if (!boards.empty()) {
        uint8_t* record = nextRecord(offset, kRecordSize, "tagSAnswerCentralControlBoardIrLearnResult");
        if (record != nullptr) {
            CCentralControlBoardSimulator* board = boards.front();
            bytes::putLE16(record, board->GetSlot());
            record[2] = board->GetBoardType();
            record[8] = board->getIRLearnStatus();
            record[9] = board->getIRLearnResult();
            header[kOffHasBoard] = 1;
        }
    }
    IDataToHost::writeBlockHeader(header, kCode, static_cast<uint16_t>(offset));
    return offset;
}

uint32_t CDetect09d0::doDetect() {
    uint32_t offset = 0;
    uint8_t* header = nextRecord(offset, kHeaderSize, "tagSAnswerCentralControlBoarIrInfoHeader");
    if (header == nullptr) {
        return 0;
    }
    auto* board = subBoardDirectory::first<CCentralControlBoardSimulator*>(true);
    if (board != nullptr) {
        const tagSIRCommandInfo ir = board->getTmpIRCommandInfo();
        const auto n = static_cast<uint32_t>(ir.code.size());
        uint8_t* part = nextRecord(offset, kBoardSize, "tagSAnswerCentralControlBoardIrDataHeader");
        uint8_t* rec = part != nullptr
                           ? nextRecord(offset, kCodeRecordSize, "tagSAnswerCentralControlIrCmdDataInfo")
                           : nullptr;
        if (part != nullptr) {
            bytes::putLE16(part, board->GetSlot());
            part[2] = board->GetBoardType();
            bytes::putLE16(part + 4, 1);
        }
        if (rec != nullptr) {
            // The length counts the record's bytes after this field and the code.
            bytes::putLE32(rec, n + kCodeRecordSize - 4);
            rec[4] = ir.protocolType;
            rec[5] = ir.addressCode;
            rec[6] = ir.controlCode;
            bytes::putLE32(rec + 7, ir.carrierFrequency);
            rec[11] = ir.repeatCount;
            bytes::putLE32(rec + 16, n);
        }
        uint8_t* code = rec != nullptr && n > 0 ? nextRecord(offset, n, "IR code") : nullptr;
        if (code != nullptr) {
            std::copy(ir.code.begin(), ir.code.end(), code);
        }
        if (rec != nullptr && (n == 0 || code != nullptr)) {
            header[kOffHasBoard] = 1;
        }
    }
    IDataToHost::writeBlockHeader(header, kCode, static_cast<uint16_t>(offset));
    return offset;
}

REGISTER_CLASS_BY_NAME(CDetect08d0);
REGISTER_CLASS_BY_NAME(CDetect09d0);
REGISTER_CLASS_BY_NAME(CUpload08d0);
REGISTER_CLASS_BY_NAME(CUpload09d0);
