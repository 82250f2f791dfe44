#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "module/base/detectAnswer/detectAnswer.h"
#include "module/base/upgrade/FirmwarePack.h"

// Wraps the flash-operation records of the front-panel and flash-board upgrades into frames for
// the front-panel serial channel.
class COpFlash {
  public:
    static constexpr size_t kBufferSize = 16384;
    static constexpr size_t kHeadSize = 8;
    static constexpr size_t kTrailSize = 8;
    static constexpr uint8_t kMark = 6;

    static COpFlash& GetInstance();

    // Queues a frame of length - 8 bytes carrying the first length - 16 bytes of the record;
    // lengths below 16 or beyond the buffer are refused. The last argument has no effect.
    void OpFrontPanelFlash(uint16_t length, const uint8_t* record, uint8_t unused = 0);
    // The frame bytes for a length and record (empty when refused).
    static std::vector<uint8_t> buildFrontPanelFrame(uint16_t length, const uint8_t* record);

  private:
    COpFlash() = default;
    std::mutex m_mutex;
};

// Answer 006d: the upgrade state of every chip being upgraded.
class CDetect006d : public IDataToHost {
  public:
    static constexpr uint16_t kCode = 0x006D;
    static constexpr uint32_t kHeaderSize = 160;
    static constexpr uint32_t kRecordSize = 12;
    static constexpr size_t kFtpOffset = 32;
    static constexpr size_t kFtpMax = 128;
    // Where hosts fetch board programs; a private address of the device's own service network.
    static constexpr const char* kFtpAddress = "ftp://192.168.100.10/program/";

    explicit CDetect006d(std::string className) : IDataToHost(std::move(className)) { m_detectCode = kCode; }
    uint32_t doDetect() override;
};
class CUpload006d : public CDetect006d {
  public:
    explicit CUpload006d(std::string className) : CDetect006d(std::move(className)) {}
};

// Answer 006e: what the loaded upgrade package holds for every chip of every board.
class CDetect006e : public IDataToHost {
  public:
    static constexpr uint16_t kCode = 0x006E;
    static constexpr uint32_t kHeaderSize = 32;
    static constexpr uint32_t kRecordSize = 32;
    // USB-stick states of byte 13.
    static constexpr uint8_t kUsbFileFound = 0;
    static constexpr uint8_t kUsbNone = 1;
    static constexpr uint8_t kUsbNoFile = 2;

    explicit CDetect006e(std::string className) : IDataToHost(std::move(className)) { m_detectCode = kCode; }
    uint32_t doDetect() override;
};
class CUpload006e : public CDetect006e {
  public:
    explicit CUpload006e(std::string className) : CDetect006e(std::move(className)) {}
};

// Answer 00d6: how long an upgrade of the selected chips would take.
class CDetect00d6 : public IDataToHost {
  public:
    static constexpr uint16_t kCode = 0x00D6;
    static constexpr uint32_t kSize = 20;
    // Offsets of the selection in the query's parameter block.
    static constexpr size_t kCountOffset = 19;
    static constexpr size_t kRecordSizeOffset = 20;
    static constexpr size_t kRecordsOffset = 21;
    static constexpr size_t kMinRecordStride = 6;

    explicit CDetect00d6(std::string className) : IDataToHost(std::move(className)) { m_detectCode = kCode; }
    uint32_t doDetect() override;
    uint32_t getForecastUpgradeTime();
    // The selection as far as the sent bytes carry it.
    static std::vector<SRkUpgradeProcessor> readSelection(const uint8_t* block, size_t sent);
};
class CUpload00d6 : public CDetect00d6 {
  public:
    explicit CUpload00d6(std::string className) : CDetect00d6(std::move(className)) {}
};
