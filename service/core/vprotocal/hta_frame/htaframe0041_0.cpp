#include "core/vprotocal/hta_frame/htaframe0041_0.h"

#include <spdlog/spdlog.h>

#include "core/factory/CObjectFactory.h"
#include "module/subBoard/base/CSubBoardDirectory.h"
#include "module/subBoard/base/CSubBoardSimulator.h"
#include "module/subBoard/detectAnswer/CDetectSubBoard.h"

namespace {
// The board a chip type names: the front panel (any), the preview board (any) or the main board
// (in service only).
CSubBoardSimulator* addressedBoard(uint8_t chipType) {
    EBoardSET family = EBoardSET_None;
    bool onlyAvailable = false;
    switch (chipType) {
        case tagSSetFrontPanelVersionInfo::kChipFrontPanel:
            family = EBoardSET_FrontPanel;
            break;
        case tagSSetFrontPanelVersionInfo::kChipPreviewRk:
        case tagSSetFrontPanelVersionInfo::kChipPreviewRkSecond:
            family = EBoardSET_Preview;
            break;
        case tagSSetFrontPanelVersionInfo::kChipMainBoard:
            family = EBoardSET_MainBoard;
            onlyAvailable = true;
            break;
        default:
            return nullptr;
    }
    for (CSubBoardSimulator* board : subBoardDirectory::boards(onlyAvailable)) {
        if (board->GetBoardSet() == family) {
            return board;
        }
    }
    return nullptr;
}
}  // namespace

CHostToArmFrame004100* CHostToArmFrame004100::receiverList() {
    return CObjectFactory::getUniqueObject<CHostToArmFrame004100*>("CHostToArmFrame004100");
}

FrameList CHostToArmFrame004100::localProcess() {
    spdlog::debug("CHostToArmFrame004100 : Front panel info updating");
    tagSSetFrontPanelVersionInfo info;
    const auto bytes = getDataCopiedVector(tagSSetFrontPanelVersionInfo::kSize, 0);
    std::copy(bytes.begin(), bytes.end(), info.bytes.begin());
    spdlog::info("CHostToArmFrame004100: chipType={} flag={} mianVer={} subVer={} svn={}", info.chipType(),
                 info.flags(), info.mainVersion(), info.subVersion(), info.svn());
    // The receivers' own reports are not used: a version a receiver stored here is no change any
    // more for the addressed call below, which alone decides the push.
    notifyReceivers([&info](IH2A004100Notify* receiver) { receiver->setVersionNotify(info); });

    CSubBoardSimulator* board = addressedBoard(info.chipType());
    auto* notify = dynamic_cast<IH2A004100Notify*>(board);
    const bool preview = info.chipType() == tagSSetFrontPanelVersionInfo::kChipPreviewRk ||
                         info.chipType() == tagSSetFrontPanelVersionInfo::kChipPreviewRkSecond;
    bool changed = false;
    if (notify != nullptr) {
        changed = notify->setVersionNotify(info);
        if (preview) {
            spdlog::info("bCheckSuccess={} bSolidDone={} bCheckDone={}", info.flags() & 0x01,
                         (info.flags() >> 1) & 0x01, (info.flags() >> 2) & 0x01);
        }
    }
    if (changed) {
        auto push = std::make_shared<CUpload00f0>("CUpload00f0");
        push->setSubBoards({board->getBoardKey()});
        pushToHost({push});
    }
    if (preview) {
        spdlog::info("set preview rk version so change previw board param !");
    }
    return {};
}

REGISTER_CLASS_BY_NAME(CHostToArmFrame004100);
