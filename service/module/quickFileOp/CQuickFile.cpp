#include "module/quickFileOp/CQuickFile.h"

#include <chrono>
#include <fstream>
#include <thread>

#include <spdlog/spdlog.h>

#include "core/vprotocal/ath_frame/CAtfileFrame.h"
#include "module/og/COutputGroup.h"
#include "module/subBoard/base/CSubBoardDirectory.h"
#include "platform/ByteOrder.h"
#include "utils/checksum/CCrc32.h"
#include "utils/file/CFileHandler.h"

namespace fs = std::filesystem;
using namespace quickFileRequest;

namespace {
constexpr std::chrono::milliseconds kWaitStep{100};
// The read answer: type, feature, 8 zero bytes, file size, start, length, CRC, then the data.
constexpr size_t kAnswerOffType = 0;
constexpr size_t kAnswerOffFeature = 1;
constexpr size_t kAnswerOffFileSize = 24;
constexpr size_t kAnswerOffStart = 28;
constexpr size_t kAnswerOffLength = 32;
constexpr size_t kAnswerOffCrc = 36;
constexpr size_t kAnswerHeadSize = 40;
}  // namespace

CQuickFile::CQuickFile(EQuickFileType type, const tagUQuickFileFeature& feature)
    : m_type(type), m_feature(feature) {
    initPathAndSaveParam();
}

CQuickFile::CQuickFile(EQuickFileType type, fs::path path) : m_type(type), m_path(std::move(path)) {}

void CQuickFile::initPathAndSaveParam() {
    if (m_type == EQuickFileType_OgComplexLayout) {
        initForType0();
    }
    if (!m_path.empty()) {
        spdlog::info("{}: file path {}", "initPathAndSaveParam", m_path.string());
    } else {
        spdlog::error("{}: error parameter exists, file path is empty, fileType {}", "initPathAndSaveParam",
                      m_type == EQuickFileType_OgComplexLayout ? "ogComplexLayout" : "undefined");
    }
}

void CQuickFile::initForType0() {
    ISubBoardDirectory* device = subBoardDirectory::get();
    COutputGroupManger* groups = device != nullptr ? device->outputGroups() : nullptr;
    auto group = groups != nullptr ? groups->getOutputGroup(SScreenGroupId(m_feature[0])) : nullptr;
    if (!group) {
        return;
    }
    // \todo the group joins the save request once output groups persist themselves.
    m_path = group->getStoreDir() + kComplexLayoutPath;
}

bool CQuickFile::getFileValid() const {
    std::error_code ec;
    return !m_path.empty() && fs::is_regular_file(fs::symlink_status(m_path, ec));
}

uint64_t CQuickFile::getFileSize() const {
    std::error_code ec;
    const auto size = getFileValid() ? fs::file_size(m_path, ec) : 0;
    return ec ? 0 : size;
}

std::shared_ptr<CQuickFileOp> CQuickFileOp::getInstance() {
    static auto instance = std::make_shared<CQuickFileOp>();
    return instance;
}

bool CQuickFileOp::canOpFile(const fs::path& path, EQuickFileOp op) {
    const bool shared = op == EQuickFileOp_Read || op == EQuickFileOp_Crc || op == 2;
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_use.find(path);
    if (it != m_use.end()) {
        if (shared && it->second.mark == kSharedMark) {
            ++it->second.count;
            return true;
        }
        return false;
    }
    m_use[path] = {shared ? kSharedMark : kExclusiveMark, 1};
    return true;
}

int CQuickFileOp::getFileOpInfo(const fs::path& path) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_use.find(path);
    return it != m_use.end() ? it->second.mark : 0;
}

int CQuickFileOp::getFileCrcInfo(const fs::path& path) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_crc.find(path);
    return it != m_crc.end() ? it->second : EQuickFileCrc_None;
}

void CQuickFileOp::opFileSuccess(const fs::path& path) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_use.find(path);
    if (it != m_use.end() && --it->second.count <= 0) {
        m_use.erase(it);
    }
}

void CQuickFileOp::updateFileCrc(const fs::path& path, EQuickFileCrc crc) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (crc == EQuickFileCrc_None) {
        m_crc.erase(path);
    } else {
        m_crc[path] = crc;
    }
}

CQuickFileOpProcess::CQuickFileOpProcess(EQuickFileType type, const tagUQuickFileFeature& feature,
                                         EQuickFileOp op, std::vector<uint8_t>&& payload, uint16_t cmdId,
                                         const tagSInterface& iface, CEventCreator* creator)
    : CProcessBase(cmdId, iface, creator), m_file(type, feature), m_op(op), m_payload(std::move(payload)) {
    m_path = m_file.getFilePath();
}

uint32_t CQuickFileOpProcess::field(size_t offset) const {
    return offset + 4 <= m_payload.size() ? bytes::getLE32(m_payload.data() + offset) : 0;
}

void CQuickFileOpProcess::updateProcessInfo() {
    if (m_path.empty()) {
        return;
    }
    if (!m_file.getFileValid() && m_op != EQuickFileOp_Write) {
        return;
    }
    auto registry = CQuickFileOp::getInstance();
    while (!registry->canOpFile(m_path, m_op)) {
        std::this_thread::sleep_for(kWaitStep);
    }
    startOperatingFile();
    saveOperatingFile();
    registry->opFileSuccess(m_path);
}

void CQuickFileOpProcess::startOperatingFile() {
    switch (m_op) {
        case EQuickFileOp_Read:
            readFile();
            break;
        case EQuickFileOp_Crc:
            crcFile();
            break;
        case EQuickFileOp_Write:
            writeFile();
            break;
        case EQuickFileOp_Delete:
        case EQuickFileOp_DeleteWithGroup:
            deleteFile();
            break;
        case EQuickFileOp_Move:
            moveFile();
            break;
        default:
            spdlog::error("Unsupported operation!");
            break;
    }
}

void CQuickFileOpProcess::saveOperatingFile() {
    if (!m_done || m_op == EQuickFileOp_Read || m_op == EQuickFileOp_Crc || m_op == 2 ||
        m_op == EQuickFileOp_DeleteWithGroup) {
        return;
    }
    CQuickFileOp::getInstance()->updateFileCrc(m_path, EQuickFileCrc_None);
}

void CQuickFileOpProcess::readFile() {
    const uint64_t size = m_file.getFileSize();
    const uint32_t start = field(kOffStart);
    const uint32_t length = field(kOffLength);
    if (!rangeInside(start, length, size)) {
        spdlog::error("{}: error parameter exists, op pos is error, fileSize {}, startAddr {}, opLen {}",
                      "readFile", size, start, length);
        return;
    }
    m_done = true;
    std::ifstream in(m_path, std::ios::binary);
    const uint32_t crc = CCrc32::calculateCRC(in, start, static_cast<std::streamoff>(start) + length);
    std::vector<uint8_t> answer(kAnswerHeadSize + length, 0);
    answer[kAnswerOffType] = m_file.getType();
    std::copy(m_file.getFeature().begin(), m_file.getFeature().end(), answer.begin() + kAnswerOffFeature);
    bytes::putLE32(answer.data() + kAnswerOffFileSize, static_cast<uint32_t>(size));
    bytes::putLE32(answer.data() + kAnswerOffStart, start);
    bytes::putLE32(answer.data() + kAnswerOffLength, length);
    bytes::putLE32(answer.data() + kAnswerOffCrc, crc);
    in.clear();
    in.seekg(start);
    in.read(reinterpret_cast<char*>(answer.data() + kAnswerHeadSize), length);
    CAtfileFrame::answerQuickFileRead(answer.data(), static_cast<uint32_t>(answer.size()), m_cmdId,
                                      m_interface);
}

void CQuickFileOpProcess::crcFile() {
    const uint64_t size = m_file.getFileSize();
    const uint32_t start = field(kOffStart);
    const uint32_t length = field(kOffLength);
    if (!rangeInside(start, length, size)) {
        spdlog::error("{}: error parameter exists, op pos is error, fileSize {}, startAddr {}, opLen {}",
                      "crcFile", size, start, length);
        return;
    }
    std::ifstream in(m_path, std::ios::binary);
    const uint32_t computed = CCrc32::calculateCRC(in, start, static_cast<std::streamoff>(start) + length);
    const uint32_t expected = field(kOffValue);
    spdlog::info("{}, crc={}, calcCrc={}", "crcFile", expected, computed);
    CQuickFileOp::getInstance()->updateFileCrc(
        m_path, expected == computed ? EQuickFileCrc_Match : EQuickFileCrc_Mismatch);
    m_done = true;
}

void CQuickFileOpProcess::writeFile() {
    const uint32_t total = field(kOffValue);
    const uint32_t start = field(kOffStart);
    const uint32_t length = field(kOffLength);
    const uint64_t data = m_payload.size() > kHeadSize ? m_payload.size() - kHeadSize : 0;
    if (!rangeInside(start, length, total) || data < length) {
        spdlog::error(
            "{}: error parameter exists, op pos is error, fileSize {}, dataSize {}, startAddr {}, opLen {}",
            "writeFile", total, data, start, length);
        return;
    }
    std::error_code ec;
    try {
        if (!m_file.getFileValid()) {
            CFileHandler::CreatedFolder(m_path.parent_path());
            std::ofstream(m_path, std::ios::binary);
        }
    } catch (const std::exception& e) {
        spdlog::error("writeFile: {} not created: {}", m_path.string(), e.what());
        return;
    }
    if (m_file.getFileSize() != total) {
        fs::resize_file(m_path, total, ec);
    }
    std::fstream out(m_path, std::ios::in | std::ios::out | std::ios::binary);
    if (!out) {
        spdlog::error("writeFile: {} not opened", m_path.string());
        return;
    }
    out.seekp(start);
    out.write(reinterpret_cast<const char*>(m_payload.data() + kHeadSize), length);
    out.flush();
    out.close();
    CFileHandler::SyncFile(m_path);
    m_done = true;
}

void CQuickFileOpProcess::deleteFile() {
    try {
        std::error_code ec;
        if (!m_path.empty() && fs::is_directory(m_path.parent_path(), ec)) {
            CFileHandler::RemoveFolder(m_path.parent_path());
        }
        if (m_file.getFileValid()) {
            CFileHandler::RemoveFile(m_path);
        }
    } catch (const std::exception& e) {
        spdlog::error("deleteFile: {}", e.what());
        return;
    }
    m_done = true;
}

void CQuickFileOpProcess::moveFile() {
    tagUQuickFileFeature feature{};
    if (m_payload.size() > kOffFeature) {
        std::copy_n(m_payload.begin() + kOffFeature, std::min(feature.size(), m_payload.size() - kOffFeature),
                    feature.begin());
    }
    CQuickFile target(CQuickFile::byte2QuickFileType(m_payload.empty() ? 1 : m_payload[kOffType]), feature);
    if (!target.getFilePath().empty() && target.getFilePath() != m_path) {
        std::error_code ec;
        fs::rename(m_path, target.getFilePath(), ec);
    }
    m_done = true;
}
