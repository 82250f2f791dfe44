#pragma once

#include "module/subBoard/IO/input/CInputBoardSimulator.h"
#include "module/subBoard/IO/input/CIpcJointListData.h"

// The IP-camera input board: so far the stitched views that layers can show.
class CInputBoardIPx2Simulator : public CInputBoardSimulator {
  public:
    using CInputBoardSimulator::CInputBoardSimulator;
    CIpcJointListData* getIpcJointListData() { return &m_joints; }

  private:
    CIpcJointListData m_joints;
};
