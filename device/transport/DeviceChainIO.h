#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/TimerPlatform.h"
#include "transport/AutoDeleteBuffer.h"
#include "transport/SendCmdReceiveData.h"
#include "transport/ThreadNotifyCallback.h"

class IProcessorVOP;
struct SProgressWatcherEx2;

// Result codes the links store in the exchange record.
namespace linkresult {
constexpr uint32_t kOk = 0;
constexpr uint32_t kNoUploadChannel = 0xE0830002;
constexpr uint32_t kNothingToSend = 0xE0830021;
constexpr uint32_t kSendFailedOpen = 0xE0830022;
constexpr uint32_t kSendFailedClosed = 0xE0831513;
constexpr uint32_t kPartSent = 0xE0830023;
constexpr uint32_t kNotConnected = 0xE0831506;
constexpr uint32_t kIncomplete = 0xE0830030;
constexpr uint32_t kReadTimeout = 0xE0830033;
constexpr uint32_t kVerifyFailed = 0xE0830034;
constexpr uint32_t kFailed = 0x80000008;
}  // namespace linkresult

// V answer frame layout.
namespace vanswer {
constexpr uint32_t kHeaderSize = 8;
constexpr uint32_t kOffLength = 3;
constexpr uint16_t kSingle = 0x00F1;
constexpr uint16_t kMultiPacket = 0x00F9;
constexpr uint16_t kMultiPacketPushed = 0x00FB;
constexpr uint32_t kF9HeaderSize = 26;
constexpr uint32_t kF9OffTotal = 8;
constexpr uint32_t kF9OffCount = 12;
constexpr uint32_t kF9OffIndex = 14;
}  // namespace vanswer

// Exchange ownership that may be ended from any thread (a plain mutex may not be released by a
// thread that does not hold it).
class CExchangeLock {
  public:
    void lock();
    void unlock();
    bool held();

  private:
    std::mutex m_mutex;
    std::condition_variable m_cond;
    bool m_held = false;
};

using ActiveUpdateFunction = std::function<void(unsigned int, const SVActiveUpdateData&)>;

// One physical connection to one processor; carries one exchange at a time.
class CDeviceChainIO {
  public:
    CDeviceChainIO();
    virtual ~CDeviceChainIO();
    CDeviceChainIO(const CDeviceChainIO&) = delete;
    CDeviceChainIO& operator=(const CDeviceChainIO&) = delete;

    virtual void BindAsyncRecallback(IProcessorVOP* /*vop*/) {}
    virtual unsigned int GetIPAddr() { return 0; }
    virtual unsigned short GetTargetPort() { return 0; }
    virtual bool IsOpen() { return false; }
    virtual void SetProcessWatcher(SProgressWatcherEx2* watcher) { m_watcher = watcher; }
    virtual bool WriteRead(CSendCmdReceiveData* /*record*/) { return false; }
    virtual bool SetNotifyCallback(CThreadNotifyCallback* /*callback*/) { return false; }
    virtual void CancelNotifyCallback() {}
    virtual bool GetUSBPath(wchar_t* /*buffer*/, int /*size*/) { return false; }
    virtual void SetConnectObject(CSendCmdReceiveData& /*record*/) {}
    virtual uint32_t EnableDataActiveUpdate(CSendCmdReceiveData& /*record*/,
                                            ActiveUpdateFunction& /*function*/) {
        return linkresult::kNoUploadChannel;
    }
    virtual void DisableDataActiveUpdate() {}
    virtual bool GetIsEnableDataActiveUpdate(unsigned int /*unused*/) { return false; }
    virtual bool AnalysisReadDataProcessorS(CSendCmdReceiveData* /*record*/) { return false; }
    virtual bool AnalysisReadDataProcessorZ(CSendCmdReceiveData* /*record*/) { return false; }
    virtual bool AnalysisReadDataProcessorV(CSendCmdReceiveData* /*record*/) { return false; }

    static bool CompareLess(CDeviceChainIO* a, CDeviceChainIO* b);

  protected:
    // Variants of the family analysis between the link kinds.
    struct AnalysisOptions {
        bool udp = false;                // 0x807B answers read bits 0 and 1 of byte 7
        bool tcp = false;                // 0x80D6 and 0x807C are analysed
        bool pushedMultiPacket = false;  // 0x00FB is read like 0x00F9
    };
    // The analysis of one received frame (Part of every link): adds the useful bytes to the record
    // and returns true when the answer is complete. Nothing past `length` is read.
    bool analyseV(CSendCmdReceiveData* record, const uint8_t* frame, uint32_t length,
                  const AnalysisOptions& o);
    bool analyseZ(CSendCmdReceiveData* record, const uint8_t* frame, uint32_t length,
                  const AnalysisOptions& o);
    bool analyseS(CSendCmdReceiveData* record, const uint8_t* frame, uint32_t length);
    // The Z and S rule for counted answers and every other operation (the whole frame, finished).
    bool analyseCountedOrWhole(CSendCmdReceiveData* record, const uint8_t* frame, uint32_t length);
    // Counted answers (0x807E, 0x808D): one piece of the expected length from `from`.
    bool analyseCounted(CSendCmdReceiveData* record, const uint8_t* frame, uint32_t length, uint32_t from,
                        int channel);
    // True when every check byte of the record matches; `failedAt` names the first that does not.
    static bool checksPass(CSendCmdReceiveData* record, const uint8_t* frame, uint32_t length,
                           SCheckData& failedAt);
    // Called for every frame the receiving-card detection adds (auto-upload links count progress).
    virtual void onCardDetectFrame(bool /*finished*/) {}
    // The exchange protocol of the threaded links: the caller owns the link from taking the
    // exchange to releasing it; the link wakes the registered callback when the exchange ends.
    bool takeExchange(CThreadNotifyCallback* callback);
    // Stores the outcome of a request's send in its record (nothing sent, part sent, or done when
    // no answer is wanted) and restarts the frame gap after bytes went out; true when all went out.
    bool storeSendOutcome(CSendCmdReceiveData* record, int sent);
    // A record without bytes gets its result; true when it was so refused.
    static bool refuseEmpty(CSendCmdReceiveData* record);
    // Keeps the minimum gap between two frames sent on the link.
    void waitForGap(int gapUs);
    void releaseExchange();
    void wakeCaller();

    std::mutex m_linkLock;
    std::unique_ptr<MicrosecondTimer> m_frameGapTimer;
    uint32_t m_packetCounter = 0;
    CExchangeLock m_exchangeLock;
    SProgressWatcherEx2* m_watcher = nullptr;
    CThreadNotifyCallback* m_callback = nullptr;
};

// Inert placeholder for network-card answers: nothing in the system fills its buffer.
class CDeviceChainIOPcap : public CDeviceChainIO {
  public:
    static constexpr uint32_t kCaptureSize = 2048;
    bool IsOpen() override { return false; }
    bool WriteRead(CSendCmdReceiveData* /*record*/) override { return false; }
    virtual uint32_t GetDeviceClass() { return 16; }
    virtual bool AnalysisReadDataNetCard(CSendCmdReceiveData* record);
    // Seam for the analysis: the captured packet.
    void SetCaptured(const uint8_t* data, uint32_t length);

  private:
    uint8_t m_captured[kCaptureSize] = {0};
    uint32_t m_capturedLength = 0;
};
