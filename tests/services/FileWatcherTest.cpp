#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "runtime/services/CLinuxFileWatcher.h"
#include "support/TempDeviceRoot.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Collects callback calls and waits for them.
struct Recorder {
    std::mutex mutex;
    std::condition_variable cv;
    std::vector<std::pair<std::string, std::set<EFIleChange>>> calls;

    FileChangeCallback callback(const std::string& tag = "") {
        return [this, tag](const std::string& path, const std::set<EFIleChange>& changes) {
            std::lock_guard<std::mutex> lock(mutex);
            calls.emplace_back(tag.empty() ? path : tag, changes);
            cv.notify_all();
        };
    }
    bool waitFor(size_t count, std::chrono::milliseconds limit = 3000ms) {
        std::unique_lock<std::mutex> lock(mutex);
        return cv.wait_for(lock, limit, [&] { return calls.size() >= count; });
    }
};

}  // namespace

TEST(FileWatcher, FileModificationAndRegistrationRules) {
    TempDeviceRoot root;
    root.writeFile("/w/file.json", "{}");
    CLinuxFileWatcher watcher;
    Recorder rec;
    EXPECT_FALSE(watcher.addWatchFile(root("/w"), rec.callback()));
    EXPECT_FALSE(watcher.addWatchFile(root("/w/missing"), rec.callback()));
    EXPECT_FALSE(watcher.addWatchFile("", rec.callback()));
    ASSERT_TRUE(watcher.addWatchFile(root("/w/file.json"), rec.callback()));
    watcher.startWatch();
    {
        std::ofstream out(root("/w/file.json"), std::ios::app);
        out << " ";
    }
    ASSERT_TRUE(rec.waitFor(1));
    std::lock_guard<std::mutex> lock(rec.mutex);
    EXPECT_EQ(rec.calls[0].first, root("/w/file.json"));
    EXPECT_EQ(rec.calls[0].second, std::set<EFIleChange>{FileModified});
}

TEST(FileWatcher, FolderEventsReachEveryCallbackInOrder) {
    TempDeviceRoot root;
    fs::create_directories(root("/dir"));
    root.writeFile("/outside.txt", "x");
    CLinuxFileWatcher watcher;
    Recorder rec;
    ASSERT_TRUE(watcher.addWatchFolder(root("/dir"), rec.callback("first")));
    ASSERT_TRUE(watcher.addWatchFolder(root("/dir"), rec.callback("second")));
    EXPECT_FALSE(watcher.addWatchFolder(root("/no/such"), rec.callback()));
    watcher.startWatch();

    root.writeFile("/dir/new.txt", "x");
    ASSERT_TRUE(rec.waitFor(2));
    fs::create_directory(root("/dir/sub"));
    ASSERT_TRUE(rec.waitFor(4));
    fs::rename(root("/outside.txt"), root("/dir/moved.txt"));
    ASSERT_TRUE(rec.waitFor(6));
    std::lock_guard<std::mutex> lock(rec.mutex);
    EXPECT_EQ(rec.calls[0].first, "first");
    EXPECT_EQ(rec.calls[1].first, "second");
    EXPECT_EQ(rec.calls[0].second, std::set<EFIleChange>{FileCreated});
    EXPECT_EQ(rec.calls[2].second, (std::set<EFIleChange>{FileCreated, IsDirectory}));
    EXPECT_TRUE(rec.calls[4].second.empty());  // a move reports no kind
}

TEST(FileWatcher, RemovedWatchReportsNothing) {
    TempDeviceRoot root;
    fs::create_directories(root("/dir"));
    CLinuxFileWatcher watcher;
    Recorder rec;
    ASSERT_TRUE(watcher.addWatchFolder(root("/dir"), rec.callback()));
    watcher.startWatch();
    watcher.rmWatchFolder({root("/dir")});
    root.writeFile("/dir/a.txt", "x");
    EXPECT_FALSE(rec.waitFor(1, 300ms));
    watcher.stopWatch();
}

TEST(FileWatcher, ChangeKindsOfMasks) {
    EXPECT_EQ(CLinuxFileWatcher::changesOf(0x2 | 0x20), (std::set<EFIleChange>{FileModified, FileOpened}));
    EXPECT_EQ(CLinuxFileWatcher::changesOf(0x8), std::set<EFIleChange>{FileClosed});
    EXPECT_EQ(CLinuxFileWatcher::changesOf(0x10), std::set<EFIleChange>{FileClosed});
    EXPECT_EQ(CLinuxFileWatcher::changesOf(0x200), std::set<EFIleChange>{FileDeleted});
    EXPECT_TRUE(CLinuxFileWatcher::changesOf(0x400 | 0x8000).empty());  // self removal, watch dropped
}
