#include <spdlog/spdlog.h>

#include "core/factory/CObjectFactory.h"
#include "core/vprotocal/hta_frame/CHostToArmFrameGroups.h"
#include "module/uDisk/CUDiskMng.h"
#include "platform/ByteOrder.h"

namespace {
constexpr size_t kRequestHead = 104;
// The request and the 8-byte backup-export notice, always handed on whole.
constexpr size_t kRequestSize = 112;
constexpr size_t kOffOpType = 0;
constexpr size_t kOffUDisk = 1;
constexpr size_t kOffFileType = 2;
constexpr size_t kOffSubMsgLength = 3;
constexpr size_t kOffPartition = 6;
}  // namespace

// From the device onto a USB disk (parameter export): the USB-disk manager takes the request on a
// thread of its own.
class CHostToArmFrame000302 : public CHostToArmFrame00 {
  public:
    using CHostToArmFrame00::CHostToArmFrame00;

    FrameList localProcess() override {
        const auto head = getDataCopiedVector(kRequestHead, 0);
        spdlog::info("dev2uDisk opType {} : uDisk {}, part {}, fileType {}", head[kOffOpType],
                     head[kOffUDisk], head[kOffPartition], head[kOffFileType]);
        spdlog::info("pDevFile2UDisk->subMsgLen is {}", bytes::getLE16(head.data() + kOffSubMsgLength));
        std::vector<uint8_t> request = getDataCopiedVector(kRequestSize, 0);
        CUDiskMng::handOverDetached(std::move(request), CUDiskMng::EDirection::ToUDisk, m_cmdId,
                                    sourceInterface());
        return {};
    }
};

REGISTER_CLASS_BY_NAME(CHostToArmFrame000302);
