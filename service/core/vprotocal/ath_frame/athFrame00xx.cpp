#include "core/factory/CObjectFactory.h"
#include "core/vprotocal/ath_frame/CArmToHostFrames.h"

REGISTER_CLASS_BY_NAME(CArmToHostFrame00);
REGISTER_CLASS_BY_NAME(CArmToHostFrame00ef);
REGISTER_CLASS_BY_NAME(CArmToHostFrame00F1);
REGISTER_CLASS_BY_NAME(CArmToHostFrame00F2);
REGISTER_CLASS_BY_NAME(CArmToHostFrame00F3);
REGISTER_CLASS_BY_NAME(CArmToHostFrame00F4);
REGISTER_CLASS_BY_NAME(CArmToHostFrame00F5);
