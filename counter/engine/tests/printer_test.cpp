#include "runtime/printer.h"

#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine_fixture.h"
#include "printer/printer.h"
#include "runtime/numbered_files.h"
#include "runtime/screen.h"
#include "runtime/timer.h"

namespace zov::testing {
namespace {

namespace fs = std::filesystem;

struct Printing : EngineTest {
    fs::path dir;
    std::vector<std::string> previous_command;

    void SetUp() override {
        EngineTest::SetUp();
        std::string tmpl = (fs::temp_directory_path() / "zov-printing-XXXXXX").string();
        ASSERT_NE(nullptr, ::mkdtemp(tmpl.data()));
        dir = tmpl;
        previous_command = printer::spooler_command();
    }
    void TearDown() override {
        std::int32_t close = 0, status = 0;
        PrinterOutput(close, "", status);
        printer::set_spooler_command(previous_command);
        fs::remove_all(dir);
        EngineTest::TearDown();
    }
    std::string Slurp(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // PrinterOutput with a literal mode; gives the status.
    std::int32_t Print(std::int32_t mode, const Str& text, std::int32_t flag) {
        PrinterOutput(mode, text, flag);
        return flag;
    }
};

TEST_F(Printing, WritesLinesToAPrinterFile) {
    fs::path out = dir / "RECEIPT.PRN";
    EXPECT_EQ(-1, Print(2, "before the open", -1));  // nothing is open yet
    EXPECT_FALSE(fs::exists(out));

    std::int32_t mode = 1, status = 0;
    PrinterOutput(mode, out.string(), status);
    EXPECT_EQ(-1, status);
    EXPECT_EQ(1, mode);
    EXPECT_EQ(0, Print(-1, "MERCHANT", -1));
    EXPECT_EQ(0, Print(-1, "TOTAL ", 0));  // no line end: the next write continues the line
    EXPECT_EQ(0, Print(-1, "12.50", -1));
    EXPECT_EQ("MERCHANT\r\nTOTAL 12.50\r\n", Slurp(out));  // each write reaches the device

    std::int32_t close = 0, kept = 5;
    PrinterOutput(close, "", kept);
    EXPECT_EQ(5, kept);
    EXPECT_EQ(-1, Print(-1, "after the close", 0));

    // A second open appends.
    mode = 1;
    PrinterOutput(mode, out.string(), status);
    EXPECT_EQ(0, Print(-1, "COPY", -1));
    EXPECT_EQ("MERCHANT\r\nTOTAL 12.50\r\nCOPY\r\n", Slurp(out));
}

TEST_F(Printing, PrinterThatCannotBeOpenedStaysClosed) {
    std::int32_t mode = 1, status = 7;
    PrinterOutput(mode, (dir / "no-such-dir" / "PRINTER").string(), status);
    EXPECT_EQ(0, status);
    EXPECT_EQ(0, mode);
    EXPECT_EQ(0, G().PrinterFileNumber);
    EXPECT_EQ(-1, Print(-1, "lost", -1));

    mode = 1;
    PrinterOutput(mode, "LP:-o", status);  // not a queue name: no job
    EXPECT_EQ(0, status);
    EXPECT_EQ(0, mode);
}

TEST_F(Printing, FailingWritesAreRepeatedThenAsked) {
    std::int32_t mode = 1, status = 0;
    PrinterOutput(mode, "/dev/full", status);
    ASSERT_EQ(-1, status);

    // Without an entry screen the question asks no one and answers 0: the third failure gives up.
    EXPECT_EQ(-1, Print(-1, "line", -1));
    EXPECT_EQ(3, G().PrinterFailureCount);
    EXPECT_EQ(0, G().RtErrorFlag);  // taken by the printer

    // On the entry screen the answer comes from the keys: any answer but the third letter repeats
    // the write. The counter was left at 3, so the first failure asks at once.
    fs::path script = dir / "answers.key";
    std::ofstream(script) << "nx";
    Str name = script.string();
    std::int32_t read = kOpenRead, number = 14, opened = 0;
    FileOpen(name, read, number, opened);
    ASSERT_EQ(0, opened);
    G().KeyScriptFile = number;
    G().KeyScriptPlay = 2;
    G().EntryScreenFlag = -1;
    G().AnswerKeys = "YNX";
    EXPECT_EQ(-1, Print(-1, "line", -1));
    EXPECT_EQ(5, G().PrinterFailureCount);
    EXPECT_EQ(0, G().PrinterRetryAnswer);
    FileClose(number);
}

TEST_F(Printing, HeldLinesGoOutInOrderWithTheWritesAroundThem) {
    fs::path out = dir / "LISTING.PRN";
    std::ofstream(out, std::ios::binary) << "OLD\r\n";
    std::int32_t mode = 1, status = 0;
    PrinterOutput(mode, out.string(), status);
    ASSERT_EQ(-1, status);
    {
        const PrinterLineHold hold;
        EXPECT_EQ(0, Print(-1, "ONE", -1));
        EXPECT_EQ(0, Print(-1, "TW", 0));
        EXPECT_EQ(0, Print(-1, "O", -1));
        // A section's end hands them over while the hold still stands.
        EXPECT_TRUE(PrinterHeldLinesOut());
        EXPECT_EQ("OLD\r\nONE\r\nTWO\r\n", Slurp(out));
        EXPECT_TRUE(PrinterHeldLinesOut());  // nothing waits
    }
    // A write outside a hold reaches the file with all before it.
    EXPECT_EQ(0, Print(-1, "THREE", -1));
    EXPECT_EQ("OLD\r\nONE\r\nTWO\r\nTHREE\r\n", Slurp(out));
    {
        const PrinterLineHold hold;
        for (int i = 0; i < 2000; ++i) EXPECT_EQ(0, Print(-1, std::string(40, 'a' + i % 26), -1));
    }
    std::int32_t close = 0;
    PrinterOutput(close, "", status);
    std::string expected = "OLD\r\nONE\r\nTWO\r\nTHREE\r\n";
    for (int i = 0; i < 2000; ++i) expected += std::string(40, 'a' + i % 26) + "\r\n";
    EXPECT_EQ(expected, Slurp(out));  // past several reserved steps of room
}

TEST_F(Printing, AHeldLineWhereNoRoomCanBeReservedFailsAtItsOwnWrite) {
    // The room taken on one printer file is not the next printer's.
    std::int32_t mode = 1, status = 0;
    PrinterOutput(mode, (dir / "FIRST.PRN").string(), status);
    const PrinterLineHold hold;
    EXPECT_EQ(0, Print(-1, "first", -1));
    std::int32_t close = 0;
    PrinterOutput(close, "", status);
    mode = 1;
    PrinterOutput(mode, "/dev/full", status);
    ASSERT_EQ(-1, status);
    EXPECT_EQ(-1, Print(-1, "line", -1));
    EXPECT_EQ(3, G().PrinterFailureCount);
    EXPECT_EQ("first\r\n", Slurp(dir / "FIRST.PRN"));
}

TEST_F(Printing, AHeldLineAfterAWriteOutsideAHoldLooksAtTheFileAgain) {
    std::int32_t mode = 1, status = 0;
    const fs::path out = dir / "LISTING.PRN";
    PrinterOutput(mode, out.string(), status);
    {
        const PrinterLineHold hold;
        EXPECT_EQ(0, Print(-1, "one", -1));
    }
    // With a file size limit no line may wait: a late write past the limit would fail elsewhere.
    struct rlimit before {};
    ASSERT_EQ(0, ::getrlimit(RLIMIT_FSIZE, &before));
    struct rlimit limited = before;
    limited.rlim_cur = 1 << 30;
    ASSERT_EQ(0, ::setrlimit(RLIMIT_FSIZE, &limited));
    EXPECT_EQ(0, Print(-1, "two", -1));
    {
        const PrinterLineHold hold;
        EXPECT_EQ(0, Print(-1, "three", -1));
    }
    const std::string written = Slurp(out);
    ASSERT_EQ(0, ::setrlimit(RLIMIT_FSIZE, &before));
    EXPECT_EQ("one\r\ntwo\r\nthree\r\n", written);
}

TEST_F(Printing, SpoolerNamesPrintOneJobPerOpen) {
    fs::path script = dir / "lp";
    std::ofstream(script) << "#!/bin/sh\nd=\"$(dirname \"$0\")\"\n"
                             "printf '%s\\n' \"$@\" > \"$d/args\"\n"
                             "for last; do :; done\ncat \"$last\" >> \"$d/jobs\"\n";
    fs::permissions(script, fs::perms::owner_all);
    printer::set_spooler_command({script.string()});

    std::int32_t mode = 1, status = 0;
    PrinterOutput(mode, "LP:counter", status);
    EXPECT_EQ(-1, status);
    EXPECT_EQ(0, Print(-1, "SALE", -1));
    EXPECT_EQ(0, Print(-1, "\f", 0));
    EXPECT_FALSE(fs::exists(dir / "jobs"));
    // Opening another printer hands the job in progress over first.
    PrinterOutput(mode, "PRN", status);
    EXPECT_EQ("SALE\r\n\f", Slurp(dir / "jobs"));
    EXPECT_EQ(0, Slurp(dir / "args").find("-dcounter\n"));
    EXPECT_EQ(0, Print(-1, "VOID", -1));
    std::int32_t close = 0;
    PrinterOutput(close, "", status);
    EXPECT_EQ("SALE\r\n\fVOID\r\n", Slurp(dir / "jobs"));
    // The default queue: no argument names one (the job file's random name may hold "-d").
    std::istringstream args(Slurp(dir / "args"));
    for (std::string arg; std::getline(args, arg);) EXPECT_NE(0u, arg.rfind("-d", 0)) << arg;
}

TEST_F(Printing, AlertTone) {
    RtAlertTone(3);  // tone off: the alert is a pause of 6 ticks
    EXPECT_EQ(6, RtTimerTicks());
    RtAlertTone(-1);
    RtAlertTone(-1);
    EXPECT_EQ(0, G().AlertToneOn);  // switched over twice: as it was
    RtAlertTone(2);
    RtAlertTone(0);  // tone on: two silent tones, no pause
    EXPECT_EQ(6, RtTimerTicks());
    RtAlertTone(-1);
    EXPECT_EQ(0, G().AlertToneOn);
    RtAlertTone(2);
    RtAlertTone(1);
    EXPECT_EQ(0, G().AlertToneOn);
}

TEST_F(Printing, ScreenFieldsKeepSettingsButNoText) {
    auto set = [](std::int32_t field, std::int32_t part, const char* value) {
        G().WorkString = value;
        Str unused;
        ScrFieldTable(unused, -1, field, part);
    };
    struct Case {
        const char* column;
        const char* row;
        std::int32_t keptColumn, keptRow;
    } cases[] = {
        {"10", "5", 10, 5}, {"80", "55", 80, 55}, {"99", "99", 99, 99}, {"81", "5", 0, 0},
        {"10", "56", 0, 0}, {"0", "5", 0, 0},     {"10", "0", 0, 0},    {"99", "-1", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.column) + "," + c.row);
        set(3, 0, c.column);
        set(3, 1, c.row);
        EXPECT_EQ(c.keptColumn, G().ScrFieldSettings[3][0]);
        EXPECT_EQ(c.keptRow, G().ScrFieldSettings[3][1]);
    }
    set(3, 2, "12");
    EXPECT_EQ(12, G().ScrFieldSettings[3][2]);
    set(9, 0, "1");  // outside the nine fields: nothing

    G().ScrFieldTexts[3] = "typed";
    Str text;
    ScrFieldTable(text, 1, 3, 0);
    EXPECT_EQ("typed", text);
    ScrFieldTable(text, 0, 0, 0);  // read back from a screen that holds no characters
    for (std::int32_t f = 0; f < 9; ++f) {
        text = "x";
        ScrFieldTable(text, 1, f, 0);
        EXPECT_EQ("", text);
        EXPECT_EQ(0, ScrCharAt(f + 1, 1));
    }
}

TEST_F(Printing, ScreenStatementsKeepTheirLittleState) {
    EXPECT_EQ(7, ScrDefaults());
    EXPECT_EQ(-1, G().ScrGraphicsOff);
    EXPECT_EQ(7, G().ScrForeground);
    EXPECT_EQ(7, G().ScrBackground);

    ScrSaveRestore(3);  // a restore creates nothing
    ScrSaveRestore(5);
    EXPECT_EQ(0, G().ScrSaveBlock1);
    EXPECT_EQ(0, G().ScrSaveBlock2);
    ScrSaveRestore(1);
    const std::intptr_t first = G().ScrSaveBlock1;
    EXPECT_NE(0, first);
    ScrSaveRestore(2);  // the area is made once
    EXPECT_EQ(first, G().ScrSaveBlock1);
    EXPECT_EQ(0, G().ScrSaveBlock2);
    ScrSaveRestore(4);
    EXPECT_NE(0, G().ScrSaveBlock2);
    EXPECT_NE(first, G().ScrSaveBlock2);

    ScrPenLine(1, 100, 50);
    ScrPenLine(3, 20, -10);  // a line by offsets from the pen
    EXPECT_EQ(120, G().ScrPenX);
    EXPECT_EQ(40, G().ScrPenY);
    ScrPenLine(3, std::numeric_limits<std::int32_t>::max() / 2, 0);  // far off the screen
    G().ScrPenValue = 5;
    ScrPenLine(2, 0, 0);
    EXPECT_EQ(-5, G().ScrPenValue);
    ScrPenLine(2, 0, 0);
    EXPECT_EQ(-5, G().ScrPenValue);
}

}  // namespace
}  // namespace zov::testing
