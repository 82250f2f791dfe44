// The device data's part in the start-up: the boot manager, the board checks that gate the
// board-status sweeps, the power-supply module and the web data, built with the helper.
#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include <spdlog/spdlog.h>

#include "module/base/simulator/CDeviceSimulator.h"
#include "module/base/simulator/CDeviceSimulatorHelper.h"
#include "module/base/simulator/CStartupBoardGate.h"
#include "module/base/simulator/CijettySimulator.h"
#include "module/audio/CAudioFunctionManger.h"
#include "module/dualMachine/CDualMachineHoStandby.h"
#include "module/paramBackup/CUDiskMng.h"
#include "module/progressInfo/CDeviceBootManger.h"
#include "module/subBoard/IO/CIOBoardSimluator.h"
#include "module/subBoard/backBoard/CBackBoardSimulator.h"
#include "module/subBoard/base/CSubBoardDirectory.h"
#include "module/subBoard/powerSupply/CPowerModuleBase.h"
#include "module/toFpgaFrame/CArmToFpgaFrame.h"
#include "platform/DeviceRoot.h"
#include "runtime/app/CCenterManager.h"
#include "runtime/worker/CWorkerManager.h"

namespace {

constexpr const char* kFpgaInterface = "eth2";

// Tells the helper when the parameter initialisation has finished (the pool calls it on the
// thread that ran the worker).
class CParamInitCreator : public CEventCreator {
  public:
    explicit CParamInitCreator(CDeviceSimulatorHelper* helper) : m_helper(helper) {}
    void eventDone(std::shared_ptr<CBaseEvent>) override { m_helper->onParamInitDone(); }

  private:
    CDeviceSimulatorHelper* m_helper;
};

}  // namespace

void CDeviceSimulatorHelper::initStartup() {
    m_bootManager = std::make_shared<CDeviceBootManger>();
    m_paramInitCreator = std::make_shared<CParamInitCreator>(this);

    CStartupBoardGate::SHooks hooks;
    hooks.forwardSweep = [this](const CStartupBoardGate::Sweep& sweep) {
        if (m_device != nullptr) {
            m_device->Frame0AUpdateData(sweep);
        }
    };
    hooks.fpgaInterfaceUp = [this] { return CheckFpgaInterfaceStatus(); };
    hooks.backBoardReady = [] {
        CBackBoardSimulator* back = subBoardDirectory::first<CBackBoardSimulator*>(true);
        return std::make_pair(back != nullptr, back != nullptr && back->isReady());
    };
    hooks.ioBoardsReady = [] {
        auto boards = subBoardDirectory::all<CIOBoardSimluator*>(true);
        size_t ready = 0;
        for (CIOBoardSimluator* b : boards) {
            ready += b->isReady() ? 1 : 0;
        }
        return std::make_pair(ready, boards.size());
    };
    hooks.dealVsyncChange = [this] { DealVsyncChange(); };
    hooks.startupWorkActive = [this] { return getDevicesWorkStatus(EDeviceWorkStatus_Startup); };
    hooks.queueParamInit = [this] {
        setInitThreadRunning();
        CWorkerManager* workers = CCenterManager::getInstance().getWorkerManager();
        try {
            if (workers == nullptr ||
                !workers->run(std::make_shared<CBaseEvent>(APP_EVENT_PARAM_INIT, m_paramInitCreator.get()),
                              EVENT_RUN_ASYNC)) {
                spdlog::error("CDeviceSimulatorHelper: parameter initialisation could not be queued");
            }
        } catch (const std::exception& e) {
            spdlog::error("CDeviceSimulatorHelper: parameter initialisation not queued: {}", e.what());
        }
    };
    m_startupGate = std::make_shared<CStartupBoardGate>(*m_bootManager, std::move(hooks));

    m_powerModule.reset(CDifferenceTypeFactory::createDifferenceTypeObj<CPowerModuleBase*>("CPowerModule"));
    if (m_powerModule) {
        m_powerModule->setDeviceSimulatorHelper(this);
        m_powerModule->setStoreRoot(m_saveDirPath);
    }
    m_ijetty = std::make_shared<CijettySimulator>(this, m_saveDirPath);
    m_hotStandby = std::make_shared<CDualMachineHoStandby>();
    m_audioManager = std::make_shared<CAudioFunctionManger>();
    m_uDiskMng = std::make_shared<CUDiskMng>(m_basicData.get());
}

void CDeviceSimulatorHelper::DetectFpgaBoardInfo() {
    m_startupGate->DetectFpgaBoardInfo();
}

bool CDeviceSimulatorHelper::CheckFpgaInterfaceStatus() {
    constexpr short kUpAndRunning = IFF_UP | IFF_RUNNING;
    if (platform::isEmulated()) {
        // The emulated FPGA's link is there as soon as the service has it open.
        return true;
    }
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        std::perror("ioctl");
        return false;
    }
    ifreq request{};
    std::strncpy(request.ifr_name, kFpgaInterface, IFNAMSIZ - 1);
    const bool ok = ::ioctl(fd, SIOCGIFFLAGS, &request) == 0;
    if (!ok) {
        std::perror("ioctl");
    }
    ::close(fd);
    return ok && (request.ifr_flags & kUpAndRunning) == kUpAndRunning;
}
