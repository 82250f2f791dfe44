// The maintenance program is put back from its backup at start only when the backup still has
// the checksum it was saved with, and only the maintenance process itself is stopped for it.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "module/base/simulator/CDeviceSimulator.h"
#include "platform/CommandRunner.h"
#include "support/TempDeviceRoot.h"
#include "utils/file/ProgramBackup.h"

namespace {
constexpr const char* kProgram = "/system/bin/qrdprocessortools";
constexpr const char* kBackup = "/data/local/videoProcessor/qrdprocessortools.backup";
}  // namespace

TEST(MaintenanceProgram, OnlyACheckedBackupIsInstalledAndOnlyItsProcessIsStopped) {
    struct Case {
        const char* what;
        bool checksum;  // the backup was saved with its checksum
        bool tampered;  // the backup changed after it was saved
        bool installed;
    };
    const Case cases[] = {
        {"backup saved with its checksum", true, false, true},
        {"backup without checksum", false, false, false},
        {"backup changed after it was saved", true, true, false},
    };
    for (const auto& c : cases) {
        TempDeviceRoot root;
        platform::EmulatedCommandRunner runner;
        runner.setHandler("pgrep", [](const std::vector<std::string>&) {
            platform::CommandResult r;
            r.started = true;
            r.output = "4321\n";
            return r;
        });
        platform::setCommandRunner(&runner);
        root.writeFile("/data/local/videoProcessor/saved", "maintenance v2");
        if (c.checksum) {
            ASSERT_TRUE(programBackup::save(root("/data/local/videoProcessor/saved"), root(kBackup)));
        } else {
            root.writeFile(kBackup, "maintenance v2");
        }
        if (c.tampered) {
            root.writeFile(kBackup, "maintenance v2 with something else");
        }

        CDeviceSimulator::detectQrdprocessTools();
        platform::setCommandRunner(nullptr);

        EXPECT_EQ(root.exists(kProgram), c.installed) << c.what;
        if (c.installed) {
            EXPECT_EQ(root.readFile(kProgram), "maintenance v2");
            struct stat st {};
            ASSERT_EQ(::stat(root(kProgram).c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, 0755u);
        }
        bool exactLookup = false;
        for (const auto& argv : runner.records()) {
            EXPECT_NE(platform::programName(argv), "killall") << c.what << ": no kill by a broad name";
            exactLookup = exactLookup || argv == std::vector<std::string>{"pgrep", "-x", "qrdprocess"};
        }
        EXPECT_TRUE(exactLookup) << c.what;
    }
}
