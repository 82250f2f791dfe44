#pragma once

#include <string>

#include "core/vprotocal/hta_frame/CHostToArmFrameGroups.h"

// The two device-name commands (001100 and 001500) store a decoded name the same way.
class CDeviceNameCommand : public CHostToArmFrame00 {
  public:
    using CHostToArmFrame00::CHostToArmFrame00;

  protected:
    // Stores the name; a change is pushed (001500 adds the name record), saved after the quiet
    // second and published with the old and the new name.
    void storeName(const std::string& name, const char* logPrefix, bool withNameRecord);
};
