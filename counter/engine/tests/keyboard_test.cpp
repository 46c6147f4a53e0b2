#include "runtime/keyboard.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "engine_fixture.h"
#include "runtime/numbered_files.h"
#include "runtime/timer.h"
#include "win32/clock.h"

namespace zov::testing {
namespace {

namespace fs = std::filesystem;

const std::string kEsc(1, '\x1b');

struct Keyboard : EngineTest {
    fs::path dir;

    void SetUp() override {
        EngineTest::SetUp();
        std::string tmpl = (fs::temp_directory_path() / "zov-keyboard-XXXXXX").string();
        ASSERT_NE(nullptr, ::mkdtemp(tmpl.data()));
        dir = tmpl;
    }
    void TearDown() override {
        std::int32_t number = kKeyScriptFileNumber;
        FileClose(number);
        fs::remove_all(dir);
        EngineTest::TearDown();
    }

    // Opens the file as the keystroke file, as the start-up settings do for switches Y and Z.
    void OpenKeystrokeFile(const fs::path& path, std::int32_t mode, bool play) {
        Str name = path.string();
        std::int32_t number = kKeyScriptFileNumber, status = 0;
        FileOpen(name, mode, number, status);
        ASSERT_EQ(0, status) << path;
        G().KeyScriptFile = number;
        G().KeyScriptPlay = play ? 2 : 0;
    }
    void PlayScript(const std::string& bytes) {
        fs::path path = dir / "script.key";
        std::ofstream(path, std::ios::binary) << bytes;
        OpenKeystrokeFile(path, kOpenRead, true);
    }
    std::vector<std::string> ReadKeys(std::size_t n, std::int32_t keyboardOnly = 0) {
        std::vector<std::string> keys;
        for (std::size_t i = 0; i < n; ++i) {
            Str key = "stale";
            KbdInkey(key, keyboardOnly);
            keys.push_back(key);
        }
        return keys;
    }
    std::string Slurp(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

using Keys = std::vector<std::string>;

TEST_F(Keyboard, ScriptBytesBecomeKeys) {
    struct Case {
        const char* name;
        std::string bytes;
        Keys keys;
    } cases[] = {
        {"line feed skipped, end is Esc", "AB\r\n", {"A", "B", "\r", kEsc, kEsc}},
        {"comment line consumed whole", "#note\r\nX", {"X", kEsc}},
        {"# inside a line is a key", "x#y", {"x", "#", "y", kEsc}},
        {"comment after a carriage return", "\r#c\nZ", {"\r", "Z", kEsc}},
        {"extended key", "\x80;", {std::string("\0;", 2), kEsc}},
        {"bar is Esc anywhere", "a|b", {"a", kEsc, "b", kEsc}},
        {"empty lines give no key", "\n\nQ", {"Q", kEsc}},
        {"empty script", "", {kEsc, kEsc}},
        // The end of the script in the middle of a key still reads as Esc, never as a blank.
        {"comment as last line", "#only a comment", {kEsc, kEsc}},
        {"extended-key byte at the end", "k\x80", {"k", kEsc}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlayScript(c.bytes);
        G().KeyScriptLineState = 0;
        EXPECT_EQ(c.keys, ReadKeys(c.keys.size()));
    }
}

TEST_F(Keyboard, RecordedScriptPlaysBack) {
    OpenKeystrokeFile(fs::path(ZOV_ENGINE_TESTDATA_DIR) / "keyboard" / "sale.key", kOpenRead, true);
    Keys expected = {"C", "A", "\r"};
    for (char digit : std::string("4111111111111111")) expected.push_back(std::string(1, digit));
    expected.push_back("\r");
    expected.push_back(std::string("\0;", 2));
    for (char c : std::string("12.50")) expected.push_back(std::string(1, c));
    expected.push_back("\r");
    expected.push_back(kEsc);  // the "|" after the second comment
    expected.push_back(kEsc);  // the end
    EXPECT_EQ(expected, ReadKeys(expected.size()));
}

TEST_F(Keyboard, KeyboardPathGivesEscOnlyAfterCancel) {
    PlayScript("AB");
    EXPECT_EQ(Keys({"", ""}), ReadKeys(2, -1));  // the script is not touched
    EXPECT_EQ(0, G().PendingKey);
    Cancel();
    EXPECT_EQ(Keys({kEsc}), ReadKeys(1, -1));
    EXPECT_EQ(27, G().PendingKey);
    EXPECT_EQ(Keys({"A", "B"}), ReadKeys(2, 0));

    // Neither a script nor a cancel: the read returns at once with no key.
    G().KeyScriptPlay = 0;
    G().CancelRequested = 0;
    EXPECT_EQ(Keys({""}), ReadKeys(1, 0));
}

TEST_F(Keyboard, PlayingWithoutAnOpenScriptEnds) {
    G().KeyScriptPlay = 2;
    G().KeyScriptFile = kKeyScriptFileNumber;  // switch given, but nothing open under it
    EXPECT_EQ(Keys({kEsc}), ReadKeys(1));
}

TEST_F(Keyboard, RecordingWritesTheKeysTaken) {
    fs::path path = dir / "record.key";
    OpenKeystrokeFile(path, kOpenAppend, false);
    EXPECT_EQ(Keys({""}), ReadKeys(1));
    EXPECT_EQ("", Slurp(path));
    Cancel();
    EXPECT_EQ(Keys({kEsc, kEsc}), ReadKeys(2));
    EXPECT_EQ("||", Slurp(path));
}

// The Esc question reads the key KbdInkey would read: the script moves on, a cancel is taken and
// recorded the same.
TEST_F(Keyboard, EscapeQuestionReadsTheKeyAnInkeyReads) {
    PlayScript("A|B");
    EXPECT_FALSE(KbdEscapeKey(0));
    EXPECT_TRUE(KbdEscapeKey(0));
    EXPECT_FALSE(KbdEscapeKey(-1));  // the keyboard only: the script is not touched
    EXPECT_EQ(Keys({"B", kEsc}), ReadKeys(2));

    std::int32_t number = kKeyScriptFileNumber;
    FileClose(number);
    fs::path path = dir / "record.key";
    OpenKeystrokeFile(path, kOpenAppend, false);
    EXPECT_FALSE(KbdEscapeKey(0));
    EXPECT_EQ(0, G().PendingKey);
    Cancel();
    EXPECT_TRUE(KbdEscapeKey(0));
    EXPECT_EQ(27, G().PendingKey);
    EXPECT_EQ("|", Slurp(path));
}

TEST_F(Keyboard, WaitKeyRunsToItsLimitInWholeSeconds) {
    Str key = "x";
    KbdWaitKey(36, key, 0);
    EXPECT_EQ("", key);
    EXPECT_EQ(54, RtTimerTicks());  // three passes of 18 ticks: 36 is not more than 36
}

TEST_F(Keyboard, WaitKeyEndsEarly) {
    // Mode 2 while the addendum takes a response: no wait, the key variable kept.
    G().AddendumResponseFlag = -1;
    Str key = "k";
    KbdWaitKey(90, key, 2);
    EXPECT_EQ("k", key);
    EXPECT_EQ(0, RtTimerTicks());

    // A cancel on the entry screen ends the wait at its first look, without the script.
    PlayScript("AB");
    G().EntryScreenFlag = -1;
    Cancel();
    KbdWaitKey(90, key, 1);
    EXPECT_EQ(kEsc, key);
    EXPECT_EQ(0, RtTimerTicks());
    EXPECT_EQ(Keys({"A"}), ReadKeys(1));
}

TEST_F(Keyboard, WaitKeyReadsNoKeyWithoutTheEntryScreen) {
    Cancel();
    Str key;
    KbdWaitKey(18, key, 1);  // EntryScreenFlag 0: no key is read
    EXPECT_EQ("", key);
    EXPECT_EQ(36, RtTimerTicks());

    G().AddendumResponseFlag = 0;
    G().EntryScreenFlag = -1;
    KbdWaitKey(18, key, 2);  // mode 2 without the addendum flag reads keys like mode 1
    EXPECT_EQ(kEsc, key);
    EXPECT_EQ(36, RtTimerTicks());
}

TEST_F(Keyboard, TicksSinceAMark) {
    win32::clock::advance_ms(10000);
    Str mark;
    EXPECT_EQ(0, RtTicksSince(mark));
    EXPECT_EQ("182", mark);
    win32::clock::advance_ms(1000);
    EXPECT_EQ(18, RtTicksSince(mark));
    Str later = "500";  // a mark ahead of the clock counts its distance
    EXPECT_EQ(300, RtTicksSince(later));

    RtWaitTicks(36);
    EXPECT_EQ(36, RtTicksSince(mark) - 18);
}

TEST_F(Keyboard, TicksNeverOverflow) {
    win32::clock::use_manual({2001, 3, 5, 8, 0, 0, 1}, 4LL * 3600 * 1000);
    EXPECT_EQ(262080, RtTimerTicks());  // 4 hours: milliseconds x 182 exceed 32 bits
    Str mark;
    RtTicksSince(mark);
    EXPECT_EQ("262080", mark);

    const std::int64_t years4 = 4LL * 365 * 24 * 3600 * 1000;
    win32::clock::use_manual({2001, 3, 5, 8, 0, 0, 1}, years4);
    EXPECT_EQ(years4 * 182 / 10000, RtTimerTicks64());
    EXPECT_EQ(std::numeric_limits<std::int32_t>::max(), RtTimerTicks());  // held, not negative
}

TEST_F(Keyboard, DateCommandLineAndProgramPath) {
    win32::clock::use_manual({2001, 3, 5, 23, 59, 0, 1});
    Str text;
    RtDateText(text);
    EXPECT_EQ("03-05-2001", text);

    G().InitArguments = "-S007 -Ytrain.key";
    RtCommandText(text);
    EXPECT_EQ("-S007 -Ytrain.key", text);

    ProgramPath(text);
    EXPECT_EQ(WorkingDirectory() + "/VANDRELL.EXE", text);
}

TEST_F(Keyboard, TraceFileRotation) {
    const std::string base = (dir / "TRACE").string();
    std::ofstream(base + "G") << "last run";
    std::ofstream(base + "O") << "run before";

    Str name = base;
    TraceFileRotate(name, 0);
    EXPECT_EQ(base + "G", name);
    EXPECT_EQ("last run", Slurp(base + "G"));

    name = base;
    TraceFileRotate(name, -1);
    EXPECT_EQ(base + "G", name);
    EXPECT_FALSE(fs::exists(base + "G"));
    EXPECT_EQ("last run", Slurp(base + "O"));
}

}  // namespace
}  // namespace zov::testing
