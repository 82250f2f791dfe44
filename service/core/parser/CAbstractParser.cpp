#include "core/parser/CAbstractParser.h"

#include <spdlog/spdlog.h>

#include "core/factory/CBaseFrameFactory.h"

void CAbstractParser::setInputFrame(std::shared_ptr<SFrameWrapper> frame) {
    std::shared_ptr<CBaseFrame> handler = preAnalyseInputFrame(frame);
    if (!handler) {
        return;
    }
    for (const auto& result : handler->process()) {
        handler->response(result);
    }
}

std::shared_ptr<CBaseFrame> CAbstractParser::preAnalyseInputFrame(
    const std::shared_ptr<SFrameWrapper>& frame) {
    std::shared_ptr<CBaseFrame> handler = getBaseFrame(frame);
    if (!handler) {
        return nullptr;
    }
    handler->setFrameWrapper(frame);
    if (handler->isReady() && handler->isComplete()) {
        return handler;
    }
    return nullptr;
}

std::shared_ptr<CBaseFrame> CAbstractParser::getBaseFrame(const std::shared_ptr<SFrameWrapper>& frame) {
    std::string name = CBaseFrameFactory::frameCls(frame);
    auto it = m_handlers.find(name);
    if (it != m_handlers.end()) {
        return it->second;
    }
    std::shared_ptr<CBaseFrame> handler = CBaseFrameFactory::createFrame(frame);
    if (!handler) {
        spdlog::error("Failed to create frame: {}", name);
        return nullptr;
    }
    m_handlers.emplace(name, handler);
    return handler;
}

CArmToRKParser* CArmToRKParser::getInstance() {
    static CArmToRKParser instance;
    return &instance;
}
