#pragma once

#include <memory>

class CDataManager;
class COutputManager;
class CWorkerManager;
class CThreadManager;
class CUpgradeManager;
class CConfigParamManager;
class CConfigParamFileHandler;
class CConfigParamManagerHttpserver;
class CSelfCheckManager;
class CStorageManager;
class CCommManager;
class CMonitorManager;
namespace core {
class CServiceManager;
}

// Process-wide owner of the service's managers: building it builds every manager in a fixed
// order and starts the threads those managers start; the destructor frees them in a fixed order.
// Getters return non-owning pointers that never change after construction (no lock needed); a
// manager's constructor never calls getInstance() (it would re-enter the one-time construction).
class CCenterManager {
  public:
    static CCenterManager& getInstance();

    CCenterManager(const CCenterManager&) = delete;
    CCenterManager& operator=(const CCenterManager&) = delete;

    CDataManager* getDataManager() const { return m_dataManager.get(); }
    CUpgradeManager* getUpgradeManager() const { return m_upgradeManager.get(); }
    COutputManager* getOutputManager() const { return m_outputManager.get(); }
    CWorkerManager* getWorkerManager() const { return m_workerManager.get(); }
    CThreadManager* getThreadManager() const { return m_threadManager.get(); }
    core::CServiceManager* GetServiceManager() const { return m_serviceManager.get(); }
    CConfigParamManager* getConfigParamManager() const { return m_configParamManager.get(); }
    CCommManager* getCommManager() const { return m_commManager.get(); }
    CMonitorManager* getMonitorManager() const { return m_monitorManager.get(); }
    CSelfCheckManager* getSelfCheckManager() const { return m_selfCheckManager.get(); }
    CStorageManager* getStorageManager() const { return m_storageManager.get(); }

    // The orderly stop once input has ended (the event loop returned): the data manager stops
    // between two frames, the threads write what is pending and are joined, while every object
    // they use still exists. Process-wide objects are destroyed only after this.
    void stopThreads();

  private:
    CCenterManager();
    ~CCenterManager();

    std::unique_ptr<CDataManager> m_dataManager;
    // Built and freed where the upgrade module is known (its board types clash with the output
    // frames' here).
    struct SUpgradeManagerDeleter {
        void operator()(CUpgradeManager* manager) const;
    };
    std::unique_ptr<CUpgradeManager, SUpgradeManagerDeleter> m_upgradeManager;
    std::unique_ptr<CWorkerManager> m_workerManager;
    std::unique_ptr<COutputManager> m_outputManager;
    std::unique_ptr<CThreadManager> m_threadManager;
    std::unique_ptr<core::CServiceManager> m_serviceManager;
    std::unique_ptr<CCommManager> m_commManager;
    std::unique_ptr<CMonitorManager> m_monitorManager;
    std::unique_ptr<CConfigParamManager> m_configParamManager;
    std::unique_ptr<CConfigParamFileHandler> m_configParamFileHandler;
    std::unique_ptr<CConfigParamManagerHttpserver> m_configParamHttpserver;
    std::unique_ptr<CSelfCheckManager> m_selfCheckManager;
    std::unique_ptr<CStorageManager> m_storageManager;
};
