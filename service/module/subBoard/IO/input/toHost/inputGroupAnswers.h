#pragma once

#include <cstdint>
#include <vector>

#include "module/base/detectAnswer/detectAnswer.h"
#include "module/base/simulator/InputGroupTypes.h"

// Answers of the input bindings and input groups the device data keep, and their push forms.

// Ids of the input bindings (0082) or input groups (0083), one byte each.
class CDetectInputIdList : public IDataToHost {
  public:
    static constexpr uint32_t kHeaderSize = 16;
    static constexpr size_t kOffCount = 12;
    CDetectInputIdList(std::string className, uint16_t code) : IDataToHost(std::move(className)) {
        m_detectCode = code;
    }
    uint32_t doDetect() override;

  protected:
    virtual std::vector<uint8_t> getIds() = 0;
};

class CDetect0082 : public CDetectInputIdList {
  public:
    explicit CDetect0082(std::string className) : CDetectInputIdList(std::move(className), 0x0082) {}

  protected:
    std::vector<uint8_t> getIds() override;
};
using CUpload0082 = CDetect0082;

class CDetect0083 : public CDetectInputIdList {
  public:
    explicit CDetect0083(std::string className) : CDetectInputIdList(std::move(className), 0x0083) {}

  protected:
    std::vector<uint8_t> getIds() override;
};
using CUpload0083 = CDetect0083;

// Common 32-byte head of the binding and group answers.
namespace inputAnswers {
constexpr uint32_t kHeaderSize = 32;
constexpr size_t kOffRecordSize = 8;
constexpr size_t kOffCount = 12;
// A query names at most this many groups.
constexpr size_t kMaxQueriedGroups = 16;
// The query's list: a count at offset 18 and 2-byte ids from offset 22 (low byte used).
std::vector<uint8_t> queriedIds(const uint8_t* detectData, size_t limit);
}  // namespace inputAnswers

// Base of the binding and group answers: their common 32-byte head.
class CDetectInputAnswer : public IDataToHost {
  public:
    CDetectInputAnswer(std::string className, uint16_t code) : IDataToHost(std::move(className)) {
        m_detectCode = code;
    }

  protected:
    // The head with the record size and count, or null when the answer buffer has no room.
    uint8_t* openAnswer(uint32_t& offset, uint32_t recordSize, size_t count);
    // Writes the total length once the answer is complete.
    void closeAnswer(uint8_t* head, uint32_t length) const;
};

// The input bindings the query names, with their inputs.
class CDetect007a : public CDetectInputAnswer {
  public:
    static constexpr uint32_t kBindingHeaderSize = 60;
    static constexpr uint32_t kInputRecordSize = 24;
    explicit CDetect007a(std::string className) : CDetectInputAnswer(std::move(className), 0x007A) {}
    uint32_t doDetect() override;
    virtual std::vector<tagSInputBinding> getInputBinds();
};

// Pushed after a binding changed: the record head only, no binding.
class CUpload007a : public CDetect007a {
  public:
    using CDetect007a::CDetect007a;
    std::vector<tagSInputBinding> getInputBinds() override { return {}; }
};

// The input groups the query names, fixed-width form.
class CDetect007b : public CDetectInputAnswer {
  public:
    static constexpr uint32_t kGroupHeaderSize = 40;
    static constexpr uint32_t kInputRecordSize = 6;
    static constexpr size_t kNameBytes = 32;
    explicit CDetect007b(std::string className) : CDetectInputAnswer(std::move(className), 0x007B) {}
    uint32_t doDetect() override;
    virtual std::vector<tagSInputGroup> getInputGroups();
};

// Pushed after a group changed: every group, whatever a query would name.
std::vector<tagSInputGroup> allInputGroups();
template <class TDetect>
class CUploadAllInputGroups : public TDetect {
  public:
    using TDetect::TDetect;
    std::vector<tagSInputGroup> getInputGroups() override { return allInputGroups(); }
};
using CUpload007b = CUploadAllInputGroups<CDetect007b>;

// The input groups the query names, length-prefixed form with signal source and camera.
class CDetect35b1 : public CDetectInputAnswer {
  public:
    static constexpr uint32_t kGroupHeaderSize = 12;
    static constexpr uint32_t kInputBlockHeaderSize = 16;
    static constexpr uint32_t kInputRecordSize = 16;
    explicit CDetect35b1(std::string className) : CDetectInputAnswer(std::move(className), 0x35B1) {}
    uint32_t doDetect() override;
    virtual std::vector<tagSInputGroup> getInputGroups();
};
using CUpload35b1 = CUploadAllInputGroups<CDetect35b1>;
