#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "module/og/COutputGroupIPC.h"
#include "module/subBoard/base/SubBoardDefine.h"
#include "runtime/common/TypedIndex.h"

class COutputBoardSimulator;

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
    explicit COutputGroupOutPort(SScreenGroupId owner = SScreenGroupId()) : m_owner(owner) {}

    std::vector<tagSOGOutputPortArea> getOutputPortAreas() const;
    // Also assigns the areas' ports to the group (with their rectangles) and releases the ports
    // that left; the boards of the areas it replaces are kept as the last boards.
    void setOutputPortAreas(std::vector<tagSOGOutputPortArea> areas);
    uint16_t getOutputPortCnt() const;
    // The output boards of the group's areas, each once, in area order.
    std::vector<SBoard> getOutputBoardKeys() const;
    // The boards the areas used before the last change, until clearLastRemovePortAreas.
    std::vector<SBoard> getLastOutputBoardKeys() const;
    void clearLastRemovePortAreas();
    // The available output-board models of the areas.
    std::set<COutputBoardSimulator*> getOutputBoards() const;

    // An area is valid while its output board is available.
    void updateOutputArea();
    // Recomputes every derived parameter of the areas.
    void updateAllParams();
    // The pixel load each output board carries for the group, from the valid areas.
    void calOutBoardLoadInfo();
    std::map<SBoard, uint64_t> getOutBoardLoadInfo() const;

  private:
    mutable std::mutex m_mutex;
    SScreenGroupId m_owner;
    std::vector<tagSOGOutputPortArea> m_areas;
    std::vector<SBoard> m_lastBoards;
    std::map<SBoard, uint64_t> m_boardLoad;
};
