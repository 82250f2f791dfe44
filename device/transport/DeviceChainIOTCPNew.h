#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "transport/DeviceChainIOTCP.h"

// Pushed update frame layout (V mode, little-endian).
namespace pushframe {
constexpr uint16_t kCommand = 0x00F8;
constexpr uint8_t kFlag = 1;
constexpr uint32_t kOffFlag = 2;
constexpr uint32_t kHeaderSize = 32;
constexpr uint32_t kOffSource = 8;
constexpr uint32_t kOffUpdateId = 10;
constexpr uint32_t kOffEnd = 12;
constexpr uint8_t kEndBit = 0x01;
constexpr uint32_t kOffInstructionId = 13;
constexpr uint32_t kOffBatchLength = 16;
constexpr uint32_t kOffPacketCount = 20;
constexpr uint32_t kOffPacketIndex = 22;
constexpr uint32_t kBlockHeaderSize = 8;
constexpr uint32_t kBlockOffLength = 6;
constexpr uint32_t kBlockMagic = 0xABABABAB;
}  // namespace pushframe

// The TCP link of V processors with a second connection on which the processor pushes updates.
class CDeviceChainIOTCPNew : public CDeviceChainIOTCPBase {
  public:
    static constexpr int kUploadFrameGapMs = 500;
    static constexpr uint32_t kCardDetectFrames = 128;

    CDeviceChainIOTCPNew(unsigned int classMask, unsigned int address, unsigned short port);
    ~CDeviceChainIOTCPNew() override;

    void SetConnectObject(CSendCmdReceiveData& record) override;
    uint32_t EnableDataActiveUpdate(CSendCmdReceiveData& record, ActiveUpdateFunction& function) override;
    void DisableDataActiveUpdate() override;
    bool GetIsEnableDataActiveUpdate(unsigned int /*unused*/) override { return m_enabled; }
    uint32_t SendHeartbeatPack() override;

    uint32_t SendAutoUploadFrame(CSendCmdReceiveData& record);
    uint32_t SendHeartbeatPackByAutoUploadClient();
    void ReadSocketDataByAutoUploadClient();
    // Takes the frame in the upload buffer into the update being assembled; true when complete.
    bool AnalysisActiveUploadDataProcessorV();

    void UnInit();
    void UnInitAutoUpload();

    // Seams for the assembly: a frame as if read from the upload socket, and the update.
    void setUploadFrameForTest(const uint8_t* frame, uint32_t length);
    const SVActiveUpdateData& updateForTest() const { return m_update; }
    void resetAssemblyForTest();

  protected:
    bool SendSocketData(CSendCmdReceiveData* record) override;
    AnalysisOptions analysisOptions() const override;
    void NotifyRcvFinish() override;
    void onCardDetectFrame(bool finished) override;
    void onRequestSent() override { m_requestSent = true; }

  private:
    void closeUploadChannel();
    void dropBatch(const char* why);

    SAutoDeleteBuffer m_connectFrame;
    uint32_t m_address;
    uint16_t m_port;
    CSocketPlatform m_uploadSocket;
    std::atomic<uint64_t> m_uploadLastActivity{0};
    std::atomic<bool> m_enabled{false};
    std::atomic<bool> m_requestSent{false};
    std::mutex m_uploadLock;
    std::condition_variable m_uploadReceiveCond;
    std::condition_variable m_uploadHeartbeatCond;
    std::thread m_uploadReceiveThread;
    std::thread m_uploadHeartbeatThread;
    std::unique_ptr<CStreamFrameReader> m_uploadReader;
    std::vector<uint8_t> m_testFrame;
    uint32_t m_expectedPacketIndex = 0;
    SVActiveUpdateData m_update;
    std::vector<SAutoDeleteBuffer> m_pendingBlocks;
    SAutoDeleteBuffer m_subscriptionFrame;
    ActiveUpdateFunction m_function;
};
