#pragma once

#include <memory>
#include <string>
#include <vector>

#include "PDPluginContext.h"

struct PDPluginEntry {
    void* library = nullptr;
    PDPluginCreateFn create = nullptr;
    PDPluginDestroyFn destroy = nullptr;
    IPDPlugin* instance = nullptr;
};

// Loads the plug-ins of "<program folder>/plugins" once, at construction, and answers for them
// afterwards. Owns the instances and library handles for the life of the process.
class PDPluginManager {
  public:
    PDPluginManager();
    // Loads from the given plugins folder instead of the program's (tests).
    explicit PDPluginManager(const std::string& pluginFolder);
    // The daemon keeps its manager to the end; a manager that is destroyed (tests) destroys its
    // plug-in instances first, then the context they used. The libraries stay loaded.
    ~PDPluginManager();
    PDPluginManager(const PDPluginManager&) = delete;
    PDPluginManager& operator=(const PDPluginManager&) = delete;

    void LoadShareCloudPlugins(std::string folder);
    // Every file below the folder whose path ends with the extension, depth first in walk order.
    // Symbolic links and entries anyone but their owner may write are skipped.
    static std::vector<std::string> getAllPluginInFolder(const std::string& folder,
                                                         const std::string& extension);

    void getCloudPluginsHtmlDivAndScript(std::string& tab, std::string& div, std::string& script);
    void getCloudPluginsApiAllHandler(PDRouteTable& get, PDRouteTable& post);
    std::string getPluginsMetaInfo() const;
    bool notifyPlugins(const QRDPDMessage::__QRDPDMsgData& record);

    PDPluginContext* context() const { return m_context.get(); }
    size_t pluginCount() const { return m_plugins.size(); }

  private:
    void init(const std::string& pluginFolder);

    std::vector<PDPluginEntry> m_plugins;
    // Lives as long as the manager, which the daemon never destroys: plug-ins keep the pointer.
    std::unique_ptr<PDPluginContext> m_context;
};
