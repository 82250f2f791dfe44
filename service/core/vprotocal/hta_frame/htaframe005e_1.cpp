#include <utility>
#include <vector>

#include <spdlog/spdlog.h>

#include "core/factory/CObjectFactory.h"
#include "core/vprotocal/hta_frame/CHostToArmFrameGroups.h"
#include "module/subBoard/base/CSubBoardDirectory.h"
#include "module/subBoard/base/CSubBoardSimulator.h"
#include "module/toFpgaFrame/CArmToFpgaFrame.h"

namespace {
constexpr size_t kOffCount = 0;
constexpr size_t kHeadSize = 8;
constexpr size_t kEntrySize = 8;
constexpr size_t kEntryOffSlot = 0;
constexpr size_t kEntryOffType = 2;
constexpr uint16_t kAllBoards = 0xFFFF;
constexpr uint8_t kChipIdx = 0;
}  // namespace

// Clears the error codes of the listed boards, or of every output and preview board.
class CHostToArmFrame005e01 : public CHostToArmFrame00 {
  public:
    using CHostToArmFrame00::CHostToArmFrame00;

    FrameList localProcess() override {
        logFrame();
        const uint16_t count = getDataCopied<uint16_t>(kOffCount);
        std::vector<SBoard> boards;
        if (count == kAllBoards) {
            for (CSubBoardSimulator* board : subBoardDirectory::boards(true)) {
                if (board->GetBoardSet() == EBoardSET_Output) {
                    boards.push_back(board->getBoardKey());
                }
            }
            for (CSubBoardSimulator* board : subBoardDirectory::boards(true)) {
                if (board->GetBoardSet() == EBoardSET_Preview) {
                    boards.push_back(board->getBoardKey());
                }
            }
        } else {
            // Only the entries the request holds: a count beyond them does not invent boards.
            const size_t present = payloadPresent(kHeadSize) / kEntrySize;
            for (size_t i = 0; i < count && i < present; ++i) {
                const size_t at = kHeadSize + i * kEntrySize;
                boards.emplace_back(getDataCopied<uint16_t>(at + kEntryOffSlot),
                                    static_cast<ESubBoardID>(getDataCopied<uint8_t>(at + kEntryOffType)));
            }
        }
        if (boards.size() != count) {
            spdlog::warn("not all boards is reset, aim reset size {} ,actual reset size {}", count,
                         boards.size());
        }
        for (const SBoard& board : boards) {
            CArmToFpgaFrame::resetErrCode(board.slot, board.boardType, kChipIdx);
        }
        return {};
    }
};

REGISTER_CLASS_BY_NAME(CHostToArmFrame005e01);
