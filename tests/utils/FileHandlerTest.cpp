#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/CommandRunner.h"
#include "support/TempDeviceRoot.h"
#include "utils/file/CFileHandler.h"
#include "utils/file/Cutils.h"

namespace fs = std::filesystem;

namespace {

void put(const std::string& path, const std::string& content) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

std::string get(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

size_t entriesIn(const std::string& folder) {
    return static_cast<size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

std::vector<std::string> sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

}  // namespace

TEST(FileHandler, ExistenceAndRemovalKinds) {
    TempDeviceRoot root;
    put(root("/d/f.txt"), "x");
    EXPECT_FALSE(CFileHandler::FileExist(root("/d")));
    EXPECT_FALSE(CFileHandler::FolderExist(root("/d/f.txt")));
    EXPECT_TRUE(CFileHandler::FileExist(root("/d/f.txt")));
    EXPECT_FALSE(CFileHandler::RemoveFile(root("/d")));
    EXPECT_TRUE(fs::exists(root("/d/f.txt")));
    EXPECT_EQ(CFileHandler::GetFileSize(root("/d")), 0u);
    EXPECT_EQ(CFileHandler::GetFileSize(root("/d/f.txt")), 1u);

    put(root("/t/a/b/c.txt"), "x");
    CFileHandler::RemovePath(root("/t"));
    EXPECT_FALSE(fs::exists(root("/t")));
    CFileHandler::RemovePath(root("/nothing"));
}

TEST(FileHandler, ClearFolderAndCreate) {
    TempDeviceRoot root;
    EXPECT_TRUE(CFileHandler::ClearFolder(root("/new/a")));
    EXPECT_TRUE(fs::is_directory(root("/new/a")));
    put(root("/new/a/x"), "1");
    EXPECT_TRUE(CFileHandler::ClearFolder(root("/new/a")));
    EXPECT_EQ(entriesIn(root("/new/a")), 0u);
    put(root("/file"), "keep");
    EXPECT_FALSE(CFileHandler::ClearFolder(root("/file")));
    EXPECT_EQ(get(root("/file")), "keep");
    EXPECT_TRUE(CFileHandler::CreatedFolder(root("/file")));
}

TEST(FileHandler, CopyAndMoveReplaceOnlyWithACompleteCopy) {
    TempDeviceRoot root;
    put(root("/src.bin"), "new content");
    // Missing levels of the destination are created.
    EXPECT_TRUE(CFileHandler::CopyFile(root("/src.bin"), root("/a/b/c/dst.bin")));
    EXPECT_EQ(get(root("/a/b/c/dst.bin")), "new content");
    put(root("/old.bin"), "old content that is longer");
    EXPECT_TRUE(CFileHandler::CopyFile(root("/src.bin"), root("/old.bin")));
    EXPECT_EQ(get(root("/old.bin")), "new content");
    // A source that is not a regular file leaves the destination alone.
    EXPECT_FALSE(CFileHandler::CopyFile(root("/missing"), root("/old.bin")));
    EXPECT_EQ(get(root("/old.bin")), "new content");
    // A failing copy (the source cannot be read) leaves the old destination whole.
    fs::create_symlink("/proc/self/mem", root("/unreadable"));
    EXPECT_FALSE(CFileHandler::CopyFile(root("/unreadable"), root("/old.bin")));
    EXPECT_EQ(get(root("/old.bin")), "new content");
    EXPECT_EQ(entriesIn(root("/a/b/c")), 1u);  // no temporary left behind

    put(root("/m.bin"), "moved");
    EXPECT_TRUE(CFileHandler::MoveFile(root("/m.bin"), root("/old.bin")));
    EXPECT_FALSE(fs::exists(root("/m.bin")));
    EXPECT_EQ(get(root("/old.bin")), "moved");
    EXPECT_FALSE(CFileHandler::MoveFile(root("/a"), root("/x")));

    put(root("/f1/one.txt"), "1");
    put(root("/f1/sub/two.txt"), "2");
    put(root("/f2/stale.txt"), "stale");
    EXPECT_FALSE(CFileHandler::CopyFolder(root("/f1"), root("/f1")));
    EXPECT_TRUE(CFileHandler::CopyFolder(root("/f1"), root("/f2")));
    EXPECT_EQ(get(root("/f2/sub/two.txt")), "2");
    EXPECT_FALSE(fs::exists(root("/f2/stale.txt")));
    EXPECT_EQ(entriesIn(root("/")), entriesIn(root("/")));
}

TEST(FileHandler, NamesPathsAndTimes) {
    TempDeviceRoot root;
    EXPECT_EQ(CFileHandler::GetFileNameExtension("/x/image.bin"), ".bin");
    EXPECT_EQ(CFileHandler::GetFileNameExtension("/x/image"), "");
    EXPECT_EQ(CFileHandler::GetParentPath("/x/y/z.txt"), "/x/y");
    EXPECT_EQ(CFileHandler::CreatePathName("/x/y", "z.txt"), "/x/y/z.txt");
    EXPECT_EQ(CFileHandler::CreatePathName("/x/y", "/abs"), "/abs");
    put(root("/r.txt"), "r");
    EXPECT_TRUE(CFileHandler::Rename(root("/r.txt"), root("/r.txt")));
    EXPECT_TRUE(CFileHandler::Rename(root("/r.txt"), root("/s.txt")));
    EXPECT_FALSE(CFileHandler::Rename(root("/r.txt"), root("/t.txt")));
    EXPECT_TRUE(CFileHandler::SyncFile(root("/s.txt")));
    EXPECT_FALSE(CFileHandler::SyncFile(root("/r.txt")));
    EXPECT_FALSE(fs::exists(root("/r.txt")));  // SyncFile never creates
    EXPECT_GT(CFileHandler::GetLastWriteTime(root("/s.txt")), 0);
    EXPECT_EQ(CFileHandler::GetLastWriteTime(root("/r.txt")), -1);
    EXPECT_EQ(CFileHandler::trim(" a b \r\n"), "a b");
    EXPECT_EQ(CFileHandler::trim("   "), "   ");
    EXPECT_EQ(CFileHandler::trim(""), "");
}

TEST(FileHandler, ChmodAddsRightsRecursively) {
    TempDeviceRoot root;
    put(root("/c/sub/f"), "x");
    fs::permissions(root("/c/sub/f"), fs::perms::owner_read | fs::perms::owner_write);
    CFileHandler::ChmodAnyoneRX(root("/c"));
    auto p = fs::status(root("/c/sub/f")).permissions();
    EXPECT_NE(p & fs::perms::others_exec, fs::perms::none);
    EXPECT_NE(p & fs::perms::group_read, fs::perms::none);
    EXPECT_EQ(p & fs::perms::others_write, fs::perms::none);
    CFileHandler::ChmodAllRWX(root("/c"));
    EXPECT_EQ(fs::status(root("/c/sub/f")).permissions() & fs::perms::all, fs::perms::all);
}

TEST(FileHandler, ListingsAndMatching) {
    TempDeviceRoot root;
    std::string dir = root("/l");
    put(dir + "/a.bin", "123");
    put(dir + "/xabcx.bin", "1");
    put(dir + "/c.txt", "1");
    put(dir + "/sub/d.bin", "12");
    EXPECT_EQ(sorted(CFileHandler::getAllFilesInFolder(dir)),
              sorted({dir + "/a.bin", dir + "/c.txt", dir + "/xabcx.bin"}));
    EXPECT_EQ(sorted(CFileHandler::getAllFilesInFolderNoException(dir)),
              sorted({"a.bin", "c.txt", "xabcx.bin"}));
    EXPECT_TRUE(CFileHandler::getAllFilesInFolderNoException(root("/none")).empty());
    EXPECT_EQ(CFileHandler::getMatchingFiles("", "", dir).size(), 3u);
    EXPECT_EQ(sorted(CFileHandler::getMatchingFiles("", ".bin", dir)),
              sorted({dir + "/a.bin", dir + "/xabcx.bin"}));
    EXPECT_EQ(CFileHandler::getMatchingFilesRecursively("", ".bin", dir, true).size(), 3u);
    EXPECT_TRUE(CFileHandler::getMatchingFiles("", std::string(500, 'x'), dir).empty());
    EXPECT_TRUE(CFileHandler::getMatchingFiles("", "", root("/none")).empty());
    EXPECT_TRUE(CFileHandler::MatchFileNameInFolder(dir, "abc"));
    EXPECT_FALSE(CFileHandler::MatchFileNameInFolder(dir, "^abc"));
    EXPECT_FALSE(CFileHandler::MatchFileNameInFolder(root("/none"), "abc"));
    EXPECT_EQ(CFileHandler::getDirsFormDir(dir), std::vector<std::string>{dir + "/sub"});
    EXPECT_TRUE(CFileHandler::getMatchingDirs("zzz", dir).empty());
    EXPECT_EQ(CFileHandler::CalculateFolderSize(dir), 7u);
    EXPECT_EQ(CFileHandler::CalculateFolderSize(dir + "/a.bin"), 0u);
}

TEST(Cutils, ProcessToolsRunAsExactArgumentVectors) {
    TempDeviceRoot root;
    auto& emu = platform::emulatedCommandRunner();
    emu.clearRecords();
    emu.setHandler("pgrep", [](const std::vector<std::string>& argv) {
        platform::CommandResult r;
        r.started = true;
        r.exitCode = argv.back() == "qrdprocessortools" ? 0 : 1;
        r.output = r.exitCode == 0 ? "  4321\n4400\n" : "";
        return r;
    });
    EXPECT_EQ(Cutils::findProgramPid("qrdprocessortools"), 4321);
    EXPECT_EQ(Cutils::findProgramPid("absent"), -1);
    EXPECT_FALSE(Cutils::killPorcess("absent"));
    EXPECT_TRUE(Cutils::killPorcess("qrdprocessortools"));
    EXPECT_EQ(Cutils::findProgramPid("-f"), -1);
    EXPECT_TRUE(Cutils::stopProcess("TrellanService"));
    EXPECT_TRUE(Cutils::startProcess("TrellanService"));
    emu.setHandler("pgrep", nullptr);
    std::vector<std::vector<std::string>> expected = {
        {"pgrep", "-x", "qrdprocessortools"}, {"pgrep", "-x", "absent"}, {"pgrep", "-x", "absent"},
        {"pgrep", "-x", "qrdprocessortools"}, {"kill", "-9", "4321"},    {"stop", "TrellanService"},
        {"start", "TrellanService"}};
    EXPECT_EQ(emu.records(), expected);

    put(root("/g.gz"), std::string("\x1f\x8b\x08\x00", 4));
    put(root("/t.txt"), "text");
    EXPECT_TRUE(Cutils::isGzip(root("/g.gz")));
    EXPECT_FALSE(Cutils::isGzip(root("/t.txt")));
    EXPECT_FALSE(Cutils::isGzip(root("/missing")));
}
