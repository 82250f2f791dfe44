#include <spdlog/spdlog.h>

#include "core/factory/CObjectFactory.h"
#include "core/vprotocal/hta_frame/CHostToArmFrameGroups.h"
#include "module/toFpgaFrame/CArmToFpgaFrame.h"

namespace {
// The debug frame follows 16 bytes the host fills for itself.
constexpr size_t kOffDebugFrame = 16;
}  // namespace

// A raw FPGA frame from the host's debug tools, passed on unchanged.
class CHostToArmFrame00cb00 : public CHostToArmFrame00 {
  public:
    using CHostToArmFrame00::CHostToArmFrame00;

    FrameList localProcess() override {
        const size_t length = payloadPresent(kOffDebugFrame);
        if (length == 0) {
            return {};
        }
        const auto frame = getDataCopiedVector(length, kOffDebugFrame);
        CArmToFpgaFrame::sendFpgaDebugCmd(frame.data(), static_cast<uint16_t>(frame.size()));
        return {};
    }
};

REGISTER_CLASS_BY_NAME(CHostToArmFrame00cb00);
