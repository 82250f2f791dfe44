#pragma once

#include "module/og/osd/COutputGroupOsd.h"

// The group's picture OSDs.
class COutputGroupOsdPicture : public COutputGroupOsdSet {
  public:
    COutputGroupOsdPicture() : COutputGroupOsdSet(kTypePicture) {}
};
