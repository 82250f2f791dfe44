#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "core/frame/SFrameWrapper.h"

// Packets of a quick-file answer (command word 0x00FB): the data cut into 1,400-byte pieces, each
// behind a 26-byte header.
class CAtfileFrame {
  public:
    static constexpr uint16_t kCommand = 0x00FB;
    static constexpr uint8_t kSubCmdQuickFileRead = 1;
    static constexpr size_t kPieceSize = 1400;
    static constexpr size_t kHeaderSize = 26;
    static constexpr const char* kTag = "framingHeader";

    struct SDataPacks {
        struct Piece {
            uint16_t length = 0;
            std::unique_ptr<uint8_t[]> bytes;
        };
        uint32_t totalLength = 0;
        std::list<Piece> pieces;
    };

    static SDataPacks unpacking(const uint8_t* data, uint32_t length);
    static std::list<std::shared_ptr<SFrameWrapper>> framingHeader(uint8_t subCmd, const SDataPacks& packs,
                                                                   uint16_t value,
                                                                   const tagSInterface& iface);
    static void answerQuickFileRead(const uint8_t* data, uint32_t length, uint16_t value,
                                    const tagSInterface& iface);
};
