#include "module/subBoard/mainBoard/CMainBoardSimulator.h"

#include <netinet/in.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include <spdlog/spdlog.h>

#include "core/channel/CIICBase.h"
#include "core/factory/CObjectFactory.h"
#include "core/frame/SFrameWrapper.h"
#include "core/interface/CDataManager.h"
#include "core/loop/CLibevent.h"
#include "core/loop/CUdpServer.h"
#include "module/base/detectAnswer/CoreDetectAnswers.h"
#include "module/base/simulator/CDeviceSimulatorHelper.h"
#include "module/base/upgrade/CFwUpgradeBase.h"
#include "module/progressInfo/CDeviceBootManger.h"
#include "module/subBoard/IO/input/CInputPortSimulator.h"
#include "module/subBoard/IO/input/CVideoSource.h"
#include "module/subBoard/base/CSubBoardDirectory.h"
#include "module/subBoard/CSubBoardFactory.h"
#include "module/subBoard/detectAnswer/CDetectSubBoard.h"
#include "module/subBoard/frontPanel/CFrontPanelSimulator.h"
#include "module/subBoard/mainBoard/CRkToArmPowerFrame.h"
#include "module/subBoard/powerSupply/CPowerModuleBase.h"
#include "module/toFpgaFrame/CArmToFpgaFrame.h"
#include "platform/ByteOrder.h"
#include "platform/Clock.h"
#include "platform/CommandRunner.h"
#include "platform/DeviceRoot.h"
#include "runtime/app/BuildInfo.h"
#include "runtime/app/CCenterManager.h"
#include "runtime/common/CSingleton.h"
#include "utils/device/CGpioOpt.h"
#include "utils/device/it6805.h"
#include "utils/file/Cutils.h"

namespace {

// Version of this program as the main board's chips 1 and 2 report it.
constexpr uint8_t g_ARM_VERSION_H = g_MAIN_VERSION;
constexpr uint8_t g_ARM_VERSION_L = g_SUB_VERSION;
constexpr uint16_t g_ARM_SVN_VERSION = 1061;
constexpr uint16_t g_PCB_COMPATIBLE_SET_NUM = 1;
constexpr uint8_t g_PCB_VERSION = 1;
constexpr size_t kGitShortLen = 8;
// Version-record constants of the main board's chips (their meaning is the host's).
constexpr uint32_t kVersionAddress = 5120;
constexpr uint8_t kGitVersionFlag = 0x02;
constexpr uint8_t kSvnVersionFlag = 0x01;

constexpr uint8_t kPcbRevision4 = 4;
constexpr uint8_t kPcbRevision5 = 5;
const std::vector<uint8_t> kGpioRevision4 = {0, 0, 1};
const std::vector<uint8_t> kGpioRevision5 = {0, 1, 1};

// Temperature sign codes of the main board's own readings.
constexpr uint8_t kTempPositive = 1;
constexpr uint8_t kTempNotPositive = 3;
constexpr size_t kThermalReadBytes = 10;
constexpr int kThermalDivisor = 10;

// The main FPGA's video record: the reported port count, then 96 bytes per port.
constexpr size_t kVideoInfoSize = 464;
constexpr size_t kVideoInfoCopyMax = 459;
constexpr size_t kVideoInfoMinLen = 459;
constexpr size_t kPortDataSize = 96;
constexpr EVideoPortType kHdmi20In = static_cast<EVideoPortType>(32);
constexpr size_t kPortSignalByte = 29;
constexpr size_t kPortWidth = 40;
constexpr size_t kPortHeight = 38;
constexpr size_t kPortClockCount = 30;
constexpr size_t kPortColourByte = 42;
constexpr size_t kPortHdrByte = 59;
constexpr size_t kSignalInfoSize = 32;
constexpr float kFrameClockHz = 125000000.0f;

// ARM-chip status packet: a 24-byte FPGA-to-ARM header and one 32-byte board record.
constexpr size_t kArmPacketSize = 56;
constexpr size_t kArmHeaderSize = 24;
constexpr uint8_t kCmdBoardStatus = 0x0A;
constexpr uint16_t kArmHeaderWord14 = 40;
constexpr uint16_t kArmRecordsLen = 32;

constexpr std::chrono::seconds kFpgaResetPulse{2};
constexpr std::chrono::seconds kLookupPause{1};
constexpr std::chrono::seconds kPowerOffPause{5};
constexpr std::chrono::milliseconds kThreadPassPause{50};
constexpr uint32_t kPassesPerConfig = 20;

const std::vector<std::string> kDisplayProps[] = {
    {"setprop", "persist.vendor.resolution.aux", "1920x1080@60-1920-2008-2052-2200-1080-1084-1089-1125-5"},
    {"setprop", "vendor.display.timeline", "2"},
};

std::mutex g_gpioMutex;
std::optional<std::vector<uint8_t>> g_gpio;
// The device root the levels were read under: another root is another device.
std::string g_gpioRoot;

uint16_t maintenancePort() {
    const char* env = std::getenv(CMainBoardSimulator::kMaintenancePortEnv);
    if (env != nullptr) {
        char* end = nullptr;
        const long v = std::strtol(env, &end, 10);
        if (end != env && *end == '\0' && v > 0 && v <= 0xFFFF) {
            return static_cast<uint16_t>(v);
        }
    }
    return CMainBoardSimulator::kMaintenancePort;
}

bool isPcbWithArmChip(uint8_t pcb) {
    return pcb == kPcbRevision4 || pcb == kPcbRevision5;
}

}  // namespace

CMainBoardSimulator::CMainBoardSimulator(uint16_t slot, ESubBoardID type, EBoardSET family, uint8_t valid,
                                         CDeviceSimulator* owner)
    : CInputBoardSimulator(slot, type, family, valid, owner), IBaseThread("CMainBoardSimulator") {
    setSlotMatch(true);
    if (m_hdmiInputEnabled.load()) {
        m_maxPortCnt = 1;
        startThread();
    }
    SetBoardKey(slot, type, family, 1);
    std::map<SAllChipIdx, EBoardChipType> chips = {{SAllChipIdx(kChipFpga), EBoardChipType_FPGA},
                                                   {SAllChipIdx(kChipProgram), EBoardChipType_ARM},
                                                   {SAllChipIdx(kChipWeb), EBoardChipType_ARM}};
    if (hasPowerController()) {
        chips[SAllChipIdx(kChipArm)] = EBoardChipType_ARM;
    }
    InitChipSimulators(chips);
    spdlog::info("CMainBoardSimulator::CMainBoardSimulator m_chipsSimluatorMap size{}",
                 m_chipsSimluatorMap.size());
    writeInitialRecords();
}

CMainBoardSimulator::~CMainBoardSimulator() {
    notifyAndWaitThreadStop();
}

void CMainBoardSimulator::writeInitialRecords() {
    std::lock_guard<std::recursive_mutex> lock(m_boardMutex);
    const int temperature = GetRkChipTemperature();
    const uint8_t pcb = getNowPCBVersion();
    std::string git = buildinfo::gitCommit();
    git = git.substr(0, std::min(git.size(), kGitShortLen));
    for (uint8_t idx : {kChipProgram, kChipWeb, kChipFpga}) {
        const auto key = getSameTypeChipIdx(SAllChipIdx(idx));
        tagSEachFpgaVersion v;
        v.chipType = key.first;
        v.allChipIdx = idx;
        v.sameTypeChipIdx = key.second.getValue();
        v.versionAddress = kVersionAddress;
        if (idx == kChipProgram) {
            v.version16 = pcb;
            v.pcbVersion = pcb;
            v.reserved[0] = kGitVersionFlag;
            v.reserved[4] = 1;
            v.valid = 1;
            v.text = git;
        } else if (idx == kChipWeb) {
            v.version16 = g_PCB_COMPATIBLE_SET_NUM;
            v.pcbVersion = g_PCB_VERSION;
            v.reserved[0] = kSvnVersionFlag;
        } else {
            v.version16 = 1;
            v.pcbVersion = 1;
        }
        if (idx != kChipFpga) {
            v.majorVersion = g_ARM_VERSION_H;
            v.minorVersion = g_ARM_VERSION_L;
            v.field10 = g_ARM_SVN_VERSION;
        }
        UpdateChipVersionInfo(v);
        storeTemperature(key.first, idx, key.second.getValue(), temperature);
    }
}

void CMainBoardSimulator::storeTemperature(EBoardChipType type, uint8_t allChipIdx, uint8_t sameTypeIdx,
                                           int value) {
    tagSBoardTempChipInfo t;
    t.chipType = type;
    t.allChipIdx = allChipIdx;
    t.sameTypeChipIdx = sameTypeIdx;
    t.flags = value >= 1 ? kTempPositive : kTempNotPositive;
    t.temperature = static_cast<uint16_t>(std::min(std::abs(value), 0xFFFF));
    UpdateChipTempInfo(t);
}

// ---------------------------------------------------------------------------------------------
// Identity and sensors

std::vector<uint8_t> CMainBoardSimulator::getNowGPIO() {
    std::lock_guard<std::mutex> lock(g_gpioMutex);
    if (!g_gpio || g_gpioRoot != platform::deviceRoot()) {
        g_gpioRoot = platform::deviceRoot();
        std::vector<uint8_t> levels;
        for (int line : kIdGpioLines) {
            const int level = CGpioOpt::Get(line);
            levels.push_back(static_cast<uint8_t>(level > 0 ? 1 : 0));
        }
        g_gpio = levels;
    }
    return *g_gpio;
}

uint8_t CMainBoardSimulator::getNowPCBVersion() {
    const auto gpio = getNowGPIO();
    if (gpio == kGpioRevision4) {
        return kPcbRevision4;
    }
    if (gpio == kGpioRevision5) {
        return kPcbRevision5;
    }
    return 0;
}

bool CMainBoardSimulator::hasPowerController() {
    return isPcbWithArmChip(getNowPCBVersion());
}

void CMainBoardSimulator::resetGPIOForTest() {
    std::lock_guard<std::mutex> lock(g_gpioMutex);
    g_gpio.reset();
}

int CMainBoardSimulator::GetRkChipTemperature() {
    std::ifstream in(platform::devicePath(kRkThermalZone), std::ios::binary);
    if (!in) {
        spdlog::warn("GetRkChipTemperature open file fail");
        return 0;
    }
    char buf[kThermalReadBytes + 1] = {};
    in.read(buf, kThermalReadBytes);
    if (in.gcount() <= 0) {
        spdlog::warn("GetRkChipTemperature read file fail");
        return 0;
    }
    // The kernel gives thousandths of a degree; the host takes hundredths.
    const long value = std::strtol(buf, nullptr, 10);
    return static_cast<int>(value / kThermalDivisor);
}

// ---------------------------------------------------------------------------------------------
// Board-status records

std::vector<tagSEachFpgaVersion> CMainBoardSimulator::GetChipVersionInfos(bool onlyValid) {
    std::lock_guard<std::recursive_mutex> lock(m_boardMutex);
    return CInputBoardSimulator::GetChipVersionInfos(onlyValid);
}

std::vector<tagSBoardTempChipInfo> CMainBoardSimulator::GetChipTempInfoInfos(bool onlyValid) {
    std::lock_guard<std::recursive_mutex> lock(m_boardMutex);
    return CInputBoardSimulator::GetChipTempInfoInfos(onlyValid);
}

bool CMainBoardSimulator::updateTemperature(const F2A::tagSBoardInfo& record) {
    if (record.boardType() == ESubBoardID_None || !record.present() || record.boardType() != GetBoardType()) {
        return false;
    }
    std::lock_guard<std::recursive_mutex> lock(m_boardMutex);
    CInputBoardSimulator::updateTemperature(record);
    const auto program = getSameTypeChipIdx(SAllChipIdx(kChipProgram));
    storeTemperature(program.first, kChipProgram, program.second.getValue(), GetRkChipTemperature());
    auto reading = GetChipTempInfo(SAllChipIdx(kChipProgram));
    if (!reading) {
        return false;
    }
    const auto web = getSameTypeChipIdx(SAllChipIdx(kChipWeb));
    tagSBoardTempChipInfo copy = *reading;
    copy.chipType = web.first;
    copy.allChipIdx = kChipWeb;
    copy.sameTypeChipIdx = web.second.getValue();
    UpdateChipTempInfo(copy);
    // The front panel has no sensor of its own: it shows the SoC's.
    auto* panel = subBoardDirectory::first<CFrontPanelSimulator*>(true);
    if (panel != nullptr && panel->GetChipSimluator(SAllChipIdx(0)) != nullptr) {
        tagSBoardTempChipInfo forPanel = *reading;
        forPanel.chipType = EBoardChipType_ARM;
        forPanel.allChipIdx = 0;
        forPanel.sameTypeChipIdx = 0;
        panel->UpdateChipTempInfo(forPanel);
    }
    return false;
}

bool CMainBoardSimulator::updateBoardVersion(const F2A::tagSBoardInfo& record) {
    if (record.boardType() == ESubBoardID_None || !record.present() || record.boardType() != GetBoardType()) {
        return false;
    }
    const tagSEachFpgaVersion v = versionRecordFrom(record);
    bool changed = false;
    {
        std::lock_guard<std::recursive_mutex> lock(m_boardMutex);
        changed = UpdateChipVersionInfo(v);
    }
    if (changed) {
        runDisplayProps();
    }
    return changed;
}

void CMainBoardSimulator::runDisplayProps() {
    for (const auto& argv : kDisplayProps) {
        platform::commandRunner().run(argv);
    }
}

SubBoardChangeFlags CMainBoardSimulator::updateVideoInfo(const F2A::tagSBoardInfo& record) {
    SubBoardChangeFlags result;
    if (record.boardType() == ESubBoardID_None || !record.present()) {
        spdlog::error("CMainBoardSimulator::updateVideoInfo ESubBoardID::eInvalid");
        return result;
    }
    if (record.boardType() != GetBoardType() || !(record.chipIdx() == SAllChipIdx(kChipFpga))) {
        return result;
    }
    const size_t dataLen = record.len() == F2A::tagSBoardInfo::kCommonSize ? 0 : record.videoInfoLen();
    if (dataLen < kVideoInfoMinLen) {
        ASSERT_PRINTF("");
        return result;
    }
    // The record's own length bounds the copy, whatever its data-length field says.
    std::array<uint8_t, kVideoInfoSize> info{};
    const size_t have =
        record.len() > F2A::tagSBoardInfo::kCommonSize ? record.len() - F2A::tagSBoardInfo::kCommonSize : 0;
    const size_t n = std::min(have, kVideoInfoCopyMax);
    for (size_t i = 0; i < n; ++i) {
        info[i] = record.u8(F2A::tagSBoardInfo::kCommonSize + i);
    }
    const uint8_t reported = info[0];
    const uint8_t maxPorts = m_maxPortCnt.load();
    if (maxPorts != 0 && maxPorts < reported) {
        spdlog::error("CMainBoardSimulator::updateVideoInfo portCnt error {}", maxPorts);
        return result;
    }
    for (uint8_t i = 0; i < m_maxPortCnt.load() && i < reported; ++i) {
        if (kPortDataSize * (i + 1u) > info.size()) {
            break;
        }
        const uint8_t* port = info.data() + kPortDataSize * i;
        auto* model = getPortSimulator<CInputPortSimulator*>(SAllChipIdx(kChipFpga), SFpgaChipPort(i));
        if (model == nullptr) {
            model = createPortSimulator<CInputPortSimulator>(kHdmi20In, SAllChipIdx(kChipFpga),
                                                             SFpgaChipPort(i), this);
            spdlog::info("CMainBoardSimulator CreateInputPortSimulator(EVideoPortType::E_HDMI2p0In, i, i)");
        }
        CVideoSource* source = model->getVideoSource();
        if (source == nullptr) {
            continue;
        }
        std::vector<uint8_t> signal(kSignalInfoSize, 0);
        signal[0] = port[kPortSignalByte] & 0x01u;
        signal[1] = 1;
        bytes::putLE16(signal.data() + 7, bytes::getLE16(port + kPortWidth));
        bytes::putLE16(signal.data() + 9, bytes::getLE16(port + kPortHeight));
        const uint32_t clocks = bytes::getLE32(port + kPortClockCount);
        const float rate =
            clocks == 0 ? 0.0f : (kFrameClockHz / static_cast<float>(clocks) + 0.005f) * 100.0f;
        uint32_t rateBits = 0;
        std::memcpy(&rateBits, &rate, sizeof(rateBits));
        bytes::putLE32(signal.data() + 15, rateBits);
        signal[19] =
            static_cast<uint8_t>((port[kPortColourByte] & 0x1Fu) | ((port[kPortHdrByte] & 0x01u) << 5));
        if (source->GetSignalInfo() != signal) {
            source->SetSignalInfo(signal);
            result.insert(VIDEO_INFO);
        }
    }
    return result;
}

void CMainBoardSimulator::updateAllPortIdx() {
    for (CAbstractPortSimulator* p : flattenedPorts()) {
        p->setPortIdxToBoard(p->GetPortIdxToChip().getValue());
    }
}

bool CMainBoardSimulator::checkSlot() {
    if (GetSlot() == kMainBoardSlot) {
        return removeErrorCode(EBoardErrorCode_SlotMismatch);
    }
    return addErrorCode(EBoardErrorCode_SlotMismatch);
}

// ---------------------------------------------------------------------------------------------
// The power microcontroller

void CMainBoardSimulator::detectArmChipInfo() {
    if (!m_armChipDetectEnabled.load()) {
        return;
    }
    auto frame = std::make_shared<SFrameWrapper>();
    uint8_t* p = frame->allocate(kArmPacketSize);
    p[0] = 2;
    bytes::putLE16(p + 1, kMainBoardSlot);
    p[6] = ESubBoardID_MainBoard;
    bytes::putLE16(p + 14, kArmHeaderWord14);
    p[16] = kCmdBoardStatus;
    p[17] = 1;
    p[18] = 0;
    bytes::putLE16(p + 22, kArmRecordsLen);
    uint8_t* record = p + kArmHeaderSize;
    // A chip that does not answer has nothing to report this second.
    if (CSingleton<CIIC7>::getInstance().ReadByte(kArmChipAddress8, kArmChipStatusRegister, record,
                                                  kArmChipRecordSize) != 0) {
        spdlog::warn("CMainBoardSimulator::detectArmChipInfo the power controller does not answer");
        return;
    }
    bytes::putLE16(record + F2A::tagSBoardInfo::kLenOffset, static_cast<uint16_t>(kArmChipRecordSize));
    bytes::putLE16(record + F2A::tagSBoardInfo::kSlotOffset, kMainBoardSlot);
    record[F2A::tagSBoardInfo::kStatusOffset] |= 0x01u;
    record[F2A::tagSBoardInfo::kBoardTypeOffset] = ESubBoardID_MainBoard;
    record[F2A::tagSBoardInfo::kChipIdxOffset] = kChipArm;
    bytes::putLE16(record + F2A::tagSBoardInfo::kVideoInfoLenOffset, 0);
    frame->channelType = FrameChannelType_ARM_IIC7;
    frame->slot = kMainBoardSlot;
    frame->boardType = ESubBoardID_MainBoard;
    if (CDataManager* dm = CCenterManager::getInstance().getDataManager()) {
        dm->setInputFrame(frame);
    }
}

// ---------------------------------------------------------------------------------------------
// Upgrades and resets

EUnpackStatus CMainBoardSimulator::matchFirmwarePack(tagSFirmwarePack* pack) {
    spdlog::info("CSubBoardSimulator::isValidFirmwarePack boardType {}", static_cast<int>(GetBoardType()));
    if (pack == nullptr) {
        return E_ProgramTypeMisMatch;
    }
    std::lock_guard<std::recursive_mutex> lock(m_boardMutex);
    const EBoardChipType type = CFwFileUnpack::chipTypeParse(pack->chipType);
    CChipSimulator* chip = GetChipSimluator(type, SSameTypeChipIdx(pack->chipIdx));
    if (chip == nullptr || chip->GetChipVersionInfo() == nullptr) {
        return E_ProgramTypeMisMatch;
    }
    const tagSEachFpgaVersion* v = chip->GetChipVersionInfo();
    if (type == EBoardChipType_FPGA && v->length + v->lengthRemainder != pack->header.dataLen) {
        spdlog::error("upgradeLength{} firmwarePack->header.dataLen{}", v->length + v->lengthRemainder,
                      pack->header.dataLen);
        chip->SetChipFirmwarePackStatus(E_DataLengthMisMatch, pack);
        return E_DataLengthMisMatch;
    }
    chip->SetChipFirmwarePackStatus(E_UnpackSuccess, pack);
    if (auto recorded = recordedPackStatus(pack)) {
        return *recorded;
    }
    spdlog::warn("item->SetChipFirmwarePackStatus(EUnpackStatus::E_ProgramTypeMisMatch,firmwarePack); {}",
                 __LINE__);
    return E_ProgramTypeMisMatch;
}

void CMainBoardSimulator::eventDone(std::shared_ptr<CBaseEvent> event) {
    std::vector<SRkUpgradeProcessor> completed;
    if (!allChipUpgradeEventDone(event, completed)) {
        return;
    }
    std::thread([completed]() mutable {
        platform::clock().sleepFor(std::chrono::seconds(1));
        auto program = std::find_if(completed.begin(), completed.end(), [](const SRkUpgradeProcessor& p) {
            return p.allChipIdx == SAllChipIdx(kChipProgram);
        });
        if (program != completed.end()) {
            std::rotate(program, program + 1, completed.end());
        }
        for (const auto& p : completed) {
            spdlog::info("CMainBoardSimulator::eventDone program_index {}", p.programIdx.getValue());
        }
    }).detach();
}

void CMainBoardSimulator::resetFpga() {
    CGpioOpt::gpioSet(kFpgaResetGpio, false);
    platform::clock().sleepFor(kFpgaResetPulse);
    CGpioOpt::gpioSet(kFpgaResetGpio, true);
}

void CMainBoardSimulator::resetChip(SAllChipIdx idx) {
    spdlog::info("CSubBoardSimulator::resetChip; {}", __LINE__);
    {
        std::lock_guard<std::recursive_mutex> lock(m_boardMutex);
        if (CChipSimulator* chip = GetChipSimluator(idx)) {
            if (tagSEachFpgaVersion* v = chip->GetChipVersionInfo()) {
                spdlog::info("CSubBoardSimulator::resetChip {}", __LINE__);
                tagSEachFpgaVersion cleared;
                cleared.chipType = v->chipType;
                cleared.allChipIdx = v->allChipIdx;
                cleared.sameTypeChipIdx = v->sameTypeChipIdx;
                *v = cleared;
            }
        }
    }
    if (idx == SAllChipIdx(kChipFpga)) {
        resetFpga();
    } else if (idx == SAllChipIdx(kChipProgram)) {
        notifyQrdProcessorTools(kUpgradeDoneText);
    } else if (idx == SAllChipIdx(kChipWeb)) {
        if (std::filesystem::exists(platform::devicePath(kWebUpgradeScript))) {
            spdlog::info("CMainBoardSimulator::eventDone fs::exists(WEB_PROGRAM_PACKAGE_UPDATESH_PATH)");
            std::thread([this] { runWebInstall(); }).join();
        }
    }
}

void CMainBoardSimulator::runWebInstall() {
    platform::commandRunner().run({"sh", platform::devicePath(kWebUpgradeScript)});
    if (CDeviceSimulatorHelper* helper = CDeviceSimulatorHelper::current()) {
        helper->setDeviceWorkStatus(EDeviceWorkStatus_Startup, 0);
        helper->setDeviceWorkStatus(EDeviceWorkStatus_Upgrade, 0);
        if (CDeviceBootManger* boot = helper->getDeviceBootManger()) {
            boot->setDeviceStartupProgress(10000);
        }
    }
    for (int i = 0; i < kProcessLookups; ++i) {
        if (Cutils::findProgramPid(kWebServerProcess) > 0) {
            spdlog::info("ijetty start success");
            return;
        }
        platform::clock().sleepFor(kLookupPause);
    }
    spdlog::error("ijetty start failed");
}

void CMainBoardSimulator::notifyQrdProcessorTools(const std::string& text) {
    std::thread([text] {
        bool found = false;
        for (int i = 0; i < kProcessLookups; ++i) {
            if (Cutils::findProgramPid(kMaintenanceProcess) > 0) {
                found = true;
                break;
            }
            // No pause after the last lookup: the notice goes out at once then.
            if (i + 1 < kProcessLookups) {
                platform::clock().sleepFor(kLookupPause);
            }
        }
        if (found) {
            spdlog::info("qrdprocessortools start success");
        } else {
            spdlog::error("qrdprocessortools start failed");
        }
        CUdpServer* udp = CSingleton<CLibevent>::getInstance().getUdpServer();
        if (udp == nullptr) {
            return;
        }
        auto frame = std::make_shared<SFrameWrapper>();
        frame->channelType = FrameChannelType_HTA_LAN;
        frame->interface.fd = udp->getUdpContext().fd;
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(maintenancePort());
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        static_assert(sizeof(to) <= tagSInterface::kAddrSize, "the address fits the interface record");
        std::memcpy(frame->interface.addr, &to, sizeof(to));
        frame->assign(reinterpret_cast<const uint8_t*>(text.data()), text.size());
        frame->tag = "notifyQrdProcessorTools";
        if (CDataManager* dm = CCenterManager::getInstance().getDataManager()) {
            dm->setOutputFrame(frame);
        } else {
            udp->sendDataToHost(frame);
        }
    }).join();
}

void CMainBoardSimulator::upgradeDoneNotifyReset() {
    platform::commandRunner().run({"sync"});
    if (hasPowerController()) {
        CRkToArmPowerFrame::resetArmChip();
        return;
    }
    resetFpga();
    if (CPowerModuleBase* power = CPowerModuleBase::instance()) {
        power->setDevicePower(false);
        platform::clock().sleepFor(kPowerOffPause);
        power->setPowerBootFlag(true);
    } else {
        platform::clock().sleepFor(kPowerOffPause);
    }
    platform::commandRunner().run({"busybox", "reboot", "-f"});
}

// ---------------------------------------------------------------------------------------------
// Host notices

bool CMainBoardSimulator::setVersionNotify(const std::vector<uint8_t>& info, const std::string& text) {
    constexpr uint8_t kWebPackageKind = 6;
    constexpr size_t kInfoMinSize = 24;
    constexpr size_t kTextMax = 8;
    if (info.size() < kInfoMinSize || info[0] != kWebPackageKind) {
        return false;
    }
    const auto key = getSameTypeChipIdx(SAllChipIdx(kChipWeb));
    spdlog::info("CHostToArmFrame004100 s{} a{} chipTye{}", key.second.getValue(), kChipWeb,
                 static_cast<int>(key.first));
    tagSEachFpgaVersion v;
    v.chipType = EBoardChipType_ARM;
    v.allChipIdx = kChipWeb;
    v.sameTypeChipIdx = key.second.getValue();
    v.statusFlags = info[2];
    v.flag = info[3];
    v.version16 = bytes::getLE16(info.data() + 4);
    v.pcbVersion = 1;
    v.majorVersion = info[7];
    v.minorVersion = info[8];
    v.field10 = bytes::getLE16(info.data() + 9);
    v.length = bytes::getLE32(info.data() + 11);
    v.lengthRemainder = info[15];
    v.versionAddress = bytes::getLE32(info.data() + 16);
    v.version21 = bytes::getLE16(info.data() + 20);
    v.reserved[0] = kSvnVersionFlag;
    v.reserved[1] = info[22];
    v.reserved[2] = info[23];
    v.valid = 1;
    v.text = text.substr(0, std::min(text.size(), kTextMax));
    bool changed = false;
    {
        std::lock_guard<std::recursive_mutex> lock(m_boardMutex);
        changed = UpdateChipVersionInfo(v);
    }
    if (changed) {
        auto push = CObjectFactory::createSharedPtrObject<IDataToHost>("CUpload00f1");
        if (auto* list = dynamic_cast<CDetectSubBoard*>(push.get())) {
            list->setSubBoards({getBoardKey()});
        }
        if (push) {
            IDataToHost::pushSharedPtrToHost({push}, UM_Queued);
        }
    }
    return changed;
}

// ---------------------------------------------------------------------------------------------
// The HDMI-input thread (runs only while the main board's own HDMI input is on)

void CMainBoardSimulator::ThreadRun() {
    if (!m_propsDone) {
        m_propsDone = true;
        runDisplayProps();
    }
    ++m_passCount;
    it6805();
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_wakeCondition.wait_for(lock, kThreadPassPause, [this] { return !threadIsRunning(); });
    }
    if (m_passCount >= kPassesPerConfig) {
        if (!CArmToFpgaFrame::m_PauseDetectBoards.load()) {
            CArmToFpgaFrame::sendITE6805Config();
        }
        m_passCount = 0;
    }
}

static CSubBoardFactory::Register<CMainBoardSimulator> registerCMainBoardSimulator(ESubBoardID_MainBoard,
                                                                                   EBoardSET_MainBoard);
