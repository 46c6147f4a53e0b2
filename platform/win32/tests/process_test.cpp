#include "win32/process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(StartDetached, TheProgramRunsInItsOwnSessionWithOnlyTheStandardDescriptors) {
    std::string pattern = (fs::temp_directory_path() / "zov-detached-XXXXXX").string();
    ASSERT_NE(nullptr, mkdtemp(pattern.data()));
    const fs::path dir = pattern;
    const fs::path fifo = dir / "report";
    ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
    const fs::path script = dir / "recorder";
    {
        std::ofstream out(script);
        out << "#!/bin/sh\n"
               "exec > \"" << fifo.string() << "\"\n"
               "echo \"$0 $*\"\n"
               "set -- $(cat /proc/$$/stat)\n"
               "[ \"$6\" = \"$$\" ] && echo leader\n"
               "ls /proc/$$/fd | tr '\\n' ' '\n";
    }
    fs::permissions(script, fs::perms::owner_all);
    // Held open without close-on-exec, as a listening socket would be.
    const int held = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(held, 3);

    ASSERT_TRUE(win32::start_detached(script.string(), {"dbtool", "-check"}));
    std::ifstream in(fifo);  // waits for the program to open its end
    std::string line, leader, fds;
    std::getline(in, line);
    std::getline(in, leader);
    std::getline(in, fds);
    EXPECT_NE(std::string::npos, line.find(" -check")) << line;
    EXPECT_EQ("leader", leader);
    // 0, 1, 2 and the one ls itself opens for the listing.
    EXPECT_EQ(std::string::npos, fds.find(" " + std::to_string(held) + " ")) << fds;
    ::close(held);

    EXPECT_FALSE(win32::start_detached((dir / "missing").string(), {"dbtool", "-check"}));
    fs::remove_all(dir);
}

}  // namespace
