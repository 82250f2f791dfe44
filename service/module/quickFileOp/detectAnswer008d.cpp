#include <algorithm>

#include <spdlog/spdlog.h>

#include "core/factory/CObjectFactory.h"
#include "module/quickFileOp/CDetect008d.h"
#include "platform/ByteOrder.h"

namespace {
constexpr uint8_t kUseShared = 1;
constexpr uint8_t kUseExclusive = 2;
}  // namespace

CQuickFile CDetect008d::getQuickFile() {
    tagUQuickFileFeature feature{};
    if (m_detectData == nullptr) {
        return CQuickFile(EQuickFileType_Invalid, feature);
    }
    std::copy_n(m_detectData + kQueryOffFeature, feature.size(), feature.begin());
    // The type byte is taken as it stands: only type 0 has a file.
    return CQuickFile(static_cast<EQuickFileType>(m_detectData[kQueryOffType]), feature);
}

uint32_t CDetect008d::doDetect() {
    uint32_t offset = 0;
    uint8_t* p = safeGetCastData(offset, kSize);
    if (p == nullptr) {
        spdlog::error("safeGetCastData failed {}", "module/quickFileOp/detectAnswer");
        return 0;
    }
    writeBlockHeader(p, m_detectCode, static_cast<uint16_t>(kSize));
    const CQuickFile file = getQuickFile();
    p[kOffType] = file.getType();
    std::copy(file.getFeature().begin(), file.getFeature().end(), p + kOffFeature);
    if (!file.getFileValid()) {
        return kSize;
    }
    p[kOffExists] = 1;
    auto registry = CQuickFileOp::getInstance();
    const int use = registry->getFileOpInfo(file.getFilePath());
    p[kOffUse] = use == CQuickFileOp::kSharedMark      ? kUseShared
                 : use == CQuickFileOp::kExclusiveMark ? kUseExclusive
                                                       : 0;
    const int crc = registry->getFileCrcInfo(file.getFilePath());
    p[kOffCrc] = crc == EQuickFileCrc_Match      ? (kCrcRecorded | kCrcMatched)
                 : crc == EQuickFileCrc_Mismatch ? kCrcRecorded
                                                 : 0;
    bytes::putLE32(p + kOffSize, static_cast<uint32_t>(file.getFileSize()));
    return kSize;
}

REGISTER_CLASS_BY_NAME(CDetect008d);
