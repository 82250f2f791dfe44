#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "transport/CreateSetInfo.h"
#include "transport/DetectRecords.h"

class CProcessorVInfo;
class CProcessorVAnalyzer;
struct SVActiveUpdateData;

// The processor model of a device set. The family getters answer null here; each family's model
// answers its own.
class CProcessorInfo {
  public:
    explicit CProcessorInfo(const SCreateSetInfo& info) : m_info(info) {}
    virtual ~CProcessorInfo() = default;
    virtual int GetProcessorCount() = 0;
    virtual CProcessorInfo* GetProcessorSInfo() { return nullptr; }
    virtual CProcessorInfo* GetProcessorZInfo() { return nullptr; }
    virtual CProcessorVInfo* GetProcessorVInfo() { return nullptr; }
    virtual void DeleteAllProcessorInfo() = 0;

  protected:
    SCreateSetInfo m_info;
};

// Least model of the S, Z and network-card families: the set exists, its devices are not modelled.
class CProcessorPlainInfo : public CProcessorInfo {
  public:
    using CProcessorInfo::CProcessorInfo;
    int GetProcessorCount() override { return 0; }
    void DeleteAllProcessorInfo() override {}
};

// One V processor as the model holds it.
struct CHwProcessorInfo {
    uint32_t deviceId = 0;
    SAnswerProcessorBasicInfo basicInfo;
};

// Folds pushed V updates into the model and hands the change summary to the update worker.
class CProcessorVAnalyzer {
  public:
    static constexpr uint32_t kBlockHeaderSize = 8;
    static constexpr uint32_t kBlockMagic = 0xABABABAB;
    static constexpr uint32_t kOffClass = 4;
    static constexpr uint32_t kOffSubClass = 5;
    static constexpr uint32_t kOffLength = 6;
    static constexpr uint8_t kClassBasicInfo = 96;
    static constexpr uint32_t kChangedBasicInfo = 0x1;

    explicit CProcessorVAnalyzer(CProcessorVInfo* model) : m_model(model) {}
    void AnalyzeActiveUpdateData(unsigned int deviceId, const SVActiveUpdateData& data);

  private:
    CProcessorVInfo* m_model;
};

// The V family's model: its processors by id, each with its basic information.
class CProcessorVInfo : public CProcessorInfo {
  public:
    static constexpr uint32_t kVTypeBase = 0x00020000;
    static constexpr uint32_t kOffModel = 16;
    static constexpr uint32_t kOffLastFlag = 19;
    static constexpr uint8_t kLastProcessorBit = 0x10;

    explicit CProcessorVInfo(const SCreateSetInfo& info) : CProcessorInfo(info), m_analyzer(this) {}
    int GetProcessorCount() override;
    CProcessorVInfo* GetProcessorVInfo() override { return this; }
    void DeleteAllProcessorInfo() override;
    CProcessorVAnalyzer* GetProcessorVAnalyzer() { return &m_analyzer; }

    // Takes a basic-information block (the answer, or a pushed class-96 block) for a device.
    void SetProcessorBasicInfo(uint32_t deviceId, const uint8_t* block, uint32_t length);
    bool HasProcessor(uint32_t deviceId);
    // A simulated processor of the given type (no hardware); 0xE083025D for an id outside the chain.
    uint32_t DemoDevice_Init(uint32_t deviceId, uint32_t type, bool withReceivers);
    static constexpr uint32_t kMaxDeviceId = 31;
    static constexpr uint32_t kBadDemoId = 0xE083025D;
    uint32_t GetProcessorType(uint32_t deviceId);

  private:
    std::mutex m_mutex;
    std::map<uint32_t, CHwProcessorInfo> m_devices;
    CProcessorVAnalyzer m_analyzer;
};

std::unique_ptr<CProcessorInfo> CreateProcessorInfo(const SCreateSetInfo& info);
