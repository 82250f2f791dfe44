#include "module/subBoard/detectAnswer/CDetect01c5.h"

#include "core/factory/CObjectFactory.h"

REGISTER_CLASS_BY_NAME(CDetect01c5);
REGISTER_CLASS_BY_NAME(CUpload01c5);

uint32_t CDetect01c5::doDetect() {
    uint32_t offset = 0;
    uint8_t* header = nextRecord(offset, IDataToHost::kBlockHeaderSize, "IDataToHost::SAnswerBlockHeader");
    if (header == nullptr) {
        return 0;
    }
    IDataToHost::writeBlockHeader(header, kCode, static_cast<uint16_t>(offset));
    return offset;
}
