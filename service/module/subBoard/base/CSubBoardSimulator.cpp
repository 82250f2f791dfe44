#include "module/subBoard/base/CSubBoardSimulator.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include <spdlog/spdlog.h>

#include "core/factory/CObjectFactory.h"
#include "core/frame/SFrameWrapper.h"
#include "module/base/paramStore/CDualBackupParamStore.h"
#include "module/base/paramStore/SStoreParamItem.h"
#include "module/slotConfig/CDeviceSlotConfig.h"
#include "module/subBoard/base/SubBoardMessages.h"
#include "module/subBoard/detectAnswer/CDetectSubBoard.h"

namespace {

// Source path the assertion lines of the status walk name.
constexpr const char* kAssertSource = "module/subBoard/SubBoardSimulator";
constexpr int32_t kAssertShortFrame = 1;
constexpr int32_t kAssertFrameLength = 2;
constexpr int32_t kAssertRecordLength = 3;
constexpr int32_t kAssertMalformed = 4;
constexpr int32_t kAssertTrailing = 5;

void assertLine(int32_t where) {
    spdlog::error("ASSERT_PRINTF: {} {}:{}", "", kAssertSource, where);
}

// Order in which pending pushes reach the host.
int32_t pushPriority(const std::string& className) {
    if (className == "CUpload0062") {
        return 1;
    }
    if (className == "CDetect0063") {
        return 2;
    }
    if (className == "CUpload0002") {
        return 3;
    }
    if (className == "CUpload00f1") {
        return 4;
    }
    return INT_MAX;
}

const SMsgObjPriority kFactoryResetPriority{2, 0};

}  // namespace

CSubBoardSimulator::CSubBoardSimulator(uint16_t slot, ESubBoardID type, EBoardSET family, uint8_t valid,
                                       CDeviceSimulator* owner)
    : CBaseBoard(slot, type, family, valid), m_dev(owner) {
    setStoreEnabled(true);
    updateSavePathAndDir();
    m_factoryResetSub = SMsgObj<Msg::SFactoryReset>(
        kFactoryResetPriority, this, [this](Msg::SFactoryReset&) { onFactoryResetCallBack(); });
    SelfMessager::subcribeObj<Msg::SFactoryReset>(std::string("factoryReset"), m_factoryResetSub);
}

CSubBoardSimulator::~CSubBoardSimulator() {
    SelfMessager::unSubscribe<Msg::SFactoryReset>(std::string("factoryReset"), m_factoryResetSub);
}

void CSubBoardSimulator::updateSavePathAndDir() {
    const std::string dir = helperStoreDir() + "/subBoard";
    setStorePath(dir + "/s" + std::to_string(GetSlot()) + "b" +
                 std::to_string(static_cast<int>(GetBoardType())) + "param");
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
}

void CSubBoardSimulator::updateSavePath() {
    updateSavePathAndDir();
}

bool CSubBoardSimulator::paramToJson(nlohmann::json& value) {
    value["subBoardInfo"]["boardHeader"] = {{"boardSlot", static_cast<unsigned>(GetSlot())},
                                            {"boardType", static_cast<int>(GetBoardType())}};
    return true;
}

bool CSubBoardSimulator::loadParamFromJson(const nlohmann::json& value) {
    const nlohmann::json* header = nullptr;
    if (value.is_object()) {
        auto info = value.find("subBoardInfo");
        if (info != value.end() && info->is_object()) {
            auto h = info->find("boardHeader");
            if (h != info->end() && h->is_object() && h->contains("boardSlot") && h->contains("boardType")) {
                header = &*h;
            }
        }
    }
    if (header == nullptr) {
        spdlog::warn("{} jsRootData is not exist!!!", "loadParamFromJson");
        return false;
    }
    const auto& s = (*header)["boardSlot"];
    const auto& t = (*header)["boardType"];
    if (!s.is_number_integer() || !t.is_number_integer()) {
        return false;
    }
    return s.get<int64_t>() == GetSlot() && t.get<int64_t>() == static_cast<int64_t>(GetBoardType());
}

bool CSubBoardSimulator::loadParam() {
    bool ok = IBaseStoreParam::loadParam();
    if (ok) {
        spdlog::info("CSubBoardSimulator::loadParam()loadParamFromFile done slot{} board{} file{}", GetSlot(),
                     static_cast<int>(GetBoardType()), getStorePath());
    } else {
        spdlog::warn("CSubBoardSimulator::loadParam() loadParamFromFile failed slot{} board{} file{}",
                     GetSlot(), static_cast<int>(GetBoardType()), getStorePath());
    }
    return ok;
}

std::string CSubBoardSimulator::saveParam() {
    return IBaseStoreParam::saveParam();
}

void CSubBoardSimulator::onFactoryResetCallBack() {
    init();
    SStoreParamItem item({this}, {}, false);
    item.activeSaveThread();
}

bool CSubBoardSimulator::startDone() {
    spdlog::info("CSubBoardSimulator::startDone() slot:{} board:{}", GetSlot(),
                 static_cast<int>(GetBoardType()));
    CDualBackupParamStore store(this);
    bool loaded = store.loadParam();
    m_ready = true;
    m_valid = 1;
    addPushObjs(makeBoardPush("CUpload0062", false));
    addPushObjs(makeBoardPush("CUpload00f0", true));
    boardInfoChangeFlag.insert(ESubBoardChangeFlag_Started);
    publishHotPlug(GetSlotToFPGA(), boardInfoChangeFlag);
    boardInfoChangeFlag.clear();
    return loaded;
}

void CSubBoardSimulator::pullOut() {
    spdlog::info("CSubBoardSimulator::pullOut slot{} boardType{}", GetSlot(),
                 static_cast<int>(GetBoardType()));
    m_linkReportCnt = 0;
    clearAllErrorCode();
    for (auto& kv : m_chipsSimluatorMap) {
        tagSEachFpgaVersion* v = kv.second->GetChipVersionInfo();
        if (v != nullptr && v->hasContent()) {
            tagSEachFpgaVersion cleared;
            cleared.chipType = v->chipType;
            cleared.allChipIdx = v->allChipIdx;
            cleared.sameTypeChipIdx = v->sameTypeChipIdx;
            *v = cleared;
        }
    }
    m_valid = 0;
    m_ready = false;
    sendInfoPushesNow();
    publishHotPlug(GetSlot(), {ESubBoardChangeFlag_PullOut});
}

bool CSubBoardSimulator::isBoardValid() {
    if (anyChipInUpgradeCheck()) {
        return true;
    }
    return m_valid != 0;
}

std::shared_ptr<IDataToHost> CSubBoardSimulator::makeBoardPush(const char* className,
                                                               bool withBoardList) const {
    auto push = CObjectFactory::createSharedPtrObject<IDataToHost>(className);
    if (!push) {
        spdlog::error("CSubBoardSimulator cannot create push {}", className);
        return nullptr;
    }
    if (withBoardList) {
        if (auto* boards = dynamic_cast<CDetectSubBoard*>(push.get())) {
            boards->setSubBoards({getBoardKey()});
        }
    }
    return push;
}

void CSubBoardSimulator::queueInfoPushes() {
    addPushObjs(makeBoardPush("CUpload0062", false));
    addPushObjs(makeBoardPush("CUpload00f0", true));
}

void CSubBoardSimulator::sendInfoPushesNow() {
    std::vector<std::shared_ptr<IDataToHost>> pushes;
    for (auto p : {makeBoardPush("CUpload0062", false), makeBoardPush("CUpload00f0", true)}) {
        if (p) {
            pushes.push_back(p);
        }
    }
    IDataToHost::pushSharedPtrToHost(pushes, UM_Queued);
}

void CSubBoardSimulator::publishHotPlug(uint16_t keySlot, const SubBoardChangeFlags& flags) {
    Message::tagSBoardHotPlug msg;
    Message::tagSBoardHotPlug::SChangeFlag change;
    change.flags = flags;
    change.boardSet = GetBoardSet();
    msg.boards[SBoard(keySlot, GetBoardType())] = change;
    SelfMessager::publish<Message::tagSBoardHotPlug>(Message::BOARD_HOT_PLUG_MSG, msg);
}

bool CSubBoardSimulator::checkSlot() {
    if (GetBoardType() == ESubBoardID_ExemptFromSlotLimit) {
        return false;
    }
    std::set<ESubBoardID> limited;
    if (CDeviceSlotConfig* cfg = slotConfig()) {
        limited = cfg->getLimitBoardTypes(GetSlot());
    }
    if (limited.count(GetBoardType()) != 0) {
        return addErrorCode(EBoardErrorCode_SlotLimited);
    }
    return removeErrorCode(EBoardErrorCode_SlotLimited);
}

bool CSubBoardSimulator::addErrorCode(EBoardErrorCode code) {
    if (code == EBoardErrorCode_None) {
        return false;
    }
    {
        std::unique_lock<std::shared_mutex> lock(m_errorLock);
        if (m_errorCodes.count(code) != 0) {
            return false;
        }
        spdlog::info("CSubBoardSimulator::addErrorCode slot{} board{} error{}", GetSlot(),
                     static_cast<int>(GetBoardType()), static_cast<int>(code));
        m_errorCodes.insert(code);
    }
    queueInfoPushes();
    return true;
}

bool CSubBoardSimulator::removeErrorCode(EBoardErrorCode code) {
    std::unique_lock<std::shared_mutex> lock(m_errorLock);
    if (m_errorCodes.count(code) == 0) {
        return false;
    }
    spdlog::info("CSubBoardSimulator::removeErrorCode slot{} board{} error{}", GetSlot(),
                 static_cast<int>(GetBoardType()), static_cast<int>(code));
    m_errorCodes.erase(code);
    queueInfoPushes();
    return true;
}

void CSubBoardSimulator::clearAllErrorCode() {
    std::unique_lock<std::shared_mutex> lock(m_errorLock);
    m_errorCodes.clear();
}

std::set<EBoardErrorCode> CSubBoardSimulator::getErrorCode() const {
    std::shared_lock<std::shared_mutex> lock(m_errorLock);
    return m_errorCodes;
}

bool CSubBoardSimulator::hasErrorCode() const {
    std::shared_lock<std::shared_mutex> lock(m_errorLock);
    return !m_errorCodes.empty();
}

bool CSubBoardSimulator::addPushObjs(const std::shared_ptr<IDataToHost>& push) {
    if (!push) {
        return false;
    }
    const std::string name = push->getClassName();
    for (const auto& p : m_pushObjs) {
        if (p->getClassName() == name && p->isPushDataEqual(push.get())) {
            return false;
        }
    }
    m_pushObjs.push_back(push);
    std::sort(m_pushObjs.begin(), m_pushObjs.end(),
              [](const std::shared_ptr<IDataToHost>& a, const std::shared_ptr<IDataToHost>& b) {
                  int32_t pa = pushPriority(a->getClassName());
                  int32_t pb = pushPriority(b->getClassName());
                  if (pa != pb) {
                      return pa < pb;
                  }
                  return std::less<IDataToHost*>()(a.get(), b.get());
              });
    return true;
}

CSubBoardSimulator::ChipsByLink CSubBoardSimulator::getChipSimulators(BetweenArmAndFpga1 kind) {
    ChipsByLink out;
    if (kind != BetweenArmAndFpga1_Arm) {
        return out;
    }
    for (auto& kv : m_chipsSimluatorMap) {
        if (kv.first.chipType == EBoardChipType_ARM) {
            out[BetweenArmAndFpga1_Arm][GetBoardType()].insert(kv.first.allChipIdx);
        }
    }
    return out;
}

SubBoardChangeFlags CSubBoardSimulator::updateAllData(const std::shared_ptr<SFrameWrapper>& frame) {
    if (!frame || !frame->data) {
        assertLine(kAssertShortFrame);
        return {};
    }
    return updateAllData(frame->data.get(), static_cast<size_t>(frame->bufferSize));
}

SubBoardChangeFlags CSubBoardSimulator::updateAllData(const uint8_t* frame, size_t size) {
    SubBoardChangeFlags result;
    if (frame == nullptr || size < F2A::SBoardStatusFrame::kRecordsOffset) {
        assertLine(kAssertShortFrame);
        return result;
    }
    const size_t total = bytes::getLE16(frame + F2A::SBoardStatusFrame::kRecordsLenOffset);
    if (F2A::SBoardStatusFrame::kRecordsOffset + total > size) {
        assertLine(kAssertFrameLength);
        return result;
    }
    std::vector<F2A::tagSBoardInfo> records;
    size_t offset = F2A::SBoardStatusFrame::kRecordsOffset;
    size_t remaining = total;
    while (remaining >= F2A::tagSBoardInfo::kCommonSize) {
        const uint16_t len = bytes::getLE16(frame + offset);
        // A zero length would never advance the walk.
        if (len > remaining || len == 0) {
            assertLine(kAssertRecordLength);
            remaining = 0;
            break;
        }
        F2A::tagSBoardInfo record(frame + offset, len);
        if (len >= F2A::tagSBoardInfo::kCommonSize && record.wellFormed()) {
            checkChipData(record);
            records.push_back(record);
        } else {
            spdlog::error("pBoardInfo->commonInfo.len board{} {} {}", static_cast<int>(GetBoardType()),
                          record.videoInfoLen(), len);
            assertLine(kAssertMalformed);
        }
        offset += len;
        remaining -= len;
    }
    if (remaining > 0) {
        assertLine(kAssertTrailing);
    }
    if (!hasErrorCode()) {
        for (const auto& r : records) {
            for (auto f : updateSingle(r)) {
                result.insert(f);
            }
        }
    }
    const bool error = hasErrorCode();
    if (m_ready && error) {
        m_ready = false;
    } else if (!m_ready && !error) {
        startDone();
        m_ready = true;
    } else if (!m_ready && error) {
        if (++m_errorFrameCnt >= kErrorFrameLogPeriod) {
            m_errorFrameCnt = 0;
            spdlog::error("CSubBoardSimulator::updateAllData timeOut error slot{} board{}", GetSlot(),
                          static_cast<int>(GetBoardType()));
        }
    }
    if (!boardInfoChangeFlag.empty() && m_ready) {
        SubBoardChangeFlags flags = boardInfoChangeFlag;
        boardInfoChangeFlag.clear();
        publishHotPlug(GetSlot(), flags);
    }
    return result;
}

uint8_t CSubBoardSimulator::checkChipData(const F2A::tagSBoardInfo& record) {
    const bool changedSlot = checkSlot();
    const bool changedVersion = updateBoardVersion(record);
    if (changedVersion) {
        boardInfoChangeFlag.insert(ESubBoardChangeFlag_VersionRecord);
    }
    if (changedVersion || changedSlot) {
        sendInfoPushesNow();
    }
    const std::set<EBoardErrorCode> codes = getErrorCode();
    if (codes.count(EBoardErrorCode_SlotLimited) != 0) {
        return EBoardErrorCode_SlotLimited;
    }
    if (codes.count(EBoardErrorCode_SlotMismatch) != 0) {
        return EBoardErrorCode_SlotMismatch;
    }
    size_t all = 0;
    size_t withContent = 0;
    for (auto& kv : m_chipsSimluatorMap) {
        const tagSEachFpgaVersion* v = kv.second->GetChipVersionInfo();
        if (v != nullptr) {
            ++all;
            withContent += v->hasContent() ? 1 : 0;
        }
    }
    const bool allVersions = withContent == all;
    const bool linkDown = checkFpgaPhyLink(record);
    if (GetBoardType() == ESubBoardID_BackBoard) {
        return 0;
    }
    auto counted = slotFrameCount();
    if (!counted || counted->first != GetBoardType()) {
        return 0;
    }
    if (counted->second < kStartWindowFrames) {
        removeErrorCode(EBoardErrorCode_LinkDown);
        removeErrorCode(EBoardErrorCode_VersionMissing);
        if (allVersions && !linkDown) {
            removeErrorCode(EBoardErrorCode_Starting);
        }
        if (linkDown || !allVersions) {
            addErrorCode(EBoardErrorCode_Starting);
            return EBoardErrorCode_Starting;
        }
        return 0;
    }
    removeErrorCode(EBoardErrorCode_Starting);
    if (!allVersions) {
        addErrorCode(EBoardErrorCode_VersionMissing);
        return EBoardErrorCode_VersionMissing;
    }
    removeErrorCode(EBoardErrorCode_VersionMissing);
    if (linkDown) {
        addErrorCode(EBoardErrorCode_LinkDown);
        return EBoardErrorCode_LinkDown;
    }
    removeErrorCode(EBoardErrorCode_LinkDown);
    return 0;
}

SubBoardChangeFlags CSubBoardSimulator::updateSingle(const F2A::tagSBoardInfo& record) {
    if (!(record.chipIdx() == 0) && !record.present()) {
        return {};
    }
    updateChips(record);
    if (updateTemperature(record)) {
        addPushObjs(makeBoardPush("CUpload00f1", true));
    }
    if (updateBoardVersion(record)) {
        addPushObjs(makeBoardPush("CUpload00f0", true));
    }
    return {};
}

bool CSubBoardSimulator::updateTemperature(const F2A::tagSBoardInfo& record) {
    if (record.boardType() == ESubBoardID_None || !record.present()) {
        return false;
    }
    constexpr uint8_t kZeroedChipIdx = 2;
    const uint16_t word = record.temperatureWord();
    const float t = decodeBoardTemperature(word);
    const auto h = static_cast<int32_t>(static_cast<double>(t) * 100.0 + 0.5);
    tagSBoardTempChipInfo reading;
    reading.flags = static_cast<uint8_t>(((word & 0x8000u) != 0 ? tagSBoardTempChipInfo::kFlagValid : 0) |
                                         (h < 1 ? tagSBoardTempChipInfo::kFlagNotPositive : 0));
    uint16_t magnitude = static_cast<uint16_t>(std::abs(h));
    const uint8_t typeField = static_cast<uint8_t>(record.boardType());
    // These boards report a meaningless reading for their third chip.
    if (record.chipIdx() == kZeroedChipIdx && (typeField == 16 || typeField == 49)) {
        magnitude = 0;
    }
    auto key = getSameTypeChipIdx(record.chipIdx());
    reading.chipType = key.first;
    reading.sameTypeChipIdx = key.second.getValue();
    reading.allChipIdx = record.chipIdx().getValue();
    reading.temperature = magnitude;
    UpdateChipTempInfo(reading);
    return false;
}

tagSEachFpgaVersion CSubBoardSimulator::versionRecordFrom(const F2A::tagSBoardInfo& record) {
    const uint8_t status = record.chipStatus();
    tagSEachFpgaVersion v;
    v.chipType = GetChipTypeByChipIdx(record.chipIdx());
    v.allChipIdx = record.chipIdx().getValue();
    v.sameTypeChipIdx = getSameTypeChipIdx(record.chipIdx()).second.getValue();
    v.statusFlags = static_cast<uint8_t>((status & ~0x38u) | ((status & 0x10u) != 0 ? 0x08u : 0u));
    v.flag = static_cast<uint8_t>((status >> 3) & 0x1u);
    v.version16 = static_cast<uint16_t>(record.pcbVersionMinusOne() + 1);
    v.pcbVersion = static_cast<uint8_t>(v.version16);
    v.majorVersion = record.majorVersion();
    v.minorVersion = record.minorVersion();
    v.length = static_cast<uint32_t>(record.programLen()) * 65536u;
    v.lengthRemainder = record.lenRemainder();
    v.versionAddress = static_cast<uint32_t>(record.versionAddress()) * 65536u;
    v.version21 = static_cast<uint16_t>(record.programLen() * 64u);
    v.valid = 1;
    return v;
}

bool CSubBoardSimulator::updateBoardVersion(const F2A::tagSBoardInfo& record) {
    if (record.boardType() == ESubBoardID_None || !record.present()) {
        return false;
    }
    const uint8_t status = record.chipStatus();
    const tagSEachFpgaVersion v = versionRecordFrom(record);
    if (CChipSimulator* chip = GetChipSimluator(record.chipIdx())) {
        const tagSEachFpgaVersion* old = chip->GetChipVersionInfo();
        if (old != nullptr && old->hasContent() && (old->statusFlags & 0x01u) != (status & 0x01u)) {
            spdlog::info("CSubBoardSimulator::updateBoardVersion slot{} board{} chipIdx{} bCheckSuccess{}",
                         GetSlot(), static_cast<int>(GetBoardType()), record.chipIdx().getValue(),
                         status & 0x01u);
        }
    }
    return UpdateChipVersionInfo(v);
}

bool CSubBoardSimulator::isUnsharedBandwidthBoardType(ESubBoardID type) {
    return type == ESubBoardID_MainBoard || type == ESubBoardID_BackBoard;
}

bool CSubBoardSimulator::isIpInputBoard(ESubBoardID type) {
    return type == ESubBoardID_IpInput;
}

bool CSubBoardSimulator::isVideoOutputBoard(ESubBoardID type) {
    static const std::set<uint8_t> kVideoOutputs = {160, 161, 164, 165, 166, 167, 168, 169, 176, 177, 178};
    return kVideoOutputs.count(static_cast<uint8_t>(type)) != 0;
}

uint8_t CSubBoardSimulator::getVideoEdidType(EVideoPortType portType, uint8_t flag) {
    switch (static_cast<uint8_t>(portType)) {
        case 16:
        case 17:
            return 2;
        case 32:
        case 42:
        case 176:
            return 3;
        case 33:
            return 6;
        case 35:
            return 4;
        case 178:
            return flag != 0 ? 3 : 2;
        default:
            return 0;
    }
}

uint8_t CSubBoardSimulator::TransFpgaPortSpeedToSoftwareNeed(ESubBoardID boardType, EVideoPortType portType,
                                                             uint8_t speed) {
    const uint8_t b = static_cast<uint8_t>(boardType);
    constexpr uint8_t kUnknown = 255;
    switch (static_cast<uint8_t>(portType)) {
        case 17:
        case 32:
        case 42:
        case 160:
        case 161:
        case 162:
        case 176:
            return speed != 0 ? 1 : 0;
        case 18:
        case 34:
            return speed != 0 ? 2 : 0;
        case 16:
            return 0;
        case 129:
            return (b == 128 || b == 134 || b == 143) ? 0 : kUnknown;
        case 130:
            if (b == 128 || b == 130 || b == 132) {
                return 0;
            }
            if (b == 131 || b == 133 || b == 134) {
                return 1;
            }
            if (b == 143) {
                return 3;
            }
            return kUnknown;
        default:
            return kUnknown;
    }
}
