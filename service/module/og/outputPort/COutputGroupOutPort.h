#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "module/og/COutputGroupIPC.h"
#include "module/subBoard/base/SubBoardDefine.h"

// One output port's rectangle of the group's canvas.
struct tagSOGOutputPortArea {
    SBoard board;
    uint8_t portIdx = 0;
    tagSOGRect rect;
    // The port's board is in the chassis.
    bool valid = false;
};

// Which output ports cover which rectangle of the group's canvas.
class COutputGroupOutPort {
  public:
    std::vector<tagSOGOutputPortArea> getOutputPortAreas() const;
    void setOutputPortAreas(std::vector<tagSOGOutputPortArea> areas);
    uint16_t getOutputPortCnt() const;
    // The output boards of the group's areas, each once, in area order.
    std::vector<SBoard> getOutputBoardKeys() const;

    // An area is valid while its output board is available.
    void updateOutputArea();
    // Recomputes every derived parameter of the areas.
    void updateAllParams();
    // The pixel load each output board carries for the group, from the valid areas.
    void calOutBoardLoadInfo();
    std::map<SBoard, uint64_t> getOutBoardLoadInfo() const;

  private:
    mutable std::mutex m_mutex;
    std::vector<tagSOGOutputPortArea> m_areas;
    std::map<SBoard, uint64_t> m_boardLoad;
};
