#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <shared_mutex>
#include <string>
#include <utility>
#include <vector>

#include "module/base/paramStore/IBaseStoreParam.h"
#include "module/base/upgrade/FirmwarePack.h"
#include "module/subBoard/base/BoardInfoRecord.h"
#include "module/subBoard/base/CBaseBoard.h"
#include "runtime/messager/SelfMessager.h"
#include "runtime/worker/CBaseEvent.h"

class CDeviceSimulator;
class CDeviceSlotConfig;
class CFwUpgradeBase;
class IDataToHost;
struct SFrameWrapper;
struct tagSInterface;

namespace Msg {
struct SFactoryReset;
}

namespace Message {
// Topic of the board hot-plug message.
inline constexpr const char* BOARD_HOT_PLUG_MSG = "board_hot_plug";

// What changed on which boards; slot cards publish one entry at a time.
struct tagSBoardHotPlug {
    struct SChangeFlag {
        SubBoardChangeFlags flags;
        EBoardSET boardSet = EBoardSET_None;
    };
    std::map<SBoard, SChangeFlag> boards;
};
}  // namespace Message

// Base of every board model that sits in a slot and is reported by the FPGA board-status
// frames. It persists the board's parameters in its own file, keeps its error codes (guarded by
// a reader/writer lock), collects the pushes to the host and announces insertion and removal.
class CSubBoardSimulator : public CBaseBoard, public CEventCreator, public IBaseStoreParam {
  public:
    struct SUpgradeItem {
        tagSFirmwarePack* pack = nullptr;
        std::shared_ptr<CFwUpgradeBase> event;
        SRkUpgradeProcessor target;
    };
    using ChipsByLink = std::map<BetweenArmAndFpga1, std::map<ESubBoardID, std::set<SAllChipIdx>>>;
    using PushList = std::vector<std::shared_ptr<IDataToHost>>;

    // Frames a slot may be counted before missing versions or links become faults.
    static constexpr uint32_t kStartWindowFrames = 60;
    // Frames between two time-out lines of a board that never became ready.
    static constexpr int32_t kErrorFrameLogPeriod = 60;

    CSubBoardSimulator(uint16_t slot, ESubBoardID type, EBoardSET family, uint8_t valid,
                       CDeviceSimulator* owner);
    ~CSubBoardSimulator() override;

    CDeviceSimulator* getDev() const { return m_dev; }

    bool startDone() override;
    void pullOut() override;
    bool isBoardValid() override;

    virtual void onFactoryResetCallBack();
    virtual void updateSavePath();
    bool paramToJson(nlohmann::json& value) override;
    bool loadParamFromJson(const nlohmann::json& value) override;
    bool loadParam() override;
    std::string saveParam() override;
    virtual void init() {}
    virtual void resetChip(SAllChipIdx idx);
    virtual ChipsByLink getChipSimulators(BetweenArmAndFpga1 kind);
    virtual EUnpackStatus matchFirmwarePack(tagSFirmwarePack* pack);
    virtual bool isSupportUpgrade(ESubBoardID packBoardType) { return packBoardType == GetBoardType(); }
    virtual std::vector<SUpgradeItem> creatChipUpgradeEvent(const std::vector<SRkUpgradeProcessor>& targets,
                                                            uint16_t param, tagSInterface& iface,
                                                            CEventCreator* creator);
    // The items creatChipUpgradeEvent would create, without touching the board's upgrade lists.
    std::vector<SUpgradeItem> previewChipUpgradeEvents(const std::vector<SRkUpgradeProcessor>& targets,
                                                       uint16_t param, tagSInterface& iface,
                                                       CEventCreator* creator);
    void eventDone(std::shared_ptr<CBaseEvent> event) override;
    virtual bool allChipUpgradeEventDone(std::shared_ptr<CBaseEvent> event,
                                         std::vector<SRkUpgradeProcessor>& completed);
    virtual std::vector<SRkUpgradeProcessor> selectOwnerUpgradeItmes(
        const std::vector<SRkUpgradeProcessor>& targets);
    virtual void updateChips(const F2A::tagSBoardInfo& record) {}
    virtual bool updateTemperature(const F2A::tagSBoardInfo& record);
    virtual bool updateBoardVersion(const F2A::tagSBoardInfo& record);
    virtual bool checkSlot();
    virtual SubBoardChangeFlags updateAllData(const std::shared_ptr<SFrameWrapper>& frame);
    virtual bool addPushObjs(const std::shared_ptr<IDataToHost>& push);
    virtual SubBoardChangeFlags updateSingle(const F2A::tagSBoardInfo& record);
    virtual uint8_t checkChipData(const F2A::tagSBoardInfo& record);
    virtual bool checkFpgaPhyLink(const F2A::tagSBoardInfo& record) { return false; }

    // The whole update of one frame's bytes (the frame wrapper form calls it).
    SubBoardChangeFlags updateAllData(const uint8_t* frame, size_t size);

    void firmwarePackReuse(const std::vector<SAllChipIdx>& chips);
    std::vector<std::shared_ptr<CFwUpgradeBase>> getChipUpgradeEvents() const;
    std::vector<SRkUpgradeProcessor> getCompleteUpgrades() const { return m_copmleteUpgradeVct; }

    bool addErrorCode(EBoardErrorCode code);
    bool removeErrorCode(EBoardErrorCode code);
    void clearAllErrorCode();
    std::set<EBoardErrorCode> getErrorCode() const;
    bool hasErrorCode() const;

    PushList getPushObjs() const { return m_pushObjs; }
    void clearPushObjs() { m_pushObjs.clear(); }

    bool getInputAudioSupport() const { return m_inputAudioSupport != 0; }
    bool getVideoOutputAudioSupport() const { return m_videoOutputAudioSupport != 0; }
    int32_t getErrorFrameCnt() const { return m_errorFrameCnt; }

    // Board-kind predicates.
    static bool isUnsharedBandwidthBoardType(ESubBoardID type);
    static bool isIpInputBoard(ESubBoardID type);
    static bool isVideoOutputBoard(ESubBoardID type);
    static uint8_t getVideoEdidType(EVideoPortType portType, uint8_t flag);
    static uint8_t TransFpgaPortSpeedToSoftwareNeed(ESubBoardID boardType, EVideoPortType portType,
                                                    uint8_t speed);

  protected:
    // What the device model knows about this board's slot; overridable so a board can be
    // exercised on its own.
    virtual CDeviceSlotConfig* slotConfig() const;
    // Board type last counted in this slot and its frame count, when the slot is counted.
    virtual std::optional<std::pair<ESubBoardID, uint32_t>> slotFrameCount() const;
    // Folder of the device data of the running model.
    virtual std::string helperStoreDir() const;

    void updateSavePathAndDir();
    // The chip's version record as a board-status record gives it.
    tagSEachFpgaVersion versionRecordFrom(const F2A::tagSBoardInfo& record);
    // The status recorded for a pack on any chip of the board, first chip first.
    std::optional<EUnpackStatus> recordedPackStatus(const tagSFirmwarePack* pack) const;
    // Builds a push of the class, for this board when it reports a board list.
    std::shared_ptr<IDataToHost> makeBoardPush(const char* className, bool withBoardList) const;
    // Queues 0062 then 00F0 (for this board) on the pending list.
    void queueInfoPushes();
    // Hands 0062 then 00F0 (for this board) straight to the host channel.
    void sendInfoPushesNow();
    void publishHotPlug(uint16_t keySlot, const SubBoardChangeFlags& flags);

    CDeviceSimulator* m_dev;
    std::vector<SUpgradeItem> m_upgradeItems;
    std::vector<SRkUpgradeProcessor> m_copmleteUpgradeVct;
    std::set<EBoardErrorCode> m_errorCodes;
    mutable std::shared_mutex m_errorLock;
    std::set<EBoardTag> m_tags;
    uint8_t m_inputAudioSupport = 0;
    uint8_t m_videoOutputAudioSupport = 0;
    PushList m_pushObjs;

  private:
    SMsgObj<Msg::SFactoryReset> m_factoryResetSub;
};
