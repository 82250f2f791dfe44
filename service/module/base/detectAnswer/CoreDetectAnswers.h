#pragma once

#include <cstdint>
#include <vector>

#include "module/base/detectAnswer/detectAnswer.h"
#include "runtime/common/TypedIndex.h"

// Program version the host reads in the processor answers.
constexpr uint8_t g_SUB_VERSION = 30;
constexpr uint8_t g_MAIN_VERSION = 1;

// Processor basic information (300 bytes).
class CDetect0060 : public IDataToHost {
  public:
    static constexpr uint32_t kBlockSize = 300;
    static constexpr uint16_t kMinCalibrateInterval = 100;
    static constexpr uint16_t kDefaultCalibrateInterval = 1000;
    static constexpr uint16_t kCalibrateDownExtra = 200;
    explicit CDetect0060(std::string className) : IDataToHost(std::move(className)) { m_detectCode = 0x0060; }
    uint32_t doDetect() override;
};

// The same block as a push after a device-wide change.
class CUpload0060 : public CDetect0060 {
  public:
    explicit CUpload0060(std::string className) : CDetect0060(std::move(className)) {}
    CUpload0060(const uint16_t& cmdId, const tagSInterface& iface) : CDetect0060("CUpload0060") {
        setCmdIDAndInterface(cmdId, iface);
    }
};

// Device network information (160 bytes).
class CDetect0061 : public IDataToHost {
  public:
    static constexpr uint32_t kBlockSize = 160;
    explicit CDetect0061(std::string className) : IDataToHost(std::move(className)) { m_detectCode = 0x0061; }
    uint32_t doDetect() override;
};

// The same block as a push after a change of the network state.
class CUpload0061 : public CDetect0061 {
  public:
    explicit CUpload0061(std::string className) : CDetect0061(std::move(className)) {}
};

// Device summary (319 bytes).
class CDetect0065 : public IDataToHost {
  public:
    static constexpr uint32_t kBlockSize = 319;
    explicit CDetect0065(std::string className) : IDataToHost(std::move(className)) { m_detectCode = 0x0065; }
    uint32_t doDetect() override;
};

// Device monitoring information (variable length).
class CDetect0089 : public IDataToHost {
  public:
    explicit CDetect0089(std::string className) : IDataToHost(std::move(className)) { m_detectCode = 0x0089; }
    uint32_t doDetect() override;
};

// Second base of the output-group pushes: the groups the push reports.
class CUploadOutputGrpoup {
  public:
    virtual ~CUploadOutputGrpoup() = default;
    virtual void setOutputGroups(const std::vector<SScreenGroupId>& groups) { m_groups = groups; }

  protected:
    std::vector<SScreenGroupId> m_groups;
};
