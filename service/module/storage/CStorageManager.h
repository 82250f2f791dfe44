#pragma once

class CCenterManager;
class CSqliteStorage;

// Owns the history database for the life of the central manager.
class CStorageManager {
  public:
    explicit CStorageManager(CCenterManager* owner);
    ~CStorageManager();
    CStorageManager(const CStorageManager&) = delete;
    CStorageManager& operator=(const CStorageManager&) = delete;

    CSqliteStorage* getSqliteStorage() const { return m_storage; }

  private:
    CCenterManager* m_owner = nullptr;
    CSqliteStorage* m_storage = nullptr;
};
