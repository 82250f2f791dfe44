#pragma once

#include <memory>
#include <vector>

#include "module/base/detectAnswer/detectAnswer.h"

class COutputGroup;

// Push of the preset scenes of a list of output groups.
class CUploadPresetScene : public IDataToHost {
  public:
    explicit CUploadPresetScene(std::vector<std::shared_ptr<COutputGroup>> groups)
        : IDataToHost("CUploadPresetScene"), m_groups(std::move(groups)) {}
    const std::vector<std::shared_ptr<COutputGroup>>& getOutputGroups() const { return m_groups; }

  private:
    std::vector<std::shared_ptr<COutputGroup>> m_groups;
};
