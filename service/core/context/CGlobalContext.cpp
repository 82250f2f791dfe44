#include "core/context/CGlobalContext.h"

namespace core {

thread_local CGlobalContext::context CGlobalContext::m_context;

void CGlobalContext::Clear() {
    m_context = context{};
}
void CGlobalContext::SetInterfaceInfo(const tagSInterface& info) {
    m_context.interfaceInfo = info;
}
void CGlobalContext::SetCmdId(uint16_t cmdId) {
    m_context.cmdId = cmdId;
}
tagSInterface CGlobalContext::GetInterfaceInfo() {
    return m_context.interfaceInfo;
}
uint16_t CGlobalContext::GetCmdId() {
    return m_context.cmdId;
}

}  // namespace core
