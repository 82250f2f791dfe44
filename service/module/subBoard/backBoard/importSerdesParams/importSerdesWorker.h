#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <vector>

#include "core/frame/CBaseFrame.h"
#include "core/vprotocal/hta_frame/CHostToArmFrameGroups.h"
#include "module/base/detectAnswer/detectAnswer.h"

// Layout of the serdes parameter image of the back plane.
struct SBackBoardSerdesImage {
    static constexpr size_t kBlockSize = 512;
    static constexpr size_t kHeaderSize = 256;
    static constexpr size_t kModelOffset = 9;
    static constexpr size_t kPcbOffset = 12;
    static constexpr size_t kBlockCntOffset = 16;
    static constexpr size_t kBlockSizeOffset = 17;
    static constexpr size_t kCrcSize = 4;
    // The back plane's flash area: an image of four parameter blocks.
    static constexpr size_t kFlashAreaSize = 2560;

    static size_t imageSize(uint8_t blockCnt) { return kBlockSize * (static_cast<size_t>(blockCnt) + 1); }
    // CRC-32 of every byte before the last four.
    static uint32_t computeCrc(const std::vector<uint8_t>& image);
    static uint32_t storedCrc(const std::vector<uint8_t>& image);
};

// Status values of the image import.
enum ESerdesImportStatus : uint16_t {
    ESerdesImport_CrcMismatch = 2,
    ESerdesImport_OtherModel = 5,
    ESerdesImport_OtherBackBoard = 6,
};

// Host command 200300: writes a serdes parameter image into the back plane's flash.
class CHostToArmFrame200300 : public CHostToArmFrame20 {
  public:
    static constexpr uint8_t kParamType = 2;
    static constexpr size_t kPiece = 256;
    static constexpr int32_t kPieceIntervalMs = 5;
    static constexpr uint32_t kPrepareLength = 4096;

    explicit CHostToArmFrame200300(std::string className) : CHostToArmFrame20(std::move(className)) {}
    FrameList localProcess() override;
};

// Host command 200301: reads the image back from the flash into the back-board model.
class CHostToArmFrame200301 : public CHostToArmFrame20 {
  public:
    explicit CHostToArmFrame200301(std::string className) : CHostToArmFrame20(std::move(className)) {}
    FrameList localProcess() override;
};

// Answer 01d1: the stored image.
class CDetect01d1 : public IDataToHost {
  public:
    static constexpr uint16_t kCode = 0x01D1;
    explicit CDetect01d1(std::string className) : IDataToHost(std::move(className)) { m_detectCode = kCode; }
    uint32_t doDetect() override;
};

// Flash data read back by the FPGA (frame 9e), collected until the flash area is complete.
class CFpgaToArmFrame9e : public CFpgaToArmBaseFrame {
  public:
    static constexpr size_t kMinFrameSize = 316;
    static constexpr size_t kSubCmdLenOffset = 58;
    static constexpr size_t kDataOffset = 68;
    static constexpr size_t kLenBias = 8;
    // Frames kept at most while a read-back is collected; the area takes three.
    static constexpr size_t kMaxPendingFrames = 8;

    explicit CFpgaToArmFrame9e(std::string className) : CFpgaToArmBaseFrame(std::move(className)) {}
    void setFrameWrapper(std::shared_ptr<SFrameWrapper> frame) override;
    bool isComplete() override;
    FrameList process() override;

    // Forgets frames of an earlier read-back (a new one starts).
    static void clearPending();
    static size_t pendingCount();

  private:
    // Flash bytes a frame carries, or false when the frame is not usable.
    static bool frameData(const SFrameWrapper& frame, const uint8_t*& data, size_t& len);
    static std::mutex& pendingMutex();
    static std::list<std::shared_ptr<SFrameWrapper>>& pending();
};
