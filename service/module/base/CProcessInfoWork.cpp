#include "module/base/CProcessInfoWork.h"

#include <typeinfo>

#include "module/base/CProcessBase.h"
#include "runtime/app/CMiscUtils.h"
#include "runtime/common/TypeName.h"
#include "runtime/log/CLog.h"
#include "runtime/worker/CWorkerManager.h"

namespace {
const CWorkerRegistrar<CProcessInfoWork> s_processInfoWorker(APP_EVENT_PROCESS_INFO);
}

void CProcessInfoWork::process(std::shared_ptr<CBaseEvent> event) {
    auto* processEvent = dynamic_cast<CProcessBase*>(event.get());
    if (!processEvent) {
        // Type 8 on an event that is no progress operation: nothing to run.
        spdlog::error("CProcessInfoWork: event of type {} is not a progress operation",
                      event ? static_cast<int32_t>(event->getEventType()) : -1);
        return;
    }
    CMiscUtils::setThreadName(demangledTypeName(typeid(*processEvent)));
    processEvent->updateProcessInfo();
}
