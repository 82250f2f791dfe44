#include "module/base/CProcessBase.h"

#include "core/factory/CObjectFactory.h"
#include "module/base/simulator/CDeviceSimulatorHelper.h"
#include "platform/ByteOrder.h"

REGISTER_CLASS_BY_NAME(CDetect008a);
REGISTER_CLASS_BY_NAME(CUpload008a);

uint32_t CDetect008a::doDetect() {
    uint32_t offset = 0;
    uint8_t* block = nextRecord(offset, kSize, "CDetect008a");
    if (block == nullptr) {
        return 0;
    }
    IDataToHost::writeBlockHeader(block, kCode, static_cast<uint16_t>(kSize));
    bytes::putLE32(block + 8, static_cast<uint32_t>(m_status));
    block[12] = m_group.value;
    bytes::putLE16(block + 14, m_info.state);
    bytes::putLE16(block + 16, m_info.progress);
    return offset;
}

void CProcessBase::activeProgressInfo(EDeviceWorkStatus status, SScreenGroupId group) {
    tagSDeviceWorkProcessInfo info;
    CDeviceSimulatorHelper* helper = CDeviceSimulatorHelper::current();
    if (helper != nullptr && helper->getBasicData() != nullptr) {
        helper->getBasicData()->getDeviceWorkStatusInfo(status, info);
    }
    auto push = CObjectFactory::createSharedPtrObject<CUpload008a>("CUpload008a");
    if (!push) {
        return;
    }
    push->setCmdIDAndInterface(m_cmdId, m_interface);
    push->setProgress(status, group, info);
    IDataToHost::pushSharedPtrToHost({push}, UM_Queued);
}
