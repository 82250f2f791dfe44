#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

#include "runtime/common/TypedIndex.h"
#include "support/TempDeviceRoot.h"
#include "utils/config/CConfigure.h"
#include "utils/config/CConsoleParam.h"

TEST(CConsoleParam, PortFromCommandLine) {
    struct Case {
        std::vector<std::string> args;
        int port;
    };
    const Case cases[] = {
        {{}, 9099},
        {{"9100"}, 9100},
        {{"9100", "9200"}, 9099},
        {{"-v"}, 9099},
        {{"--version", "9101"}, 9101},
        {{"--bogus"}, 9099},
    };
    for (const auto& c : cases) {
        std::vector<std::string> storage{"TrellanService"};
        storage.insert(storage.end(), c.args.begin(), c.args.end());
        std::vector<char*> argv;
        for (auto& s : storage) {
            argv.push_back(s.data());
        }
        CConsoleParam param;
        param.process(static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(param.getPort(), c.port) << "arguments: " << storage.size() - 1;
    }
}

TEST(CConfigure, FoldersLiveUnderTheDeviceRootAndAreCreated) {
    TempDeviceRoot root;
    CConfigure cfg;
    EXPECT_EQ(cfg.getLogDir(), root("/data/local/videoProcessor/logs"));
    EXPECT_TRUE(root.exists("/data/local/videoProcessor/logs"));
    EXPECT_EQ(cfg.getSaveProcessorParamPath(), root("/data/local/videoProcessor/saveParam"));
    EXPECT_EQ(cfg.getImportUpgradePath(), root("/data/local/web/upgrade/"));
    EXPECT_EQ(cfg.getOsdThumbnailToWebDir(SScreenGroupId(12), SOsdId(5)),
              root("/data/local/masterControl/osd/outputGroup12/id5"));
    EXPECT_TRUE(root.exists("/data/local/masterControl/osd/outputGroup12/id5"));
    EXPECT_EQ(cfg.getOsdBuiltInFontDirPath(), root("/system/web/jetty/webapps/ROOT/assets/fonts"));
    EXPECT_FALSE(root.exists("/system/web/jetty/webapps/ROOT/assets/fonts"));

    EXPECT_EQ(cfg.getProcessorTempPath(), root("/tmp"));
    std::filesystem::remove_all(root("/tmp"));
    EXPECT_EQ(cfg.getProcessorTempPath(), root("/data/local/tmp"));
}

TEST(CConfigure, ThumbnailFolderRightsOnlySetWhenCreated) {
    TempDeviceRoot root;
    CConfigure cfg;
    std::string path = cfg.getThumbnailPath();
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0755u);
    ::chmod(path.c_str(), 0700);
    cfg.getThumbnailPath();
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(CConfigure, CreateDirectorysOnAFileIsTrue) {
    TempDeviceRoot root;
    root.writeFile("/file", "x");
    EXPECT_TRUE(CConfigure::createDirectorys(root("/file")));
    EXPECT_TRUE(CConfigure::createDirectorys(root("/a/b/c")));
    EXPECT_TRUE(CConfigure::directoryIsExist(root("/a/b/c")));
    EXPECT_FALSE(CConfigure::directoryIsExist(root("/nothing")));
}

TEST(TypedIndex, WrapAroundAndSignedComparisons) {
    SScreenGroupId g(255);
    EXPECT_EQ(g++.getValue(), 255);
    EXPECT_EQ(g.getValue(), 0);
    SGlobalPort p(65535);
    EXPECT_EQ(p++.getValue(), 65535);
    EXPECT_EQ(p.getValue(), 0);
    EXPECT_EQ((SAllChipIdx(250) + int32_t(10)).getValue(), 4);
    EXPECT_FALSE(SFpgaChipPort(5) < int32_t(-1));
    EXPECT_TRUE(SAllChipIdx(0) > int32_t(-1));
    EXPECT_EQ((CframeIntervalMs(20) * 3).getValue(), 60);
}

TEST(TypedIndex, FrameIntervalConversions) {
    CFpgaFrameIntervalMs b;
    b = CframeIntervalUs(1999);
    EXPECT_EQ(b.getValue(), 1);
    b = CframeIntervalUs(256000);
    EXPECT_EQ(b.getValue(), 0);
    b = CframeIntervalMs(300);
    EXPECT_EQ(b.getValue(), 44);
    CframeIntervalUs us;
    us = CFpgaFrameIntervalMs(255);
    EXPECT_EQ(us.getValue(), 255000u);
    us = CframeIntervalMs(7);
    EXPECT_EQ(us.getValue(), 7000u);
    EXPECT_EQ(CframeIntervalUs(999).toMs().getValue(), 0);
}
