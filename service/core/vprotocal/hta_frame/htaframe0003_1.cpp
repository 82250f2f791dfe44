#include <spdlog/spdlog.h>

#include "core/factory/CObjectFactory.h"
#include "core/vprotocal/hta_frame/CHostToArmFrameGroups.h"
#include "module/uDisk/CUDiskMng.h"
#include "platform/ByteOrder.h"

namespace {
constexpr size_t kHeadSize = 24;
constexpr size_t kOffFileType = 0;
constexpr size_t kOffUDisk = 1;
constexpr size_t kOffFileIndex = 2;
constexpr size_t kOffOpType = 3;
constexpr size_t kOffSubMsgLength = 4;
constexpr size_t kOffPartition = 6;
}  // namespace

// From a USB disk into the device (parameter import, upgrade files): the USB-disk manager takes
// the request on a thread of its own.
class CHostToArmFrame000301 : public CHostToArmFrame00 {
  public:
    using CHostToArmFrame00::CHostToArmFrame00;

    FrameList localProcess() override {
        const auto head = getDataCopiedVector(kHeadSize, 0);
        spdlog::info("uDisk2Dev opType {} : uDisk {}, part {}, fileType {}, fileIdx {}", head[kOffOpType],
                     head[kOffUDisk], head[kOffPartition], head[kOffFileType], head[kOffFileIndex]);
        const uint16_t subMsgLength = bytes::getLE16(head.data() + kOffSubMsgLength);
        std::vector<uint8_t> request = getDataCopiedVector(kHeadSize + subMsgLength, 0);
        CUDiskMng::handOverDetached(std::move(request), CUDiskMng::EDirection::ToDevice, m_cmdId,
                                    sourceInterface());
        return {};
    }
};

REGISTER_CLASS_BY_NAME(CHostToArmFrame000301);
