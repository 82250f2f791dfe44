#pragma once

#include <atomic>
#include <vector>

#include "models/common/IDifferenceTypeItem.h"
#include "module/subBoard/base/SubBoardDefine.h"
#include "module/toFpgaFrame/FpgaFrameList.h"

// The clock-synthesiser frames of one chassis model. Each model registers its own subclass
// under "CArmToFpgaPLLConfig"; this base builds no frame.
class CArmToFpgaPLLConfig : public IDifferenceTypeItem {
  public:
    using IDifferenceTypeItem::IDifferenceTypeItem;

    virtual SFrameWrapperList setPLLConfig_ex_trellan_5345_03_default() { return {}; }
    virtual SFrameWrapperList setPLLConfig_ex(const std::vector<SBoard>& /*boards*/) { return {}; }
    virtual SFrameWrapperList setPLLConfig_ex_trellan_5345_02() { return {}; }
    virtual SFrameWrapperList setPLLConfig_ex_trellan_5345_03(const std::vector<SBoard>& /*boards*/) {
        return {};
    }
    virtual SFrameWrapperList setPLLConfig_ex_trellan_5345_06() { return {}; }
    virtual SFrameWrapperList setPLLConfig_ex_trellan_5345_05() { return {}; }

    // Set when the clock source changed; the next timing push sends the full configuration.
    bool GetIsChange() const { return m_isChange.load(); }
    void SetIsChange(bool change) { m_isChange = change; }

  private:
    std::atomic<bool> m_isChange{false};
};
