#include "core/vprotocal/ath_frame/CAtfileFrame.h"

#include <cstring>

#include "core/interface/CDataManager.h"
#include "platform/ByteOrder.h"
#include "runtime/app/CCenterManager.h"

CAtfileFrame::SDataPacks CAtfileFrame::unpacking(const uint8_t* data, uint32_t length) {
    SDataPacks packs;
    packs.totalLength = length;
    uint32_t offset = 0;
    while (offset < length && data != nullptr) {
        uint32_t n = std::min<uint32_t>(kPieceSize, length - offset);
        SDataPacks::Piece piece;
        piece.length = static_cast<uint16_t>(n);
        piece.bytes.reset(new uint8_t[n]);
        std::memcpy(piece.bytes.get(), data + offset, n);
        packs.pieces.push_back(std::move(piece));
        offset += n;
    }
    return packs;
}

std::list<std::shared_ptr<SFrameWrapper>> CAtfileFrame::framingHeader(uint8_t subCmd, const SDataPacks& packs,
                                                                      uint16_t value,
                                                                      const tagSInterface& iface) {
    std::list<std::shared_ptr<SFrameWrapper>> out;
    const uint16_t count = static_cast<uint16_t>(packs.pieces.size());
    const uint32_t total = packs.totalLength + static_cast<uint32_t>(kHeaderSize) * count;
    uint16_t index = 0;
    for (const auto& piece : packs.pieces) {
        auto frame = std::make_shared<SFrameWrapper>();
        uint8_t* p = frame->allocate(kHeaderSize + piece.length);
        bytes::putLE16(p, kCommand);
        p[2] = subCmd;
        bytes::putLE16(p + 3, static_cast<uint16_t>(kHeaderSize + piece.length));
        bytes::putLE32(p + 8, total);
        bytes::putLE16(p + 12, count);
        bytes::putLE16(p + 14, index++);
        bytes::putLE16(p + 16, value);
        std::memcpy(p + kHeaderSize, piece.bytes.get(), piece.length);
        frame->interface = iface;
        frame->channelType = FrameChannelType_HTA_LAN;
        frame->tag = kTag;
        out.push_back(std::move(frame));
    }
    return out;
}

void CAtfileFrame::answerQuickFileRead(const uint8_t* data, uint32_t length, uint16_t value,
                                       const tagSInterface& iface) {
    if (length == 0) {
        return;
    }
    std::list<std::shared_ptr<SFrameWrapper>> frames;
    {
        SDataPacks packs = unpacking(data, length);
        frames = framingHeader(kSubCmdQuickFileRead, packs, value, iface);
    }
    CDataManager* dm = CCenterManager::getInstance().getDataManager();
    if (dm == nullptr) {
        return;
    }
    for (auto& f : frames) {
        dm->setOutputFrame(f);
    }
}
