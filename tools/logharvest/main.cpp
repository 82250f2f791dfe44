#include <csignal>

#include "CollectPluginManager.h"
#include "ConsoleLine.h"
#include "LogHarvestServer.h"
#include "platform/SignalThread.h"

namespace {

constexpr const char* kListenAddress = "0.0.0.0";

}  // namespace

int main() {
    // SIGINT and SIGTERM end the server the same way: listening stops, the plug-ins shut down.
    platform::SignalThread::block({SIGINT, SIGTERM});
    CollectPluginManager manager;
    LogHarvestServer server(manager);
    platform::SignalThread signals;
    signals.start({SIGINT, SIGTERM}, [&server](int) { server.stop(); });
    int port = LogHarvestServer::portFromEnvironment();
    if (!server.listen(kListenAddress, port)) {
        consoleLine("listening on port " + std::to_string(port) + " failed");
    }
    signals.stop();
    manager.ShutdownPlugins();
    return 0;
}
