#include <dlfcn.h>
#include <spdlog/spdlog.h>

#include <atomic>

#include "IQrdApi.h"

QrdForwarder::QrdForwarder(const std::string& library) {
    m_handle = dlopen(library.c_str(), RTLD_NOW | RTLD_GLOBAL);
    if (m_handle == nullptr) {
        const char* error = dlerror();
        spdlog::warn("Device-control library {} not loaded: {}", library,
                     error != nullptr ? error : "unknown");
    }
#define QRD_FN(R, name, params, args)                                  \
    m_##name = m_handle != nullptr ? dlsym(m_handle, #name) : nullptr; \
    if (m_##name == nullptr) {                                         \
        m_missing.emplace_back(#name);                                 \
    }
#include "QrdFunctions.def"
#undef QRD_FN
    if (!m_missing.empty()) {
        std::string names;
        for (const auto& n : m_missing) {
            names += names.empty() ? n : ", " + n;
        }
        spdlog::warn("QRDDevice functions missing ({}): {}", m_missing.size(), names);
    }
}

QrdForwarder::~QrdForwarder() {
    // The library's threads may still call back into the daemon; it stays loaded.
}

namespace {
std::atomic<IQrdApi*> g_api{nullptr};
}

IQrdApi& qrdApi() {
    if (IQrdApi* api = g_api.load()) {
        return *api;
    }
    static QrdForwarder forwarder;
    return forwarder;
}

void setQrdApi(IQrdApi* api) {
    g_api = api;
}
