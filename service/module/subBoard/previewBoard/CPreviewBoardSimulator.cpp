#include "module/subBoard/previewBoard/CPreviewBoardSimulator.h"

namespace {
void collect(CAbstractPortSimulator* port, std::vector<CPreviewVideoOutputPortSimulator*>& out) {
    if (auto* video = dynamic_cast<CPreviewVideoOutputPortSimulator*>(port)) {
        out.push_back(video);
    }
    for (CAbstractPortSimulator* sub : port->getSubPorts()) {
        collect(sub, out);
    }
}
}  // namespace

std::vector<CPreviewVideoOutputPortSimulator*> CPreviewBoardSimulator::getVideoOutputPorts() const {
    std::shared_lock<std::shared_mutex> lock(m_portLock);
    std::vector<CPreviewVideoOutputPortSimulator*> out;
    for (CAbstractPortSimulator* port : m_ports) {
        collect(port, out);
    }
    return out;
}
