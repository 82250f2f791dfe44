#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <httplib.h>

#include "CollectPluginManager.h"

// HTTP face of the tool: GET "/log" gathers afresh and streams the archive as "Log.zip"; every
// answer carries the access-control headers; OPTIONS on any path answers the pre-flight.
class LogHarvestServer {
  public:
    static constexpr int kDefaultPort = 8899;
    static constexpr const char* kPortVariable = "LOGHARVEST_PORT";
    static constexpr size_t kPieceSize = 32768;
    static constexpr const char* kMaxAge = "86400";

    explicit LogHarvestServer(CollectPluginManager& manager);
    ~LogHarvestServer();

    // Blocks while serving; false when the port could not be bound.
    bool listen(const std::string& host, int port);
    void stop();

    // LOGHARVEST_PORT when it holds a port number, else 8899.
    static int portFromEnvironment();

  private:
    struct Download;
    // Downloads run one at a time: the next one waits until the previous answer is finished or
    // abandoned. Not a mutex, because the turn ends wherever the answer's last owner lets go.
    class Turn {
      public:
        void acquire();
        void release();

      private:
        std::mutex m_mutex;
        std::condition_variable m_free;
        bool m_busy = false;
    };

    void handleDownload(const httplib::Request& request, httplib::Response& response);
    bool providePiece(Download& download, size_t offset, httplib::DataSink& sink);

    CollectPluginManager& m_manager;
    httplib::Server m_server;
    Turn m_turn;
    // One piece buffer for the process; only the download holding the turn uses it.
    std::vector<char> m_readBuffer;
};
