#include "core/vprotocal/hta_frame/DeviceNameCommand.h"

#include <spdlog/spdlog.h>

#include "module/base/simulator/CBasicData.h"
#include "module/eventCenter/EventMsgCenterManager.h"

void CDeviceNameCommand::storeName(const std::string& name, const char* logPrefix, bool withNameRecord) {
    CBasicData* basic = basicData();
    if (basic == nullptr) {
        return;
    }
    const std::string oldName = basic->GetDeviceName();
    const bool changed = basic->SetDeviceName(name);
    spdlog::info("{}bChange{} srcName:{}", logPrefix, changed, oldName);
    if (!changed) {
        return;
    }
    if (withNameRecord) {
        pushToHost({"CUpload0060", "CUpload30b1"});
    } else {
        pushToHost({"CUpload0060"});
    }
    saveParams({basic}, false);
    EventMsgCenterManager::getInstance().publishProcessNameChange(oldName, name);
}
