// A plug-in for the daemon's tests. POST /probe?type=N publishes the body synchronously as a
// record of type N and answers the record's data afterwards; GET /probe/pushes lists the push
// types received; GET /shared names the plug-in (two copies offer it).
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "common/proto/IPDPlugin.h"

#ifndef PROBE_NAME
#define PROBE_NAME "probe"
#endif

namespace {

class ProbePlugin : public IPDPlugin {
  public:
    bool init(IPluginContext* context) override {
        m_context = context;
        // Lets a test make this copy refuse to start.
        const char* failing = std::getenv("PROBE_FAIL_INIT");
        if (failing != nullptr && std::string(failing) == PROBE_NAME) {
            return false;
        }
        m_context->log(QRP_LOG_INFO, "/a/b/plugin_main", 42, "run", "x=%d", 5);
        m_context->log(QRP_LOG_DEBUG, "/a/b/plugin_main", 43, "run", "hidden=%d", 1);
        return true;
    }
    std::string getPluginName() const override { return PROBE_NAME; }
    std::string getPluginVersion() const override { return "0.1"; }
    std::string getPluginDesc() const override { return "test probe"; }
    std::string getPluginStatusApi() const override { return "/probe/pushes"; }

    void getApiAllHandler(PDRouteTable& get, PDRouteTable& post) override {
        post["/probe"] = [this](const httplib::Request& req, httplib::Response& res) {
            QRDPDMessage::__QRDPDMsgData record;
            record.msgType = static_cast<QRDPDMsgProtobuf::QRDPDMsg>(std::stoi(req.get_param_value("type")));
            record.data = req.body;
            m_context->publishSync(record);
            res.set_content(record.data, "application/octet-stream");
        };
        get["/probe/pushes"] = [this](const httplib::Request&, httplib::Response& res) {
            std::lock_guard<std::mutex> lock(m_mutex);
            std::string text;
            for (int type : m_pushes) {
                text += std::to_string(type) + "\n";
            }
            res.set_content(text, "text/plain");
        };
        // Routes the host keeps for itself, and one it leaves to the plug-in.
        get["/api/plugins/info"] = [](const httplib::Request&, httplib::Response& res) {
            res.set_content("probe list", "text/plain");
        };
        get["/"] = [](const httplib::Request&, httplib::Response& res) {
            res.set_content("probe page", "text/plain");
        };
        post["/"] = [](const httplib::Request&, httplib::Response& res) {
            res.set_content("probe post", "text/plain");
        };
        get["/shared"] = [](const httplib::Request&, httplib::Response& res) {
            res.set_content(PROBE_NAME, "text/plain");
        };
    }

    void getHtmlDivAndScript(std::string& tab, std::string& div, std::string& script) override {
        tab = "<button>" PROBE_NAME "</button>";
        div = "<div id=\"" PROBE_NAME "\"></div>";
        script = "var " PROBE_NAME " = 1;";
    }

    bool onMessage(const QRDPDMessage::__QRDPDMsgData& record) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pushes.push_back(static_cast<int>(record.msgType));
        return true;
    }

  private:
    IPluginContext* m_context = nullptr;
    std::mutex m_mutex;
    std::vector<int> m_pushes;
};

}  // namespace

extern "C" IPDPlugin* create() {
    return new ProbePlugin();
}
extern "C" void destroy(IPDPlugin* plugin) {
    delete plugin;
}
