#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/CommandRunner.h"
#include "support/TempDeviceRoot.h"
#include "utils/archive/CTarImplement.h"
#include "utils/archive/CZipImplement.h"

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

platform::CommandResult tool(const std::vector<std::string>& argv) {
    platform::RealCommandRunner real;
    return real.run(argv);
}

// Runs a small Python program (python3's zipfile and tarfile build hostile fixtures).
void python(const TempDeviceRoot& root, const std::string& program) {
    std::string script = root("/fixture.py");
    put(script, program);
    auto r = tool({"python3", script, root.path()});
    ASSERT_EQ(r.exitCode, 0) << r.output;
}

// Entry name -> method column of zipinfo ("defN", "stor", ...).
std::map<std::string, std::string> zipinfoMethods(const std::string& archive) {
    auto r = tool({"zipinfo", archive});
    std::map<std::string, std::string> out;
    std::istringstream lines(r.output);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::vector<std::string> w;
        std::string x;
        while (words >> x) {
            w.push_back(x);
        }
        // perms version os size type method date time name
        if (w.size() >= 9 && (w[0][0] == '-' || w[0][0] == 'd')) {
            out[w.back()] = w[5];
        }
    }
    return out;
}

std::vector<std::string> listNames(const std::string& archive) {
    auto r = tool({"zipinfo", "-1", archive});
    std::vector<std::string> names;
    if (r.output.find("Empty zipfile") != std::string::npos) {
        return names;
    }
    std::istringstream lines(r.output);
    std::string line;
    while (std::getline(lines, line)) {
        names.push_back(line);
    }
    return names;
}

std::vector<std::string> sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

}  // namespace

TEST(ZipArchive, PackWithExclusionPassesUnzipTest) {
    TempDeviceRoot root;
    std::string src = root("/data/p");
    put(src + "/a.json", std::string(5000, 'a'));
    put(src + "/og1/presetScene.json", "kept: exclusion applies to folders only");
    put(src + "/og1/presetScene2/s.json", "left out");
    put(src + "/presetScene/s1.json", "left out");
    put(src + "/sub/b.json", "b");
    fs::create_directories(src + "/empty");

    for (std::string source : {src, src + "/"}) {
        CZipImplement zip;
        std::string archive = root("/out/backup.zip");
        ASSERT_TRUE(zip.Zip_PackFiles(source, archive, "presetScene", Z_DEFLATE));
        auto test = tool({"unzip", "-t", archive});
        EXPECT_EQ(test.exitCode, 0) << test.output;
        EXPECT_EQ(sorted(listNames(archive)),
                  sorted({"a.json", "og1/", "og1/presetScene.json", "sub/", "sub/b.json", "empty/"}));
        EXPECT_TRUE(CZipImplement::isZipFile(archive));
    }
}

TEST(ZipArchive, StoredAndDeflatedEntriesByLevelAndSuffix) {
    TempDeviceRoot root;
    std::string src = root("/data/s");
    for (auto name : {"x.ZIP", "y.gz", "z.tgz", "a.json", "b.Z"}) {
        put(src + "/" + name, std::string(4000, 'q'));
    }
    CZipImplement zip;
    ASSERT_TRUE(zip.Zip_PackFiles(src, root("/o/l8.zip"), Z_DEFLATE));
    auto methods = zipinfoMethods(root("/o/l8.zip"));
    EXPECT_EQ(methods["x.ZIP"], "stor");
    EXPECT_EQ(methods["y.gz"], "stor");
    EXPECT_EQ(methods["z.tgz"], "stor");
    EXPECT_EQ(methods["b.Z"], "stor");
    EXPECT_EQ(methods["a.json"].substr(0, 3), "def");
    ASSERT_TRUE(zip.Zip_PackFiles(src, root("/o/l0.zip"), Z_STORE));
    for (auto& [name, method] : zipinfoMethods(root("/o/l0.zip"))) {
        EXPECT_EQ(method, "stor") << name;
    }
}

TEST(ZipArchive, EntryTimesFollowTheFiles) {
    TempDeviceRoot root;
    put(root("/t/old.txt"), "old");
    struct timespec times[2] = {{1600000000, 0}, {1600000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, root("/t/old.txt").c_str(), times, 0), 0);
    CZipImplement zip;
    ASSERT_TRUE(zip.Zip_PackFiles(root("/t"), root("/z/t.zip"), Z_DEFLATE));
    auto result = CZipImplement().unPackFiles(root("/z/t.zip"), root("/back"));
    ASSERT_TRUE(result.first);
    struct stat st {};
    ASSERT_EQ(::stat(root("/back/old.txt").c_str(), &st), 0);
    // DOS times have a two-second grain.
    EXPECT_NEAR(static_cast<double>(st.st_mtime), 1600000000.0, 2.0);
}

TEST(ZipArchive, PackReportsFilesThatCouldNotBeAdded) {
    TempDeviceRoot root;
    put(root("/f/good.txt"), "ok");
    // Looks like a regular file, but every read fails.
    fs::create_symlink("/proc/self/mem", root("/f/bad.bin"));
    CZipImplement zip;
    EXPECT_FALSE(zip.Zip_PackFiles(root("/f"), root("/z/f.zip"), Z_DEFLATE));
}

TEST(ZipArchive, PackEdgeCases) {
    TempDeviceRoot root;
    fs::create_directories(root("/empty"));
    CZipImplement zip;
    EXPECT_TRUE(zip.Zip_PackFiles(root("/empty"), root("/z/e.zip"), Z_DEFLATE));
    EXPECT_TRUE(listNames(root("/z/e.zip")).empty());
    put(root("/plain.txt"), "x");
    EXPECT_TRUE(zip.Zip_PackFiles(root("/plain.txt"), root("/z/p.zip"), Z_DEFLATE));
    EXPECT_FALSE(zip.Zip_PackFiles(root("/empty"), "out.zip", Z_DEFLATE));
    EXPECT_FALSE(fs::exists("out.zip"));
    EXPECT_FALSE(zip.Zip_PackFiles(root("/missing"), root("/z/m.zip"), Z_DEFLATE));
    EXPECT_FALSE(zip.Zip_PackFiles("", root("/z/m.zip"), Z_DEFLATE));

    // Packing onto an existing archive replaces it.
    put(root("/one/a.txt"), "a");
    put(root("/two/b.txt"), "b");
    ASSERT_TRUE(zip.Zip_PackFiles(root("/one"), root("/z/r.zip"), Z_DEFLATE));
    ASSERT_TRUE(zip.Zip_PackFiles(root("/two"), root("/z/r.zip"), Z_DEFLATE));
    EXPECT_EQ(listNames(root("/z/r.zip")), std::vector<std::string>{"b.txt"});

    // A link back into the packed tree does not loop.
    fs::create_directories(root("/loop/d"));
    fs::create_directory_symlink(root("/loop"), root("/loop/d/back"));
    put(root("/loop/f.txt"), "f");
    EXPECT_TRUE(zip.Zip_PackFiles(root("/loop"), root("/z/loop.zip"), Z_DEFLATE));
}

TEST(ZipArchive, HostileNamesExtractOnlyInsideTheTarget) {
    TempDeviceRoot root;
    python(root,
           "import sys, zipfile, stat\n"
           "r = sys.argv[1]\n"
           "with zipfile.ZipFile(r + '/evil.zip', 'w') as z:\n"
           "    z.writestr('../../x', 'dotdot')\n"
           "    z.writestr('/etc/x', 'absolute')\n"
           "    z.writestr('ok/inside.txt', 'fine')\n"
           "    z.writestr('C:\\\\win\\\\w.txt', 'drive')\n"
           "    i = zipfile.ZipInfo('link')\n"
           "    i.create_system = 3\n"
           "    i.external_attr = (stat.S_IFLNK | 0o777) << 16\n"
           "    z.writestr(i, '/etc/passwd')\n"
           "    s = zipfile.ZipInfo('suid.sh')\n"
           "    s.create_system = 3\n"
           "    s.external_attr = (stat.S_IFREG | 0o4755) << 16\n"
           "    z.writestr(s, 'echo')\n");
    std::string target = root("/work/t/out");
    auto result = CZipImplement().unPackFiles(root("/evil.zip"), target);
    EXPECT_TRUE(result.first);
    EXPECT_EQ(result.second, std::vector<std::string>{"link"});
    EXPECT_EQ(get(target + "/x"), "dotdot");
    EXPECT_EQ(get(target + "/etc/x"), "absolute");
    EXPECT_EQ(get(target + "/ok/inside.txt"), "fine");
    EXPECT_EQ(get(target + "/win/w.txt"), "drive");
    EXPECT_FALSE(fs::exists(root("/work/x")));
    EXPECT_FALSE(fs::exists(root("/x")));
    EXPECT_FALSE(fs::is_symlink(target + "/link"));
    struct stat st {};
    ASSERT_EQ(::stat((target + "/suid.sh").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & S_ISUID, 0u);
    // Everything written is below the target.
    for (auto& e : fs::recursive_directory_iterator(root.path())) {
        std::string p = e.path().string();
        bool inside = p.rfind(target, 0) == 0 || p == root("/evil.zip") || p == root("/fixture.py") ||
                      target.rfind(p, 0) == 0 || p == root("/tmp");
        EXPECT_TRUE(inside) << p;
    }
}

TEST(ZipArchive, ExtractionDoesNotFollowLinksInTheTarget) {
    TempDeviceRoot root;
    python(root,
           "import sys, zipfile\n"
           "with zipfile.ZipFile(sys.argv[1] + '/a.zip', 'w') as z:\n"
           "    z.writestr('esc/pwned.txt', 'x')\n"
           "    z.writestr('padding.txt', 'p' * 200)\n");
    fs::create_directories(root("/target"));
    fs::create_directories(root("/elsewhere"));
    fs::create_directory_symlink(root("/elsewhere"), root("/target/esc"));
    auto result = CZipImplement().unPackFiles(root("/a.zip"), root("/target"));
    EXPECT_TRUE(result.first);
    EXPECT_EQ(result.second, std::vector<std::string>{"esc/pwned.txt"});
    EXPECT_FALSE(fs::exists(root("/elsewhere/pwned.txt")));
}

TEST(ZipArchive, GetFileAndZipTest) {
    TempDeviceRoot root;
    python(root,
           "import sys, zipfile\n"
           "r = sys.argv[1]\n"
           "with zipfile.ZipFile(r + '/g.zip', 'w') as z:\n"
           "    z.writestr('a/cfg.json', 'first')\n"
           "    z.writestr('cfg2.json', 'second' * 30)\n"
           "with zipfile.ZipFile(r + '/c.zip', 'w') as z:\n"
           "    z.writestr('a.txt', 'a' * 200)\n"
           "    z.comment = b'with a comment'\n"
           "with zipfile.ZipFile(r + '/none.zip', 'w') as z:\n"
           "    z.comment = b'x' * 0\n");
    EXPECT_TRUE(CZipImplement().Zip_GetFile(root("/g.zip"), "cfg", root("/o1")));
    EXPECT_TRUE(fs::exists(root("/o1/a/cfg.json")));
    EXPECT_FALSE(fs::exists(root("/o1/cfg2.json")));
    EXPECT_TRUE(CZipImplement().Zip_GetFile(root("/g.zip"), "", root("/o2")));
    EXPECT_TRUE(fs::exists(root("/o2/a/cfg.json")));
    EXPECT_FALSE(fs::exists(root("/o2/cfg2.json")));
    EXPECT_FALSE(CZipImplement().Zip_GetFile(root("/g.zip"), "nothing", root("/o3")));

    EXPECT_FALSE(CZipImplement::isZipFile(root("/c.zip")));  // comment after the end record
    put(root("/short.zip"), std::string("PK\x03\x04", 4) + std::string(95, '\0'));
    EXPECT_FALSE(CZipImplement::isZipFile(root("/short.zip")));
    put(root("/text.zip"), std::string(300, 't'));
    EXPECT_FALSE(CZipImplement::isZipFile(root("/text.zip")));
    EXPECT_FALSE(CZipImplement().unPackFiles(root("/text.zip"), root("/o4")).first);

    // An archive without entries is under 100 bytes: the zip test refuses it.
    EXPECT_FALSE(CZipImplement().unPackFiles(root("/none.zip"), root("/o5")).first);
}

TEST(ZipArchive, RemoveFolderLeavesLinkTargetsAlone) {
    TempDeviceRoot root;
    put(root("/keep/k.txt"), "k");
    put(root("/rm/a/b/c.txt"), "c");
    fs::create_directories(root("/rm/e1/e2"));
    fs::create_directory_symlink(root("/keep"), root("/rm/a/link"));
    EXPECT_TRUE(CZipImplement::RemoveFolder(root("/rm")));
    EXPECT_FALSE(fs::exists(root("/rm")));
    EXPECT_EQ(get(root("/keep/k.txt")), "k");
    EXPECT_TRUE(CZipImplement::RemoveFolder(root("/missing")));
}

TEST(ZipArchive, WideTextConversion) {
    EXPECT_EQ(CZipImplement::String2WString("abc"), L"abc");
    EXPECT_EQ(CZipImplement::String2WString("\xE4\xB8\xAD"), std::wstring(1, wchar_t(0x4E2D)));
    EXPECT_EQ(CZipImplement::String2WString("\xFF\xFE"), L"");
}

TEST(TarArchive, ExtractsSafelyAndSingleMembers) {
    TempDeviceRoot root;
    python(root,
           "import sys, tarfile, io\n"
           "r = sys.argv[1]\n"
           "def add(t, name, data=b'x', **kw):\n"
           "    i = tarfile.TarInfo(name)\n"
           "    i.size = len(data)\n"
           "    for k, v in kw.items(): setattr(i, k, v)\n"
           "    t.addfile(i, io.BytesIO(data))\n"
           "with tarfile.open(r + '/good.tar.gz', 'w:gz') as t:\n"
           "    add(t, './cfg/a.json', b'aaa')\n"
           "    add(t, 'b.json', b'bbb', mode=0o4755, uid=4242, gid=4242)\n"
           "with tarfile.open(r + '/evil.tar', 'w') as t:\n"
           "    add(t, '../escape.txt')\n"
           "    add(t, '/abs.txt')\n"
           "    l = tarfile.TarInfo('link'); l.type = tarfile.SYMTYPE; l.linkname = '/etc'; t.addfile(l)\n"
           "    add(t, 'ok.txt', b'ok')\n");
    auto good = CTarImplement::unPackFiles(root("/good.tar.gz"), root("/out"));
    EXPECT_TRUE(good.first);
    EXPECT_TRUE(good.second.empty());
    EXPECT_EQ(get(root("/out/cfg/a.json")), "aaa");
    struct stat st {};
    ASSERT_EQ(::stat(root("/out/b.json").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & S_ISUID, 0u);
    EXPECT_NE(st.st_uid, 4242u);

    auto evil = CTarImplement::unPackFiles(root("/evil.tar"), root("/e/out"));
    EXPECT_FALSE(evil.first);
    EXPECT_EQ(get(root("/e/out/ok.txt")), "ok");
    EXPECT_FALSE(fs::exists(root("/e/escape.txt")));
    EXPECT_FALSE(fs::exists(root("/abs.txt")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(root("/e/out/link"))));

    EXPECT_TRUE(CTarImplement::GetFileFormPack(root("/good.tar.gz"), "b.json", root("/single")));
    EXPECT_TRUE(fs::exists(root("/single/b.json")));
    EXPECT_FALSE(fs::exists(root("/single/cfg")));
    EXPECT_FALSE(CTarImplement::GetFileFormPack(root("/good.tar.gz"), "absent", root("/single")));

    // Quotes, dollar signs and blanks in the archive path only name the file.
    std::string odd = root("/we\"ird $(touch pwned) name.tar.gz");
    fs::copy_file(root("/good.tar.gz"), odd);
    EXPECT_TRUE(CTarImplement::unPackFiles(odd, root("/odd")).first);
    EXPECT_TRUE(fs::exists(root("/odd/b.json")));
    EXPECT_FALSE(fs::exists("pwned"));
    EXPECT_FALSE(CTarImplement::unPackFiles(root("/missing.tar"), root("/m")).first);
}
