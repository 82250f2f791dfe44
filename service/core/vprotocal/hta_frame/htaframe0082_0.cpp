#include <spdlog/spdlog.h>

#include "core/factory/CObjectFactory.h"
#include "core/loop/CLibevent.h"
#include "core/vprotocal/hta_frame/CHostToArmFrameGroups.h"
#include "module/base/simulator/CDeviceSimulatorHelper.h"
#include "module/og/COutputGroup.h"
#include "module/subBoard/base/CSubBoardDirectory.h"
#include "module/subBoard/previewBoard/CPreviewFrames.h"
#include "runtime/common/CSingleton.h"

namespace {
constexpr size_t kOffKind = 0;
constexpr size_t kOffUploadFlags = 4;
constexpr uint8_t kFlagActiveUpload = 0x01;
constexpr uint8_t kFlagOnlyUploadOther = 0x02;
constexpr uint8_t kAllDisplayModes = 255;

// A preview client starts from nothing: the preview board is given its whole set-up again.
bool isPreviewClient(tagEInterfaceSource kind) {
    return kind == EInterfaceSource_PreviewEcho || kind == EInterfaceSource_PreviewEchoSecond;
}

void resendPreviewSetup() {
    ISubBoardDirectory* device = subBoardDirectory::get();
    COutputGroupManger* groups = device != nullptr ? device->outputGroups() : nullptr;
    CA2FPreviewFrame::setPreviewEchoMode();
    CA2FPreviewFrame::setPreviewSample();
    CAtpFrame::sendPreviewLayout();
    CAtpFrame::sendDisplayMode(kAllDisplayModes);
    CAtpFrame::setPortDisplayMode();
    CAtpFrame::setPortAllLayers();
    CAtpFrame::setPortDisplayLogo();
    CA2FPreviewFrame::setEchoSample(
        groups != nullptr ? groups->getVectorOutputGroup() : std::vector<std::shared_ptr<COutputGroup>>{},
        true);
    CA2FPreviewFrame::setEchoParam();
    CAtpFrame::sendEchoLayout(true);
    CAtpFrame::sendEchoName();
}
}  // namespace

// A TCP host client declares what kind of client it is and whether it wants pushes.
class CHostToArmFrame008200 : public CHostToArmFrame00 {
  public:
    using CHostToArmFrame00::CHostToArmFrame00;

    FrameList localProcess() override {
        const auto kind = static_cast<tagEInterfaceSource>(getDataCopied<uint8_t>(kOffKind));
        const uint8_t flags = getDataCopied<uint8_t>(kOffUploadFlags);
        const uint8_t activeUpload = (flags & kFlagActiveUpload) ? 1 : 0;
        const uint8_t onlyOther = (flags & kFlagOnlyUploadOther) ? 1 : 0;
        bufferevent* bev = m_frame->interface.bev;
        spdlog::info(
            "CHostToArmFrame008200::localProcess object={} ,activeUploadData = {}, bOnlyUploadOtherOject={}, "
            "bev={}",
            static_cast<int>(kind), activeUpload, onlyOther, static_cast<void*>(bev));
        // A connection that is not in the client table (UDP, serial, or already swept) records nothing.
        if (bev != nullptr) {
            CSingleton<CLibevent>::getInstance().setTcpClientSource(bev, kind, activeUpload, onlyOther);
        }
        CDeviceSimulatorHelper* helper = CDeviceSimulatorHelper::current();
        if (isPreviewClient(kind) && helper != nullptr && helper->GetDeviceParamReady()) {
            resendPreviewSetup();
        }
        return {};
    }
};

REGISTER_CLASS_BY_NAME(CHostToArmFrame008200);
