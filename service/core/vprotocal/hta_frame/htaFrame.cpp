#include "core/factory/CObjectFactory.h"
#include "core/vprotocal/hta_frame/CHostToArmFrameGroups.h"

REGISTER_CLASS_BY_NAME(CHostToArmFrame00);
REGISTER_CLASS_BY_NAME(CHostToArmFrame04);
REGISTER_CLASS_BY_NAME(CHostToArmFrame0b);
REGISTER_CLASS_BY_NAME(CHostToArmFrame10);
REGISTER_CLASS_BY_NAME(CHostToArmFrame20);
REGISTER_CLASS_BY_NAME(CHostToArmFrame30);
REGISTER_CLASS_BY_NAME(CHostToArmFrame31);
