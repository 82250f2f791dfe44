#include "platform/emu/EmulatedBoards.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>

#include <spdlog/spdlog.h>

#include "platform/ByteOrder.h"
#include "platform/emu/EmulatedFpga.h"

namespace platform::emu {
namespace {

constexpr size_t kRecordCommon = 32;
// Record kind of a board record whose board data are supply-rail readings.
constexpr size_t kInfoTypeOffset = 6;
constexpr uint16_t kInfoTypeVoltages = 5;
constexpr uint16_t kFirstCardSlot = 0x1000;
constexpr uint8_t kOnline = 0x01;
constexpr uint8_t kCrcOk = 0x01;
// Payload lengths the back plane reports for its chips 0 and 1.
constexpr size_t kBackChip0Payload = 359;
constexpr size_t kBackChip1Payload = 664;
constexpr uint8_t kSorrineDeviceId = 41;
constexpr uint8_t kSorrineFans = 12;
constexpr uint32_t kDefaultFanSpeed = 2300;
constexpr uint16_t kRecordsLenOffset = 22;
constexpr size_t kFlashBodyLenOffset = 42;
constexpr size_t kFlashBodyDataOffset = 52;
constexpr size_t kFlashParam1 = 22;
constexpr size_t kFlashParam3 = 38;
constexpr size_t kFlashDataLen = 58;
constexpr size_t kFlashData = 60;
constexpr size_t kMaxReadPiece = 3300;
constexpr const char* kEmptySlotsReportedKey = "emptySlotsReported";
constexpr const char* kStatusFaultsKey = "statusFaults";
// Offsets in a status packet (16-byte frame head, then the 0a body).
constexpr size_t kPacketCountOffset = 17;
constexpr size_t kFirstRecordOffset = 24;
constexpr uint16_t kShortRecordLen = 20;

double extraNumber(const nlohmann::json& extra, const char* key, double fallback) {
    auto it = extra.find(key);
    return (it != extra.end() && it->is_number()) ? it->get<double>() : fallback;
}

// Raw value of an environment sensor: whole degrees in the high byte, sixteenths in the low.
uint16_t envRaw(double celsius) {
    auto whole = static_cast<int>(std::floor(celsius));
    auto frac = static_cast<int>(std::lround((celsius - whole) * 16.0));
    return static_cast<uint16_t>((static_cast<uint8_t>(static_cast<int8_t>(whole)) << 8) | (frac & 0xFF));
}

std::vector<uint8_t> record(uint16_t slot, const CardDescription& card, const ChipDescription& chip,
                            bool present, const std::vector<uint8_t>& payload) {
    std::vector<uint8_t> r(kRecordCommon, 0);
    bytes::putLE16(r.data(), static_cast<uint16_t>(kRecordCommon + payload.size()));
    bytes::putLE16(r.data() + 2, slot);
    r[4] = (present && chip.online) ? kOnline : 0;
    r[8] = present ? card.boardId : 0;
    r[9] = chip.chipIdx;
    r[10] = chip.minorVersion;
    r[11] = chip.majorVersion;
    bytes::putLE16(r.data() + 12, chip.versionWordA);
    r[14] = chip.versionByteB;
    bytes::putLE16(r.data() + 15, chip.versionWordC);
    r[17] = static_cast<uint8_t>(chip.versionFlags | kCrcOk);
    bytes::putLE16(r.data() + 18, EmulatedBoards::encodeTemperature(chip.temperature));
    r[20] = card.pcbIndex;
    bytes::putLE16(r.data() + 30, static_cast<uint16_t>(payload.size()));
    r.insert(r.end(), payload.begin(), payload.end());
    return r;
}

std::vector<uint8_t> backChip0Payload(const CardDescription& card) {
    std::vector<uint8_t> p(kBackChip0Payload, 0);
    const auto fan = static_cast<uint32_t>(extraNumber(card.extra, "fanSpeed", kDefaultFanSpeed));
    bytes::putLE32(p.data() + 198 + 4, fan);
    bytes::putLE32(p.data() + 252 + 4, fan);
    bytes::putLE32(p.data() + 225, fan);
    bytes::putLE32(p.data() + 233, fan);
    bytes::putLE32(p.data() + 260, fan);
    bytes::putLE32(p.data() + 264, fan);
    bytes::putLE16(
        p.data() + 206,
        static_cast<uint16_t>(static_cast<int16_t>(extraNumber(card.extra, "boardTemperature", 36))));
    bytes::putLE16(
        p.data() + 238,
        static_cast<uint16_t>(static_cast<int16_t>(extraNumber(card.extra, "boardTemperature2", 35))));
    return p;
}

std::vector<uint8_t> backChip1Payload(const CardDescription& card) {
    std::vector<uint8_t> p(kBackChip1Payload, 0);
    bytes::putLE16(p.data() + 22, envRaw(extraNumber(card.extra, "environmentTemperature", 30.0)));
    bytes::putLE16(p.data() + 24, envRaw(extraNumber(card.extra, "environmentTemperature", 30.0)));
    return p;
}

// Supply-rail readings of a card ("voltages": [12.0, 5.0, ...] in the description), two bytes each
// from the first board-data byte on: whole volts, then 1/256ths.
bool voltagePayload(const CardDescription& card, std::vector<uint8_t>& payload) {
    auto it = card.extra.find("voltages");
    if (it == card.extra.end() || !it->is_array() || it->empty()) {
        return false;
    }
    payload.clear();
    for (const auto& v : *it) {
        double volts = v.is_number() ? std::clamp(v.get<double>(), 0.0, 255.99) : 0.0;
        auto whole = static_cast<uint8_t>(volts);
        auto frac = static_cast<uint8_t>(std::min(255.0, std::round((volts - whole) * 256.0)));
        payload.push_back(whole);
        payload.push_back(frac);
    }
    return true;
}

// The fan record of the smallest chassis: a count and one 8-byte entry per fan.
std::vector<uint8_t> backFanPayload(const CardDescription& card) {
    const auto fans = static_cast<uint8_t>(extraNumber(card.extra, "fans", kSorrineFans));
    std::vector<uint8_t> p(2 + 8u * fans, 0);
    p[0] = fans;
    for (uint8_t i = 0; i < fans; ++i) {
        uint8_t* e = p.data() + 2 + 8u * i;
        e[0] = static_cast<uint8_t>(i << 1);
        e[1] = 1;
        bytes::putLE16(e + 2, static_cast<uint16_t>(extraNumber(card.extra, "fanSpeed", kDefaultFanSpeed)));
    }
    return p;
}

}  // namespace

EmulatedBoards& EmulatedBoards::instance() {
    static EmulatedBoards boards;
    return boards;
}

uint16_t EmulatedBoards::encodeTemperature(double celsius) {
    // Sign-and-magnitude form: whole degrees in bits 4-11, sixteenths in bits 0-3.
    constexpr uint16_t kValid = 0x8000;
    constexpr uint16_t kSignMagnitude = 0x4000;
    constexpr uint16_t kNegative = 0x1000;
    const double mag = std::min(std::fabs(celsius), 255.9375);
    const auto sixteenths = static_cast<uint16_t>(std::lround(mag * 16.0));
    uint16_t w = static_cast<uint16_t>(kValid | kSignMagnitude | (sixteenths & 0x0FFF));
    if (celsius < 0) {
        w |= kNegative;
    }
    return w;
}

uint16_t EmulatedBoards::slotOf(const CardDescription& card) {
    if (card.slot < kFirstCardSlot && card.slot != kBackBoardSlot) {
        return static_cast<uint16_t>(kFirstCardSlot + card.slot);
    }
    return card.slot;
}

std::vector<uint8_t> EmulatedBoards::buildBoardRecords(const CardDescription& card, int deviceId) {
    const uint16_t slot = slotOf(card);
    const bool present = !(card.extra.contains("present") && card.extra["present"].is_boolean() &&
                           !card.extra["present"].get<bool>());
    std::vector<ChipDescription> chips = card.chips;
    if (chips.empty()) {
        chips.push_back(ChipDescription{});
    }
    std::vector<uint8_t> out;
    const bool back = card.boardId == kBackBoardType;
    for (const auto& chip : chips) {
        std::vector<uint8_t> payload;
        if (back && present && chip.chipIdx == 0) {
            payload = backChip0Payload(card);
        } else if (back && present && chip.chipIdx == 1) {
            payload = backChip1Payload(card);
        }
        bool voltages = false;
        if (!back && present && chip.chipIdx == 0) {
            voltages = voltagePayload(card, payload);
        }
        auto r = record(slot, card, chip, present, payload);
        if (voltages) {
            bytes::putLE16(r.data() + kInfoTypeOffset, kInfoTypeVoltages);
        }
        out.insert(out.end(), r.begin(), r.end());
    }
    if (back && present && deviceId == kSorrineDeviceId) {
        ChipDescription fanChip;
        fanChip.chipIdx = 3;
        auto r = record(slot, card, fanChip, present, backFanPayload(card));
        out.insert(out.end(), r.begin(), r.end());
    }
    return out;
}

std::vector<uint16_t> EmulatedBoards::cardSlotsOfModel(int deviceId) {
    // Last card slot of each model (Tolvane 35, Vardo 38, Varduna 39, Sorrine 41).
    static const std::map<int, uint16_t> kLastCardSlot = {
        {35, 0x1013}, {38, 0x1027}, {39, 0x1027}, {41, 0x100E}};
    std::vector<uint16_t> out;
    auto it = kLastCardSlot.find(deviceId);
    if (it != kLastCardSlot.end()) {
        for (uint32_t s = kFirstCardSlot; s <= it->second; ++s) {
            out.push_back(static_cast<uint16_t>(s));
        }
    }
    return out;
}

std::vector<std::vector<uint8_t>> EmulatedBoards::buildStatusReport(const ChassisDescription& chassis) {
    std::vector<const CardDescription*> cards;
    cards.push_back(&chassis.backBoard);
    std::set<uint16_t> taken;
    for (const auto& c : chassis.slots) {
        cards.push_back(&c);
        taken.insert(slotOf(c));
    }
    // Slots without a card: the FPGA still reports each, with nothing present.
    std::vector<CardDescription> empty;
    auto flag = chassis.extra.find(kEmptySlotsReportedKey);
    if (flag != chassis.extra.end() && flag->is_boolean() && flag->get<bool>()) {
        for (uint16_t slot : cardSlotsOfModel(chassis.deviceId)) {
            if (taken.count(slot) == 0) {
                CardDescription none;
                none.slot = slot;
                none.kind = "empty";
                none.extra["present"] = false;
                empty.push_back(std::move(none));
            }
        }
    }
    for (const auto& c : empty) {
        cards.push_back(&c);
    }
    std::stable_sort(cards.begin() + 1, cards.end(), [](const CardDescription* a, const CardDescription* b) {
        return slotOf(*a) < slotOf(*b);
    });
    std::vector<std::vector<uint8_t>> packets;
    const auto count = static_cast<uint8_t>(cards.size());
    for (size_t i = 0; i < cards.size(); ++i) {
        const CardDescription& card = *cards[i];
        std::vector<uint8_t> records = buildBoardRecords(card, chassis.deviceId);
        std::vector<uint8_t> body(8, 0);
        body[0] = kCmdBoardStatus;
        body[1] = count;
        body[2] = static_cast<uint8_t>(i);
        bytes::putLE16(body.data() + (kRecordsLenOffset - 16), static_cast<uint16_t>(records.size()));
        body.insert(body.end(), records.begin(), records.end());
        packets.push_back(EmulatedFpga::buildFrame(slotOf(card), card.boardId, 0, body));
    }
    return packets;
}

void EmulatedBoards::injectStatusFault(StatusFault fault) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_faults.push_back(fault);
}

size_t EmulatedBoards::pendingStatusFaults() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_faults.size();
}

void EmulatedBoards::loadStatusFaults(const ChassisDescription& chassis) {
    static const std::map<std::string, StatusFault> kNames = {
        {"lost", StatusFault::LostPacket},         {"reordered", StatusFault::ReorderedPackets},
        {"repeated", StatusFault::RepeatedPacket}, {"recordLen0", StatusFault::RecordLenZero},
        {"recordLen20", StatusFault::RecordLen20}, {"packetCount0", StatusFault::PacketCountZero}};
    std::deque<StatusFault> faults;
    auto it = chassis.extra.find(kStatusFaultsKey);
    if (it != chassis.extra.end() && it->is_array()) {
        for (const auto& name : *it) {
            auto known = name.is_string() ? kNames.find(name.get<std::string>()) : kNames.end();
            if (known != kNames.end()) {
                faults.push_back(known->second);
            } else {
                spdlog::warn("emulated chassis: unknown status fault {}", name.dump());
            }
        }
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_faults = std::move(faults);
}

void EmulatedBoards::applyStatusFault(std::vector<std::vector<uint8_t>>& packets, StatusFault fault) {
    if (packets.empty()) {
        return;
    }
    switch (fault) {
        case StatusFault::LostPacket:
            packets.pop_back();
            break;
        case StatusFault::ReorderedPackets:
            if (packets.size() > 1) {
                std::swap(packets[0], packets[1]);
            }
            break;
        case StatusFault::RepeatedPacket:
            packets.insert(packets.begin() + (packets.size() > 1 ? 1 : 0),
                           packets[packets.size() > 1 ? 1 : 0]);
            break;
        case StatusFault::RecordLenZero:
        case StatusFault::RecordLen20: {
            const uint16_t len = fault == StatusFault::RecordLenZero ? 0 : kShortRecordLen;
            for (auto& p : packets) {
                if (p.size() >= kFirstRecordOffset + 2) {
                    bytes::putLE16(p.data() + kFirstRecordOffset, len);
                }
            }
            break;
        }
        case StatusFault::PacketCountZero: {
            auto& p = packets[packets.size() > 1 ? 1 : 0];
            if (p.size() > kPacketCountOffset) {
                p[kPacketCountOffset] = 0;
            }
            break;
        }
    }
}

void EmulatedBoards::install(EmulatedFpga& fpga) {
    fpga.setAnswerer(kCmdBoardInfoRequest, [this](EmulatedFpga& f, const FpgaRequest& request) {
        auto packets = buildStatusReport(f.chassis());
        std::optional<StatusFault> fault;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_faults.empty()) {
                fault = m_faults.front();
                m_faults.pop_front();
            }
        }
        if (fault) {
            applyStatusFault(packets, *fault);
        }
        for (auto& packet : packets) {
            f.answer(request, std::move(packet), true);
        }
    });
    fpga.setAnswerer(kCmdFlash,
                     [this](EmulatedFpga& f, const FpgaRequest& request) { answerFlash(f, request); });
    fpga.setAnswerer(kCmdEdidRequest, [](EmulatedFpga& f, const FpgaRequest& request) {
        const uint8_t port = request.byteAt(FpgaRequest::kCmdOffset + kEdidRequestPort);
        auto body = buildEdidAnswer(f.chassis(), request.slot(), port);
        f.answer(request,
                 EmulatedFpga::buildFrame(request.slot(), request.boardType(), request.chipIdx(), body),
                 false);
    });
}

namespace {
// Hex digits of a description text, blanks and colons between bytes allowed; empty when the text
// is not an even run of hex digits.
std::vector<uint8_t> hexBytes(const std::string& text) {
    std::vector<uint8_t> out;
    int high = -1;
    for (char c : text) {
        if (c == ' ' || c == ':' || c == '\n' || c == '\t') {
            continue;
        }
        int v = -1;
        if (c >= '0' && c <= '9') {
            v = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            v = c - 'a' + 10;
        } else if (c >= 'A' && c <= 'F') {
            v = c - 'A' + 10;
        }
        if (v < 0) {
            return {};
        }
        if (high < 0) {
            high = v;
        } else {
            out.push_back(static_cast<uint8_t>(high << 4 | v));
            high = -1;
        }
    }
    return high < 0 ? out : std::vector<uint8_t>{};
}
}  // namespace

std::vector<uint8_t> EmulatedBoards::buildEdidAnswer(const ChassisDescription& chassis, uint16_t slot,
                                                     uint8_t port) {
    std::vector<uint8_t> body(kEdidAnswerData, 0);
    body[0] = kCmdEdidAnswer;
    body[kEdidAnswerPort] = port;
    const CardDescription* card = nullptr;
    for (const auto& c : chassis.slots) {
        if (slotOf(c) == slot) {
            card = &c;
        }
    }
    if (card == nullptr) {
        body[kEdidAnswerInvalid] = 1;
        return body;
    }
    std::vector<uint8_t> edid;
    for (const auto& p : card->ports) {
        if (p.index == port && p.extra.is_object()) {
            auto it = p.extra.find("edid");
            if (it != p.extra.end() && it->is_string()) {
                edid = hexBytes(it->get<std::string>());
            }
        }
    }
    if (edid.empty() || edid.size() > kMaxEdidLen) {
        return body;
    }
    body[kEdidAnswerFlags] = kDisplayConnected | kEdidValid;
    bytes::putLE16(body.data() + kEdidAnswerLen, static_cast<uint16_t>(edid.size()));
    body.insert(body.end(), edid.begin(), edid.end());
    return body;
}

std::vector<uint8_t> EmulatedBoards::flash(uint16_t slot, uint8_t paramType) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto& f = m_flash[{slot, paramType}];
    if (f.empty()) {
        f.assign(kFlashSize, 0xFF);
    }
    return f;
}

void EmulatedBoards::setFlash(uint16_t slot, uint8_t paramType, std::vector<uint8_t> bytes) {
    std::lock_guard<std::mutex> lock(m_mutex);
    bytes.resize(kFlashSize, 0xFF);
    m_flash[{slot, paramType}] = std::move(bytes);
}

void EmulatedBoards::clearFlash() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_flash.clear();
}

void EmulatedBoards::answerFlash(EmulatedFpga& fpga, const FpgaRequest& request) {
    const uint8_t sub = request.subCmd();
    const uint8_t paramType = request.byteAt(18);
    auto le32 = [&](size_t off) {
        return static_cast<uint32_t>(request.byteAt(off)) |
               (static_cast<uint32_t>(request.byteAt(off + 1)) << 8) |
               (static_cast<uint32_t>(request.byteAt(off + 2)) << 16) |
               (static_cast<uint32_t>(request.byteAt(off + 3)) << 24);
    };
    const uint32_t offset = le32(kFlashParam1);
    const uint32_t length = le32(kFlashParam3);
    const size_t dataLen = static_cast<size_t>(request.byteAt(kFlashDataLen)) |
                           (static_cast<size_t>(request.byteAt(kFlashDataLen + 1)) << 8);
    std::vector<uint8_t> answerData;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto& f = m_flash[{request.slot(), paramType}];
        if (f.empty()) {
            f.assign(kFlashSize, 0xFF);
        }
        switch (sub) {
            case kFlashPrepare:
                if (offset <= f.size() && length <= f.size() - offset) {
                    std::fill(f.begin() + offset, f.begin() + offset + length, 0xFF);
                }
                return;
            case kFlashWrite: {
                const size_t have = request.frame.size() > kFlashData ? request.frame.size() - kFlashData : 0;
                const size_t n = std::min(dataLen, have);
                if (offset > f.size() || n > f.size() - offset) {
                    spdlog::warn("emulated flash: write beyond the flash at {} ({} bytes)", offset, n);
                    return;
                }
                std::copy(request.frame.begin() + kFlashData, request.frame.begin() + kFlashData + n,
                          f.begin() + offset);
                return;
            }
            case kFlashRead:
                if (offset > f.size() || length > f.size() - offset || length > kMaxReadPiece) {
                    spdlog::warn("emulated flash: read beyond the flash at {} ({} bytes)", offset, length);
                    return;
                }
                answerData.assign(f.begin() + offset, f.begin() + offset + length);
                break;
            default:
                return;
        }
    }
    std::vector<uint8_t> body(kFlashBodyDataOffset, 0);
    body[0] = kCmdFlash;
    body[1] = sub;
    body[2] = paramType;
    bytes::putLE32(body.data() + (kFlashParam1 - 16), offset);
    bytes::putLE32(body.data() + (kFlashParam3 - 16), length);
    bytes::putLE16(body.data() + kFlashBodyLenOffset, static_cast<uint16_t>(answerData.size() + 8));
    body.insert(body.end(), answerData.begin(), answerData.end());
    fpga.answer(request, EmulatedFpga::buildFrame(request.slot(), request.boardType(), 0, body), true);
}

}  // namespace platform::emu
