#include <gtest/gtest.h>
#include <sys/stat.h>

#include "host_test_support.h"
#include "port/trace.h"
#include "record/status.h"
#include "runtime/fatal.h"

namespace zov::testing {
namespace {

struct TraceFile : HostTest {
    void Write(Str label, Str text, std::int32_t mode, std::int32_t show = 0) {
        std::int32_t row = 0, column = 0, hold = 0;
        TraceWrite(label, text, mode, row, column, show, hold);
    }
};

TEST_F(TraceFile, StatusLineSpellsControlsAndCountsRepeats) {
    ::testing::internal::CaptureStdout();
    Write("L", Bytes({'A', 2, 21, 21, 21, 'C'}), 2);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(TraceText(), "10:00:00 LA{STX}{NAK}[3]C\r\n");
}

TEST_F(TraceFile, LevelZeroWritesNothingButModeOneStillReachesNoFile) {
    G().TraceLevel = 0;
    Write("L", "A", 2);
    Write("L", "A", 1);
    Write("", "A", 0);
    EXPECT_FALSE(Exists("TDBG"));
}

TEST_F(TraceFile, HighCodesInHexAndEmptyLabelKeepsTheLineOpen) {
    Write("", Bytes({200}), 2);  // an empty label leaves the line and the file open
    Write("", "x", 0);
    Write("E", "", 2);
    EXPECT_EQ(TraceText(), "{C8}x\r\n10:00:00 E\r\n");
}

TEST_F(TraceFile, RotatesOnlyAtTheFirstOpeningAndIsOwnerOnly) {
    HostTest::Write("TDBG", "old\r\n");
    ShowStatus("one");
    ShowStatus("two");
    EXPECT_EQ(Read("TDBO"), "old\r\n");
    EXPECT_EQ(TraceText(), "10:00:00 one\r\n10:00:00 two\r\n");
    struct stat st {};
    ASSERT_EQ(::stat((root + "TDBG").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// The quick answer to whether a status line would show is a flag that each write of the trace's
// state keeps: after every kind of write it is the answer worked out from the state itself.
TEST_F(TraceFile, StatusLineSilenceFollowsEveryWriteOfTheTraceState) {
    const auto atLevelZero = [](const char* after) {
        auto& g = G();
        const std::int32_t level = g.TraceLevel;
        g.TraceLevel = 0;
        const bool silent = StatusLineSilent();
        EXPECT_EQ((g.StatusTitle.empty() || g.StatusTitleShown != 0) && TraceStatusLineSilent(),
                  silent)
            << after;
        g.TraceLevel = level;
        if (level != 0) {
            EXPECT_FALSE(StatusLineSilent()) << after << ": the trace shows every line";
        }
        return silent;
    };
    auto* g = &G();
    EXPECT_FALSE(atLevelZero("nothing written"));
    g->TraceLevel = 0;
    Write("", "piece", 0);
    EXPECT_FALSE(atLevelZero("a piece of text"));
    ShowStatus("line");
    EXPECT_TRUE(atLevelZero("a status line"));
    std::int32_t row = 0, column = 0, show = 0, hold = -1, mode = 2;
    Str label = "held", text;
    TraceWrite(label, text, mode, row, column, show, hold);
    EXPECT_FALSE(atLevelZero("a held line"));

    g->TraceLevel = 2;
    Write("", "x", 2);  // an empty label leaves the file open
    EXPECT_FALSE(atLevelZero("the file left open"));
    Write("E", "", 2);
    EXPECT_TRUE(atLevelZero("the file closed"));
    g->StatusTitle = "TITLE";
    EXPECT_FALSE(atLevelZero("a title to show"));
    ShowStatus("first");
    EXPECT_TRUE(atLevelZero("the title shown"));

    // A trace file that cannot be opened ends the write at its failure.
    ResetEngineGlobals();
    g = &G();
    g->TraceBaseName = root + "missing/T";
    g->TraceLevel = 2;
    EXPECT_THROW(ShowStatus("lost"), EngineFatalEnd);
    EXPECT_TRUE(atLevelZero("a failed opening"));
}

TEST_F(TraceFile, SecretsAreTakenOutOfWholeLines) {
    struct Case {
        Str in, out;
    } cases[] = {
        {"ACCT4111111111111111X", "ACCT411111******1111X"},
        {"12345678901", "12345678901"},  // too short for an account number
        {"T2;4111111111111111=25121010000000?END", "T2END"},
        {"{FS}4111111111111111=2512101{FS}", "{FS}{FS}"},
        {"%B4111111111111111^DOE/JOHN^2512101?rest", "rest"},
        {"4111111111111111251299", "411111************1299"},
    };
    for (const auto& c : cases) EXPECT_EQ(TraceMaskSecrets(c.in), c.out) << c.in;

    // Received one character at a time, the number is still masked in the file.
    Write("RX", "", 0);
    for (char ch : Str("5500000000000004")) Write("", Str(1, ch), 0);
    Write("", "", 3);
    EXPECT_EQ(TraceText(), "10:00:00 RX\r\n550000******0004\r\n");
}

TEST_F(TraceFile, SessionShowPadsLabelsAndModeFourCloses) {
    G().SessionLabels[10] = "BAD BLOCK";
    SessionShow(10, "|C <> D| 68", 0);
    SessionShow(0, "", 4);
    EXPECT_EQ(TraceText(), "10:00:00 BAD BLOCK" + std::string(27, ' ') + "|C <> D| 68\r\n");
}

}  // namespace
}  // namespace zov::testing
