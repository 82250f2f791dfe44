#pragma once

#include <map>
#include <memory>
#include <string>

#include <spdlog/spdlog.h>

#include "core/factory/CObject.h"

// Process-wide registry of classes created by name. Registrations run from static initialisers
// (the maps are function-local statics, so their order does not matter); afterwards the creator
// map is only read.
class CObjectFactory {
  public:
    using Creator = CObject* (*)(std::string);

    static std::map<std::string, Creator>& getMap();
    static std::map<std::string, CObject*>& getInstanceMap();

    static void RegisterClass(const char* className, Creator creator);

    // A new object owned by the caller, or null when the name is not registered.
    static CObject* CreateObject(const std::string& className);

    // A new object of the class registered under the name, or empty when the name is unknown or
    // the registered class is not a T.
    template <typename T>
    static std::shared_ptr<T> createSharedPtrObject(const std::string& className) {
        Creator creator = findCreator(className);
        if (creator == nullptr) {
            return nullptr;
        }
        CObject* obj = creator(className);
        T* typed = dynamic_cast<T*>(obj);
        if (typed == nullptr) {
            // A class under the wrong name would be used as something it is not.
            spdlog::error("className = {} is not of the asked type", className);
            delete obj;
            return nullptr;
        }
        return std::shared_ptr<T>(typed);
    }

    // One object per name for the life of the process (a failed first creation is remembered).
    template <typename T>
    static T getUniqueObject(const std::string& className) {
        auto& m = getInstanceMap();
        auto it = m.find(className);
        if (it == m.end()) {
            CObject* obj = CreateObject(className);
            keepForProcessLife(obj);
            it = m.emplace(className, obj).first;
        }
        return dynamic_cast<T>(it->second);
    }

    template <typename T>
    class Register1 {
      public:
        static CObject* createInstance(std::string className) { return new T(std::move(className)); }
        explicit Register1(const char* className) {
            RegisterClass(className, &createInstance);
            spdlog::info("  Register1 {}", className);
        }
    };

  private:
    static void keepForProcessLife(CObject* obj);
    static Creator findCreator(const std::string& className);
};

#define TRELLAN_CAT_INNER(a, b) a##b
#define TRELLAN_CAT(a, b) TRELLAN_CAT_INNER(a, b)
// Registers a class under its plain name from the static initialiser of the file that uses it.
#define REGISTER_CLASS_BY_NAME(T) \
    static const CObjectFactory::Register1<T> TRELLAN_CAT(s_register_, __COUNTER__)(#T)
#define REGISTER_CLASS_AS(T, NAME) \
    static const CObjectFactory::Register1<T> TRELLAN_CAT(s_register_, __COUNTER__)(NAME)
