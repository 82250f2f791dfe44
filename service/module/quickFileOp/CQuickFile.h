#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <map>
#include <string>
#include <vector>

#include "module/base/CProcessBase.h"

class COutputGroup;

// Files a host keeps on the device and handles piecewise by byte range; the device never reads
// their content.
enum EQuickFileType : uint8_t {
    EQuickFileType_OgComplexLayout = 0,
    EQuickFileType_Invalid = 1,
};

enum EQuickFileOp : uint8_t {
    EQuickFileOp_Read = 0,
    EQuickFileOp_Crc = 1,
    EQuickFileOp_Write = 4,
    EQuickFileOp_Delete = 5,
    EQuickFileOp_DeleteWithGroup = 6,
    EQuickFileOp_Move = 7,
};

enum EQuickFileCrc : uint8_t {
    EQuickFileCrc_None = 0,
    EQuickFileCrc_Match = 1,
    EQuickFileCrc_Mismatch = 2,
};

using tagUQuickFileFeature = std::array<uint8_t, 15>;

// The request head the quick-file commands share.
namespace quickFileRequest {
constexpr size_t kOffType = 0;
constexpr size_t kOffFeature = 1;
constexpr size_t kOffStart = 24;
constexpr size_t kOffLength = 28;
// Total size for a write, expected CRC for a check.
constexpr size_t kOffValue = 32;
constexpr size_t kHeadSize = 36;
}  // namespace quickFileRequest

// One quick file: its type, feature and path (type 0: the complex layout of the output group
// named by the feature's first byte).
class CQuickFile {
  public:
    static constexpr const char* kComplexLayoutPath = "/quickFile/complexLayout.bin";

    CQuickFile(EQuickFileType type, const tagUQuickFileFeature& feature);
    CQuickFile(EQuickFileType type, std::filesystem::path path);

    EQuickFileType getType() const { return m_type; }
    const tagUQuickFileFeature& getFeature() const { return m_feature; }
    std::filesystem::path getFilePath() const { return m_path; }
    bool getFileValid() const;
    uint64_t getFileSize() const;

    static EQuickFileType byte2QuickFileType(uint8_t type) {
        return type == 0 ? EQuickFileType_OgComplexLayout : EQuickFileType_Invalid;
    }

  private:
    void initPathAndSaveParam();
    void initForType0();

    EQuickFileType m_type;
    tagUQuickFileFeature m_feature{};
    std::filesystem::path m_path;
};

// Which quick files are in use and the last CRC result of each. Reads and checks share a file;
// every other operation has it alone.
class CQuickFileOp {
  public:
    static constexpr int kSharedMark = 3;
    static constexpr int kExclusiveMark = 9;

    static std::shared_ptr<CQuickFileOp> getInstance();
    bool canOpFile(const std::filesystem::path& path, EQuickFileOp op);
    int getFileOpInfo(const std::filesystem::path& path);
    int getFileCrcInfo(const std::filesystem::path& path);
    void opFileSuccess(const std::filesystem::path& path);
    void updateFileCrc(const std::filesystem::path& path, EQuickFileCrc crc);

  private:
    struct SUse {
        int mark = 0;
        int count = 0;
    };
    std::mutex m_mutex;
    std::map<std::filesystem::path, SUse> m_use;
    std::map<std::filesystem::path, EQuickFileCrc> m_crc;
};

// One quick-file operation of a host command, on the worker pool.
class CQuickFileOpProcess : public CProcessBase {
  public:
    CQuickFileOpProcess(EQuickFileType type, const tagUQuickFileFeature& feature, EQuickFileOp op,
                        std::vector<uint8_t>&& payload, uint16_t cmdId, const tagSInterface& iface,
                        CEventCreator* creator);
    void updateProcessInfo() override;

  private:
    void startOperatingFile();
    void saveOperatingFile();
    void readFile();
    void crcFile();
    void writeFile();
    void deleteFile();
    void moveFile();
    uint32_t field(size_t offset) const;
    // start + length within size, computed without wrapping.
    static bool rangeInside(uint64_t start, uint64_t length, uint64_t size) { return start + length <= size; }

    CQuickFile m_file;
    EQuickFileOp m_op;
    std::vector<uint8_t> m_payload;
    std::filesystem::path m_path;
    bool m_done = false;
};
