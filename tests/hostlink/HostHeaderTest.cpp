#include <gtest/gtest.h>

#include "HostFrameBuilder.h"
#include "core/vprotocal/hta_frame/CHostToArmBaseFrame.h"
#include "utils/crypto/CAES.h"

namespace {

class ProbeHandler : public CHostToArmBaseFrame {
  public:
    using CHostToArmBaseFrame::CHostToArmBaseFrame;
    FrameList localProcess() override {
        ++runs;
        return {responseSuccess(EReturnStatus_success, 7)};
    }
    int runs = 0;
};

struct Parsed {
    bool addressed;
    bool valid;
    uint16_t headerLength;
};

Parsed parse(const std::vector<uint8_t>& bytes) {
    ProbeHandler h("probe");
    h.setFrameWrapper(wrapBytes(bytes));
    return {h.isAddressed(), h.isValid(), h.getHeaderLength()};
}

std::vector<uint8_t> bitmapWith(uint16_t position) {
    std::vector<uint8_t> b(32, 0);
    if (position < 256) {
        b[position / 8] = static_cast<uint8_t>(1u << (position % 8));
    }
    return b;
}

// Builds an enciphered command the way the host software does: region sum in its last byte,
// then each 16-byte block enciphered with the shared key.
std::vector<uint8_t> encipheredCommand(uint16_t command, size_t clearBytes, size_t regionLen,
                                       bool corruptSum) {
    HostFrame f;
    f.command = command;
    f.flags = 0x08;
    f.payload.assign(clearBytes + regionLen, 0);
    for (size_t i = 0; i < regionLen - 1; ++i) {
        f.payload[clearBytes + i] = static_cast<uint8_t>(i * 7 + 3);
    }
    uint8_t sum = 0;
    for (size_t i = 0; i + 1 < regionLen; ++i) {
        sum = static_cast<uint8_t>(sum + f.payload[clearBytes + i]);
    }
    f.payload[clearBytes + regionLen - 1] = static_cast<uint8_t>(corruptSum ? sum + 1 : sum);
    CAES().EnAes(f.payload.data() + clearBytes, static_cast<int32_t>(regionLen));
    return f.bytes();
}

}  // namespace

TEST(HostHeader, AddressingFollowsTargetPositionAndBitmap) {
    struct Case {
        const char* what;
        HostFrame frame;
        bool addressed;
        uint16_t headerLength;
    };
    HostFrame all;
    HostFrame otherTarget;
    otherTarget.target = 3;
    HostFrame sameTarget;
    sameTarget.target = 3;
    sameTarget.position = 3;
    HostFrame bitmapHit;
    bitmapHit.flags = 0x01;
    bitmapHit.target = 9;
    bitmapHit.bitmap = bitmapWith(0);
    HostFrame bitmapMiss = bitmapHit;
    bitmapMiss.bitmap = bitmapWith(1);
    HostFrame bitmapHigh;
    bitmapHigh.flags = 0x01;
    bitmapHigh.position = 255;
    bitmapHigh.bitmap = bitmapWith(255);
    HostFrame bitmapBeyond;
    bitmapBeyond.flags = 0x01;
    bitmapBeyond.position = 256;
    bitmapBeyond.bitmap.assign(32, 0xFF);
    HostFrame broadcast;
    broadcast.command = 0x00EB;
    broadcast.target = 5;
    Case cases[] = {
        {"every device", all, true, 16},
        {"another device", otherTarget, false, 16},
        {"this device", sameTarget, true, 16},
        {"bitmap bit set", bitmapHit, true, 48},
        {"bitmap bit clear", bitmapMiss, false, 48},
        {"bitmap position 255", bitmapHigh, true, 48},
        {"bitmap position beyond 255", bitmapBeyond, false, 48},
    };
    for (const auto& c : cases) {
        Parsed p = parse(c.frame.bytes());
        EXPECT_EQ(p.addressed, c.addressed) << c.what;
        EXPECT_EQ(p.headerLength, c.headerLength) << c.what;
    }
    // The discovery broadcast reaches everybody whatever the addressing says.
    auto b = broadcast.bytes();
    b[5] = 0x55;
    b[6] = 0xEE;
    b[7] = 0xCC;
    EXPECT_TRUE(parse(b).addressed);
    // A flagged frame whose bitmap was not received addresses nobody.
    HostFrame shortBitmap;
    shortBitmap.flags = 0x01;
    shortBitmap.payload.assign(10, 0xFF);
    EXPECT_FALSE(parse(shortBitmap.bytes()).addressed);
}

TEST(HostHeader, EncipheredCommandsAreDecipheredAndSumChecked) {
    HostFrame plainClock;
    plainClock.command = 0x0016;
    plainClock.payload.assign(16, 0);
    EXPECT_FALSE(parse(plainClock.bytes()).valid) << "the clock command is refused in clear";
    HostFrame plainLogin;
    plainLogin.command = 0x0013;
    plainLogin.payload.assign(48, 0);
    EXPECT_TRUE(parse(plainLogin.bytes()).valid);
    HostFrame plainAccount;
    plainAccount.command = 0x0014;
    plainAccount.payload.assign(48, 0);
    EXPECT_FALSE(parse(plainAccount.bytes()).valid);

    EXPECT_TRUE(parse(encipheredCommand(0x0016, 0, 32, false)).valid);
    EXPECT_FALSE(parse(encipheredCommand(0x0016, 0, 32, true)).valid);
    EXPECT_TRUE(parse(encipheredCommand(0x0012, 0, 16, false)).valid);

    // The login keeps its first 32 payload bytes in clear.
    auto login = encipheredCommand(0x0013, 32, 32, false);
    for (size_t i = 16; i < 48; ++i) {
        login[i] = static_cast<uint8_t>(i);
    }
    ProbeHandler h("probe");
    auto w = wrapBytes(login);
    h.setFrameWrapper(w);
    EXPECT_TRUE(h.isValid());
    for (size_t i = 16; i < 48; ++i) {
        EXPECT_EQ(w->data[i], static_cast<uint8_t>(i)) << "clear byte " << i << " was touched";
    }
    EXPECT_EQ(w->data[48], 3) << "the region is deciphered in place";

    // A length field that points past the received bytes never deciphers outside the frame.
    auto beyond = encipheredCommand(0x0016, 0, 32, false);
    bytes::putLE16(beyond.data() + 3, static_cast<uint16_t>(beyond.size() + 64));
    EXPECT_FALSE(parse(beyond).valid);
    // Login with no more than its clear part has nothing to check.
    HostFrame shortLogin;
    shortLogin.command = 0x0013;
    shortLogin.flags = 0x08;
    shortLogin.payload.assign(32, 0);
    EXPECT_FALSE(parse(shortLogin.bytes()).valid);
    // Commands of other groups are never checked.
    HostFrame group10;
    group10.command = 0x1016;
    group10.flags = 0x08;
    EXPECT_TRUE(parse(group10.bytes()).valid);
}

TEST(HostHeader, StatusAnswerOnlyOnRequestAndByteExact) {
    HostFrame f;
    f.command = 0x10a8;
    f.sub = 0x06;
    f.cmdId = 0xBEEF;
    f.flags = 0x04;
    ProbeHandler h("probe");
    auto req = f.wrapper(FrameChannelType_HTA_RS232);
    req->interface.fd = 42;
    h.setFrameWrapper(req);
    std::vector<uint8_t> name(32);
    for (size_t i = 0; i < name.size(); ++i) {
        name[i] = static_cast<uint8_t>('a' + i % 26);
    }
    auto a = h.responseSuccess(EReturnStatus_invalidParam, 0x0102, name.data(), 32);
    ASSERT_TRUE(a);
    ASSERT_EQ(a->bufferSize, 56u);
    std::vector<uint8_t> expectHead = {0xEF, 0x00, 0x00, 56, 0,    0,    0,    0,    0xEF, 0xBE, 0xa8, 0x10,
                                       0x06, 0,    0,    1,  0x02, 0x01, 0x00, 0x00, 10,   0,    0,    0};
    EXPECT_EQ(std::vector<uint8_t>(a->data.get(), a->data.get() + 24), expectHead);
    EXPECT_EQ(std::vector<uint8_t>(a->data.get() + 24, a->data.get() + 56), name);
    EXPECT_EQ(a->channelType, FrameChannelType_HTA_RS232);
    EXPECT_EQ(a->interface.fd, 42);
    EXPECT_EQ(a->tag, "host_answer_immediately");

    auto empty = h.responseSuccess(EReturnStatus_success);
    ASSERT_EQ(empty->bufferSize, 36u);
    for (size_t i = 24; i < 36; ++i) {
        EXPECT_EQ(empty->data[i], 0);
    }

    f.flags = 0;
    h.setFrameWrapper(f.wrapper());
    EXPECT_FALSE(h.responseSuccess(EReturnStatus_success));
    EXPECT_EQ(h.process().front(), nullptr) << "without flag bit 2 the handler's answer is empty";

    HostFrame other;
    other.target = 3;
    other.flags = 0x04;
    h.setFrameWrapper(other.wrapper());
    EXPECT_TRUE(h.process().empty()) << "a frame for another device is not processed";
}

TEST(HostHeader, PayloadCopiesStopAtTheFrameAndZeroFill) {
    HostFrame f;
    f.payload = {1, 2, 3, 4, 5, 6};
    ProbeHandler h("probe");
    h.setFrameWrapper(f.wrapper());
    EXPECT_EQ(h.getDataCopied<uint32_t>(4), 0x0605u);
    EXPECT_EQ(h.getDataCopied<uint32_t>(0, 2), 0x0201u);
    EXPECT_EQ(h.getDataCopied<uint32_t>(6), 0u);
    EXPECT_EQ(h.getDataCopiedVector(4, 5), (std::vector<uint8_t>{6, 0, 0, 0}));
}

TEST(Aes, MatchesTheStandardVectorAndLeavesBadLengthsAlone) {
    std::string key;
    for (int i = 0; i < 16; ++i) {
        key.push_back(static_cast<char>(i));
    }
    std::vector<uint8_t> block = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                                  0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff};
    const std::vector<uint8_t> cipher = {0x69, 0xc4, 0xe0, 0xd8, 0x6a, 0x7b, 0x04, 0x30,
                                         0xd8, 0xcd, 0xb7, 0x80, 0x70, 0xb4, 0xc5, 0x5a};
    std::vector<uint8_t> two = cipher;
    two.insert(two.end(), cipher.begin(), cipher.end());
    CAES aes(key);
    aes.DeAes(two.data(), 32);
    EXPECT_EQ(std::vector<uint8_t>(two.begin(), two.begin() + 16), block);
    EXPECT_EQ(std::vector<uint8_t>(two.begin() + 16, two.end()), block) << "each block on its own";
    std::vector<uint8_t> odd = cipher;
    odd.push_back(1);
    aes.DeAes(odd.data(), 17);
    EXPECT_EQ(std::vector<uint8_t>(odd.begin(), odd.begin() + 16), cipher);
}

TEST(HostHeader, FieldsBeyondTheBytesReceivedAreRefusedUnanswered) {
    HostFrame base;
    base.flags = 0x04;  // every case asks for the status answer, none may get it
    base.payload.assign(8, 0x11);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    auto lengthField = [&](uint16_t len) {
        auto b = base.bytes();
        bytes::putLE16(b.data() + 3, len);
        return b;
    };
    HostFrame shortBitmap = base;
    shortBitmap.flags |= 0x01;
    shortBitmap.payload.assign(10, 0xFF);  // 26 bytes: the bitmap cannot be there
    HostFrame farPosition = base;
    farPosition.flags |= 0x01;
    farPosition.position = 256;
    farPosition.bitmap.assign(32, 0xFF);
    Case cases[] = {
        {"length field below 16", lengthField(15)},
        {"length field beyond the bytes received", lengthField(25)},
        {"bitmap flagged in a frame shorter than 48 bytes", shortBitmap.bytes()},
        {"bitmap position beyond 255", farPosition.bytes()},
    };
    for (const auto& c : cases) {
        ProbeHandler h("probe");
        h.setFrameWrapper(wrapBytes(c.bytes));
        EXPECT_FALSE(h.isValid()) << c.what;
        EXPECT_TRUE(h.process().empty()) << c.what;
        EXPECT_EQ(h.runs, 0) << c.what;
    }
    // The same frame with every field in range is taken and answered.
    ProbeHandler h("probe");
    h.setFrameWrapper(wrapBytes(base.bytes()));
    EXPECT_TRUE(h.isValid());
    EXPECT_EQ(h.process().size(), 1u);
}

TEST(HostHeader, FpgaParameterKindsAreCollectedPerCommand) {
    ProbeHandler h("probe");
    h.setFrameWrapper(HostFrame().wrapper());
    CHostToArmBaseFrame::getSendParamFlagToFpga().insert(ogOutputBitWidth);
    // The next frame the same (cached) handler takes starts with nothing collected.
    h.setFrameWrapper(HostFrame().wrapper());
    EXPECT_TRUE(CHostToArmBaseFrame::getSendParamFlagToFpga().empty());
}
