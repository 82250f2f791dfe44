#include "core/factory/CObjectFactory.h"

#include <typeinfo>
#include <vector>

std::map<std::string, CObjectFactory::Creator>& CObjectFactory::getMap() {
    static std::map<std::string, Creator> dynCreateMap;
    return dynCreateMap;
}

std::map<std::string, CObject*>& CObjectFactory::getInstanceMap() {
    static std::map<std::string, CObject*> instanceMap;
    return instanceMap;
}

void CObjectFactory::keepForProcessLife(CObject* obj) {
    // Single objects live until the process ends; owning them here lets exit release them.
    static std::vector<std::unique_ptr<CObject>> owned;
    if (obj != nullptr) {
        owned.emplace_back(obj);
    }
}

void CObjectFactory::RegisterClass(const char* className, Creator creator) {
    getMap()[className] = creator;
}

CObjectFactory::Creator CObjectFactory::findCreator(const std::string& className) {
    auto& m = getMap();
    auto it = m.find(className);
    if (it == m.end()) {
        spdlog::error("find className = {} failed", className);
        return nullptr;
    }
    return it->second;
}

CObject* CObjectFactory::CreateObject(const std::string& className) {
    Creator creator = findCreator(className);
    if (creator == nullptr) {
        return nullptr;
    }
    CObject* obj = creator(className);
    spdlog::info("CreateObject obj Addr{} name{}", static_cast<void*>(obj), typeid(*obj).name());
    return obj;
}
