#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <shared_mutex>
#include <string>
#include <utility>
#include <vector>

#include "core/parser/FpgaTimeOutMessage.h"
#include "module/base/paramStore/IBaseStoreParam.h"
#include "module/base/simulator/CAbstractSimulator.h"
#include "module/base/simulator/IFrame0AUpdate.h"
#include "module/subBoard/base/CSubBoardDirectory.h"
#include "module/subBoard/base/CSubBoardSimulator.h"
#include "runtime/common/CSingleton.h"
#include "runtime/messager/SelfMessager.h"
#include "runtime/timer/CTimer1s.h"

class CDeviceSimulatorHelper;
class CDeviceSlotConfig;
class CVoltageMonitor;
class CDDRMonitor;
class IDataToHost;
class ICoreAnswerSource;
class CNetportOrFiberBoardSimulator;
class CNetportSimulator;

// Board changes of one sweep, per board.
using SubBoardChangeMap = std::map<SBoard, SubBoardChangeFlags>;

// The whole processor: the board models in the slots (created, re-used and retired as the FPGA's
// board-status sweeps report boards plugged and pulled), the device data, the monitors and the
// fan duties of the one-second tick. Board models are never deleted while the service runs, so the
// raw pointers the lookups hand out stay valid: a model taken out of use is kept as retired and
// re-used for the next board of its type.
class CDeviceSimulator : public CAbstractSimulator,
                         public CSingleton<CDeviceSimulator>,
                         public IFrame0AUpdate,
                         public ITimer1SEvent,
                         public IBaseStoreParam,
                         public ISubBoardDirectory {
  public:
    static constexpr const char* kStoreFolder = "/data/local/videoProcessor/saveParam";
    static constexpr uint16_t kErrorCodeUnknown = 0xFFFF;
    static constexpr uint16_t kErrorCodeBackBoardOut = 0x0200;
    static constexpr uint16_t kErrorCodeBackBoardIn = 0x0000;
    // Consecutive present frames of a new board that are not yet acted upon.
    static constexpr uint32_t kIgnoredInsertFrames = 3;
    // Record area length at or below which a status frame carries no board.
    static constexpr uint16_t kMinRecordsLen = 24;
    static constexpr uint16_t kFanSlotEven = 8192;
    static constexpr uint16_t kFanSlotOdd = 8193;
    static constexpr std::chrono::seconds kConfigIpRecheck{35};

    struct SOptions {
        // Store root; empty: the device path of kStoreFolder.
        std::string storeRoot;
        // The parts that reach outside the device model: tick attachment, address check and its
        // delayed re-check, the maintenance-program check and the second port's MTU.
        bool startServices = true;
    };

    struct SSlotFrameCnt {
        ESubBoardID boardType = ESubBoardID_None;
        uint32_t count = 0;
    };

    // Where pushes go (the active-upload thread); tests watch them here.
    using PushSink = std::function<void(const std::vector<std::shared_ptr<IDataToHost>>&)>;

    CDeviceSimulator();
    explicit CDeviceSimulator(const SOptions& options);
    ~CDeviceSimulator() override;
    CDeviceSimulator(const CDeviceSimulator&) = delete;
    CDeviceSimulator& operator=(const CDeviceSimulator&) = delete;

    static CDeviceSimulator& getInstance() { return CSingleton<CDeviceSimulator>::getInstance(); }
    // The device model in use: the latest one built and not yet destroyed, else the singleton.
    static CDeviceSimulator& current();
    // The latest device model built and not yet destroyed, or null (no singleton is made).
    static CDeviceSimulator* running();
    // Its device data (never null once a device model exists).
    static CDeviceSimulatorHelper* currentHelper() { return current().getDeviceSimulatorHelper(); }

    std::string name() override { return "DEVICE_SIMULATOR"; }
    void parse(std::shared_ptr<SFrameWrapper>) override {}
    bool paramToJson(nlohmann::json&) override { return true; }
    bool loadParamFromJson(const nlohmann::json&) override { return true; }
    void Timer1SEvent() override;
    void onFrameReceived(std::shared_ptr<SFrameWrapper>) {}
    void Frame0AUpdateData(const std::vector<std::shared_ptr<SFrameWrapper>>& frames) override;

    CDeviceSimulatorHelper* getDeviceSimulatorHelper() const { return m_helper.get(); }
    CDeviceSlotConfig* getSlotConfig() const { return m_slotConfig.get(); }
    CVoltageMonitor* getVoltageMonitor() const { return m_voltageMonitor.get(); }
    CDDRMonitor* getDDRMonitor() const { return m_ddrMonitor.get(); }
    uint16_t getDeviceErrorCode() const { return m_deviceErrorCode.load(); }
    uint64_t getTickCount() const { return m_tickCount.load(); }

    // ---- board models ----
    CSubBoardSimulator* createSubBoardSimulator(uint16_t slot, ESubBoardID type, EBoardSET family,
                                                uint8_t valid);
    bool ReuseSubBoardSimulator(uint16_t slot, ESubBoardID type, EBoardSET family);
    void RemoveSubBoardSimulator(CSubBoardSimulator* board);

    template <class T>
    T getSubBoardSimulator(uint16_t slot, bool onlyAvailable) {
        return getSubBoardSimulator<T>(slot, ESubBoardID_Any, onlyAvailable);
    }
    template <class T>
    T getSubBoardSimulator(uint16_t slot, ESubBoardID type, bool onlyAvailable) {
        for (CSubBoardSimulator* b : activeBoards(onlyAvailable)) {
            if ((slot == kAnySlot || b->GetSlot() == slot) &&
                (type == ESubBoardID_Any || b->GetBoardType() == type)) {
                if (T typed = dynamic_cast<T>(b)) {
                    return typed;
                }
            }
        }
        return nullptr;
    }
    template <class T>
    T getFirstSubBoardSimulator(bool onlyAvailable) {
        return getSubBoardSimulator<T>(kAnySlot, ESubBoardID_Any, onlyAvailable);
    }
    template <class T>
    std::vector<T> getSubBoardSimulators(bool onlyAvailable) {
        std::vector<T> out;
        for (CSubBoardSimulator* b : activeBoards(onlyAvailable)) {
            if (T typed = dynamic_cast<T>(b)) {
                out.push_back(typed);
            }
        }
        return out;
    }
    template <class T>
    std::vector<T> getSubBoardSimulators(const std::vector<SBoard>& keys, bool onlyAvailable) {
        const std::set<SBoard> wanted(keys.begin(), keys.end());
        std::vector<T> out;
        for (CSubBoardSimulator* b : activeBoards(onlyAvailable)) {
            if (wanted.count(b->getBoardKey()) == 0) {
                continue;
            }
            if (T typed = dynamic_cast<T>(b)) {
                out.push_back(typed);
            }
        }
        return out;
    }
    template <class T>
    std::vector<SBoard> getSubBoardSimulatorsKey(bool onlyAvailable) {
        std::vector<SBoard> out;
        for (T b : getSubBoardSimulators<T>(onlyAvailable)) {
            out.push_back(b->getBoardKey());
        }
        return out;
    }
    // The net port with that device-wide index on an available net-port or fibre card, and the
    // card that holds it (with onlyValid, cards that are not valid are passed over).
    CNetportSimulator* getGlobalNetportSimulator(SGlobalPort port, bool onlyValid);
    CNetportOrFiberBoardSimulator* getGlobalNetportFiberBoardSimulator(SGlobalPort port, bool onlyValid);
    std::vector<CSubBoardSimulator*> getRetiredSubBoardSimulators() const;
    std::map<uint16_t, SSlotFrameCnt> getSlotFrameCnt() const { return m_slotFrameCnt; }

    // ---- board-status sweeps (data-manager thread) ----
    SubBoardChangeMap updateDeviceSimulators(const std::vector<std::shared_ptr<SFrameWrapper>>& frames);
    SubBoardChangeMap parseFrame_ex(const std::shared_ptr<SFrameWrapper>& frame);
    SubBoardChangeMap updateSubBoardSimulator(const std::shared_ptr<SFrameWrapper>& frame);
    SubBoardChangeMap onJudgeAndDealBoardPlug(const std::shared_ptr<SFrameWrapper>& frame);
    bool isSlotFrameIgnored(uint16_t slot, ESubBoardID type, bool present);

    // ---- messages ----
    void onBoardHotPlug(const Message::tagSBoardHotPlug& msg);
    // The FPGA frame watchdog fired: queued to the data-manager thread, which owns the board list.
    void onFrame0aTimeOut();
    // The pull-out of every slot card after the watchdog, on the thread that owns the board list.
    void dealFrame0aTimeOut();

    static void detectQrdprocessTools();
    // Runs a task on the thread that handles the sweeps (the data manager's), so that board
    // validity never changes under a sweep; without one installed the task runs at once.
    using BoardThreadExecutor = std::function<void(std::function<void()>)>;
    static void setBoardThreadExecutor(BoardThreadExecutor executor);
    // Where the device model's pushes go (null: the active-upload thread).
    static void setPushSink(PushSink sink);
    // Whether the audio manager's signal switch asks for the audio-port push after each sweep.
    void setAudioSignalSwitch(std::function<bool()> query) { m_audioSignalSwitch = std::move(query); }
    // The audio manager's signal switch (or the query a test set in its place).
    bool audioSignalSwitch() const;

    // ---- ISubBoardDirectory ----
    std::vector<CSubBoardSimulator*> boards(bool onlyAvailable) override {
        return activeBoards(onlyAvailable);
    }
    CDeviceSlotConfig* slotConfig() override { return m_slotConfig.get(); }
    std::optional<std::pair<ESubBoardID, uint32_t>> slotFrameCount(uint16_t slot) override;
    std::string helperStoreDir() override;
    // The output-group manager of the device data.
    COutputGroupManger* outputGroups() override;
    void dealVsyncChange(const BP_EXTBoardOgSyncInfo& info) override;
    CBasicData* basicData() override;

  private:
    std::vector<CSubBoardSimulator*> activeBoards(bool onlyAvailable) const;
    CSubBoardSimulator* findActiveInSlot(uint16_t slot, bool onlyAvailable) const;
    void registerWithMonitors(const SBoard& key);
    void unregisterFromMonitors(const SBoard& key);
    void moveLegacyFolders();
    void addChassisBoards();
    void startServices();
    static void push(const std::vector<std::shared_ptr<IDataToHost>>& pushes);
    static bool runOnBoardThread(std::function<void()> task);

    // Guards message callbacks and queued tasks against a device model that is gone: messages
    // published before the unsubscription are still delivered afterwards.
    struct SAlive {
        std::mutex mutex;
        CDeviceSimulator* self = nullptr;
    };
    template <class F>
    static void ifAlive(const std::shared_ptr<SAlive>& alive, F&& f) {
        std::lock_guard<std::mutex> lock(alive->mutex);
        if (alive->self != nullptr) {
            f(*alive->self);
        }
    }

    SOptions m_options;
    std::shared_ptr<ICoreAnswerSource> m_answerSource;
    std::shared_ptr<SAlive> m_alive = std::make_shared<SAlive>();
    mutable std::shared_mutex m_boardsLock;
    std::vector<CSubBoardSimulator*> m_activeBoards;
    std::vector<CSubBoardSimulator*> m_retiredBoards;
    std::unique_ptr<CDeviceSimulatorHelper> m_helper;
    std::unique_ptr<CDeviceSlotConfig> m_slotConfig;
    std::atomic<uint16_t> m_deviceErrorCode{kErrorCodeUnknown};
    std::atomic<uint64_t> m_tickCount{0};
    // Touched only on the data-manager thread.
    std::map<uint16_t, SSlotFrameCnt> m_slotFrameCnt;
    std::map<uint16_t, bool> m_lastBoardInsertMap;
    std::unique_ptr<CVoltageMonitor> m_voltageMonitor;
    std::unique_ptr<CDDRMonitor> m_ddrMonitor;
    std::function<bool()> m_audioSignalSwitch;
    SMsgObj<Message::tagSBoardHotPlug> m_hotPlugSub;
    SMsgObj<Msg::SFrame0aTimeOut> m_timeOutSub;
    bool m_tickAttached = false;
};
