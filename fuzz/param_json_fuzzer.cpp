// Parameter files as they may lie on the device's storage: any text, parsed as the store parses
// its files and handed to the readers of the stored objects (basic data with input groups and
// bindings, network settings, security data). A text that does not parse is what the store
// quarantines; the readers never see it.
#include <nlohmann/json.hpp>

#include "FuzzService.h"
#include "module/base/simulator/CBasicData.h"
#include "module/base/simulator/CDeviceSimulator.h"
#include "module/base/simulator/CDeviceSimulatorHelper.h"
#include "module/base/simulator/CSecurityData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzservice::init();
    nlohmann::json value = nlohmann::json::parse(data, data + size, nullptr, false);
    if (value.is_discarded()) {
        return 0;
    }
    CDeviceSimulatorHelper* helper = CDeviceSimulator::current().getDeviceSimulatorHelper();
    for (IBaseStoreParam* object : {static_cast<IBaseStoreParam*>(helper->getBasicData()),
                                    static_cast<IBaseStoreParam*>(helper->getSecurityData())}) {
        if (object != nullptr) {
            object->loadParamFromJson(value);
        }
    }
    fuzzservice::inputDone();
    return 0;
}
