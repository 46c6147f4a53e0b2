#include "shell/command_line.h"

#include <gtest/gtest.h>

#include "shell/path_cleanup.h"

namespace station {
namespace {

TEST(StationCommandLine, LogOptionsWorkingDirectoryAndSetFile) {
    struct Case {
        const char* rest;
        const char* cwd;
        const char* log;
        const char* options;
        const char* workDir;
        const char* setFile;
    } cases[] = {
        {"log.txt -P TEST.SET -E /data", "/cwd", "log.txt ", "-P TEST.SET -E /data", "/data/",
         "TEST.SET"},
        {"-E /data -E /other -P A.SET -P B.SET", "/cwd", "DFLT",
         "-E /data -E /other -P A.SET -P B.SET", "/data/", "A.SET"},
        {"-X -E /data", "/cwd", "DFLT", "-X -E /data", "/data/", ""},
        {"-P X.SET", "/cwd", "DFLT", "-P X.SET -E /cwd", "/cwd/", "X.SET"},
        {"", "/cwd", "DFLT", "-E /cwd", "/cwd/", ""},
        {"only.log more", "/cwd", "only.log", "-E /cwd", "/cwd/", ""},
        // A "-" inside a word is no switch; a value ends at a blank.
        {"-E /my-data/x-y -P a-b.SET", "/cwd", "DFLT", "-E /my-data/x-y -P a-b.SET",
         "/my-data/x-y/", "a-b.SET"},
        // -E without a value: a later one with a value counts.
        {"-E -P X.SET -E /late", "/cwd", "DFLT", "-E -P X.SET -E /late", "/late/", "X.SET"},
        {"-E  /data//sub/", "/cwd", "DFLT", "-E  /data/sub", "/data/sub/", ""},
    };
    for (const auto& c : cases) {
        StationCommandLine line = ParseStationCommandLine(c.rest, "DFLT");
        CompleteWorkDir(line, c.cwd);
        EXPECT_EQ(c.log, line.debugLog) << c.rest;
        EXPECT_EQ(c.options, line.engineOptions) << c.rest;
        EXPECT_EQ(c.workDir, line.workDir) << c.rest;
        EXPECT_EQ(c.setFile, line.setFileName) << c.rest;
    }
}

TEST(NormalizeDirectoryPath, SeparatorsBlanksAndSharePrefix) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"  C:\\data\\\\sub\\ ", "C:\\data\\sub"},
        {"\\\\\\srv\\share", "\\\\srv\\share"},
        {"\\\\", ""},
        {"/data//sub/", "/data/sub"},
        {"/my dir/", "/my dir"},
        {"  plain  ", "plain"},
        {"/", "/"},
        {"", ""},
        {"a\\/b", "a\\b"},
    };
    for (const auto& c : cases) {
        std::string path = c.in;
        NormalizeDirectoryPath(path);
        EXPECT_EQ(c.out, path) << '"' << c.in << '"';
    }
}

}  // namespace
}  // namespace station
