#pragma once

#include <array>
#include <atomic>
#include <functional>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <shared_mutex>
#include <string>
#include <vector>

#include "module/subBoard/IpBoard/CSubBoardInfoChange.h"
#include "core/frame/SFrameWrapper.h"
#include "models/common/CDifferenceTypeFactory.h"
#include "module/base/paramStore/IBaseStoreParam.h"
#include "module/base/simulator/EDeviceWorkStatus.h"
#include "module/base/simulator/IFrame0AUpdate.h"
#include "module/subBoard/base/SubBoardDefine.h"
#include "runtime/timer/CTimer1s.h"

class CDeviceSimulator;
struct tagSEachBoardTypeAndIdx;
struct BP_EXTBoardOgSyncInfo;

// Output-port counts the processor answers report (eight 32-bit values in this order).
struct SOutputPortCntInfo {
    uint32_t capacity = 0;
    uint32_t inUse = 0;
    uint32_t computed = 0;
    uint32_t minimum = 0;
    uint32_t fiberPorts = 0;
    uint32_t perBoard = 0;
    uint32_t perNetportBoard = 0;
    uint32_t total = 0;
    std::array<uint8_t, 32> bytes() const;
};
class CSecurityData;
class CBasicData;
class CDeviceBootManger;
class CStartupBoardGate;
class CPowerModuleBase;
class CijettySimulator;
class CEventCreator;
class CUpgradeFileProcess;
class CDualMachineHoStandby;
class CArmToFpgaFrame;
class COutputGroupManger;
struct tagSOGLayerVideo;
struct SVibVideoMultiClip;

// Builds, owns, loads and saves the device-wide data objects and keeps the flags that gate the
// service during start-up (the parameter-ready flag opens the save thread). Managers of other
// subsystems join it as they are built.
// Which upgrade flag of a chip's version record GetUpgradeStatus reads.
enum ECheckUpgradeState : uint8_t {
    ECheckUpgradeState_EraseOk = 0,
    ECheckUpgradeState_VerifyDone = 1,
    ECheckUpgradeState_VerifyOk = 2,
    ECheckUpgradeState_Bit1 = 3,
};

class CMonitoringData;

class CDeviceSimulatorHelper : public IFrame0AUpdate, public IBaseStoreParam, public ITimer1SEvent {
  public:
    // Fibre output board types.
    static constexpr uint8_t kFiberBoardIds[] = {146, 150, 151, 152, 153};

    explicit CDeviceSimulatorHelper(CDeviceSimulator* device);
    // Built over a given store root (the device model root's store folder).
    CDeviceSimulatorHelper(CDeviceSimulator* device, const std::string& storeRoot);
    ~CDeviceSimulatorHelper() override;

    // One complete board-status sweep, through the start-up board gate to the device model.
    void Frame0AUpdateData(const std::vector<std::shared_ptr<SFrameWrapper>>& frames) override;

    bool paramToJson(nlohmann::json&) override { return false; }
    bool loadParamFromJson(const nlohmann::json&) override { return false; }
    bool loadParamFromFile(const std::string&) override { return false; }
    // Loads every persisted object in the fixed order; false only when a step threw.
    bool loadParam() override;
    // Writes every persisted object at once; returns the (empty) path of the helper itself.
    std::string saveParam() override;

    // The helper of the running device model (null before it is built and after it is gone).
    static CDeviceSimulatorHelper* current();

    // ---- one-second tick ----
    static constexpr ExecutionPriority kTickPriority = 1;
    // Joins the service's one-second tick (the device model does it when it starts its services).
    void attachTick();
    void detachTick();
    void Timer1SEvent() override;
    void DetectEthernetState();
    void WatchFpgaInterface();
    uint64_t getTickCount() const { return m_tickCount.load(); }

    // ---- chip upgrade flags and factory reset ----
    bool GetUpgradeStatus(uint16_t slot, ESubBoardID boardType, EBoardChipType chipType,
                          SSameTypeChipIdx chipIdx, ECheckUpgradeState state);
    void ClearUpgradeFlag(uint16_t slot, ESubBoardID boardType, EBoardChipType chipType,
                          SSameTypeChipIdx chipIdx);
    // Brings the running device to a neutral state; keepBackups (the fifth value) non-zero keeps
    // the stored parameter backups.
    void restorefactorysettings(int a, int b, int c, int d, int keepBackups, uint16_t value,
                                const tagSInterface& iface);

    CSecurityData* getSecurityData() const { return m_securityData.get(); }
    CBasicData* getBasicData() const { return m_basicData.get(); }
    CUpgradeFileProcess* getUDiskUpgrade() const { return m_uDiskUpgrade.get(); }
    CMonitoringData* getMonitoringData() const { return m_monitoringData.get(); }
    // The IP-camera board reports the start (0) and the end (non-zero) of a camera-list update.
    void dealIpcStatusChange(int done) { m_subBoardInfoChange.dealIpcStatusChange(done != 0); }
    const CSubBoardInfoChange& getSubBoardInfoChange() const { return m_subBoardInfoChange; }
    // The output groups of the device; both names give the same manager.
    COutputGroupManger* getOgManger() const { return m_ogManager.get(); }
    COutputGroupManger* getOgManager() const { return m_ogManager.get(); }
    CDeviceSimulator* getDeviceSimulator() const { return m_device; }
    static EDeviceID getDeviceType();

    // Where answers of the receiving cards go: the channel and connection of the last host that
    // sent a transparent receiving-card command (none before the first one).
    static void setTransparentRcvDestination(EFrameChannelType channel, const tagSInterface& iface);
    static void getTransparentRcvDestination(EFrameChannelType& channel, tagSInterface& iface);

    void SetDeviceParamReady(int bReady);
    bool GetDeviceParamReady() const { return m_deviceParamReady.load(); }
    bool getInitThreadFlag() const { return m_initDone.load(); }
    void setInitThreadRunning() {
        m_initRunning = true;
        m_initDone = false;
    }
    // The parameter initialisation event has finished.
    void onParamInitDone();
    void SetOsdPowerOnDoneStatus(bool done) { m_osdPowerOnDone = done; }
    bool getOsdPowerOnDoneStatus() const { return m_osdPowerOnDone.load(); }

    void setDeviceWorkStatus(EDeviceWorkStatus status, int value);
    bool getDevicesWorkStatus(EDeviceWorkStatus status) const;
    // Sets the status when it is clear, in one step: true when this caller set it.
    bool claimDeviceWorkStatus(EDeviceWorkStatus status);
    uint32_t getDevicesWorkStatusBits() const;

    bool isFiberBoard(uint8_t boardType) const { return m_fiberBoardIds.count(boardType) != 0; }

    // ---- board and port inventory, computed from the device model on each call ----
    static constexpr size_t kBoardCntAndSlotBytes = 18;
    std::set<ESubBoardID> getInputBoardTypes() const;
    std::set<ESubBoardID> getOutputBoardTypes() const;
    std::set<ESubBoardID> getAudioOutputBoardTypes() const;
    std::set<ESubBoardID> getAudioBoardTypes() const;
    int getNetportCntOfNetportBoard() const;
    int getFiberPortSimulatorCnt() const;
    int getNetportCntOfFiberPort() const;
    SOutputPortCntInfo getOutputPortCntInfo() const;
    std::array<uint8_t, kBoardCntAndSlotBytes> getBoardCntAndSlot() const;
    uint8_t GetOutputType() const;
    uint16_t getMaxLayerCnt() const;
    uint16_t getRkChipTemperature() const;
    std::vector<tagSEachBoardTypeAndIdx> GetBoardsIncludeInValid() const;
    std::vector<uint16_t> GetInputSlots() const;
    std::vector<uint16_t> GetOutputSlots() const;
    size_t GetInputSlotCnt() const;
    static bool isSupportDevice(EDeviceID id);
    // Number of output-port areas of the current output group (set by the output groups).
    void setOutputPortAreaCount(std::function<uint32_t()> count) { m_outputPortAreas = std::move(count); }

    // ---- output-group vsync ----
    // Resends the layers of the groups whose vsync changed and pushes their vsync to the host.
    void DealVsyncChange();
    // Hands the back plane's external sync value to each group; always true.
    bool DealVsyncChange(const BP_EXTBoardOgSyncInfo& info);

    // ---- inputs behind layers ----
    // Whether the input port has a signal.
    bool GetVibVideoSourceConnect(uint16_t slot, ESubBoardID boardType, uint8_t portIdx);
    // The rectangle of the source picture the group's layer shows; true when clip was filled.
    bool GetLayerVibVideoClipInfoToFpga(SScreenGroupId group, uint8_t layerIdx, const tagSOGLayerVideo& video,
                                        SVibVideoMultiClip& clip);

    // ---- start-up: steps and progress, board checks, power supplies, web data ----
    CDeviceBootManger* getDeviceBootManger() const { return m_bootManager.get(); }
    CStartupBoardGate* getStartupBoardGate() const { return m_startupGate.get(); }
    // The model's power-supply module (none on a model without one).
    CPowerModuleBase* getPowerModule() const { return m_powerModule.get(); }
    CijettySimulator* getIjettySimulator() const { return m_ijetty.get(); }
    CDualMachineHoStandby* getDualMachineHoStandby() const { return m_hotStandby.get(); }
    // The one builder of ARM-to-FPGA parameter frames.
    CArmToFpgaFrame* getArmToFpgaFrame() const { return m_armToFpgaFrame.get(); }
    // Start-up steps 1 to 3, once per one-second tick.
    void DetectFpgaBoardInfo();
    // The FPGA-side Ethernet interface "eth2" is up and running.
    bool CheckFpgaInterfaceStatus();

  private:
    // Output-port areas of the current output group; 0 without one.
    uint32_t currentGroupOutputPortCnt() const;
    bool m_tickAttached = false;
    // The eth0 running state last reported to the host (one helper per process).
    bool m_ethConnected = false;
    void initStartup();

    std::shared_ptr<CDeviceBootManger> m_bootManager;
    std::shared_ptr<CStartupBoardGate> m_startupGate;
    std::shared_ptr<CPowerModuleBase> m_powerModule;
    std::shared_ptr<CijettySimulator> m_ijetty;
    std::shared_ptr<CEventCreator> m_paramInitCreator;
    std::shared_ptr<CDualMachineHoStandby> m_hotStandby;

    void removeOtherModelFolders(const std::string& storeRoot);

    mutable std::shared_mutex m_workStatusMutex;
    std::map<EDeviceWorkStatus, std::unique_ptr<std::atomic<bool>>> m_workStatus;
    std::set<uint8_t> m_fiberBoardIds;
    CDeviceSimulator* m_device = nullptr;
    std::unique_ptr<CSecurityData> m_securityData;
    std::unique_ptr<CBasicData> m_basicData;
    std::unique_ptr<COutputGroupManger> m_ogManager;
    std::unique_ptr<CArmToFpgaFrame> m_armToFpgaFrame;
    std::unique_ptr<CUpgradeFileProcess> m_uDiskUpgrade;
    std::unique_ptr<CMonitoringData> m_monitoringData;
    CSubBoardInfoChange m_subBoardInfoChange;
    std::atomic<bool> m_deviceParamReady{false};
    std::mutex m_storeMutex;
    std::atomic<uint64_t> m_tickCount{0};
    std::atomic<bool> m_initRunning{false};
    std::atomic<bool> m_initDone{false};
    std::atomic<bool> m_osdPowerOnDone{false};
    std::function<uint32_t()> m_outputPortAreas;
};
