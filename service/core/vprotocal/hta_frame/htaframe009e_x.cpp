#include <spdlog/spdlog.h>

#include "core/factory/CObjectFactory.h"
#include "core/vprotocal/hta_frame/CHostToArmFrameGroups.h"
#include "module/toFpgaFrame/CArmToFpgaFrame.h"

namespace {
constexpr size_t kOffSlot = 0;
constexpr size_t kOffBoardType = 2;
constexpr size_t kOffParamType = 12;
constexpr size_t kOffParam1 = 16;
constexpr size_t kOffParam2 = 24;
constexpr size_t kOffParam3 = 32;
constexpr size_t kOffDataLength = 52;
constexpr size_t kOffData = 54;
// The request holds at most this much data; a larger stated length would read past it.
constexpr uint16_t kMaxData = 1032;
}  // namespace

// Flash operation at full speed behind a board's FPGA; the sub-command is the command's own
// third byte, so the seven commands differ in nothing else.
template <uint8_t SubCmd>
class CHostToArmFrame009e0x : public CHostToArmFrame00 {
  public:
    using CHostToArmFrame00::CHostToArmFrame00;

    FrameList localProcess() override {
        const uint16_t slot = getDataCopied<uint16_t>(kOffSlot);
        const auto boardType = static_cast<ESubBoardID>(getDataCopied<uint8_t>(kOffBoardType));
        const uint16_t length = getDataCopied<uint16_t>(kOffDataLength);
        if (boardType == ESubBoardID_None || length > kMaxData) {
            spdlog::warn("{}: board type {} data length {} refused", getClassName(),
                         static_cast<int>(boardType), length);
            return {};
        }
        const auto data = getDataCopiedVector(length, kOffData);
        CArmToFpgaFrame::A2FOpFlashAllSpeed(slot, boardType, SubCmd, getDataCopied<uint8_t>(kOffParamType),
                                            getDataCopied<uint32_t>(kOffParam1),
                                            getDataCopied<uint32_t>(kOffParam2),
                                            getDataCopied<uint32_t>(kOffParam3), length, data.data());
        return {};
    }
};

using CHostToArmFrame009e01 = CHostToArmFrame009e0x<1>;
using CHostToArmFrame009e02 = CHostToArmFrame009e0x<2>;
using CHostToArmFrame009e03 = CHostToArmFrame009e0x<3>;
using CHostToArmFrame009e04 = CHostToArmFrame009e0x<4>;
using CHostToArmFrame009e05 = CHostToArmFrame009e0x<5>;
using CHostToArmFrame009e06 = CHostToArmFrame009e0x<6>;
using CHostToArmFrame009e07 = CHostToArmFrame009e0x<7>;

REGISTER_CLASS_BY_NAME(CHostToArmFrame009e01);
REGISTER_CLASS_BY_NAME(CHostToArmFrame009e02);
REGISTER_CLASS_BY_NAME(CHostToArmFrame009e03);
REGISTER_CLASS_BY_NAME(CHostToArmFrame009e04);
REGISTER_CLASS_BY_NAME(CHostToArmFrame009e05);
REGISTER_CLASS_BY_NAME(CHostToArmFrame009e06);
REGISTER_CLASS_BY_NAME(CHostToArmFrame009e07);
