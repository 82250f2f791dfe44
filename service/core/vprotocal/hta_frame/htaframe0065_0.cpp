#include <algorithm>
#include <set>

#include "core/factory/CObjectFactory.h"
#include "core/vprotocal/hta_frame/CHostToArmFrameGroups.h"
#include "module/base/simulator/CBasicData.h"
#include "module/base/simulator/CDeviceSimulatorHelper.h"
#include "module/og/COutputGroup.h"
#include "module/subBoard/base/CSubBoardDirectory.h"
#include "module/toFpgaFrame/CArmToFpgaFrame.h"

namespace {
constexpr size_t kOffFrequency = 3;
constexpr size_t kOffWidth = 5;
constexpr size_t kOffHeight = 7;
constexpr size_t kOffFlag = 9;
constexpr size_t kOffEdid = 13;
// The FPGA parameter kind of the device output EDID.
constexpr EFpgaParam kOutputEdidKind = static_cast<EFpgaParam>(17);
}  // namespace

// The device output EDID: sent to every output group and pushed to the hosts when it changed.
class CHostToArmFrame006500 : public CHostToArmFrame00 {
  public:
    using CHostToArmFrame00::CHostToArmFrame00;

    FrameList localProcess() override {
        logFrame();
        CBasicData* basic = basicData();
        if (basic == nullptr) {
            return {};
        }
        tagSDeviceEDID edid;
        edid.freq = getDataCopied<uint16_t>(kOffFrequency);
        edid.width = getDataCopied<uint16_t>(kOffWidth);
        edid.height = getDataCopied<uint16_t>(kOffHeight);
        edid.flag = getDataCopied<uint16_t>(kOffFlag);
        const auto bytes = getDataCopiedVector(edid.data.size(), kOffEdid);
        std::copy(bytes.begin(), bytes.end(), edid.data.begin());
        if (!basic->SetDeviceOutputEdid(edid)) {
            return {};
        }
        COutputGroupManger* groups =
            subBoardDirectory::get() != nullptr ? subBoardDirectory::get()->outputGroups() : nullptr;
        if (CArmToFpgaFrame* fpga = fpgaFrames()) {
            fpga->SetParamToFpga({kOutputEdidKind},
                                 groups != nullptr ? groups->getVectorOutputGroup()
                                                   : std::vector<std::shared_ptr<COutputGroup>>{},
                                 false);
        }
        pushToHost({"CUpload006b"});
        // The record would otherwise reach its file only with some later save of the device data.
        saveParams({basic}, false);
        return {};
    }
};

REGISTER_CLASS_BY_NAME(CHostToArmFrame006500);
