#include "hostmsg/message_log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "files_test_support.h"
#include "runtime/fatal.h"

namespace zov {
namespace {

// The engine's clock stands at 26 December 2026, so today's log is "VA261226".
struct MessageLog : testing::FilesTest {
    void SetUp() override {
        FilesTest::SetUp();
        auto& g = G();
        g.LogFilePrefix = root;
        g.FileDirectory = "VANDRELL.";
    }
};

TEST_F(MessageLog, AppendsTheCountedCharactersToTodaysLog) {
    const Str message = Str("01\x1c") + "APPROVED\x03";  // 12 characters, controls kept
    AppendMessageLog(message, 12);
    AppendMessageLog("second message", 6);
    EXPECT_EQ(MessageLogFileName(), root + "VA261226.LOG");
    EXPECT_EQ(Read("VA261226.LOG"), message + "\r\nsecond\r\n");
    struct stat st {};
    ASSERT_EQ(::stat((root + "VA261226.LOG").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(MessageLog, LocalReplyModeHasItsOwnLog) {
    G().TrainingMode = -1;
    AppendMessageLog("LOCAL REPLY!", 12);
    EXPECT_EQ(Read("VA261226.LOH"), "LOCAL REPLY!\r\n");
    EXPECT_FALSE(Exists("VA261226.LOG"));
}

TEST_F(MessageLog, NothingToLogCreatesNoFile) {
    AppendMessageLog("ignored", 0);
    AppendMessageLog("ignored", -3);
    EXPECT_FALSE(Exists("VA261226.LOG"));
}

TEST_F(MessageLog, CardDataIsNotStoredInClear) {
    AppendMessageLog("A4111111111111111B", 18);
    AppendMessageLog("T;4111111111111111=25121010000000?E", 35);
    AppendMessageLog("%B4111111111111111^DOE/JOHN^2512101?X", 37);
    EXPECT_EQ(Read("VA261226.LOG"), "A411111******1111B\r\nTE\r\nX\r\n");
}

TEST_F(MessageLog, ALogThatCannotBeOpenedEndsTheRequest) {
    G().LogFilePrefix = root + "missing/";
    EXPECT_THROW(AppendMessageLog("SOME MESSAGE", 12), EngineFatalEnd);
    EXPECT_NE(G().PendingIoErrorText.find("ZQOVL3 Line=2431"), Str::npos);
}

}  // namespace
}  // namespace zov
