#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "models/common/IDifferenceTypeItem.h"
#include "module/subBoard/base/SubBoardDefine.h"
#include "module/toFpgaFrame/ClockDivider.h"
#include "module/toFpgaFrame/FpgaFrameList.h"

class COutputGroup;
class CVideoOutputBoardSimulator;

using SI5345ChipIdx = int8_t;
using SI5345ChipStatus = uint8_t;

// The output-divider entries of one Si5345 (one per MultiSynth). An entry in stand-alone form
// carries the MultiSynth frequency in Hz as its denominator.
struct tagSA2FSetPLLConfig {
    struct SEntry {
        uint8_t enabled = 0;
        uint64_t numerator = 0;
        uint32_t denominator = 0;
    };
    std::array<SEntry, kSi5345MultiSynthCount> entries{};
};

// The clock-synthesiser frames of one chassis model: register images, reference-clock selection,
// output and feedback dividers of the Si5345 chips behind the back board (or the one Si5338 when
// the back board carries none). Each model registers its subclass under "CArmToFpgaPLLConfig";
// the subclass says which chips serve which boards. Every operation returns its frames in the
// order built; nothing is sent here.
class CArmToFpgaPLLConfig : public IDifferenceTypeItem {
  public:
    static constexpr SI5345ChipStatus kStatusDefault = 0;
    static constexpr SI5345ChipStatus kStatusInput = 1;
    static constexpr SI5345ChipStatus kStatusUnknown = 2;
    static constexpr size_t kRegisterImageSize = 532;
    static constexpr uint32_t kStandAloneHdbtHz = 250000000;

    CArmToFpgaPLLConfig(EDeviceID id, std::string className);
    ~CArmToFpgaPLLConfig() override = default;

    virtual SFrameWrapperList setPLLConfig_ex(const std::vector<SBoard>& boards);
    virtual SFrameWrapperList setPLLConfig_ex(const std::vector<std::shared_ptr<COutputGroup>>& groups);
    virtual SFrameWrapperList setPLLConfig_ex_trellan_5338_01(const std::vector<SBoard>& boards) = 0;
    virtual SFrameWrapperList setPLLConfig_ex_trellan_5345_02(const std::vector<SBoard>& boards);
    virtual SFrameWrapperList setPLLConfig_ex_trellan_5345_03(const std::vector<SBoard>& boards);
    // A caller-supplied image of exactly 532 bytes.
    virtual SFrameWrapperList setPLLConfig_ex_trellan_5345_03(const std::shared_ptr<COutputGroup>& group,
                                                              const std::vector<uint8_t>& registers);
    virtual SFrameWrapperList setPLLConfig_ex_trellan_5345_04(const std::vector<SBoard>& boards) = 0;
    virtual SFrameWrapperList setPLLConfig_ex_trellan_5345_05(const std::vector<SBoard>& boards);
    virtual SFrameWrapperList setPLLConfig_ex_trellan_5345_06(const std::vector<SBoard>& boards);
    virtual SFrameWrapperList setPLLConfig_ex_trellan_5345_03_hdbt(uint16_t slot, ESubBoardID boardType);
    virtual SFrameWrapperList setPLLConfig_ex_trellan_5345_05_hdbt(uint16_t slot, ESubBoardID boardType);
    virtual SFrameWrapperList setPLLConfig_ex_trellan_5345_03_default();
    virtual void fillOutputClocksVersion0(tagSSOutputClk5345* outputs, uint16_t slotToFpga,
                                          double frequency) = 0;
    virtual void fillOutputClocksVersion1(tagSSOutputClk5345* outputs, uint16_t slotToFpga,
                                          double frequency) = 0;
    // The chips that serve the listed boards, ascending.
    virtual std::set<SI5345ChipIdx> GetSI5345ChipIdx(const std::vector<SBoard>& boards) = 0;
    virtual bool NeedStandAlone_hdbt(uint16_t slot, SI5345ChipIdx chip, tagSA2FSetPLLConfig& data) = 0;
    virtual bool NeedStandAlone_3GSDI(uint16_t slot, SI5345ChipIdx chip, tagSA2FSetPLLConfig& data);

    bool GetIsChange() const { return m_isChange.load(); }
    void SetIsChange(bool change) { m_isChange = change; }
    SI5345ChipStatus GetSI5345ChipStatus(SI5345ChipIdx idx) const;
    // Only chips already known are stored.
    void SetSI5345ChipStatus(SI5345ChipIdx idx, SI5345ChipStatus status);

    static const std::array<uint8_t, kRegisterImageSize>& registersInput();
    static const std::array<uint8_t, kRegisterImageSize>& registersDefault();
    static const std::array<uint8_t, kRegisterImageSize>& registersVardunaOut();

  private:
    // The group of the first board (list order) that serves the chip: of video-port screen type
    // when asked, with a vsync that follows an input or genlock when asked.
    std::shared_ptr<COutputGroup> servingGroup(const std::vector<CVideoOutputBoardSimulator*>& boards,
                                               SI5345ChipIdx chip, bool videoScreenOnly,
                                               bool inputReferenceOnly);

    std::atomic<bool> m_isChange{false};
    std::map<SI5345ChipIdx, SI5345ChipStatus> m_chipStatus;
    uint32_t m_chipCount = 2;
};
