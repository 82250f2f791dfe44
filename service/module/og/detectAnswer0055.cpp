#include "module/og/CDetect0055.h"

#include "core/factory/CObjectFactory.h"

uint32_t CDetect0055::doDetect() {
    uint32_t offset = 0;
    uint8_t* head = nextRecord(offset, kHeaderSize, "tagSAns0055Head");
    if (head != nullptr) {
        writeBlockHeader(head, m_detectCode, static_cast<uint16_t>(offset));
    }
    return offset;
}

REGISTER_CLASS_BY_NAME(CDetect0055);
REGISTER_CLASS_BY_NAME(CUpload0055);
