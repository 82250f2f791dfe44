#include "module/storage/CStorageManager.h"

#include "module/storage/CSqliteStorage.h"

CStorageManager::CStorageManager(CCenterManager* owner) : m_owner(owner), m_storage(new CSqliteStorage()) {}

CStorageManager::~CStorageManager() {
    delete m_storage;
}
