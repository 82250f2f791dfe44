#pragma once

#include <cstddef>
#include <cstdint>

#include "core/vprotocal/hta_frame/CHostToArmFrameGroups.h"

// The fixed forms of the net-port group commands: a 16-bit count, then 16 entry slots each led by
// the 16-bit group index.
namespace netportGroupRequest {
constexpr size_t kMaxGroups = 16;
constexpr size_t kOffCount = 0;
constexpr size_t kOffEntries = 2;
// Index and a 32-byte name or member field.
constexpr size_t kFieldEntrySize = 34;
constexpr size_t kFieldRequestSize = kOffEntries + kMaxGroups * kFieldEntrySize;
constexpr size_t kFieldOffset = 2;
// Index and a 16-bit brightness.
constexpr size_t kBrightEntrySize = 4;
constexpr size_t kBrightRequestSize = kOffEntries + kMaxGroups * kBrightEntrySize;
constexpr size_t kNameBytes = 32;
}  // namespace netportGroupRequest

// The three fixed forms (005800 names, 005900 member fields, 005a00 brightness): the count, the
// entries the request holds, the store's setter and, for members and brightness, the net-port
// brightness resent after a change.
class CNetportGroupFixedCommand : public CHostToArmFrame00 {
  public:
    using CHostToArmFrame00::CHostToArmFrame00;

  protected:
    enum class EField { Name, Content, Bright };
    FrameList runFixed(EField field);
};
