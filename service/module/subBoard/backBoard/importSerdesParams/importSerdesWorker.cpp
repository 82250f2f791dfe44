#include "module/subBoard/backBoard/importSerdesParams/importSerdesWorker.h"

#include <chrono>
#include <thread>

#include <spdlog/spdlog.h>
#include <zlib.h>

#include "core/factory/CObjectFactory.h"
#include "models/common/CDifferenceTypeFactory.h"
#include "module/subBoard/base/CSubBoardDirectory.h"
#include "module/subBoard/backBoard/CBackBoardSimulator.h"
#include "module/toFpgaFrame/CArmToFpgaFrame.h"
#include "platform/ByteOrder.h"
#include "runtime/common/CSingleton.h"

namespace {

constexpr const char* kAssertSource = "module/subBoard/backBoard/importSerdesParams/importSerdesWorker";
constexpr int kAssertOverflow = 202;
constexpr int kAssertHeader = 107;
constexpr int kAssertImage = 124;
constexpr auto kPrepareWait = std::chrono::milliseconds(100);
constexpr auto kCloseWait = std::chrono::milliseconds(10);
constexpr uint8_t kSubPrepare = 17;
constexpr uint8_t kSubWrite = 5;
constexpr uint8_t kSubRead = 6;
constexpr uint8_t kSubClose = 7;
constexpr size_t kRequestDataBytes = 8;

CBackBoardSimulator* firstBackBoard() {
    return subBoardDirectory::first<CBackBoardSimulator*>(true);
}

}  // namespace

static const CObjectFactory::Register1<CHostToArmFrame200300> s_reg200300("CHostToArmFrame200300");
static const CObjectFactory::Register1<CHostToArmFrame200301> s_reg200301("CHostToArmFrame200301");
static const CObjectFactory::Register1<CDetect01d1> s_reg01d1("CDetect01d1");
static const CObjectFactory::Register1<CFpgaToArmFrame9e> s_reg9e("CFpgaToArmFrame9e");

uint32_t SBackBoardSerdesImage::computeCrc(const std::vector<uint8_t>& image) {
    if (image.size() < kCrcSize) {
        return 0;
    }
    uLong crc = crc32(0L, Z_NULL, 0);
    return static_cast<uint32_t>(crc32(crc, image.data(), static_cast<uInt>(image.size() - kCrcSize)));
}

uint32_t SBackBoardSerdesImage::storedCrc(const std::vector<uint8_t>& image) {
    return image.size() < kCrcSize ? 0 : bytes::getLE32(image.data() + image.size() - kCrcSize);
}

FrameList CHostToArmFrame200300::localProcess() {
    const std::vector<uint8_t> header = getDataCopiedVector(SBackBoardSerdesImage::kHeaderSize, 0);
    if (header[SBackBoardSerdesImage::kModelOffset] !=
        static_cast<uint8_t>(CDifferenceTypeFactory::getNowDeviceIDByJson())) {
        return {responseSuccess(static_cast<tagEReturnStatus>(ESerdesImport_OtherModel))};
    }
    if (header[SBackBoardSerdesImage::kPcbOffset] !=
        static_cast<uint8_t>(CDifferenceTypeFactory::getInstance().getBackActualPCBId_int())) {
        return {responseSuccess(static_cast<tagEReturnStatus>(ESerdesImport_OtherBackBoard))};
    }
    const uint8_t blocks = header[SBackBoardSerdesImage::kBlockCntOffset];
    const size_t size = SBackBoardSerdesImage::imageSize(blocks);
    spdlog::info("CHostToArmFrame200300::localProcess header.paramBlockCnt{} rcvData{}", blocks, size);
    // The back plane's flash area holds four blocks; a larger image would run past it.
    if (size > SBackBoardSerdesImage::kFlashAreaSize) {
        spdlog::error("CHostToArmFrame200300 image of {} bytes exceeds the flash area of {} bytes", size,
                      SBackBoardSerdesImage::kFlashAreaSize);
        return {responseSuccess(EReturnStatus_invalidParam)};
    }
    const std::vector<uint8_t> image = getDataCopiedVector(size, 0);
    const uint32_t crc = SBackBoardSerdesImage::computeCrc(image);
    const uint32_t stored = SBackBoardSerdesImage::storedCrc(image);
    if (crc != stored) {
        spdlog::info("CHostToArmFrame200300::localProcess {} {}", stored, crc);
        return {responseSuccess(static_cast<tagEReturnStatus>(ESerdesImport_CrcMismatch))};
    }
    const std::vector<uint8_t> zeros(kRequestDataBytes, 0);
    CArmToFpgaFrame::A2FOpFlashAllSpeed(kBackBoardSlot, ESubBoardID_BackBoard, kSubPrepare, kParamType, 0, 0,
                                        kPrepareLength, static_cast<uint16_t>(zeros.size()), zeros.data());
    std::this_thread::sleep_for(kPrepareWait);
    for (size_t off = 0; off < image.size(); off += kPiece) {
        const size_t n = std::min(kPiece, image.size() - off);
        SOpFlashKey key;
        key.subCmd = kSubWrite;
        key.paramType = kParamType;
        key.offset = static_cast<uint32_t>(off);
        key.reserved = 0;
        key.length = static_cast<uint32_t>(n);
        key.data.assign(image.begin() + static_cast<std::ptrdiff_t>(off),
                        image.begin() + static_cast<std::ptrdiff_t>(off + n));
        key.interval = CframeIntervalMs(kPieceIntervalMs);
        CArmToFpgaFrame::OpFlashAllSpeed(kBackBoardSlot, ESubBoardID_BackBoard, key);
        spdlog::info("CHostToArmFrame200300 remainDataLen{}", image.size() - off);
        std::this_thread::sleep_for(std::chrono::milliseconds(kPieceIntervalMs + 1));
    }
    std::this_thread::sleep_for(kCloseWait);
    SOpFlashKey close;
    close.subCmd = kSubClose;
    close.paramType = kParamType;
    close.offset = 0;
    close.length = static_cast<uint32_t>(SBackBoardSerdesImage::kFlashAreaSize);
    close.data.assign(kRequestDataBytes, 0);
    bytes::putLE32(close.data.data(), crc);
    close.interval = CframeIntervalMs(kPieceIntervalMs);
    CArmToFpgaFrame::OpFlashAllSpeed(kBackBoardSlot, ESubBoardID_BackBoard, close);
    return {};
}

FrameList CHostToArmFrame200301::localProcess() {
    if (CBackBoardSimulator* back = firstBackBoard()) {
        back->readSerdesParamsFormFlash();
    }
    return {};
}

void CBackBoardSimulator::readSerdesParamsFormFlash() {
    // Frames left over from an earlier read-back would be taken for the start of this one.
    CFpgaToArmFrame9e::clearPending();
    for (size_t off = 0; off < kSerdesFlashSize; off += kSerdesReadPiece) {
        const size_t n = std::min(kSerdesReadPiece, kSerdesFlashSize - off);
        SOpFlashKey key;
        key.subCmd = kSubRead;
        key.paramType = CHostToArmFrame200300::kParamType;
        key.offset = static_cast<uint32_t>(off);
        key.reserved = 0;
        key.length = static_cast<uint32_t>(n);
        key.data.assign(kRequestDataBytes, 0);
        key.interval = CframeIntervalMs(kSerdesReadIntervalMs);
        CArmToFpgaFrame::OpFlashAllSpeed(kBackBoardSlot, ESubBoardID_BackBoard, key);
        spdlog::info("CBackBoardSimulator::readSerdesParamsFormFlash{}", kSerdesFlashSize - off);
        std::this_thread::sleep_for(std::chrono::milliseconds(3 * kSerdesReadIntervalMs));
    }
}

uint32_t CDetect01d1::doDetect() {
    uint32_t offset = 0;
    uint8_t* header = nextRecord(offset, IDataToHost::kBlockHeaderSize, "IDataToHost::SAnswerBlockHeader");
    if (header == nullptr) {
        spdlog::error("ASSERT_PRINTF: {} {}:{}", "", kAssertSource, kAssertHeader);
        return 0;
    }
    std::vector<uint8_t> image;
    if (CBackBoardSimulator* back = firstBackBoard()) {
        image = back->getSerdesParams();
    }
    if (!image.empty()) {
        uint8_t* dst = safeGetCastData(offset, static_cast<uint32_t>(image.size()));
        if (dst == nullptr) {
            spdlog::error("ASSERT_PRINTF: {} {}:{}", "", kAssertSource, kAssertImage);
        } else {
            std::copy(image.begin(), image.end(), dst);
            offset += static_cast<uint32_t>(image.size());
        }
    }
    IDataToHost::writeBlockHeader(header, kCode, static_cast<uint16_t>(offset));
    spdlog::info("CDetect01d1::doDetect dataOffset{}", offset);
    return offset;
}

std::mutex& CFpgaToArmFrame9e::pendingMutex() {
    static std::mutex m;
    return m;
}

std::list<std::shared_ptr<SFrameWrapper>>& CFpgaToArmFrame9e::pending() {
    static std::list<std::shared_ptr<SFrameWrapper>> frames;
    return frames;
}

void CFpgaToArmFrame9e::clearPending() {
    std::lock_guard<std::mutex> lock(pendingMutex());
    pending().clear();
}

size_t CFpgaToArmFrame9e::pendingCount() {
    std::lock_guard<std::mutex> lock(pendingMutex());
    return pending().size();
}

bool CFpgaToArmFrame9e::frameData(const SFrameWrapper& frame, const uint8_t*& data, size_t& len) {
    const size_t size = static_cast<size_t>(frame.bufferSize);
    if (!frame.data || size < kSubCmdLenOffset + 2) {
        return false;
    }
    const uint16_t l = bytes::getLE16(frame.data.get() + kSubCmdLenOffset);
    if (l < kLenBias || l > size - (kSubCmdLenOffset + 2)) {
        return false;
    }
    data = frame.data.get() + kDataOffset;
    len = l - kLenBias;
    return true;
}

void CFpgaToArmFrame9e::setFrameWrapper(std::shared_ptr<SFrameWrapper> frame) {
    if (!frame) {
        return;
    }
    spdlog::info("CFpgaToArmFrame9e::setFrameWrapper fw size{}", frame->bufferSize);
    if (frame->bufferSize < kMinFrameSize) {
        spdlog::error("CFpgaToArmFrame9e bufferSize error, fw->bufferSize = {}\n", frame->bufferSize);
        return;
    }
    std::lock_guard<std::mutex> lock(pendingMutex());
    // A read-back takes three frames; more means frames nobody asked for keep coming.
    if (pending().size() >= kMaxPendingFrames) {
        spdlog::error("CFpgaToArmFrame9e drops a frame, {} are already waiting", pending().size());
        return;
    }
    pending().push_back(std::move(frame));
}

bool CFpgaToArmFrame9e::isComplete() {
    std::lock_guard<std::mutex> lock(pendingMutex());
    size_t total = 0;
    for (const auto& f : pending()) {
        const uint8_t* data = nullptr;
        size_t len = 0;
        const bool usable = frameData(*f, data, len);
        spdlog::info(
            "CFpgaToArmFrame9e cmdType{} subCmdType{} pHeader->subCmdLen{}",
            f->bufferSize > 16 ? f->data[16] : 0, f->bufferSize > 17 ? f->data[17] : 0,
            f->bufferSize >= kSubCmdLenOffset + 2 ? bytes::getLE16(f->data.get() + kSubCmdLenOffset) : 0);
        if (!usable) {
            return false;
        }
        total += len;
        if (total == CBackBoardSimulator::kSerdesFlashSize) {
            return true;
        }
    }
    if (total > CBackBoardSimulator::kSerdesFlashSize) {
        spdlog::error("ASSERT_PRINTF: {} {}:{}", "", kAssertSource, kAssertOverflow);
        pending().clear();
    }
    return false;
}

FrameList CFpgaToArmFrame9e::process() {
    spdlog::info("CFpgaToArmFrame9e::process");
    CBackBoardSimulator* back = firstBackBoard();
    if (back == nullptr) {
        return {};
    }
    std::vector<uint8_t> image;
    {
        std::lock_guard<std::mutex> lock(pendingMutex());
        for (const auto& f : pending()) {
            const uint8_t* data = nullptr;
            size_t len = 0;
            if (!frameData(*f, data, len)) {
                return {};
            }
            image.insert(image.end(), data, data + len);
            if (image.size() >= CBackBoardSimulator::kSerdesFlashSize) {
                break;
            }
        }
        pending().clear();
    }
    image.resize(CBackBoardSimulator::kSerdesFlashSize, 0);
    // The image as written carries its own CRC at the end of its blocks; data that fail it are
    // reported, not sealed under a fresh CRC.
    const uint8_t blocks = image[SBackBoardSerdesImage::kBlockCntOffset];
    const size_t written = SBackBoardSerdesImage::imageSize(blocks);
    bool intact = false;
    if (written <= image.size()) {
        std::vector<uint8_t> part(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(written));
        intact = SBackBoardSerdesImage::computeCrc(part) == SBackBoardSerdesImage::storedCrc(part);
    }
    if (!intact) {
        spdlog::error(
            "CFpgaToArmFrame9e::process serdes parameters in flash fail their CRC (blocks {}), kept {} bytes",
            blocks, back->getSerdesParams().size());
        return {};
    }
    image[SBackBoardSerdesImage::kPcbOffset] =
        static_cast<uint8_t>(CDifferenceTypeFactory::getInstance().getBackActualPCBId_int());
    image[SBackBoardSerdesImage::kModelOffset] =
        static_cast<uint8_t>(CDifferenceTypeFactory::getNowDeviceIDByJson());
    bytes::putLE16(image.data() + SBackBoardSerdesImage::kBlockSizeOffset, SBackBoardSerdesImage::kBlockSize);
    image[SBackBoardSerdesImage::kBlockCntOffset] =
        static_cast<uint8_t>(image.size() / SBackBoardSerdesImage::kBlockSize - 1);
    bytes::putLE32(image.data() + image.size() - SBackBoardSerdesImage::kCrcSize,
                   SBackBoardSerdesImage::computeCrc(image));
    back->setSerdesParams(image);
    spdlog::info("CFpgaToArmFrame9e::process end{}", image.size());
    return {};
}
