#pragma once

#include <memory>
#include <set>
#include <vector>

class IBaseStoreParam;

// One save request: the parameter objects a change touched. Plain objects are owned elsewhere
// and outlive the request; shared objects may be deleted by their owner while queued, so the
// request keeps them alive until written.
struct SStoreParamItem {
    std::set<IBaseStoreParam*> m_params;
    std::set<std::shared_ptr<IBaseStoreParam>> m_sharedParams;
    bool m_bImmediately = false;

    SStoreParamItem() = default;
    SStoreParamItem(const std::set<IBaseStoreParam*>& params,
                    const std::set<std::shared_ptr<IBaseStoreParam>>& sharedParams, bool immediately);

    bool empty() const { return m_params.empty() && m_sharedParams.empty(); }

    // Hands the request to the save thread.
    void activeSaveThread() const;
    // Hands a list of plain objects to the save thread as a deferred request.
    static void activeSaveThread(const std::vector<IBaseStoreParam*>& params);
};

// Where activeSaveThread hands requests: the save thread installs itself here when it is built
// and removes itself when it goes (nullptr). Requests made while nothing is installed are logged
// and dropped, which only happens before the thread manager exists.
class ISaveParamSink {
  public:
    virtual ~ISaveParamSink() = default;
    virtual void setParamItemNew(const SStoreParamItem& item) = 0;
};
void setSaveParamSink(ISaveParamSink* sink);
