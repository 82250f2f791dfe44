#pragma once

#include <cstdint>
#include <memory>

#include "include/QRDDevice.h"

class CDeviceInfo;
class CDeviceSetIO;
class CProcessorVOP;
struct SProgressWatcherEx2;

// Status words of the processor operations.
namespace prcop {
constexpr uint32_t kNoObject = 0xE0830240;
constexpr uint32_t kNotSupported = 0xE0830003;
constexpr uint32_t kUnknownClass = 0xE0830101;
constexpr uint32_t kListMixed = 0xE0831239;
constexpr uint32_t kListAllFailed = 0x80000008;
constexpr uint32_t kListEmpty = 0xE0830021;
}  // namespace prcop

// The processor operations of a device set; each family's object answers its own getter.
class CProcessorOP {
  public:
    CProcessorOP(CDeviceInfo* info, CDeviceSetIO* io) : m_info(info), m_io(io) {}
    virtual ~CProcessorOP() = default;
    virtual CProcessorOP* GetProcessorSOP() { return nullptr; }
    virtual CProcessorOP* GetProcessorZOP() { return nullptr; }
    virtual CProcessorVOP* GetProcessorVOP() { return nullptr; }
    virtual uint32_t DetectAllProcessorNormal(SProgressWatcherEx2* watcher, int detectType) = 0;
    virtual uint32_t DetectAllProcessorNormalWithObject(SProgressWatcherEx2* watcher, unsigned int object) {
        (void)object;
        return DetectAllProcessorNormal(watcher, 1);
    }

  protected:
    CDeviceInfo* m_info;
    CDeviceSetIO* m_io;
};

// Least operations of the S, Z and network-card families: the sets exist, their detection is not
// built into this library yet and says so.
class CProcessorPlainOP : public CProcessorOP {
  public:
    CProcessorPlainOP(CDeviceInfo* info, CDeviceSetIO* io, uint32_t prcClass)
        : CProcessorOP(info, io), m_class(prcClass) {}
    uint32_t DetectAllProcessorNormal(SProgressWatcherEx2* watcher, int detectType) override;

  private:
    uint32_t m_class;
};

// The V family's operations that the exported device operations reach.
class CProcessorVOP : public CProcessorOP {
  public:
    static constexpr unsigned int kDefaultCommunicationObject = 5;
    static constexpr uint32_t kConnectObjectSize = 5;
    static constexpr uint32_t kConnectObjectOffFlags = 4;
    static constexpr uint8_t kConnectOn = 0x01;
    static constexpr uint8_t kConnectAllChanges = 0x02;
    static constexpr uint32_t kDetectTimeOutMs = 3000;
    static constexpr uint32_t kBasicAnswerRoom = 64 * 1024;
    static constexpr uint32_t kMaxCascade = 32;
    static constexpr uint32_t kProbeStepMs = 100;
    static constexpr uint32_t kProbeMaxMs = 500;

    using CProcessorOP::CProcessorOP;
    CProcessorVOP* GetProcessorVOP() override { return this; }
    uint32_t DetectAllProcessorNormal(SProgressWatcherEx2* watcher, int detectType) override;
    uint32_t DetectAllProcessorNormalWithObject(SProgressWatcherEx2* watcher, unsigned int object) override;

    uint32_t DetectAllProcessor(int detectType);
    uint32_t EnableDataActiveUpdate(unsigned int deviceId, bool allChanges);
    uint32_t DisableDataActiveUpdate(unsigned int deviceId);
    uint32_t SaveSettings(unsigned int* deviceIds, int count);
    uint32_t SetBatchOperation(unsigned int deviceId);
    uint32_t SetPlugInBoot(unsigned int deviceId, SVSetPlugInBoot& param);
    uint32_t CleanDisk(unsigned int deviceId, SVCleanDisk& param);
    uint32_t SwitchDeviceWorkingMode(unsigned int deviceId, SVSwitchDeviceWorkingMode& param);
    uint32_t SetSNMPSwitch(unsigned int deviceId, SVSetSNMPSwitch& param);
    uint32_t SetLayoutFromProcessor(unsigned int* deviceIds, int count, SVLayoutFromPrcParam& param);
    uint32_t SetVideoAbnormalCloseOut(unsigned int* deviceIds, int count, SVVideoAbnormalCloseOut& param);

    static void SetCommunicationObject(unsigned int object) { s_communicationObject = object; }
    static unsigned int GetCommunicationObject() { return s_communicationObject; }

  private:
    bool isSimulated() const;
    // One set command to one device: the transport's status.
    uint32_t transmit(unsigned int deviceId, uint16_t command, uint8_t subCommand, uint16_t headerWord,
                      const uint8_t* payload, uint32_t length);
    // The list form: one send for the listed devices, results merged.
    uint32_t transmitList(unsigned int* deviceIds, int count, uint16_t command, uint8_t subCommand,
                          const uint8_t* payload = nullptr, uint32_t length = 0);

    static unsigned int s_communicationObject;
};

std::unique_ptr<CProcessorOP> CreateProcessorOP(CDeviceInfo* info, CDeviceSetIO* io);
