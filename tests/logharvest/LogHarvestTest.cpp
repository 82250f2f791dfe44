#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/CommandRunner.h"
#include "support/RunningService.h"
#include "support/RunningTool.h"
#include "support/TempDeviceRoot.h"

namespace fs = std::filesystem;

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const std::string& path, const std::string& content) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

platform::CommandResult runTool(const std::vector<std::string>& argv) {
    platform::RealCommandRunner runner;
    return runner.run(argv);
}

struct RawAnswer {
    std::string head;
    std::string body;
    std::vector<size_t> chunks;  // sizes of the chunks of a chunked body
};

// One request over a fresh connection, read to its end; a chunked body is decoded piece by piece.
RawAnswer rawRequest(uint16_t port, const std::string& method, const std::string& path) {
    RawAnswer answer;
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0) {
        ::close(fd);
        return answer;
    }
    std::string request = method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    (void)!::write(fd, request.data(), request.size());
    std::string all;
    char buf[65536];
    ssize_t n = 0;
    while ((n = ::read(fd, buf, sizeof(buf))) > 0) {
        all.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    auto end = all.find("\r\n\r\n");
    if (end == std::string::npos) {
        return answer;
    }
    answer.head = all.substr(0, end + 2);
    std::string rest = all.substr(end + 4);
    if (answer.head.find("Transfer-Encoding: chunked") == std::string::npos) {
        answer.body = rest;
        return answer;
    }
    size_t pos = 0;
    while (pos < rest.size()) {
        auto lineEnd = rest.find("\r\n", pos);
        if (lineEnd == std::string::npos) {
            break;
        }
        size_t size = std::stoul(rest.substr(pos, lineEnd - pos), nullptr, 16);
        if (size == 0) {
            break;
        }
        answer.chunks.push_back(size);
        answer.body += rest.substr(lineEnd + 2, size);
        pos = lineEnd + 2 + size + 2;
    }
    return answer;
}

std::string randomBytes(size_t n) {
    std::mt19937 gen(7);
    std::string out(n, '\0');
    for (auto& c : out) {
        c = static_cast<char>(gen() & 0xFF);
    }
    return out;
}

// logharvest copied into a folder of the test root with the given "config.json" beside it (none
// when empty), serving on a free port.
class LogHarvestTest : public ::testing::Test {
  protected:
    void start(const std::string& config, bool throughLink = false) {
        programDir = root.path() + "/program";
        fs::create_directories(programDir);
        ASSERT_TRUE(RunningTool::placeProgram(LOGHARVEST_BINARY, programDir + "/logharvest"));
        if (!config.empty()) {
            writeFile(programDir + "/config.json", config);
        }
        std::string program = programDir + "/logharvest";
        if (throughLink) {
            // Started through a link elsewhere: the configuration is still the one beside the file.
            fs::create_directories(root.path() + "/elsewhere");
            writeFile(root.path() + "/elsewhere/config.json", "{\"collectDir\":\"/nowhere\"}");
            fs::create_symlink(program, root.path() + "/elsewhere/logharvest");
            program = root.path() + "/elsewhere/logharvest";
        }
        port = servicetest::freePort(SOCK_STREAM);
        console = root.path() + "/console.txt";
        tool = std::make_unique<RunningTool>(
            program,
            std::vector<std::string>{"DEVICE_ROOT=" + root.path(), "DEVICE_EMULATED=1",
                                     "LOGHARVEST_PORT=" + std::to_string(port)},
            console);
        ASSERT_TRUE(tool->started);
        ASSERT_TRUE(RunningTool::eventually([this] { return servicetest::tcpPortOpen(port); }));
    }

    std::string url(const std::string& path = "/log") const {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }

    // curl into a file of the root; the response headers go to `headers`.
    bool download(const std::string& file, std::string& headers) {
        std::string headerFile = file + ".headers";
        auto r = runTool({"curl", "-s", "-D", headerFile, "-o", file, url()});
        headers = readFile(headerFile);
        return r.exitCode == 0;
    }

    std::vector<std::string> consoleLines() {
        std::vector<std::string> lines;
        std::ifstream in(console);
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        return lines;
    }

    // A clean end: the sanitizers of a checked build would have made it fail.
    void TearDown() override {
        if (tool) {
            EXPECT_EQ(tool->stop(), 0);
        }
    }

    TempDeviceRoot root;
    std::string programDir;
    std::string console;
    uint16_t port = 0;
    std::unique_ptr<RunningTool> tool;
};

TEST_F(LogHarvestTest, ArchiveHoldsConfiguredFoldersFilesAndCommandOutputs) {
    std::string data = root.path() + "/data";
    writeFile(data + "/logs/a", "alpha\n");
    writeFile(data + "/logs/b", "bravo\n");
    writeFile(data + "/logs/s/c", "charlie\n");
    writeFile(data + "/other/old.gz", randomBytes(100));
    std::string collect = root.path() + "/collect";
    std::string config = R"({
      "collectDir": ")" + collect +
                         R"(",
      "unknownKey": {"x": 1},
      "filePlugin": {
        "path": [")" + data +
                         R"(/logs", ")" + data + R"(/other/old.gz", ")" + data + R"(/missing"]
      },
      "commandPlugin": {"commands": [
        {"command": "echo ok > )" +
                         data + R"(/cmd.txt", "filename": ")" + data + R"(/cmd.txt"},
        {"command": "echo partial > )" +
                         data + R"(/fail.txt; exit 3", "filename": ")" + data +
                         R"(/fail.txt"},
        {"command": "grep SigBlk /proc/self/status > )" +
                         data + R"(/sigblk.txt", "filename": ")" + data +
                         R"(/sigblk.txt"},
        {"command": 5, "filename": ")" +
                         data + R"(/never.txt"}
      ]}
    })";
    start(config, true);

    std::string zip = root.path() + "/Log.zip";
    std::string headers;
    ASSERT_TRUE(download(zip, headers));
    EXPECT_NE(headers.find("HTTP/1.1 200"), std::string::npos);
    EXPECT_NE(headers.find("Content-Disposition: attachment; filename=Log.zip"), std::string::npos);
    EXPECT_NE(headers.find("Cache-Control: no-cache"), std::string::npos);
    EXPECT_NE(headers.find("Access-Control-Allow-Origin: *"), std::string::npos);
    // A chunked body and a length never come together.
    EXPECT_NE(headers.find("Transfer-Encoding: chunked"), std::string::npos);
    EXPECT_EQ(headers.find("Content-Length"), std::string::npos);

    auto test = runTool({"unzip", "-t", zip});
    EXPECT_EQ(test.exitCode, 0) << test.output;
    auto info = runTool({"zipinfo", zip});
    ASSERT_EQ(info.exitCode, 0) << info.output;
    // Entry name -> method column; names are relative, the configured folder's name shows nowhere.
    std::map<std::string, std::string> entries;
    std::istringstream lines(info.output);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::vector<std::string> f((std::istream_iterator<std::string>(fields)), {});
        if (f.size() == 9 && (f[0][0] == '-' || f[0][0] == 'd')) {
            entries[f[8]] = f[5];
        }
    }
    std::map<std::string, std::string> expected = {
        {"a", "defN"},      {"b", "defN"},       {"s/", "stor"},       {"s/c", "defN"},
        {"old.gz", "stor"}, {"cmd.txt", "defN"}, {"fail.txt", "defN"}, {"sigblk.txt", "defN"}};
    EXPECT_EQ(entries, expected) << info.output;

    auto out = consoleLines();
    auto has = [&](const std::string& text) { return std::find(out.begin(), out.end(), text) != out.end(); };
    EXPECT_TRUE(has("current_working_directory:" + programDir));
    EXPECT_TRUE(has("settings:{\"path\":[\"" + data + "/logs\",\"" + data + "/other/old.gz\",\"" + data +
                    "/missing\"]}"));
    EXPECT_TRUE(has("command echo ok > " + data + "/cmd.txtrun success!"));
    EXPECT_TRUE(has("command echo partial > " + data + "/fail.txt; exit 3run failed!"));
    EXPECT_TRUE(RunningTool::eventually([&] {
        auto now = consoleLines();
        return std::find(now.begin(), now.end(), "dowloading finish") != now.end();
    }));
    EXPECT_FALSE(fs::exists(data + "/never.txt"));
    // The commands start with no signal blocked, whatever the server blocks for itself.
    EXPECT_EQ(readFile(data + "/sigblk.txt"), "SigBlk:\t0000000000000000\n");
    // The gather folder and the archive are gone after the last piece.
    EXPECT_TRUE(fs::is_empty(collect));
}

TEST_F(LogHarvestTest, WithoutConfigurationTheArchiveIsEmptyAndCorsHeadersAnswerEveryRequest) {
    start("");
    std::string zip = root.path() + "/Log.zip";
    std::string headers;
    ASSERT_TRUE(download(zip, headers));
    EXPECT_EQ(fs::file_size(zip), 22u);
    // unzip calls an archive without entries an error of its own; Python's reader accepts it.
    auto check = runTool({"python3", "-c",
                          "import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); "
                          "sys.exit(0 if z.testzip() is None and not z.namelist() else 1)",
                          zip});
    EXPECT_EQ(check.exitCode, 0) << check.output;

    for (const std::string& path : {std::string("/log"), std::string("/anything/else")}) {
        auto options = rawRequest(port, "OPTIONS", path);
        EXPECT_NE(options.head.find("HTTP/1.1 204"), std::string::npos) << options.head;
        EXPECT_NE(options.head.find("Access-Control-Max-Age: 86400"), std::string::npos);
        EXPECT_NE(options.head.find("Access-Control-Allow-Methods: GET, POST, PUT, DELETE, OPTIONS"),
                  std::string::npos);
        EXPECT_NE(options.head.find("Access-Control-Allow-Headers: *"), std::string::npos);
        EXPECT_NE(options.head.find("Access-Control-Allow-Origin: *"), std::string::npos);
    }
    auto missing = rawRequest(port, "GET", "/logs");
    EXPECT_NE(missing.head.find("HTTP/1.1 404"), std::string::npos) << missing.head;
    EXPECT_NE(missing.head.find("Access-Control-Allow-Origin: *"), std::string::npos);
    EXPECT_NE(missing.head.find("Access-Control-Allow-Methods: GET, POST, PUT, DELETE, OPTIONS"),
              std::string::npos);
    // The default collect folder is the device's, and nothing stays there.
    EXPECT_TRUE(fs::is_empty(root.path() + "/data/local/tmp"));
}

TEST_F(LogHarvestTest, ArchiveGoesOutInPiecesOf32768Bytes) {
    std::string data = root.path() + "/data";
    // A stored member, so the archive's size follows the file's size byte for byte.
    std::string member = data + "/blob.gz";
    std::string collect = root.path() + "/collect";
    start(R"({"collectDir":")" + collect + R"(","filePlugin":{"path":[")" + member + R"("]}})");
    const size_t probe = 1000;
    writeFile(member, randomBytes(probe));
    auto first = rawRequest(port, "GET", "/log");
    ASSERT_FALSE(first.body.empty());
    size_t overhead = first.body.size() - probe;

    for (size_t archiveSize : {size_t(32769), size_t(32768)}) {
        writeFile(member, randomBytes(archiveSize - overhead));
        auto answer = rawRequest(port, "GET", "/log");
        ASSERT_EQ(answer.body.size(), archiveSize);
        std::vector<size_t> expected = {32768};
        if (archiveSize == 32769) {
            expected.push_back(1);
        }
        EXPECT_EQ(answer.chunks, expected);
        std::string zip = root.path() + "/pieces.zip";
        writeFile(zip, answer.body);
        EXPECT_EQ(runTool({"unzip", "-t", zip}).exitCode, 0);
    }
    EXPECT_TRUE(RunningTool::eventually([&] { return fs::is_empty(collect); }));
}

TEST_F(LogHarvestTest, DownloadsRunOneAfterAnotherAndHeadLeavesNothingBehind) {
    std::string data = root.path() + "/data";
    writeFile(data + "/logs/big.bin", randomBytes(200000));
    std::string collect = root.path() + "/collect";
    start(R"({"collectDir":")" + collect + R"(","filePlugin":{"path":[")" + data + R"(/logs"]},
             "commandPlugin":{"commands":[{"command":"sleep 0.2; date > )" +
          data + R"(/date.txt","filename":")" + data + R"(/date.txt"}]}})");

    auto head = rawRequest(port, "HEAD", "/log");
    EXPECT_NE(head.head.find("HTTP/1.1 200"), std::string::npos);
    EXPECT_TRUE(RunningTool::eventually([&] { return fs::is_empty(collect); }));

    std::vector<RawAnswer> answers(3);
    std::vector<std::thread> clients;
    for (auto& answer : answers) {
        clients.emplace_back([&answer, this] { answer = rawRequest(port, "GET", "/log"); });
    }
    for (auto& c : clients) {
        c.join();
    }
    for (size_t i = 0; i < answers.size(); ++i) {
        std::string zip = root.path() + "/parallel" + std::to_string(i) + ".zip";
        writeFile(zip, answers[i].body);
        auto test = runTool({"unzip", "-t", zip});
        EXPECT_EQ(test.exitCode, 0) << test.output;
        EXPECT_NE(test.output.find("big.bin"), std::string::npos);
    }
    EXPECT_TRUE(RunningTool::eventually([&] { return fs::is_empty(collect); }));
}

TEST_F(LogHarvestTest, CopyFailureAnswers500NamingThePathAndTheNextDownloadWorks) {
    std::string data = root.path() + "/data";
    writeFile(data + "/one/same.txt", "1");
    writeFile(data + "/two/same.txt", "2");
    std::string collect = root.path() + "/collect";
    start(R"({"collectDir":")" + collect + R"(","filePlugin":{"path":[")" + data + R"(/one/same.txt",")" +
          data + R"(/two/same.txt"]}})");
    for (int i = 0; i < 2; ++i) {
        auto answer = rawRequest(port, "GET", "/log");
        EXPECT_NE(answer.head.find("HTTP/1.1 500"), std::string::npos) << answer.head;
        EXPECT_EQ(answer.head.find("EXCEPTION_WHAT"), std::string::npos);
    }
    auto out = consoleLines();
    bool named = std::any_of(out.begin(), out.end(), [&](const std::string& line) {
        return line.find("copy of " + data + "/two/same.txt failed") == 0;
    });
    EXPECT_TRUE(named);
    EXPECT_TRUE(fs::is_empty(collect));
}

TEST_F(LogHarvestTest, ConfigurationEdgeCasesFallBackOrTakeTheFirstKey) {
    struct Case {
        std::string name;
        std::string config;
        std::string line;        // console line the start writes
        std::string collectDir;  // device folder the download is built in
    };
    std::string first = root.path() + "/first";
    std::vector<Case> cases = {
        {"key twice", R"({"collectDir":")" + first + R"(","collectDir":")" + root.path() + R"(/second"})",
         "filePlugin no settings", first},
        {"null root", "null", "config.json parse error", root.path() + "/data/local/tmp"},
        {"empty file", " ", "config.json parse error", root.path() + "/data/local/tmp"},
        {"array root", "[1,2]", "config.json parse error", root.path() + "/data/local/tmp"},
        {"trailing comma", R"({"collectDir":"/x",})", "config.json parse error",
         root.path() + "/data/local/tmp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(start(c.config));
        auto answer = rawRequest(port, "GET", "/log");
        EXPECT_EQ(answer.body.size(), 22u);
        auto out = consoleLines();
        EXPECT_NE(std::find(out.begin(), out.end(), c.line), out.end());
        // Built (and cleaned) in the expected folder: only that one exists.
        EXPECT_TRUE(fs::is_directory(c.collectDir));
        EXPECT_FALSE(fs::exists(root.path() + "/second"));
        EXPECT_EQ(tool->stop(), 0);
        fs::remove_all(c.collectDir);
    }
}

}  // namespace
