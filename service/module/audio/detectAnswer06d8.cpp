#include "module/audio/CDetect06d8.h"

#include "core/factory/CObjectFactory.h"

uint32_t CDetect06d8::doDetect() {
    uint32_t offset = 0;
    uint8_t* head = nextRecord(offset, kHeaderSize, "tagSAns06d8Head");
    if (head != nullptr) {
        writeBlockHeader(head, m_detectCode, static_cast<uint16_t>(offset));
    }
    return offset;
}

REGISTER_CLASS_BY_NAME(CDetect06d8);
REGISTER_CLASS_BY_NAME(CUpload06d8);
