#include <cmath>
#include <cstring>

#include "module/base/detectAnswer/CCoreAnswerSource.h"
#include "module/base/detectAnswer/CoreDetectAnswers.h"
#include "platform/ByteOrder.h"

namespace {
constexpr uint32_t kHeaderSize = 64;
constexpr uint32_t kMainBoardHead = 9;
constexpr uint32_t kDirEntry = 4;
constexpr uint32_t kFanHead = 17;
constexpr uint32_t kFanEntry = 8;
constexpr uint32_t kFolderHead = 9;
constexpr uint32_t kFolderEntry = 8;
constexpr uint32_t kZeroGap1 = 17;
constexpr uint32_t kCountByte = 1;
constexpr uint32_t kTempEntry = 8;
constexpr uint32_t kZeroGap2 = 8;
constexpr uint32_t kSupplyEntry = 16;
constexpr uint8_t kFolderKindInHundreds = 2;
constexpr double kBytesPerMB = 1024.0 * 1024.0;

uint16_t folderSize(uint8_t kind, uint64_t bytesCount, bool first) {
    double mb = static_cast<double>(bytesCount) / kBytesPerMB;
    double v = kind == kFolderKindInHundreds ? std::round(mb / 100.0) : std::floor(mb);
    uint16_t out = static_cast<uint16_t>(std::min(v, 65535.0));
    if (first && out == 0 && mb != 0.0) {
        out = 1;
    }
    return out;
}
}  // namespace

uint32_t CDetect0089::doDetect() {
    auto src = coreAnswerSource();
    SMonitoringSnapshot m = src->getMonitoringSnapshot();
    // Supplies 0 and 1 always take part, as all zero when missing.
    m.powerSupplies.emplace(0, std::array<uint8_t, 8>{});
    m.powerSupplies.emplace(1, std::array<uint8_t, 8>{});
    const auto& s0 = m.powerSupplies[0];
    const auto& s1 = m.powerSupplies[1];

    uint32_t offset = 0;
    uint8_t* h = nextRecord(offset, kHeaderSize, "tagSAnsDeviceMonitoringInfo");
    if (h == nullptr) {
        return offset;
    }
    writeBlockHeader(h, m_detectCode, 0);
    h[36] = static_cast<uint8_t>(m.tempState & 0x03);
    bytes::putLE16(h + 37, static_cast<uint16_t>((m.tempState >> 8) & 0xFFFF));
    h[46] = 1;
    h[47] = static_cast<uint8_t>((s0[1] & 1) | ((s0[2] & 1) << 1) | ((s1[1] & 1) << 2) | ((s1[2] & 1) << 3) |
                                 ((m.poweredOnByPlugging ? 1 : 0) << 4) | ((s0[3] & 1) << 5) |
                                 ((s1[3] & 1) << 6));
    bytes::putLE16(h + 48, bytes::getLE16(s0.data() + 4));
    bytes::putLE16(h + 50, bytes::getLE16(s0.data() + 6));
    bytes::putLE16(h + 52, bytes::getLE16(s1.data() + 4));
    bytes::putLE16(h + 54, bytes::getLE16(s1.data() + 6));

    auto finish = [&]() {
        // Written only once the last record is in; a block cut short keeps zeros here.
        bytes::putLE16(h + 6, static_cast<uint16_t>(offset));
        bytes::putLE32(h + 8, offset - 8);
        return offset;
    };

    uint8_t* p = nextRecord(offset, kMainBoardHead, "tagSAnsDeviceMonitoringMainBoardState");
    if (p == nullptr) {
        return offset;
    }
    std::memcpy(p, m.mainBoardState.data(), 8);
    p[8] = static_cast<uint8_t>(m.mainBoardDirData.size());
    for (const auto& [a, b] : m.mainBoardDirData) {
        if ((p = nextRecord(offset, kDirEntry, "tagSAnsDeviceMonitoringDirData")) == nullptr) {
            return offset;
        }
        bytes::putLE16(p, a);
        bytes::putLE16(p + 2, b);
    }
    if ((p = nextRecord(offset, kFanHead, "tagSAnsDeviceMonitoringFanState")) == nullptr) {
        return offset;
    }
    p[16] = static_cast<uint8_t>(m.fans.size());
    for (const auto& fan : m.fans) {
        if ((p = nextRecord(offset, kFanEntry, "tagSAnsDeviceMonitoringFanData")) == nullptr) {
            return offset;
        }
        p[0] = fan[0];
        p[1] = fan[1];
        p[2] = fan[2];
        p[3] = fan[3];
        p[4] = fan[4];
    }
    if ((p = nextRecord(offset, kFolderHead, "tagSSpeicalFileStorageMonitorState")) == nullptr) {
        return offset;
    }
    p[8] = static_cast<uint8_t>(m.specialFolders.size());
    for (const auto& [kind, sizes] : m.specialFolders) {
        if ((p = nextRecord(offset, kFolderEntry, "tagSSpeicalFileStorageMonitorData")) == nullptr) {
            return offset;
        }
        p[0] = kind;
        p[1] = kind == kFolderKindInHundreds ? 2 : 0;
        bytes::putLE16(p + 4, folderSize(kind, sizes.first, true));
        bytes::putLE16(p + 6, folderSize(kind, sizes.second, false));
    }
    if (nextRecord(offset, kZeroGap1, "gap") == nullptr) {
        return offset;
    }
    size_t tempCount = 0;
    for (const auto& [supply, points] : m.powerTemps) {
        tempCount += points.size();
    }
    if ((p = nextRecord(offset, kCountByte, "count")) == nullptr) {
        return offset;
    }
    p[0] = static_cast<uint8_t>(tempCount);
    for (const auto& [supply, points] : m.powerTemps) {
        for (const auto& [point, degrees] : points) {
            if ((p = nextRecord(offset, kTempEntry, "tagSDevicePowerTempData")) == nullptr) {
                return offset;
            }
            p[0] = degrees < 0 ? 1 : 0;
            double hundredths = std::fabs(static_cast<double>(degrees)) * 100.0;
            bytes::putLE16(p + 1, static_cast<uint16_t>(std::min(hundredths, 65535.0)));
            p[3] = supply;
            p[4] = point;
        }
    }
    if (nextRecord(offset, kZeroGap2, "gap") == nullptr) {
        return offset;
    }
    if ((p = nextRecord(offset, kCountByte, "plugging")) == nullptr) {
        return offset;
    }
    p[0] = m.poweredOnByPlugging ? 1 : 0;
    if ((p = nextRecord(offset, kCountByte, "count")) == nullptr) {
        return offset;
    }
    p[0] = static_cast<uint8_t>(m.powerSupplies.size());
    for (const auto& [id, rec] : m.powerSupplies) {
        if ((p = nextRecord(offset, kSupplyEntry, "tagSDevicePowerNormalData")) == nullptr) {
            return offset;
        }
        p[0] = id;
        p[1] = rec[1];
        p[2] = rec[2];
        p[3] = rec[3];
        bytes::putLE16(p + 4, bytes::getLE16(rec.data() + 4));
        bytes::putLE16(p + 6, bytes::getLE16(rec.data() + 6));
    }
    return finish();
}
