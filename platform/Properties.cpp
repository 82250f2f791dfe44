#include "platform/Properties.h"

#include "platform/AtomicFile.h"
#include "platform/CommandRunner.h"
#include "platform/DeviceRoot.h"

#include <atomic>
#include <mutex>
#include <nlohmann/json.hpp>

namespace platform {
namespace {

class EmulatedPropertyStore : public IPropertyStore {
  public:
    std::optional<std::string> get(const std::string& name) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto all = load();
        auto it = all.find(name);
        if (it == all.end() || !it->is_string()) {
            return std::nullopt;
        }
        return it->get<std::string>();
    }
    bool set(const std::string& name, const std::string& value) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto all = load();
        all[name] = value;
        return writeFileAtomic(path(), all.dump(2, ' ', false, nlohmann::json::error_handler_t::replace));
    }

  private:
    static std::string path() { return emulatedStateDir() + "/properties.json"; }
    static nlohmann::json load() {
        std::string text;
        if (!readWholeFile(path(), text)) {
            return nlohmann::json::object();
        }
        auto j = nlohmann::json::parse(text, nullptr, false);
        return j.is_object() ? j : nlohmann::json::object();
    }
    std::mutex m_mutex;
};

class RealPropertyStore : public IPropertyStore {
  public:
    std::optional<std::string> get(const std::string& name) override {
        auto r = RealCommandRunner().run({"getprop", name});
        if (!r.started || r.exitCode != 0) {
            return std::nullopt;
        }
        while (!r.output.empty() && (r.output.back() == '\n' || r.output.back() == '\r')) {
            r.output.pop_back();
        }
        return r.output;
    }
    bool set(const std::string& name, const std::string& value) override {
        auto r = RealCommandRunner().run({"setprop", name, value});
        return r.started && r.exitCode == 0;
    }
};

std::atomic<IPropertyStore*> g_store{nullptr};

}  // namespace

IPropertyStore& properties() {
    IPropertyStore* s = g_store.load();
    if (s != nullptr) {
        return *s;
    }
    if (isEmulated()) {
        static EmulatedPropertyStore emulated;
        return emulated;
    }
    static RealPropertyStore real;
    return real;
}

void setPropertyStore(IPropertyStore* store) {
    g_store.store(store);
}

}  // namespace platform
