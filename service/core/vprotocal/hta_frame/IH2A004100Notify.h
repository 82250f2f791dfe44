#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The version record a satellite controller (front panel, main board, preview board's RK3588)
// reports with command 004100; the board models read the fields they keep.
struct tagSSetFrontPanelVersionInfo {
    static constexpr size_t kSize = 64;
    static constexpr size_t kOffChipType = 0;
    static constexpr size_t kOffFlags = 2;
    static constexpr size_t kOffMainVersion = 7;
    static constexpr size_t kOffSubVersion = 8;
    static constexpr size_t kOffSvn = 9;
    static constexpr uint8_t kChipFrontPanel = 2;
    static constexpr uint8_t kChipPreviewRk = 5;
    static constexpr uint8_t kChipPreviewRkSecond = 8;
    static constexpr uint8_t kChipMainBoard = 6;

    std::array<uint8_t, kSize> bytes{};

    uint8_t chipType() const { return bytes[kOffChipType]; }
    uint8_t flags() const { return bytes[kOffFlags]; }
    uint8_t mainVersion() const { return bytes[kOffMainVersion]; }
    uint8_t subVersion() const { return bytes[kOffSubVersion]; }
    uint16_t svn() const { return static_cast<uint16_t>(bytes[kOffSvn] | (bytes[kOffSvn + 1] << 8)); }
};

// A board model that keeps the version of its satellite controller. It joins the receiver list
// of the 004100 handler (the class-name factory's one object of "CHostToArmFrame004100") and
// decides itself whether a record is meant for it; true when its stored version changed.
class IH2A004100Notify {
  public:
    virtual ~IH2A004100Notify() = default;
    virtual bool setVersionNotify(const tagSSetFrontPanelVersionInfo& info) = 0;
};
