#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <shared_mutex>
#include <string>
#include <typeinfo>
#include <vector>

#include <spdlog/spdlog.h>

#include "core/frame/CBaseFrame.h"
#include "runtime/log/CLog.h"

class CHostToArmFrame000100;

// Data part of a query request (command 000100): an 18-byte detect header, then the parameters.
struct SDetect {
    static constexpr size_t kHeaderSize = 18;
    static constexpr size_t kCodeOffset = 6;
};

enum EUploadMethod : int32_t { UM_Direct = 0, UM_Queued = 1 };

// Root of every answer block builder: the answer buffer and writing within its bounds.
class CAbsDetect : public CBaseFrame {
  public:
    explicit CAbsDetect(std::string className) : CBaseFrame(std::move(className)) {}
    ~CAbsDetect() override = default;

    void setFrameWrapper(std::shared_ptr<SFrameWrapper> frame) override { m_frame = std::move(frame); }
    virtual uint32_t doDetect() = 0;
    virtual std::shared_ptr<SFrameWrapper> fillData();

    void setHostToArmFrame000100(CHostToArmFrame000100* handler) { m_queryHandler = handler; }
    void setDetectData(const uint8_t* detectData) { m_detectData = detectData; }
    void setAnswerData(uint8_t* buffer, uint32_t capacity) {
        m_answerData = buffer;
        m_answerCapacity = capacity;
    }
    uint16_t getDetectCode() const { return m_detectCode; }

    // Where a record of `size` bytes may be written at `offset`, or null when it does not fit.
    uint8_t* safeGetCastData(const uint32_t& offset, const uint32_t& size) const;

  protected:
    // One step of a doDetect: the place of the next record, advancing offset; null (with the log
    // line) when the record does not fit, and the block then ends at offset.
    template <typename Tag = uint8_t>
    uint8_t* nextRecord(uint32_t& offset, uint32_t size, const char* recordName = nullptr) {
        uint8_t* p = safeGetCastData(offset, size);
        if (p == nullptr) {
            CLog::app_error("safeGetCastData_OffsetIncrement T Name {} this name{} offset{} maxLen{}",
                            recordName != nullptr ? recordName : typeid(Tag).name(), typeid(*this).name(),
                            offset, m_answerCapacity);
            return nullptr;
        }
        offset += size;
        return p;
    }

    uint8_t* m_answerData = nullptr;
    uint32_t m_answerCapacity = 0;
    const uint8_t* m_detectData = nullptr;
    uint16_t m_detectCode = 0;
    CHostToArmFrame000100* m_queryHandler = nullptr;
};

// Answer and push: the block header, the push packets and the tree of sub-pushes.
class IDataToHost : public CAbsDetect, public std::enable_shared_from_this<IDataToHost> {
  public:
    static constexpr uint8_t kMagic[4] = {0xAB, 0xAB, 0xAB, 0xAB};
    static constexpr size_t kBlockHeaderSize = 8;
    static constexpr size_t kPushBufferSize = 65000;
    static constexpr size_t kPushPacketPayload = 1400;
    static constexpr size_t kPushHeaderSize = 32;
    static constexpr uint16_t kPushCommand = 0x00F8;
    static constexpr uint8_t kPushSubCommand = 1;

    explicit IDataToHost(std::string className) : CAbsDetect(std::move(className)) {}
    IDataToHost(const IDataToHost& other);
    ~IDataToHost() override = default;

    uint32_t doDetect() override { return 0; }
    virtual std::list<std::shared_ptr<SFrameWrapper>> fillFrame(bool endFlag);
    virtual bool mergePushData(IDataToHost* other) { return false; }
    virtual bool isPushDataEqual(IDataToHost* other) { return false; }

    void setCmdIDAndInterface(const uint16_t& cmdId, const tagSInterface& iface);
    void setUpdateIdx(uint16_t idx);
    uint16_t getUpdateIdx() const { return m_updateIdx; }
    uint16_t getCmdId() const { return m_cmdId; }
    const tagSInterface& getInterface() const { return m_interface; }

    bool addPushObj(IDataToHost* obj);
    bool existSubPushObj(IDataToHost* obj);
    template <typename T>
    T* getSubPushObj() {
        std::unique_lock<std::shared_mutex> lock(m_subLock);
        if (auto* self = dynamic_cast<T*>(this)) {
            return self;
        }
        for (IDataToHost* sub : m_subPushes) {
            if (T* found = sub->template getSubPushObj<T>()) {
                return found;
            }
        }
        return nullptr;
    }

    static void unpaking(uint32_t length, std::vector<uint16_t>& sizes);
    static void pushSharedPtrToHost(const std::vector<std::shared_ptr<IDataToHost>>& pushes,
                                    EUploadMethod method);
    void pushDataToHost(const std::vector<IDataToHost*>& pushes, EUploadMethod method);

    // Writes the 8-byte block header at the start of a block.
    static void writeBlockHeader(uint8_t* block, uint16_t detectCode, uint16_t length);

  protected:
    uint16_t m_updateIdx = 0;
    uint16_t m_cmdId = 0;
    tagSInterface m_interface{};
    std::list<IDataToHost*> m_subPushes;
    std::shared_mutex m_subLock;
};

// End-of-update marker closing each push batch.
class CDetectAnswerLast : public IDataToHost {
  public:
    CDetectAnswerLast() : IDataToHost("CDetectNull") {}
    uint32_t doDetect() override { return 0; }
};
