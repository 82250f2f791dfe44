#include <gtest/gtest.h>

#include <numeric>

#include "module/subBoard/base/BoardInfoRecord.h"
#include "platform/ByteOrder.h"
#include "platform/emu/EmulatedBoards.h"
#include "platform/emu/EmulatedFpga.h"

using namespace platform::emu;

namespace {

std::vector<uint8_t> rawFrame(std::vector<uint8_t> fpgaFrame) {
    std::vector<uint8_t> out(kLinkHeaderSize, 0);
    std::copy(kFpgaMac, kFpgaMac + 6, out.begin());
    std::copy(kArmMac, kArmMac + 6, out.begin() + 6);
    out[12] = kLinkTypeHigh;
    out[13] = kLinkTypeLow;
    out.insert(out.end(), fpgaFrame.begin(), fpgaFrame.end());
    return out;
}

std::vector<uint8_t> request(uint16_t slot, uint8_t boardType, std::vector<uint8_t> body) {
    std::vector<uint8_t> f(16, 0);
    f[0] = 1;
    bytes::putLE16(f.data() + 1, slot);
    f[6] = boardType;
    bytes::putLE16(f.data() + 14, static_cast<uint16_t>(body.size()));
    f.insert(f.end(), body.begin(), body.end());
    return f;
}

std::vector<std::vector<uint8_t>> answers(EmulatedFpga& fpga) {
    std::vector<std::vector<uint8_t>> out;
    for (const auto& r : fpga.records()) {
        if (r.direction == FrameDirection::FromFpga && r.link == FpgaLink::Raw) {
            out.emplace_back(r.bytes.begin() + kLinkHeaderSize, r.bytes.end());
        }
    }
    return out;
}

std::vector<uint8_t> flashRequest(uint8_t sub, uint32_t offset, uint32_t length,
                                  const std::vector<uint8_t>& data) {
    std::vector<uint8_t> body(44, 0);
    body[0] = EmulatedBoards::kCmdFlash;
    body[1] = sub;
    body[2] = 2;
    bytes::putLE32(body.data() + 6, offset);
    bytes::putLE32(body.data() + 22, length);
    bytes::putLE16(body.data() + 42, static_cast<uint16_t>(data.size()));
    body.insert(body.end(), data.begin(), data.end());
    return request(241, 241, body);
}

TEST(EmulatedBoards, BoardInformationRequestGetsOneStatusPacketPerSlot) {
    EmulatedFpga fpga;
    fpga.load(ChassisDescription::defaults());
    const auto chassis = fpga.chassis();
    fpga.rawSend(rawFrame(request(241, 241, {EmulatedBoards::kCmdBoardInfoRequest, 0, 0, 1})).data(),
                 kLinkHeaderSize + 20);
    auto packets = answers(fpga);
    // The back board, then every card slot of the model, empty ones included.
    ASSERT_EQ(packets.size(), EmulatedBoards::cardSlotsOfModel(chassis.deviceId).size() + 1);
    for (size_t i = 0; i < packets.size(); ++i) {
        const auto& p = packets[i];
        ASSERT_GE(p.size(), 56u);
        EXPECT_EQ(p[16], EmulatedBoards::kCmdBoardStatus);
        EXPECT_EQ(p[17], packets.size());
        EXPECT_EQ(p[18], i);
        const uint16_t total = bytes::getLE16(p.data() + 22);
        ASSERT_LE(24u + total, p.size());
        // The records fill the record area exactly.
        size_t off = 24;
        while (off < 24u + total) {
            F2A::tagSBoardInfo r(p.data() + off, bytes::getLE16(p.data() + off));
            ASSERT_GE(r.len(), 32u);
            EXPECT_TRUE(r.wellFormed());
            off += r.len();
        }
        EXPECT_EQ(off, 24u + total);
    }
    // The back board comes first, with its two chip payloads.
    F2A::tagSBoardInfo back0(packets[0].data() + 24, bytes::getLE16(packets[0].data() + 24));
    EXPECT_EQ(back0.boardType(), 241);
    EXPECT_EQ(back0.videoInfoLen(), 359);
    // A card given by position sits in the card slot of that position.
    F2A::tagSBoardInfo card(packets[1].data() + 24, bytes::getLE16(packets[1].data() + 24));
    EXPECT_EQ(card.slot(), 0x1000 + chassis.slots[0].slot);
    EXPECT_TRUE(card.present());
    EXPECT_FLOAT_EQ(decodeBoardTemperature(card.temperatureWord()), 41.0f);
}

TEST(EmulatedBoards, FlashKeepsWhatWasWrittenAndAnswersReads) {
    EmulatedBoards::instance().clearFlash();
    EmulatedFpga fpga;
    std::vector<uint8_t> data(300);
    std::iota(data.begin(), data.end(), 0);
    auto send = [&](const std::vector<uint8_t>& f) {
        auto raw = rawFrame(f);
        fpga.rawSend(raw.data(), raw.size());
    };
    send(flashRequest(EmulatedBoards::kFlashPrepare, 0, 4096, std::vector<uint8_t>(8, 0)));
    send(flashRequest(EmulatedBoards::kFlashWrite, 100, 300, data));
    EXPECT_TRUE(answers(fpga).empty());
    send(flashRequest(EmulatedBoards::kFlashRead, 100, 300, std::vector<uint8_t>(8, 0)));
    auto a = answers(fpga);
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(a[0].size(), 68u + 300u);
    EXPECT_EQ(a[0][16], EmulatedBoards::kCmdFlash);
    EXPECT_EQ(bytes::getLE16(a[0].data() + 58), 308);
    EXPECT_TRUE(std::equal(data.begin(), data.end(), a[0].begin() + 68));
    // A read past the flash is not answered.
    send(flashRequest(EmulatedBoards::kFlashRead, EmulatedBoards::kFlashSize - 10, 20,
                      std::vector<uint8_t>(8, 0)));
    EXPECT_EQ(answers(fpga).size(), 1u);
}

TEST(EmulatedBoards, TemperatureEncodingRoundTrips) {
    for (double t : {0.0, 25.0, -25.0, 41.5, 90.0625}) {
        EXPECT_FLOAT_EQ(decodeBoardTemperature(EmulatedBoards::encodeTemperature(t)), static_cast<float>(t))
            << t;
    }
}

}  // namespace
