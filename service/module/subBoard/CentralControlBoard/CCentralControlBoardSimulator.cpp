#include "module/subBoard/CentralControlBoard/CCentralControlBoardSimulator.h"

#include "module/subBoard/CSubBoardFactory.h"

CCentralControlBoardSimulator::CCentralControlBoardSimulator(uint16_t slot, ESubBoardID type,
                                                             EBoardSET family, uint8_t valid,
                                                             CDeviceSimulator* owner)
    : CSubBoardSimulator(slot, type, family, valid, owner) {}

// Registered from this object file rather than the thread manager's: the runtime is a plain static
// library, where the linker would drop a registrar nobody references.
static CSubBoardFactory::Register<CCentralControlBoardSimulator> registerCentralControlBoard(
    ESubBoardID_CentralControl, EBoardSET_CentralControl);
