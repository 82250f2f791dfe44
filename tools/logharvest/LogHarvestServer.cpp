#include "LogHarvestServer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "ConsoleLine.h"
#include "platform/PortOverride.h"
#include "ZipFileBag.h"
#include "utils/archive/CZipImplement.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kDownloadPath = "/log";
constexpr const char* kContentType = "multipart/form-data";
constexpr const char* kDisposition = "attachment; filename=Log.zip";
// Each download gathers in a private folder of its own below the collect folder.
constexpr const char* kPrivateFolderPattern = "/Log.XXXXXX";

}  // namespace

// State of one download, alive until the answer is finished or abandoned.
struct LogHarvestServer::Download {
    Download(Turn& t, std::string folder) : turn(t), privateFolder(std::move(folder)) {}
    ~Download() {
        removeFiles();
        turn.release();
    }
    void removeFiles() {
        if (privateFolder.empty()) {
            return;
        }
        ZipFileBag::DelCollectTmpFiles(privateFolder);
        std::error_code ec;
        fs::remove(privateFolder, ec);
        privateFolder.clear();
    }
    Turn& turn;
    std::string privateFolder;
    std::string archive;
};

void LogHarvestServer::Turn::acquire() {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_free.wait(lock, [this] { return !m_busy; });
    m_busy = true;
}

void LogHarvestServer::Turn::release() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_busy = false;
    }
    m_free.notify_one();
}

LogHarvestServer::LogHarvestServer(CollectPluginManager& manager)
    : m_manager(manager), m_readBuffer(kPieceSize) {
    m_server.set_pre_routing_handler([](const httplib::Request&, httplib::Response& response) {
        response.set_header("Access-Control-Allow-Origin", "*");
        response.set_header("Access-Control-Allow-Methods", "GET, POST, PUT, DELETE, OPTIONS");
        response.set_header("Access-Control-Allow-Headers", "*");
        return httplib::Server::HandlerResponse::Unhandled;
    });
    m_server.Get(kDownloadPath, [this](const httplib::Request& request, httplib::Response& response) {
        handleDownload(request, response);
    });
    m_server.Options(".*", [](const httplib::Request&, httplib::Response& response) {
        response.status = 204;
        response.set_header("Access-Control-Max-Age", kMaxAge);
    });
}

LogHarvestServer::~LogHarvestServer() {
    stop();
}

bool LogHarvestServer::listen(const std::string& host, int port) {
    return m_server.listen(host.c_str(), port, 0);
}

void LogHarvestServer::stop() {
    m_server.stop();
}

int LogHarvestServer::portFromEnvironment() {
    return platform::portFromEnvironment(kPortVariable, kDefaultPort);
}

void LogHarvestServer::handleDownload(const httplib::Request&, httplib::Response& response) {
    m_turn.acquire();
    // From here on the turn is given back by the download's end, whatever path it takes.
    std::shared_ptr<Download> download;
    try {
        download = std::make_shared<Download>(m_turn, std::string());
    } catch (...) {
        m_turn.release();
        response.status = 500;
        return;
    }
    try {
        std::vector<std::string> paths = m_manager.RunPlugins();
        std::string collectDir = m_manager.getCollectTmpDir();
        std::string folder = collectDir;
        if (!CZipImplement::FolderExist(folder)) {
            CZipImplement::CreatedFolder(folder, false);
        }
        std::string pattern = collectDir + kPrivateFolderPattern;
        if (::mkdtemp(pattern.data()) == nullptr) {
            consoleLine("cannot make a gather folder under " + collectDir + ": " + std::strerror(errno));
            response.status = 500;
            return;
        }
        download->privateFolder = pattern;
        bool packed = false;
        download->archive = ZipFileBag::zipFiles(paths, download->privateFolder, &packed);
        int fd = ::open(download->archive.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        struct stat st {};
        bool readable = fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
        if (fd >= 0) {
            ::close(fd);
        }
        if (!packed || !readable) {
            consoleLine("packing " + download->archive + " failed");
            response.status = 500;
            return;
        }
        consoleLine("zipFileName Content-Length size:" + std::to_string(st.st_size));
    } catch (const fs::filesystem_error& e) {
        std::string path = e.path1().empty() ? std::string() : e.path1().string();
        consoleLine("copy of " + path + " failed: " + e.code().message());
        response.status = 500;
        return;
    } catch (const std::exception& e) {
        consoleLine(std::string("collecting failed: ") + e.what());
        response.status = 500;
        return;
    }
    // A chunked body carries no length header; the client still receives exactly the archive.
    response.set_header("Cache-Control", "no-cache");
    response.set_header("Content-Disposition", kDisposition);
    response.set_chunked_content_provider(
        kContentType,
        [this, download](size_t offset, httplib::DataSink& sink) {
            return providePiece(*download, offset, sink);
        },
        [download](bool) {});
}

bool LogHarvestServer::providePiece(Download& download, size_t offset, httplib::DataSink& sink) {
    try {
        int fd = ::open(download.archive.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            return false;
        }
        struct stat st {};
        if (::fstat(fd, &st) != 0 || offset >= static_cast<uint64_t>(st.st_size)) {
            ::close(fd);
            return false;
        }
        size_t left = static_cast<size_t>(st.st_size) - offset;
        size_t n = std::min(left, kPieceSize);
        std::fill(m_readBuffer.begin(), m_readBuffer.end(), 0);
        ssize_t got = ::pread(fd, m_readBuffer.data(), n, static_cast<off_t>(offset));
        ::close(fd);
        if (got != static_cast<ssize_t>(n)) {
            return false;
        }
        sink.write(m_readBuffer.data(), n);
        if (left <= kPieceSize) {
            sink.done();
            m_manager.getCollectTmpDir();
            download.removeFiles();
            consoleLine("dowloading finish");
        }
        return true;
    } catch (const std::exception& e) {
        consoleLine(std::string("sending the archive failed: ") + e.what());
        return false;
    }
}
