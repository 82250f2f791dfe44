#include "module/base/paramStore/SStoreParamItem.h"

#include <atomic>

#include "runtime/log/CLog.h"

namespace {
std::atomic<ISaveParamSink*> g_saveSink{nullptr};
}  // namespace

void setSaveParamSink(ISaveParamSink* sink) {
    g_saveSink.store(sink);
}

SStoreParamItem::SStoreParamItem(const std::set<IBaseStoreParam*>& params,
                                 const std::set<std::shared_ptr<IBaseStoreParam>>& sharedParams,
                                 bool immediately)
    : m_params(params), m_sharedParams(sharedParams), m_bImmediately(immediately) {
    m_params.erase(nullptr);
    m_sharedParams.erase(std::shared_ptr<IBaseStoreParam>());
}

void SStoreParamItem::activeSaveThread() const {
    ISaveParamSink* sink = g_saveSink.load();
    if (!sink) {
        spdlog::warn("SStoreParamItem::activeSaveThread no save thread, {} objects not queued",
                     m_params.size() + m_sharedParams.size());
        return;
    }
    sink->setParamItemNew(*this);
}

void SStoreParamItem::activeSaveThread(const std::vector<IBaseStoreParam*>& params) {
    SStoreParamItem(std::set<IBaseStoreParam*>(params.begin(), params.end()), {}, false).activeSaveThread();
}
