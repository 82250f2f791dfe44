#include "core/interface/CDataManager.h"
#include "core/output/COutputFrames.h"
#include "core/vprotocal/atr_frame/RcvParallelOutput.h"
#include "runtime/app/CCenterManager.h"

void rcvParallelOutput::send(const std::list<std::shared_ptr<SFrameWrapper>>& wrappers) {
    if (CDataManager* dm = CCenterManager::getInstance().getDataManager()) {
        dm->setOutputFrame(
            std::static_pointer_cast<COutputBaseFrame>(std::make_shared<COutputParallelFrame>(wrappers)));
    }
}
