#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "module/base/CProcessBase.h"

class COutputGroup;

enum EImageOperate : uint8_t {
    // Apply the stored background images (power-on, start-up step 9).
    EImageOperate_Apply = 1,
};

// A background-image job over output groups on the worker pool.
class CBackgroundImageProcess : public CProcessBase {
  public:
    explicit CBackgroundImageProcess(std::vector<std::shared_ptr<COutputGroup>> groups)
        : m_groups(std::move(groups)) {}
    void setOperate(EImageOperate operate) { m_operate = operate; }
    EImageOperate getOperate() const { return m_operate; }
    size_t groupCount() const { return m_groups.size(); }
    void updateProcessInfo() override;

  private:
    std::vector<std::shared_ptr<COutputGroup>> m_groups;
    EImageOperate m_operate = EImageOperate_Apply;
};
