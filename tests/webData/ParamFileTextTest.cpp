#include <gtest/gtest.h>

#include "module/paramBackup/COpProcessorParamFile.h"
#include "platform/CommandRunner.h"

TEST(ParamFileText, SubstringBetween) {
    struct Case {
        const char* text;
        const char* start;
        const char* end;
        const char* expected;
    } cases[] = {
        {"og12", "og", "", "12"},  {"a[x]b", "[", "]", "x"}, {"a[x]b", "{", "]", ""},
        {"a[x]b", "[", "}", ""},   {"abc", "", "c", "ab"},   {"abc", "", "", "abc"},
        {"]a[x]b", "[", "]", "x"}, {"[]", "[", "]", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(COpProcessorParamFile::getSubstringBetween(c.text, c.start, c.end), c.expected)
            << c.text << " " << c.start << " " << c.end;
    }
}

TEST(ParamFileText, ExecuteCommandRunsAnArgumentVector) {
    platform::EmulatedCommandRunner runner;
    runner.setHandler("sqlite3", [](const std::vector<std::string>& argv) {
        platform::CommandResult r;
        r.started = true;
        r.exitCode = 0;
        r.output = "3\n";
        return r;
    });
    platform::setCommandRunner(&runner);
    EXPECT_EQ(COpProcessorParamFile::executeCommand({"sqlite3", "db", "pragma user_version;"}), "3\n");
    ASSERT_EQ(runner.records().size(), 1u);
    EXPECT_EQ(runner.records()[0][2], "pragma user_version;");
    platform::setCommandRunner(nullptr);
}
