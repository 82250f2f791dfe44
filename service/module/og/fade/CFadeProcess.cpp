#include "module/og/fade/CFadeProcess.h"

#include "module/og/COutputGroup.h"
#include "module/subBoard/base/CSubBoardDirectory.h"

bool CFadeProcess::isWorking(SScreenGroupId group) {
    ISubBoardDirectory* device = subBoardDirectory::get();
    COutputGroupManger* groups = device != nullptr ? device->outputGroups() : nullptr;
    std::shared_ptr<COutputGroup> og = groups != nullptr ? groups->getOutputGroup(group) : nullptr;
    return og != nullptr && og->getFade()->getFadeWork();
}
