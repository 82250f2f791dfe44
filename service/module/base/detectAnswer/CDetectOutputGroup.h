#pragma once

#include <string>
#include <vector>

#include "module/base/detectAnswer/detectAnswer.h"
#include "runtime/common/TypedIndex.h"

// Base of the answers about output groups: the groups come from the query being answered.
class CDetectOutputGroup : public IDataToHost {
  public:
    // Request data: the detect header, then a count byte and that many one-byte group ids.
    static constexpr size_t kOffGroupCount = 18;
    static constexpr size_t kOffGroupIds = 19;
    static constexpr size_t kMaxGroups = 93;

    explicit CDetectOutputGroup(std::string className) : IDataToHost(std::move(className)) {}

    virtual std::vector<SScreenGroupId> getOutputGroups() {
        std::vector<SScreenGroupId> out;
        if (m_detectData == nullptr) {
            return out;
        }
        const size_t count = std::min<size_t>(m_detectData[kOffGroupCount], kMaxGroups);
        for (size_t i = 0; i < count; ++i) {
            out.emplace_back(m_detectData[kOffGroupIds + i]);
        }
        return out;
    }
};
