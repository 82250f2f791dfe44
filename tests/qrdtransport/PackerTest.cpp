#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <numeric>

#include "platform/ByteOrder.h"
#include "platform/CommandRunner.h"
#include "transport/CmdAnalysisProtocolNic.h"
#include "transport/CmdAnalysisProtocolS.h"
#include "transport/CmdAnalysisProtocolV.h"
#include "transport/CmdAnalysisProtocolZ.h"
#include "transport/DetectRecords.h"

namespace {

SCreateSetInfo setOf(uint32_t cls, uint32_t sub = 0) {
    SCreateSetInfo info;
    info.prcClass = cls;
    info.prcSubClass = sub;
    return info;
}

std::vector<uint8_t> sent(CSendCmdReceiveData& r) {
    return std::vector<uint8_t>(r.GetSendData(), r.GetSendData() + r.GetSendDataLen());
}

std::vector<std::vector<uint8_t>> packets(CSendCmdReceiveData& r) {
    std::vector<std::vector<uint8_t>> out;
    for (int i = 0; i < r.GetSendDataPacketizedCount(); ++i) {
        std::vector<uint8_t> p(2048);
        uint32_t n = 2048;
        r.GetPacketizedSendDataData(i, p.data(), n);
        p.resize(n);
        out.push_back(p);
    }
    return out;
}

// A second reader of the golden frames, written from the frame layouts alone.
const char* kDecoder = R"PY(
import sys, zlib
kind = sys.argv[1]
frames = [open(p, 'rb').read() for p in sys.argv[2:]]
def le16(b, o): return b[o] | (b[o + 1] << 8)
def le32(b, o): return le16(b, o) | (le16(b, o + 2) << 16)
if kind == 'v':
    payload = b''
    for i, f in enumerate(frames):
        assert le16(f, 3) == len(f), 'length field'
        z = bytearray(f); z[11] = 0
        assert f[11] == 0x80 | (sum(z) & 0x7F), 'checksum'
        at = 16
        if f[9] & 0x01: at += 32
        if f[9] & 0x80:
            assert le16(f, at) == 32
            total, count, index = le32(f, at + 4), le16(f, at + 8), le16(f, at + 10)
            assert index == i
            at += 32
        payload += f[at:]
        print(len(f), end=' ')
    print('total', total, 'count', count, 'payload', len(payload), 'sum', sum(payload) & 0xFFFF)
elif kind == 'z':
    f = frames[0]
    assert le16(f, 2) == len(f)
    print(len(f), 'crc ok' if le32(f, len(f) - 4) == zlib.crc32(f[:-4]) else 'crc bad')
elif kind == 's':
    f = frames[0]
    assert f[0] == 0x98 and (f[2] << 8 | f[3]) == len(f)
    print(len(f), hex(f[1]), hex(f[4]), f[8], hex(f[9]), 'sum ok' if sum(f[:-1]) & 0xFF == f[-1] else 'sum bad')
)PY";

class Decoder {
  public:
    Decoder() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "qrd-frames-XXXXXX").string();
        m_dir = ::mkdtemp(tmpl.data());
    }
    ~Decoder() { std::filesystem::remove_all(m_dir); }
    std::string run(const std::string& kind, const std::vector<std::vector<uint8_t>>& frames) {
        std::vector<std::string> argv = {"python3", "-c", kDecoder, kind};
        for (size_t i = 0; i < frames.size(); ++i) {
            const std::string path = m_dir + "/f" + std::to_string(i);
            std::ofstream(path, std::ios::binary)
                .write(reinterpret_cast<const char*>(frames[i].data()),
                       static_cast<std::streamsize>(frames[i].size()));
            argv.push_back(path);
        }
        platform::RealCommandRunner runner;
        auto r = runner.run(argv);
        EXPECT_EQ(r.exitCode, 0) << r.output;
        return r.output;
    }

  private:
    std::string m_dir;
};

}  // namespace

TEST(VPacker, SplitPayloadWithBitmapIsReadBackByASecondDecoder) {
    CCmdAnalysisProtocolV packer(setOf(PRC_CLASS_V));
    SVTxAdditionalData extras;
    extras.bBitmap = true;
    extras.bSplit = true;
    extras.commandId = 0x12345;
    std::vector<uint8_t> payload(3000);
    for (size_t i = 0; i < payload.size(); ++i) {
        payload[i] = static_cast<uint8_t>(i * 31);
    }
    const uint32_t ids[] = {3, 9, 255};
    CSendCmdReceiveData record;
    ASSERT_EQ(packer.CommandPack(0x10A8, 6, ids, 3, 0, 0, &extras, 0, payload.data(), 3000, &record), 1);
    const auto frames = packets(record);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(record.GetSendDataLen(), 3240u);
    const auto& f = frames[0];
    EXPECT_EQ(f[16], 0x08);
    EXPECT_EQ(f[17], 0x02);
    EXPECT_EQ(f[16 + 31], 0x80);
    EXPECT_EQ(f[9], 0x81);
    EXPECT_EQ(bytes::getLE16(f.data() + 12), 0x2345);
    const unsigned sum = std::accumulate(payload.begin(), payload.end(), 0u) & 0xFFFF;
    Decoder decoder;
    EXPECT_EQ(decoder.run("v", frames),
              "1568 1568 104 total 3240 count 3 payload 3000 sum " + std::to_string(sum) + "\n");
}

TEST(VPacker, FramesByOperation) {
    CCmdAnalysisProtocolV packer(setOf(PRC_CLASS_V));
    const uint32_t one[] = {7};
    const uint32_t two[] = {1, 2};
    const uint32_t all[] = {0xFFFF, 3};
    {
        // Exactly one frame's worth: no split header.
        SVTxAdditionalData e;
        e.bBitmap = true;
        e.bSplit = true;
        std::vector<uint8_t> p(1488, 1);
        CSendCmdReceiveData r;
        ASSERT_EQ(packer.CommandPack(0x2000, 0, all, 2, 0, 0, &e, 0, p.data(), 1488, &r), 1);
        const auto f = sent(r);
        ASSERT_EQ(f.size(), 16u + 32 + 1488);
        EXPECT_EQ(f[9] & 0x80, 0);
        EXPECT_TRUE(std::all_of(f.begin() + 16, f.begin() + 48, [](uint8_t b) { return b == 0xFF; }));
    }
    {
        // A plain base record counts as no extras; an empty payload is one 16-byte frame.
        STxAdditionalData base;
        CSendCmdReceiveData a, b;
        packer.CommandPack(0x0042, 1, one, 1, 0, 0, &base, 0, nullptr, 0, &a);
        packer.CommandPack(0x0042, 1, one, 1, 0, 0, nullptr, 0, nullptr, 0, &b);
        EXPECT_EQ(sent(a), sent(b));
        EXPECT_EQ(sent(a).size(), 16u);
        EXPECT_FALSE(a.HasRetData());
        EXPECT_EQ(a.GetUnpackType(), UNPACK_V_ANSWER);
    }
    {
        // The basic-information detect: command 1, header word 1, answer wanted.
        SVHSDetectSenderInfo detect;
        CSendCmdReceiveData r;
        ASSERT_EQ(packer.CommandPack(0x80AB, 0, one, 1, 0, 0, nullptr, 0, detect.bytes,
                                     SVHSDetectSenderInfo::kSize, &r),
                  1);
        const auto f = sent(r);
        ASSERT_EQ(f.size(), 128u);
        EXPECT_EQ(bytes::getLE16(f.data()), 0x0001);
        EXPECT_EQ(bytes::getLE16(f.data() + 14), 1);
        EXPECT_EQ(f[16 + 6], 0x60);
        EXPECT_TRUE(r.HasRetData());
    }
    {
        CSendCmdReceiveData r;
        EXPECT_EQ(packer.CommandPack(0x807B, 0, two, 2, 0, 0, nullptr, 0, nullptr, 0, &r), 0);
        EXPECT_EQ(r.GetSendDataLen(), 0u);
        EXPECT_EQ(packer.CommandPack(0x8089, 0, one, 1, 0, 0, nullptr, 0, nullptr, 0, &r), 0);
    }
    {
        // Receiving-card relay: 22-byte relay header, payload, four zero bytes, checks on the answer.
        const uint8_t p[] = {0xA, 0xB};
        SCurScreenGroupInfo group;
        group.bValid = 1;
        group.index = 4;
        packer.SetCurScreenGroupInfo(group);
        CSendCmdReceiveData r;
        ASSERT_EQ(packer.CommandPack(0xFF59, 3, one, 1, 0x0102, 0, nullptr, 0, p, 2, &r), 1);
        const auto f = sent(r);
        ASSERT_EQ(f.size(), 28u);
        EXPECT_EQ(bytes::getLE16(f.data()), 0x00CD);
        EXPECT_EQ(f[2], 3);
        EXPECT_EQ(bytes::getLE16(f.data() + 16), 0x0102);
        EXPECT_EQ(bytes::getLE16(f.data() + 20), 6);
        EXPECT_EQ(f[22], 0xA);
        EXPECT_EQ(f[27], 0);
        EXPECT_EQ(r.GetUnpackType(), UNPACK_V_RELAY);
        std::vector<SCheckData*> checks;
        r.GetCheckDatas(checks);
        ASSERT_EQ(checks.size(), 2u);
        EXPECT_EQ(checks[1]->pos, 21);
        EXPECT_EQ(checks[1]->value, 0x59);
        // The function-card relay takes the current screen group.
        CSendCmdReceiveData fc;
        ASSERT_EQ(packer.CommandPack(0x807D, 0, one, 1, 1, 0, nullptr, 0, p, 2, &fc), 1);
        EXPECT_EQ(sent(fc)[18], 4);
        EXPECT_EQ(sent(fc)[19], 0x01);
    }
}

TEST(VPacker, RefusesFramesItsLengthFieldCannotDescribe) {
    CCmdAnalysisProtocolV packer(setOf(PRC_CLASS_V));
    const uint32_t one[] = {1};
    std::vector<uint8_t> big(70000, 1);
    CSendCmdReceiveData r;
    EXPECT_EQ(packer.CommandPack(0x2000, 0, one, 1, 0, 0, nullptr, 0, big.data(), 70000, &r), 0);
    EXPECT_EQ(r.GetSendDataLen(), 0u);
    CSendCmdReceiveData relay;
    EXPECT_EQ(packer.CommandPack(0x8088, 0, one, 1, 0, 0, nullptr, 0, big.data(), 65520, &relay), 0);
    // The same payload split is fine.
    SVTxAdditionalData split;
    split.bSplit = true;
    CSendCmdReceiveData ok;
    EXPECT_EQ(packer.CommandPack(0x2000, 0, one, 1, 0, 0, &split, 0, big.data(), 70000, &ok), 1);
    EXPECT_EQ(ok.GetSendDataPacketizedCount(), 47);
}

TEST(VPacker, CheckSumAndAnswerTrimming) {
    std::vector<uint8_t> f(16, 0);
    f[0] = 0x34;
    f[1] = 0x12;  // sum 0x46 with byte 11 zero
    f[11] = 0x55;
    ASSERT_EQ(SVHSCheckSum::CalCheckSum(f.data(), 16), 1);
    EXPECT_EQ(f[11], 0x80 | 0x46);
    EXPECT_EQ(SVHSCheckSum::CalCheckSum(nullptr, 16), 0);

    CCmdAnalysisProtocolV packer(setOf(PRC_CLASS_V));
    CSendCmdReceiveData r;
    r.SetUnpackType(UNPACK_V_ANSWER);
    const uint8_t answer[] = {0xF1, 0x00, 0x00, 12, 0, 0, 0, 0, 9, 8, 7, 6};
    r.AddReceiveBytes(answer, sizeof(answer));
    ASSERT_EQ(packer.UnpackFrameHeader(&r), 1);
    EXPECT_EQ(r.GetReceiveDataLen(0), 4u);
    EXPECT_EQ(r.GetReceiveData(0)[0], 9);
    EXPECT_EQ(packer.UnpackFrameHeader(nullptr), 0);
}

TEST(ZPacker, CrcFrameIsReadBackByPythonZlib) {
    CCmdAnalysisProtocolZ packer(setOf(PRC_CLASS_Z));
    const uint32_t one[] = {2};
    const uint8_t payload[] = {1, 2, 3, 4, 0, 0, 0, 0};
    CSendCmdReceiveData r;
    ASSERT_EQ(packer.CommandPack(0x8099, 0, one, 1, 0, 0, nullptr, 0, payload, 8, &r), 1);
    const auto f = sent(r);
    ASSERT_EQ(f.size(), 24u);
    EXPECT_EQ(f[0], 0x06);
    EXPECT_EQ(std::vector<uint8_t>(f.begin() + 16, f.begin() + 20), (std::vector<uint8_t>{1, 2, 3, 4}));
    Decoder decoder;
    EXPECT_EQ(decoder.run("z", {f}), "24 crc ok\n");

    CSendCmdReceiveData shortOne;
    EXPECT_EQ(packer.CommandPack(0x8099, 0, one, 1, 0, 0, nullptr, 0, payload, 3, &shortOne), 0);
}

TEST(ZPacker, FormsAndTable) {
    CCmdAnalysisProtocolZ packer(setOf(PRC_CLASS_Z));
    const uint32_t ids[] = {1, 2};
    CSendCmdReceiveData detect;
    const uint8_t p[4] = {9, 9, 9, 9};
    ASSERT_EQ(packer.CommandPack(0x8000, 0, ids, 2, 0, 0x01, nullptr, 0, p, 4, &detect), 1);
    auto f = sent(detect);
    ASSERT_EQ(f.size(), 48u + 4);
    EXPECT_EQ(f[16], 0x06);
    EXPECT_EQ(bytes::getLE16(f.data() + 6), 1);
    EXPECT_EQ(detect.GetUnpackType(), UNPACK_DROP_4);

    std::vector<uint8_t> ten(10, 5);
    CSendCmdReceiveData counted;
    ASSERT_EQ(packer.CommandPack(0x807E, 0, ids, 1, 0, 0x01, nullptr, 3, ten.data(), 10, &counted), 1);
    f = sent(counted);
    ASSERT_EQ(f.size(), 30u);
    EXPECT_EQ(f[0], 0xCD);
    EXPECT_EQ(bytes::getLE16(f.data() + 2), 30);
    EXPECT_EQ(f[9], 0x01) << "flag bit 0 carried, no bitmap";
    EXPECT_EQ(bytes::getLE16(f.data() + 14), 3);
    EXPECT_EQ(f[26] | f[27] | f[28] | f[29], 0);
    int count = 0, length = 0;
    ASSERT_TRUE(counted.GetFrameCountLength(count, length));
    EXPECT_EQ(count, 3);
    EXPECT_EQ(length, 1024);

    CSendCmdReceiveData table;
    ASSERT_EQ(packer.CommandPack(0x8008, 0, ids, 1, 0, 0, nullptr, 0, nullptr, 0, &table), 1);
    EXPECT_EQ(sent(table)[0], 0x2C);
    EXPECT_FALSE(table.HasRetData());
    EXPECT_EQ(packer.CommandPack(0x800B, 0, ids, 1, 0, 0, nullptr, 0, nullptr, 0, &table), 0);
    std::vector<uint8_t> big(2030, 0);
    EXPECT_EQ(packer.CommandPack(0x807D, 0, ids, 1, 0, 0, nullptr, 0, big.data(), 2030, &table), 0)
        << "beyond the 2048-byte build buffer";
}

TEST(SPacker, SenderCommandFrameIsReadBackByASecondDecoder) {
    CCmdAnalysisProtocolS packer(setOf(PRC_CLASS_S));
    const uint32_t ids[] = {0, 5};
    const uint8_t payload[] = {0x11, 0x22};
    CSendCmdReceiveData r;
    ASSERT_EQ(packer.CommandPack(0x8048, 0, ids, 2, 0, 0, nullptr, 0, payload, 2, &r), 1);
    Decoder decoder;
    EXPECT_EQ(decoder.run("s", {sent(r)}), "44 0xff 0xa 6 0x21 sum ok\n");
    EXPECT_FALSE(r.HasRetData());
}

TEST(SPacker, FormsByOperation) {
    CCmdAnalysisProtocolS packer(setOf(PRC_CLASS_S));
    const uint32_t three[] = {3};
    CSendCmdReceiveData detect;
    ASSERT_EQ(packer.CommandPack(0x8000, 0, three, 1, 0, 0, nullptr, 0, nullptr, 0, &detect), 1);
    auto f = sent(detect);
    ASSERT_EQ(f.size(), 262u);
    EXPECT_EQ(std::vector<uint8_t>(f.begin(), f.begin() + 3), (std::vector<uint8_t>{0xAA, 0x44, 0x30}));

    const uint32_t two[] = {2};
    const uint8_t four[] = {1, 2, 3, 4};
    CSendCmdReceiveData shortRelay;
    ASSERT_EQ(packer.CommandPack(0x807B, 0, two, 1, 0x13, 0, nullptr, 0, four, 4, &shortRelay), 1);
    EXPECT_EQ(sent(shortRelay), (std::vector<uint8_t>{0xCC, 0x23, 0x00, 0x0C, 1, 2, 3, 4, 0, 0, 0, 0}));
    EXPECT_TRUE(shortRelay.GetHasAnsFrame());
    EXPECT_EQ(shortRelay.GetAnsFrameLen(), 6u);

    const uint8_t seven[] = {1, 2, 3, 4, 5, 6, 7};
    CSendCmdReceiveData longRelay;
    ASSERT_EQ(packer.CommandPack(0x807E, 0, two, 1, 4, 0, nullptr, 2, seven, 7, &longRelay), 1);
    f = sent(longRelay);
    ASSERT_EQ(f.size(), 16u);
    EXPECT_EQ(std::vector<uint8_t>(f.begin(), f.begin() + 5), (std::vector<uint8_t>{0xCD, 2, 4, 0x00, 0x10}));

    const uint32_t all[] = {0xFFFFFFFF};
    CSendCmdReceiveData broadcast;
    ASSERT_EQ(packer.CommandPack(0x8094, 0, all, 1, 0, 0, nullptr, 0, four, 4, &broadcast), 1);
    EXPECT_FALSE(broadcast.HasRetData());

    // A finished sending-card frame from the caller goes out unchanged.
    const uint8_t finished[] = {0x98, 0xFF, 0x00, 0x2A, 0x00};
    CSendCmdReceiveData raw;
    ASSERT_EQ(packer.CommandPack(0x8059, 0, all, 1, 0, 0, nullptr, 0, finished, 5, &raw), 1);
    EXPECT_EQ(sent(raw), std::vector<uint8_t>(finished, finished + 5));

    const uint32_t tooHigh[] = {3, 300};
    CSendCmdReceiveData refused;
    EXPECT_EQ(packer.CommandPack(0x8048, 0, tooHigh, 2, 0, 0, nullptr, 0, four, 4, &refused), 0);

    CCmdAnalysisProtocolSPlayBox box(setOf(PRC_CLASS_S, PRC_SUBCLASS_PLAYBOX));
    CSendCmdReceiveData boxRelay;
    ASSERT_EQ(box.CommandPack(0x807D, 0, two, 1, 1, 0, nullptr, 0, four, 4, &boxRelay), 1);
    EXPECT_EQ(sent(boxRelay)[0], 0xCC);
    EXPECT_EQ(box.CommandPack(0xFFD4, 0, two, 1, 1, 0, nullptr, 0, four, 4, &boxRelay), 0);
}

TEST(PackerBase, SenderBitmapAndPackerChoice) {
    uint8_t map[32] = {0};
    uint16_t span = 0;
    const uint32_t ids[] = {7, 8};
    ASSERT_EQ(CCmdAnalysis::GetSenderIndexBuf(ids, 2, map, &span), 0u);
    EXPECT_EQ(map[0], 0x80);
    EXPECT_EQ(map[1], 0x01);
    EXPECT_EQ(span, 9);
    const uint32_t all[] = {0xFFFF};
    ASSERT_EQ(CCmdAnalysis::GetSenderIndexBuf(all, 1, map, &span), 0u);
    EXPECT_EQ(span, 255);
    EXPECT_EQ(CCmdAnalysis::GetSenderIndexBuf(ids, 0, map, &span), 0xE0830000u);
    const uint32_t big[] = {256};
    EXPECT_EQ(CCmdAnalysis::GetSenderIndexBuf(big, 1, map, &span), 0xE0830000u);

    EXPECT_EQ(CCmdAnalysis::Create(setOf(8)), nullptr);
    EXPECT_NE(dynamic_cast<CCmdAnalysisProtocolSPlayBox*>(CCmdAnalysis::Create(setOf(1, 1)).get()), nullptr);
    EXPECT_NE(dynamic_cast<CCmdAnalysisProtocolNic*>(CCmdAnalysis::Create(setOf(16)).get()), nullptr);

    CCmdAnalysisProtocolNic nic(setOf(PRC_CLASS_NIC));
    std::vector<uint8_t> twenty(20, 3);
    CSendCmdReceiveData r;
    ASSERT_EQ(nic.CommandPack(0x807E, 0, ids, 1, 0, 0, nullptr, 1, twenty.data(), 20, &r), 1);
    const auto f = sent(r);
    ASSERT_EQ(f.size(), 32u);
    EXPECT_EQ(std::vector<uint8_t>(f.begin(), f.begin() + 12),
              (std::vector<uint8_t>{0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x22, 0x22, 0x33, 0x44, 0x55, 0x66}));
}

TEST(DetectRecords, Defaults) {
    SVHSDetectSenderInfo v;
    for (uint32_t i = 0; i < SVHSDetectSenderInfo::kSize; ++i) {
        EXPECT_EQ(v.bytes[i], i == 6 ? 0x60 : 0) << i;
    }
    SBCDTime t;
    EXPECT_EQ(std::vector<uint8_t>(t.bytes, t.bytes + 4), (std::vector<uint8_t>{0, 0, 0, 1}));
    SSCDetectBack back;
    EXPECT_EQ(back.bytes[82 + 6], 1);
    EXPECT_EQ(back.bytes[90 + 6], 1);
}
