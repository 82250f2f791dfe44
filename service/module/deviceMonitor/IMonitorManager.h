#pragma once

#include <functional>
#include <vector>

namespace MonitorMessage {

// One selected sender network port whose receiving cards are read.
struct tagMonitorCustomNetportAndRecvIds {
    int boardId = 0;
    int interfaceId = 0;
    int recvNum = 0;
    bool isAssociatedPortValid = false;
    int associatedBoardId = 0;
    int associatedInterfaceId = 0;
};

// The health engine's on/off order.
struct tagMonitorSwitch {
    bool monitorSwitch = false;
    bool enableCaptureRecv = false;
    bool enableCaptureDevice = false;
    bool enableCaputreBoard = false;
    std::vector<tagMonitorCustomNetportAndRecvIds> customNetportAndRecvIds;
};

}  // namespace MonitorMessage

// The health-monitoring engine as the service's monitoring manager drives it.
class IMonitorManager {
  public:
    virtual ~IMonitorManager() = default;
    virtual void monitorSwitchFun(MonitorMessage::tagMonitorSwitch order) = 0;
    // Pauses the engine's own receiving-card reading for the delay while a host talks to the
    // receiving cards itself.
    virtual void stopRcvCaputreAndRestart(int delayMs) = 0;
};

// Builds the engine; null while the service runs without one.
IMonitorManager* createMonitorManager();
void deleteMonitorManager(IMonitorManager* engine);

namespace monitorEngine {
// What createMonitorManager builds; the engine installs its creator here (tests their own).
using Creator = std::function<IMonitorManager*()>;
void setCreator(Creator creator);
}  // namespace monitorEngine
