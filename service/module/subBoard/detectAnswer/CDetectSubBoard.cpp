#include "module/subBoard/detectAnswer/CDetectSubBoard.h"

#include <algorithm>

#include "core/factory/CObjectFactory.h"

std::vector<SBoard> CDetectSubBoard::_getSubBoards() {
    std::sort(m_subBoards.begin(), m_subBoards.end());
    m_subBoards.erase(std::unique(m_subBoards.begin(), m_subBoards.end()), m_subBoards.end());
    return m_subBoards;
}

bool CDetectSubBoard::isPushDataEqual(IDataToHost* other) {
    auto* o = dynamic_cast<CDetectSubBoard*>(other);
    if (o == nullptr || o->getClassName() != getClassName()) {
        return false;
    }
    return o->_getSubBoards() == _getSubBoards();
}

// The query forms are reached by name; their records come with the chip and board models (until
// then a query gets an empty answer).
REGISTER_CLASS_BY_NAME(CDetect0062);
REGISTER_CLASS_BY_NAME(CDetect00f0);
REGISTER_CLASS_BY_NAME(CDetect00f1);
REGISTER_CLASS_BY_NAME(CUpload0062);
REGISTER_CLASS_BY_NAME(CUpload00f0);
REGISTER_CLASS_BY_NAME(CUpload00f1);
REGISTER_CLASS_BY_NAME(CUpload0002);
REGISTER_CLASS_BY_NAME(CUpload07d8);
