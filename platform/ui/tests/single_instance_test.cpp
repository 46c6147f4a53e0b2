#include "ui/single_instance.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

namespace {

TEST(SingleInstance, SecondStartFindsTheFirstAndAsksItForward) {
    std::string pattern = (std::filesystem::temp_directory_path() / "zov-ui-XXXXXX").string();
    ASSERT_NE(nullptr, mkdtemp(pattern.data()));
    ui::install_signal_flags();
    {
        ui::SingleInstance first("ZOVGUI32", pattern);
        ASSERT_TRUE(first.first());
        // Another process is the second start: it sees our pid and signals us.
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ui::SingleInstance second("ZOVGUI32", pattern);
            _exit(!second.first() && second.holder() == ::getppid() && second.raise_first() ? 0
                                                                                            : 1);
        }
        int status = 0;
        ASSERT_EQ(child, ::waitpid(child, &status, 0));
        EXPECT_EQ(0, status);
        EXPECT_TRUE(ui::take_raise_request());
        EXPECT_FALSE(ui::take_raise_request());
    }
    // Released when the first ends.
    ui::SingleInstance again("ZOVGUI32", pattern);
    EXPECT_TRUE(again.first());
    ::raise(SIGTERM);
    EXPECT_TRUE(ui::take_stop_request());
    std::filesystem::remove_all(pattern);
}

}  // namespace
