// A plug-in library that exports "create" but not "destroy": the host must refuse it.
#include "common/proto/IPDPlugin.h"

extern "C" IPDPlugin* create() {
    return nullptr;
}
