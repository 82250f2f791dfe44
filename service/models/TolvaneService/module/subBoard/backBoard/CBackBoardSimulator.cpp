#include "models/TolvaneService/module/subBoard/backBoard/CBackBoardSimulator.h"

#include "module/subBoard/CSubBoardFactory.h"

namespace Tolvane {

static CSubBoardFactory::Register<CBackBoardSimulator> registerCBackBoardSimulator0(EDeviceID_Tolvane,
                                                                                    ESubBoardID_BackBoard,
                                                                                    EBoardSET_BackBoard);

}  // namespace Tolvane
