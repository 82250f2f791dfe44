#include "module/slotConfig/CDeviceSlotConfig.h"

void CTableSlotConfig::fillInstalledBoards(std::vector<tagSEachBoardTypeAndIdx>& /*entries*/) {}
