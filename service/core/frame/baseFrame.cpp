#include "core/factory/CObjectFactory.h"
#include "core/frame/CBaseFrame.h"
#include "core/interface/CDataManager.h"
#include "runtime/app/CCenterManager.h"

void CBaseFrame::sendToOutput(const std::shared_ptr<SFrameWrapper>& frame) {
    if (!frame) {
        return;
    }
    CDataManager* dm = CCenterManager::getInstance().getDataManager();
    if (dm != nullptr) {
        dm->setOutputFrame(frame);
    }
}

REGISTER_CLASS_BY_NAME(CBaseFrame);
REGISTER_CLASS_BY_NAME(CArmToHostBaseFrame);
REGISTER_CLASS_BY_NAME(CFpgaToArmBaseFrame);
