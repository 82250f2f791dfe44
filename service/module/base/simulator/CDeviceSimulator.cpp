#include "module/base/simulator/CDeviceSimulator.h"

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>

#include <spdlog/spdlog.h>

#include "core/factory/CObjectFactory.h"
#include "utils/file/Cutils.h"
#include "utils/file/ProgramBackup.h"
#include "module/audio/CAudioFunctionManger.h"
#include "core/frame/SFrameWrapper.h"
#include "models/common/CDifferenceTypeFactory.h"
#include "module/base/detectAnswer/detectAnswer.h"
#include "module/base/network/CNetworkUtils.h"
#include "module/base/paramStore/StoreFileOps.h"
#include "module/base/simulator/CDeviceAnswerSource.h"
#include "module/base/simulator/CDeviceSimulatorHelper.h"
#include "module/slotConfig/CDeviceSlotConfig.h"
#include "module/subBoard/CSubBoardFactory.h"
#include "module/subBoard/DDRMonitor/ddrMonitor.h"
#include "module/subBoard/IO/output/CNetportOrFiberBoardSimulator.h"
#include "module/subBoard/backBoard/CBackBoardSimulator.h"
#include "module/subBoard/base/BoardInfoRecord.h"
#include "module/subBoard/detectAnswer/CDetectSubBoard.h"
#include "module/subBoard/frontLight/CFrontLightSimulator.h"
#include "module/subBoard/frontPanel/CFrontPanelSimulator.h"
#include "module/subBoard/mainBoard/CMainBoardSimulator.h"
#include "module/subBoard/voltageMonitor/voltageMonitor.h"
#include "platform/CommandRunner.h"
#include "platform/Clock.h"
#include "platform/DeviceRoot.h"
#include "module/toFpgaFrame/CArmToFpgaFrame.h"
#include "runtime/app/CMiscUtils.h"
#include "runtime/log/CLog.h"
#include "utils/config/CConfigure.h"

#include <thread>

namespace {

constexpr const char* kMaintenanceProgram = "/system/bin/qrdprocessortools";
constexpr const char* kMaintenanceBackup = "/data/local/videoProcessor/qrdprocessortools.backup";
constexpr const char* kMaintenanceProcess = "qrdprocess";
constexpr const char* kLegacyFolders[] = {"outputBoard", "inputBoard", "subBoard"};
const SMsgObjPriority kHotPlugPriority{255, 255};
const SMsgObjPriority kTimeOutPriority{2, 2};
constexpr ExecutionPriority kTickPriority = 1;
constexpr EBoardSET kFrontLightFamily = EBoardSET_FrontLight;
constexpr uint8_t kMtuGpioPattern[] = {0, 1, 1};

std::mutex& executorMutex() {
    static std::mutex m;
    return m;
}

CDeviceSimulator::BoardThreadExecutor& boardThreadExecutor() {
    static CDeviceSimulator::BoardThreadExecutor executor;
    return executor;
}

std::atomic<CDeviceSimulator*>& liveDevice() {
    static std::atomic<CDeviceSimulator*> device{nullptr};
    return device;
}

CDeviceSimulator::PushSink& pushSink() {
    static CDeviceSimulator::PushSink sink;
    return sink;
}

// The board record of a status frame: the first record, bounded by the record area and the bytes
// that actually arrived.
F2A::tagSBoardInfo firstRecord(const SFrameWrapper& frame, uint16_t recordsLen) {
    const size_t have = frame.bufferSize > F2A::SBoardStatusFrame::kRecordsOffset
                            ? static_cast<size_t>(frame.bufferSize) - F2A::SBoardStatusFrame::kRecordsOffset
                            : 0;
    return F2A::tagSBoardInfo(frame.data.get() + F2A::SBoardStatusFrame::kRecordsOffset,
                              std::min<size_t>(have, recordsLen));
}

uint16_t recordsLenOf(const SFrameWrapper& frame) {
    if (!frame.data || frame.bufferSize < F2A::SBoardStatusFrame::kRecordsOffset) {
        return 0;
    }
    return bytes::getLE16(frame.data.get() + F2A::SBoardStatusFrame::kRecordsLenOffset);
}

void mergeInto(SubBoardChangeMap& into, const SubBoardChangeMap& from) {
    for (const auto& [key, flags] : from) {
        into.emplace(key, flags);  // a key already present keeps its first set
    }
}

}  // namespace

// The front light is registered with the device model itself.
static CSubBoardFactory::Register<CFrontLightSimulator> registerCFrontLightSimulator(ESubBoardID_FrontLight,
                                                                                     kFrontLightFamily);

CDeviceSimulator::CDeviceSimulator() : CDeviceSimulator(SOptions{}) {}

CDeviceSimulator::CDeviceSimulator(const SOptions& options) : m_options(options) {
    m_saveDirPath = options.storeRoot.empty() ? platform::devicePath(kStoreFolder) : options.storeRoot;
    storefs::createFolders(m_saveDirPath);
    subBoardDirectory::install(this);

    m_helper = std::make_unique<CDeviceSimulatorHelper>(this, m_saveDirPath);
    moveLegacyFolders();

    m_slotConfig.reset(
        CDifferenceTypeFactory::createDifferenceTypeObj<CDeviceSlotConfig*>("CDeviceSlotConfig"));
    if (m_slotConfig) {
        spdlog::info("m_slotConfig class{}", m_slotConfig->getClassName());
    }

    m_voltageMonitor = std::make_unique<CVoltageMonitor>(this);
    m_ddrMonitor = std::make_unique<CDDRMonitor>(this);
    addChassisBoards();
    for (const SBoard& b :
         {SBoard(kFrontPanelSlot, ESubBoardID_FrontPanel), SBoard(kMainBoardSlot, ESubBoardID_MainBoard),
          SBoard(kFrontLightSlot, ESubBoardID_FrontLight)}) {
        m_voltageMonitor->RegisterBoard(b);
    }

    m_deviceErrorCode = kErrorCodeUnknown;
    m_alive->self = this;
    m_hotPlugSub = SMsgObj<Message::tagSBoardHotPlug>(
        kHotPlugPriority, this, [alive = m_alive](Message::tagSBoardHotPlug& m) {
            ifAlive(alive, [&m](CDeviceSimulator& d) { d.onBoardHotPlug(m); });
        });
    SelfMessager::subcribeObj<Message::tagSBoardHotPlug>(Message::BOARD_HOT_PLUG_MSG, m_hotPlugSub);
    spdlog::info("CDeviceSimulator subcribeObj<SBoardHotPlug> {}", Message::BOARD_HOT_PLUG_MSG);
    m_timeOutSub =
        SMsgObj<Msg::SFrame0aTimeOut>(kTimeOutPriority, this, [alive = m_alive](Msg::SFrame0aTimeOut&) {
            ifAlive(alive, [](CDeviceSimulator& d) { d.onFrame0aTimeOut(); });
        });
    SelfMessager::subcribeObj<Msg::SFrame0aTimeOut>(m_timeOutSub);

    liveDevice().store(this);
    m_answerSource = std::make_shared<CDeviceAnswerSource>(m_helper.get());
    setCoreAnswerSource(m_answerSource);
    if (options.startServices) {
        startServices();
    }
}

bool CDeviceSimulator::audioSignalSwitch() const {
    if (m_audioSignalSwitch) {
        return m_audioSignalSwitch();
    }
    CAudioFunctionManger* audio = m_helper ? m_helper->getAudioManger() : nullptr;
    return audio != nullptr && audio->getAudioSignalSwitch();
}

CDeviceSimulator* CDeviceSimulator::running() {
    return liveDevice().load();
}

CDeviceSimulator& CDeviceSimulator::current() {
    CDeviceSimulator* d = liveDevice().load();
    return d != nullptr ? *d : getInstance();
}

CDeviceSimulator::~CDeviceSimulator() {
    CDeviceSimulator* self = this;
    liveDevice().compare_exchange_strong(self, nullptr);
    {
        std::lock_guard<std::mutex> lock(m_alive->mutex);
        m_alive->self = nullptr;
    }
    if (coreAnswerSource() == m_answerSource) {
        setCoreAnswerSource(nullptr);
    }
    if (m_tickAttached) {
        CSingleton<CTimer1s>::getInstance().DetachReceiver(this);
    }
    SelfMessager::unSubscribe<Message::tagSBoardHotPlug>(Message::BOARD_HOT_PLUG_MSG, m_hotPlugSub);
    SelfMessager::unSubscribe<Msg::SFrame0aTimeOut>(SMsgDefaultTopic<Msg::SFrame0aTimeOut>::topic(),
                                                    m_timeOutSub);
    m_voltageMonitor.reset();
    m_ddrMonitor.reset();
    m_helper.reset();
    std::set<CSubBoardSimulator*> all;
    {
        std::unique_lock<std::shared_mutex> lock(m_boardsLock);
        all.insert(m_activeBoards.begin(), m_activeBoards.end());
        all.insert(m_retiredBoards.begin(), m_retiredBoards.end());
        m_activeBoards.clear();
        m_retiredBoards.clear();
    }
    if (subBoardDirectory::get() == this) {
        subBoardDirectory::install(nullptr);
    }
    for (CSubBoardSimulator* b : all) {
        delete b;
    }
}

void CDeviceSimulator::addChassisBoards() {
    std::vector<CSubBoardSimulator*> chassis;
    chassis.push_back(
        new CFrontPanelSimulator(kFrontPanelSlot, ESubBoardID_FrontPanel, EBoardSET_FrontPanel, 0, this));
    chassis.push_back(
        new CMainBoardSimulator(kMainBoardSlot, ESubBoardID_MainBoard, EBoardSET_MainBoard, 1, this));
    chassis.push_back(
        new CFrontLightSimulator(kFrontLightSlot, ESubBoardID_FrontLight, EBoardSET_FrontLight, 1, this));
    std::unique_lock<std::shared_mutex> lock(m_boardsLock);
    m_activeBoards.insert(m_activeBoards.end(), chassis.begin(), chassis.end());
}

void CDeviceSimulator::moveLegacyFolders() {
    namespace fs = std::filesystem;
    const std::string root = CConfigure().getSaveProcessorParamPath();
    for (const char* name : kLegacyFolders) {
        const std::string from = root + "/" + name;
        if (!storefs::isFolder(from)) {
            continue;
        }
        const std::string to = m_helper->getStoreDir() + "/" + name;
        std::error_code ec;
        fs::create_directories(to, ec);
        fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
        // The old folder may hold the only copy: it goes only when the whole copy succeeded.
        if (ec) {
            spdlog::error("CDeviceSimulator legacy folder {} not moved: {}", from, ec.message());
            continue;
        }
        storefs::removeFolder(from);
    }
}

void CDeviceSimulator::startServices() {
    CMainBoardSimulator* main = getSubBoardSimulator<CMainBoardSimulator*>(kMainBoardSlot, false);
    if (main != nullptr) {
        const auto gpio = main->getNowGPIO();
        if (gpio == std::vector<uint8_t>(std::begin(kMtuGpioPattern), std::end(kMtuGpioPattern))) {
            platform::commandRunner().run({"ifconfig", "eth2", "mtu", "5000"});
        }
    }
    detectQrdprocessTools();
    if (!CNetworkUtils::IsConfigIp("eth0")) {
        CNetworkUtils::SetDefalutIpAddress();
    }
    std::thread([] {
        CMiscUtils::setThreadName("waitConfigIp");
        platform::clock().sleepFor(kConfigIpRecheck);
        if (!CNetworkUtils::IsConfigIp("eth0")) {
            CNetworkUtils::SetDefalutIpAddress();
        }
    }).detach();
    auto& tick = CSingleton<CTimer1s>::getInstance();
    tick.AttachReceiver(this, kTickPriority);
    if (m_helper) {
        m_helper->attachTick();
    }
    tick.StartTimer();
    m_tickAttached = true;
}

void CDeviceSimulator::detectQrdprocessTools() {
    const std::string program = platform::devicePath(kMaintenanceProgram);
    const std::string backup = platform::devicePath(kMaintenanceBackup);
    if (!storefs::isRegularFile(program) && storefs::isRegularFile(backup)) {
        platform::commandRunner().run({"mount", "-o", "rw,remount", "/dev/root", "/"});
        // Only the maintenance process itself, by its exact name.
        Cutils::killPorcess(kMaintenanceProcess);
        // A backup is only installed while it still has the checksum it was saved with.
        if (!programBackup::recover(backup, program)) {
            spdlog::error("detectQrdprocessTools: {} not restored from {}", program, backup);
        }
    }
    // A program needs no write bit for everyone to run.
    ::chmod(program.c_str(), 0755);
}

void CDeviceSimulator::setBoardThreadExecutor(BoardThreadExecutor executor) {
    std::lock_guard<std::mutex> lock(executorMutex());
    boardThreadExecutor() = std::move(executor);
}

bool CDeviceSimulator::runOnBoardThread(std::function<void()> task) {
    BoardThreadExecutor executor;
    {
        std::lock_guard<std::mutex> lock(executorMutex());
        executor = boardThreadExecutor();
    }
    if (!executor) {
        return false;
    }
    executor(std::move(task));
    return true;
}

void CDeviceSimulator::setPushSink(PushSink sink) {
    pushSink() = std::move(sink);
}

void CDeviceSimulator::push(const std::vector<std::shared_ptr<IDataToHost>>& pushes) {
    std::vector<std::shared_ptr<IDataToHost>> present;
    for (const auto& p : pushes) {
        if (p) {
            present.push_back(p);
        }
    }
    if (present.empty()) {
        return;
    }
    if (pushSink()) {
        pushSink()(present);
        return;
    }
    IDataToHost::pushSharedPtrToHost(present, UM_Queued);
}

// ---------------------------------------------------------------------------------------------
// Board lists

std::vector<CSubBoardSimulator*> CDeviceSimulator::activeBoards(bool onlyAvailable) const {
    std::shared_lock<std::shared_mutex> lock(m_boardsLock);
    std::vector<CSubBoardSimulator*> out;
    out.reserve(m_activeBoards.size());
    for (CSubBoardSimulator* b : m_activeBoards) {
        if (!onlyAvailable || b->isBoardAvailable()) {
            out.push_back(b);
        }
    }
    return out;
}

CNetportSimulator* CDeviceSimulator::getGlobalNetportSimulator(SGlobalPort port, bool onlyValid) {
    return CNetportOrFiberBoardSimulator::findGlobalNetport(activeBoards(true), port, onlyValid).second;
}

CNetportOrFiberBoardSimulator* CDeviceSimulator::getGlobalNetportFiberBoardSimulator(SGlobalPort port,
                                                                                     bool onlyValid) {
    return CNetportOrFiberBoardSimulator::findGlobalNetport(activeBoards(true), port, onlyValid).first;
}

std::vector<CSubBoardSimulator*> CDeviceSimulator::getRetiredSubBoardSimulators() const {
    std::shared_lock<std::shared_mutex> lock(m_boardsLock);
    return m_retiredBoards;
}

CSubBoardSimulator* CDeviceSimulator::findActiveInSlot(uint16_t slot, bool onlyAvailable) const {
    return const_cast<CDeviceSimulator*>(this)->getSubBoardSimulator<CSubBoardSimulator*>(slot,
                                                                                          onlyAvailable);
}

void CDeviceSimulator::registerWithMonitors(const SBoard& key) {
    m_voltageMonitor->RegisterBoard(key);
    m_ddrMonitor->RegisterBoard(key);
}

void CDeviceSimulator::unregisterFromMonitors(const SBoard& key) {
    m_voltageMonitor->UnregisterBoard(key);
    m_ddrMonitor->UnregisterBoard(key);
}

CSubBoardSimulator* CDeviceSimulator::createSubBoardSimulator(uint16_t slot, ESubBoardID type,
                                                              EBoardSET family, uint8_t valid) {
    if (ReuseSubBoardSimulator(slot, type, family)) {
        return getSubBoardSimulator<CSubBoardSimulator*>(slot, type, false);
    }
    CSubBoardSimulator* board = CSubBoardFactory::createSubBoardObj(slot, type, family, valid, this);
    if (board == nullptr) {
        board = CSubBoardFactory::createSubBoardObj(CDeviceSimulatorHelper::getDeviceType(), slot, type,
                                                    family, valid, this);
    }
    if (board == nullptr) {
        return nullptr;
    }
    const EBoardSET set = board->GetBoardSet();
    board->SetBoardKey(slot, type, set, valid);
    board->checkSlot();
    spdlog::info("{} boardClass={}, slot={}, boardType={}, flag={}", "createSubBoardSimulator",
                 static_cast<int>(set), slot, static_cast<int>(type), valid);
    {
        std::unique_lock<std::shared_mutex> lock(m_boardsLock);
        m_activeBoards.push_back(board);
    }
    registerWithMonitors(board->getBoardKey());
    return board;
}

bool CDeviceSimulator::ReuseSubBoardSimulator(uint16_t slot, ESubBoardID type, EBoardSET family) {
    if (slot == kMainBoardSlot) {
        return false;
    }
    CSubBoardSimulator* board = nullptr;
    {
        std::unique_lock<std::shared_mutex> lock(m_boardsLock);
        for (CSubBoardSimulator* b : m_retiredBoards) {
            if (b->GetBoardType() == type) {
                board = b;
                break;
            }
        }
    }
    if (board == nullptr) {
        return false;
    }
    board->SetBoardKey(slot, type, family, 1);
    board->checkSlot();
    board->updateSavePath();
    board->init();
    {
        std::unique_lock<std::shared_mutex> lock(m_boardsLock);
        m_activeBoards.push_back(board);
        m_retiredBoards.erase(std::find(m_retiredBoards.begin(), m_retiredBoards.end(), board));
    }
    registerWithMonitors(SBoard(slot, type));
    return true;
}

void CDeviceSimulator::RemoveSubBoardSimulator(CSubBoardSimulator* board) {
    if (board == nullptr) {
        return;
    }
    bool moved = false;
    {
        std::unique_lock<std::shared_mutex> lock(m_boardsLock);
        auto it = std::find(m_activeBoards.begin(), m_activeBoards.end(), board);
        if (it != m_activeBoards.end() && board->GetSlot() != kMainBoardSlot) {
            m_activeBoards.erase(it);
            m_retiredBoards.push_back(board);
            moved = true;
        }
    }
    if (moved) {
        unregisterFromMonitors(board->getBoardKey());
    }
}

// ---------------------------------------------------------------------------------------------
// Board-status sweeps

void CDeviceSimulator::Frame0AUpdateData(const std::vector<std::shared_ptr<SFrameWrapper>>& frames) {
    updateDeviceSimulators(frames);
    if (audioSignalSwitch()) {
        push({CObjectFactory::createSharedPtrObject<IDataToHost>("CUpload08d8")});
    }
}

SubBoardChangeMap CDeviceSimulator::updateDeviceSimulators(
    const std::vector<std::shared_ptr<SFrameWrapper>>& frames) {
    SubBoardChangeMap result;
    for (const auto& frame : frames) {
        if (!frame) {
            continue;
        }
        mergeInto(result, parseFrame_ex(frame));
        if (frame->data) {
            m_voltageMonitor->parseFrame(frame->data.get(), static_cast<size_t>(frame->bufferSize));
        }
        m_ddrMonitor->parseFrame(frame);
    }
    return result;
}

SubBoardChangeMap CDeviceSimulator::parseFrame_ex(const std::shared_ptr<SFrameWrapper>& frame) {
    return updateSubBoardSimulator(frame);
}

SubBoardChangeMap CDeviceSimulator::updateSubBoardSimulator(const std::shared_ptr<SFrameWrapper>& frame) {
    SubBoardChangeMap result;
    const uint16_t recordsLen = recordsLenOf(*frame);
    if (recordsLen <= kMinRecordsLen) {
        return result;
    }
    result = onJudgeAndDealBoardPlug(frame);
    const F2A::tagSBoardInfo record = firstRecord(*frame, recordsLen);
    CSubBoardSimulator* board = findActiveInSlot(record.slot(), true);
    if (board == nullptr) {
        return result;
    }
    const SubBoardChangeFlags flags = board->updateAllData(frame);
    auto& entry = result[board->getBoardKey()];
    entry.insert(flags.begin(), flags.end());

    const auto errors = board->getErrorCode();
    const auto pushes = board->getPushObjs();
    if (errors.empty()) {
        push(pushes);
        board->clearPushObjs();
    } else if (!pushes.empty() && !flags.empty()) {
        spdlog::info(
            "CDeviceSimulator::updateSubBoardSimulator !pSubBoard->getErrorCode().empty() && "
            "!pSubBoard->getPushObjs().empty() slot{}",
            board->GetSlot());
        auto info = CObjectFactory::createSharedPtrObject<IDataToHost>("CUpload0062");
        auto versions = CObjectFactory::createSharedPtrObject<IDataToHost>("CUpload00f0");
        if (auto* list = dynamic_cast<CDetectSubBoard*>(versions.get())) {
            list->setSubBoards({board->getBoardKey()});
        }
        push({info, versions});
    }
    return result;
}

SubBoardChangeMap CDeviceSimulator::onJudgeAndDealBoardPlug(const std::shared_ptr<SFrameWrapper>& frame) {
    SubBoardChangeMap result;
    const F2A::tagSBoardInfo record = firstRecord(*frame, recordsLenOf(*frame));
    const uint16_t slot = record.slot();
    const ESubBoardID type = record.boardType();
    const bool present = record.present();
    if (slot == kMainBoardSlot) {
        return result;
    }
    if (isSlotFrameIgnored(slot, type, present)) {
        return result;
    }
    CSubBoardSimulator* board = findActiveInSlot(slot, false);
    const bool inserted = present && type != ESubBoardID_None;
    bool logInsert = false;
    bool logPullOut = false;

    if (!inserted) {
        if (board != nullptr && board->isBoardValid()) {
            if (board->SetBoardValid(0)) {
                CLog::app_info("pSubBoard->pullOut slot{} board{}", board->GetSlot(),
                               static_cast<int>(board->GetBoardType()));
                board->pullOut();
            }
            result[board->getBoardKey()].insert(ESubBoardChangeFlag_PullOut);
            logPullOut = true;
        }
    } else if (board != nullptr && board->GetBoardType() == type) {
        board->SetBoardKey(slot, type, EBoardSET_None, 1);
    } else if (board != nullptr) {
        RemoveSubBoardSimulator(board);
        createSubBoardSimulator(slot, type, EBoardSET_None, 1);
        spdlog::info("{}: 01", "onJudgeAndDealBoardPlug");
        logInsert = true;
    } else {
        if (createSubBoardSimulator(slot, type, EBoardSET_None, 1) != nullptr) {
            result[SBoard(slot, type)].insert(ESubBoardChangeFlag_Started);
            logInsert = true;
        }
    }

    auto last = m_lastBoardInsertMap.find(slot);
    if (last != m_lastBoardInsertMap.end()) {
        if (last->second != inserted) {
            last->second = inserted;
            if (inserted && board != nullptr) {
                result[board->getBoardKey()].insert(ESubBoardChangeFlag_Started);
                logInsert = true;
            }
        }
    } else {
        m_lastBoardInsertMap.emplace(slot, inserted);
    }

    if (logInsert) {
        CLog::app_info("{}: board insert,slot = {},boardType = {},chipIdx = {},boardSet = {}",
                       "onJudgeAndDealBoardPlug", slot, static_cast<int>(type),
                       static_cast<int>(record.u8(F2A::tagSBoardInfo::kChipIdxOffset)), 0);
    }
    if (logPullOut) {
        CLog::app_info("{}: board pullout,slot = {},boardType = {},chipIdx = {},boardSet = {}",
                       "onJudgeAndDealBoardPlug", slot, static_cast<int>(type),
                       static_cast<int>(record.u8(F2A::tagSBoardInfo::kChipIdxOffset)), 0);
    }
    return result;
}

bool CDeviceSimulator::isSlotFrameIgnored(uint16_t slot, ESubBoardID type, bool present) {
    uint32_t count = 0;
    auto it = m_slotFrameCnt.find(slot);
    if (it != m_slotFrameCnt.end() && it->second.boardType == type) {
        count = it->second.count;
    }
    if (type != ESubBoardID_None && present) {
        ++count;
    }
    m_slotFrameCnt[slot] = SSlotFrameCnt{type, count};
    const bool ignored = count >= 1 && count <= kIgnoredInsertFrames;
    if (ignored) {
        CLog::dev_info("isSlotFrameIgnored:slot={},boardType={}, frameCount={}", slot, static_cast<int>(type),
                       count);
    }
    return ignored;
}

std::optional<std::pair<ESubBoardID, uint32_t>> CDeviceSimulator::slotFrameCount(uint16_t slot) {
    auto it = m_slotFrameCnt.find(slot);
    if (it == m_slotFrameCnt.end()) {
        return std::nullopt;
    }
    return std::make_pair(it->second.boardType, it->second.count);
}

std::string CDeviceSimulator::helperStoreDir() {
    return m_helper ? m_helper->getStoreDir() : m_saveDirPath;
}

COutputGroupManger* CDeviceSimulator::outputGroups() {
    return m_helper ? m_helper->getOgManger() : nullptr;
}

CBasicData* CDeviceSimulator::basicData() {
    return m_helper ? m_helper->getBasicData() : nullptr;
}

void CDeviceSimulator::dealVsyncChange(const BP_EXTBoardOgSyncInfo& info) {
    if (m_helper) {
        m_helper->DealVsyncChange(info);
    }
}

// ---------------------------------------------------------------------------------------------
// Messages and the tick

void CDeviceSimulator::onBoardHotPlug(const Message::tagSBoardHotPlug& msg) {
    const auto boards = msg.boards;
    for (const auto& [key, change] : boards) {
        if (change.boardSet != EBoardSET_BackBoard) {
            continue;
        }
        if (change.flags.count(ESubBoardChangeFlag_PullOut) != 0) {
            spdlog::warn("BackBoard pullOut");
            m_deviceErrorCode = kErrorCodeBackBoardOut;
        } else if (change.flags.count(ESubBoardChangeFlag_Started) != 0) {
            spdlog::warn("BackBoard insert");
            m_deviceErrorCode = kErrorCodeBackBoardIn;
        }
    }
}

void CDeviceSimulator::onFrame0aTimeOut() {
    // The message arrives on the delivery thread; the boards' valid flags and pull-outs belong to
    // the thread that handles the sweeps, so the work is queued there.
    auto alive = m_alive;
    if (!runOnBoardThread([alive] { ifAlive(alive, [](CDeviceSimulator& d) { d.dealFrame0aTimeOut(); }); })) {
        dealFrame0aTimeOut();
    }
}

void CDeviceSimulator::dealFrame0aTimeOut() {
    CBackBoardSimulator* back = getFirstSubBoardSimulator<CBackBoardSimulator*>(false);
    if (back == nullptr) {
        return;
    }
    push({CObjectFactory::createSharedPtrObject<IDataToHost>("CUpload01b0")});
    back->SetBoardValid(0);
    back->pullOut();
    for (CSubBoardSimulator* b : getSubBoardSimulators<CSubBoardSimulator*>(true)) {
        const ESubBoardID t = b->GetBoardType();
        if (b == back || t == ESubBoardID_MainBoard || t == ESubBoardID_FrontLight ||
            t == ESubBoardID_FrontPanel) {
            continue;
        }
        b->pullOut();
    }
}

void CDeviceSimulator::Timer1SEvent() {
    m_tickCount.fetch_add(1);
    if (CDeviceSimulatorHelper::getDeviceType() == EDeviceID_Sorrine) {
        CBackBoardSimulator* back = getFirstSubBoardSimulator<CBackBoardSimulator*>(true);
        if (back != nullptr) {
            if (back->GetSettingMode() == 1) {
                back->sendFanHeartBeat();
            } else {
                back->sendFanCtrlInfo2Fpga();
            }
        }
        return;
    }
    if (!CArmToFpgaFrame::m_PauseDetectBoards.load()) {
        CArmToFpgaFrame::detectFanCtrlBoardInfo();
    }
}
