#include "PDPluginManager.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <spdlog/spdlog.h>

#include "common/ProgramDir.h"

namespace fs = std::filesystem;

namespace {
constexpr const char* kPluginFolder = "/plugins";
constexpr const char* kLibraryExtension = ".so";
constexpr const char* kPluginPrefix = "plugin_";
constexpr const char* kPluginListRoute = "/api/plugins/info";
constexpr int kOpenMode = RTLD_NOW | RTLD_GLOBAL;
constexpr int kSuccessCode = 20000;

bool isPluginName(const std::string& path) {
    return fs::path(path).filename().string().rfind(kPluginPrefix, 0) == 0;
}

const char* loaderError() {
    const char* e = dlerror();
    return e != nullptr ? e : "unknown";
}

// Code is loaded from here with the daemon's rights: only what root or the daemon's own user owns
// and nobody else can change is taken.
bool trustedEntry(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        spdlog::warn("Plugin path {} skipped: cannot be read", path);
        return false;
    }
    if (S_ISLNK(st.st_mode)) {
        spdlog::warn("Plugin path {} skipped: symbolic link", path);
        return false;
    }
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        spdlog::warn("Plugin path {} skipped: writable by group or others", path);
        return false;
    }
    if (st.st_uid != 0 && st.st_uid != ::geteuid()) {
        spdlog::warn("Plugin path {} skipped: owned by user {}", path, st.st_uid);
        return false;
    }
    return true;
}

bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

PDPluginManager::PDPluginManager() {
    init(dockingProgramDir() + kPluginFolder);
}

PDPluginManager::PDPluginManager(const std::string& pluginFolder) {
    init(pluginFolder);
}

PDPluginManager::~PDPluginManager() {
    for (auto& entry : m_plugins) {
        if (entry.instance != nullptr && entry.destroy != nullptr) {
            entry.destroy(entry.instance);
        }
    }
}

void PDPluginManager::init(const std::string& pluginFolder) {
    m_context = std::make_unique<PDPluginContext>();
    LoadShareCloudPlugins(pluginFolder);
}

std::vector<std::string> PDPluginManager::getAllPluginInFolder(const std::string& folder,
                                                               const std::string& extension) {
    std::vector<std::string> result;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) {
        spdlog::warn("Plugin folder {} cannot be read: {}", folder, ec.message());
        return result;
    }
    for (fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) {
            spdlog::warn("Plugin folder {} walk stopped: {}", folder, ec.message());
            break;
        }
        std::string path = folder + "/" + it->path().filename().string();
        if (!trustedEntry(path)) {
            continue;
        }
        auto status = fs::symlink_status(path, ec);
        if (ec) {
            continue;
        }
        if (fs::is_regular_file(status)) {
            if (extension.empty() || endsWith(path, extension)) {
                result.push_back(path);
            }
        } else if (fs::is_directory(status)) {
            auto inner = getAllPluginInFolder(path, extension);
            result.insert(result.end(), inner.begin(), inner.end());
        }
    }
    return result;
}

void PDPluginManager::LoadShareCloudPlugins(std::string folder) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        spdlog::warn("Plugin folder {} not found, no plugin loaded", folder);
        return;
    }
    if (!trustedEntry(folder)) {
        return;
    }
    auto files = getAllPluginInFolder(folder, kLibraryExtension);
    for (const auto& path : files) {
        if (isPluginName(path)) {
            continue;
        }
        auto name = fs::path(path).filename().string();
        if (dlopen(path.c_str(), kOpenMode) != nullptr) {
            spdlog::debug("Preloaded dependency library: {}", name);
        } else {
            spdlog::warn("Failed to preload dependency library {}: {}", name, loaderError());
        }
    }
    for (const auto& path : files) {
        if (!isPluginName(path)) {
            continue;
        }
        PDPluginEntry entry;
        entry.library = dlopen(path.c_str(), kOpenMode);
        if (entry.library == nullptr) {
            spdlog::error("Cannot load plugin:{}", loaderError());
            continue;
        }
        entry.create = reinterpret_cast<PDPluginCreateFn>(dlsym(entry.library, "create"));
        entry.destroy = reinterpret_cast<PDPluginDestroyFn>(dlsym(entry.library, "destroy"));
        if (entry.create == nullptr || entry.destroy == nullptr) {
            spdlog::error("Load Plugin failed from:{}", path);
            dlclose(entry.library);
            continue;
        }
        entry.instance = entry.create();
        if (entry.instance == nullptr) {
            spdlog::error("Failed to create Plugin instance from:{}", path);
            dlclose(entry.library);
            continue;
        }
        if (!entry.instance->init(m_context.get())) {
            spdlog::error("Plugin:{} init failed!", path);
            // A plug-in that did not start is released: nothing of it stays registered.
            entry.destroy(entry.instance);
            dlclose(entry.library);
            continue;
        }
        spdlog::info("PluginName:{} PluginVersion:{}", entry.instance->getPluginName(),
                     entry.instance->getPluginVersion());
        IPDPlugin* instance = entry.instance;
        m_context->addMessageHandler(
            [instance](const QRDPDMessage::__QRDPDMsgData& record) { return instance->onMessage(record); });
        spdlog::debug("Message handler registered for plugin: {}", instance->getPluginName());
        m_plugins.push_back(entry);
    }
}

void PDPluginManager::getCloudPluginsHtmlDivAndScript(std::string& tab, std::string& div,
                                                      std::string& script) {
    for (const auto& entry : m_plugins) {
        if (entry.instance == nullptr) {
            continue;
        }
        std::string t, d, s;
        entry.instance->getHtmlDivAndScript(t, d, s);
        if (!t.empty()) {
            tab += "\r\n" + t;
        }
        if (!d.empty()) {
            div += "\r\n" + d;
        }
        if (!s.empty()) {
            script += "\r\n" + s;
        }
    }
}

void PDPluginManager::getCloudPluginsApiAllHandler(PDRouteTable& get, PDRouteTable& post) {
    for (const auto& entry : m_plugins) {
        if (entry.instance == nullptr) {
            continue;
        }
        PDRouteTable g, p;
        entry.instance->getApiAllHandler(g, p);
        for (auto& [path, handler] : g) {
            get[path] = handler;
        }
        for (auto& [path, handler] : p) {
            post[path] = handler;
        }
    }
    get[kPluginListRoute] = [this](const httplib::Request&, httplib::Response& res) {
        rapidjson::Document meta;
        meta.Parse(getPluginsMetaInfo().c_str());
        rapidjson::Document doc(rapidjson::kObjectType);
        auto& a = doc.GetAllocator();
        doc.AddMember("code", kSuccessCode, a);
        doc.AddMember("message", "ok", a);
        doc.AddMember("data", rapidjson::Value(meta, a), a);
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        doc.Accept(writer);
        res.set_content(buffer.GetString(), "application/json");
    };
}

std::string PDPluginManager::getPluginsMetaInfo() const {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    auto text = [&writer](const std::string& s) {
        writer.String(s.c_str(), static_cast<rapidjson::SizeType>(s.size()));
    };
    writer.StartObject();
    writer.Key("plugins");
    writer.StartArray();
    for (const auto& entry : m_plugins) {
        if (entry.instance == nullptr) {
            continue;
        }
        writer.StartObject();
        writer.Key("name");
        text(entry.instance->getPluginName());
        writer.Key("version");
        text(entry.instance->getPluginVersion());
        writer.Key("description");
        text(entry.instance->getPluginDesc());
        writer.Key("status_api");
        text(entry.instance->getPluginStatusApi());
        writer.EndObject();
    }
    writer.EndArray();
    writer.EndObject();
    return buffer.GetString();
}

bool PDPluginManager::notifyPlugins(const QRDPDMessage::__QRDPDMsgData& record) {
    if (m_context == nullptr) {
        spdlog::warn("Plugin context is null, cannot notify plugins");
        return false;
    }
    auto type = static_cast<int>(record.msgType);
    if (m_context->notifyMessage(record)) {
        spdlog::debug("Message notified to plugins successfully, msgType: {}", type);
        return true;
    }
    spdlog::debug("No plugin handled the message, msgType: {}", type);
    return false;
}
