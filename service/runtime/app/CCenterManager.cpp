#include "runtime/app/CCenterManager.h"

CCenterManager& CCenterManager::getInstance() {
    static CCenterManager instance;
    return instance;
}

CCenterManager::CCenterManager() {}

CCenterManager::~CCenterManager() {}
