// The interpreter loop and the commands that need no transaction, run on script registers.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "base/diag_log.h"
#include "base/platform.h"
#include "script/commands.h"
#include "tests/script_fixture.h"

namespace orlen::testing {
namespace {

using builder::Script;

constexpr int kNum1 = 0x0001, kNum2 = 0x0002, kText1 = 0x000B;

class ScriptTest : public EngineFixture {};

// MultSee with `entries` entries of the text, each going to label 1.
Script MultSee(int entries, const std::string& text) {
    Script s;
    s.Words({20, 60});
    for (int i = 0; i < entries; ++i) s.WithText({8, 0, 1}, text);
    return s.SetNumeric(kNum1, 1).Exit().Tag(1).SetNumeric(kNum1, 1);
}

struct ErrorCase {
    const char* name;
    Script script;
    const char* text;
};

TEST_F(ScriptTest, ConfigurationErrorsStopTheScriptWithTheirText) {
    const ErrorCase cases[] = {
        {"opcode 45", Script().Words({45}).SetNumeric(kNum1, 1),
         "Configuration Error - Plug-in error - get a new version of Orlenta"},
        {"negative opcode", Script().Words({-1}).SetNumeric(kNum1, 1),
         "Configuration Error - Plug-in error - get a new version of Orlenta"},
        {"missing label", Script().Goto(9).SetNumeric(kNum1, 1),
         "Configuration Error - Can't find Goto Label"},
        {"division by 0", Script().Words({18, kNum1, 3, 0, 0}).SetNumeric(kNum1, 1),
         "Configuration Error - Un-supported function."},
        {"MultSee of 11 entries", MultSee(11, "A"), "Configuration Error - Un-supported function."},
        {"MultSee text of 32", MultSee(1, std::string(32, 'A')),
         "Configuration Error - Un-supported function."},
        {"instruction cut by the end", Script().SetNumeric(kNum2, 1).Words({24, kNum1}),
         "Configuration Error - Plug-in error - get a new version of Orlenta"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        RunScript(c.script);
        EXPECT_EQ(host.LastText(), c.text);
        EXPECT_EQ(Register(1), 0) << "the script went on";
        EXPECT_EQ(KeepRunning(), 0) << "the client waits until the window is closed";
    }
}

TEST_F(ScriptTest, TheHubReportsAConfigurationErrorWithoutWaiting) {
    E().engineMode = 1;
    RunScript(Script().Words({45}));
    EXPECT_EQ(host.LastText(),
              "Configuration Error - Plug-in error - get a new version of Orlenta");
    EXPECT_EQ(KeepRunning(), -1);
    EXPECT_EQ(host.pumps, 0);
}

TEST_F(ScriptTest, OperandWordsShapedLikeALabelCountBeforeTheRealTag) {
    // The text of SetString holds 14, FEFE, FEFE, 7 at an even offset of the script.
    const std::string fake("x\x0E\x00\xFE\xFE\xFE\xFE\x07\x00", 9);
    RunScript(Script()
                  .Goto(7)
                  .SetString(kText1, fake)
                  .SetNumeric(kNum1, 1)
                  .Exit()
                  .Tag(7)
                  .SetNumeric(kNum1, 2)
                  .Exit());
    EXPECT_EQ(Register(1), 1);
    EXPECT_TRUE(host.texts.empty());
}

TEST_F(ScriptTest, ATextOfOddLengthMovesTheNextInstructionToAnEvenOffset) {
    RunScript(Script().Say("ab").Say("cde").Say("").SetNumeric(kNum1, 5));
    EXPECT_EQ(line().sent, "abcde");
    EXPECT_EQ(Register(1), 5);
}

TEST_F(ScriptTest, EndForOutsideALoopEndsTheScriptQuietly) {
    RunScript(Script().SetNumeric(kNum1, 1).EndFor().SetNumeric(kNum1, 2));
    EXPECT_EQ(Register(1), 1);
    EXPECT_TRUE(host.texts.empty());
}

TEST_F(ScriptTest, TheEndOfTheResourceEndsTheScript) {
    RunScript(Script().SetNumeric(kNum1, 3));
    EXPECT_EQ(Register(1), 3);
    EXPECT_TRUE(host.texts.empty());
    // A last odd byte is no instruction.
    FreePluginResources();
    RunScriptBytes(Script().SetNumeric(kNum1, 4).bytes() + "\x03");
    EXPECT_EQ(Register(1), 4);
    EXPECT_TRUE(host.texts.empty());
}

TEST_F(ScriptTest, ExecRunsASubScriptAndGoesOnWhateverItReturned) {
    builder::PluginFile file;
    file.Add("ScrP", 2, "Sub", Script().SetNumeric(kNum2, 7).Goto(99).bytes());
    E().engineMode = 1;  // the error does not close the call
    RunScript(Script().Exec(2).Exec(3).SetNumeric(kNum1, 1), file);
    EXPECT_EQ(Register(2), 7);
    EXPECT_EQ(Register(1), 1)
        << "the caller went on after the sub-script's error and a missing one";
    EXPECT_EQ(host.LastText(), "Configuration Error - Can't find Goto Label");
}

TEST_F(ScriptTest, ExecDeeperThanTwelveLevelsIsRefused) {
    // Script n stores n and calls script n + 1.
    E().engineMode = 1;
    builder::PluginFile chain;
    for (int level = 2; level <= 20; ++level)
        chain.Add("ScrP", level, "Level",
                  Script().SetNumeric(kNum1, level).Exec(level + 1).bytes());
    RunScript(Script().Exec(2).SetNumeric(kNum2, 1), chain);
    EXPECT_EQ(Register(1), 13) << "twelve levels below the top script ran";
    EXPECT_EQ(host.LastText(), "Configuration Error - Un-supported function.");
    EXPECT_EQ(Register(2), 1);
}

TEST_F(ScriptTest, ClosingTheWindowStopsTheLoopUnlessTheCallIsKeptRunning) {
    // Pause lets messages run; this host closes the window during the first pump.
    struct ClosingHost : RecordingHost {
        void PumpMessages() override { CloseProgressWindow(); }
    } closing;
    SetHost(&closing);
    RunScript(Script().Pause(10).SetNumeric(kNum1, 1));
    EXPECT_EQ(Register(1), 0);
    SetHost(&host);

    TearDown();
    SetUp();
    SetHost(&closing);
    GlobalScriptFlags() = kScriptKeepCall;
    RunScript(Script().Pause(10).SetNumeric(kNum1, 1));
    EXPECT_EQ(Register(1), 1);
    SetHost(&host);
}

struct NumIfCase {
    std::int32_t stored;
    std::int32_t operand;
    int mask;
    bool jumps;
};

TEST_F(ScriptTest, NumIfComparesAsUnsignedNumbers) {
    const NumIfCase cases[] = {
        {-1, 5, builder::kGreater, true},  // 0xFFFFFFFF is greater
        {-1, 5, builder::kLess, false},
        {5, 5, builder::kEqual, true},
        {4, 5, builder::kLess | builder::kEqual, true},
        {6, 5, builder::kLess | builder::kEqual, false},
    };
    for (const NumIfCase& c : cases) {
        SCOPED_TRACE(c.stored);
        TearDown();
        SetUp();
        RunScript(Script()
                      .SetNumeric(kNum2, c.stored)
                      .NumIf(1, kNum2, c.mask, c.operand)
                      .SetNumeric(kNum1, 1)
                      .Exit()
                      .Tag(1)
                      .SetNumeric(kNum1, 2));
        EXPECT_EQ(Register(1), c.jumps ? 2 : 1);
    }
}

TEST_F(ScriptTest, NumIfReadsASixteenBitItemSignExtended) {
    // Call value 0x0505 (packets made) is 16 bits wide.
    line().Calls().packetsMade = -1;
    RunScript(Script()
                  .NumIf(1, 0x0505, builder::kGreater, 5)
                  .SetNumeric(kNum1, 1)
                  .Exit()
                  .Tag(1)
                  .SetNumeric(kNum1, 2));
    EXPECT_EQ(Register(1), 2);
}

struct TextCase {
    std::string stored;
    std::string literal;
    int mask;
    bool jumps;
};

TEST_F(ScriptTest, StringIfIgnoresCaseAndTakesAPrefixAsSmaller) {
    const TextCase cases[] = {
        {"approved", "APPROVED", builder::kEqual, true},
        {"APPROVE", "APPROVED", builder::kLess, true},
        {"APPROVED", "APPROVE", builder::kGreater, true},
        {"DECLINED", "APPROVED", builder::kEqual, false},
        {"", "", builder::kEqual, true},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.stored + "/" + c.literal);
        TearDown();
        SetUp();
        RunScript(Script()
                      .SetString(kText1, c.stored)
                      .StringIf(1, kText1, c.mask, c.literal)
                      .SetNumeric(kNum1, 1)
                      .Exit()
                      .Tag(1)
                      .SetNumeric(kNum1, 2));
        EXPECT_EQ(Register(1), c.jumps ? 2 : 1);
    }
}

TEST_F(ScriptTest, CharIfComparesTheFirstCharactersKeepingCase) {
    const TextCase cases[] = {
        {"APPROVED", "AP", builder::kEqual, true},   {"approved", "AP", builder::kEqual, false},
        {"approved", "AP", builder::kGreater, true}, {"A", "AP", builder::kLess, true},
        {"anything", "", builder::kEqual, true},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.stored + "/" + c.literal);
        TearDown();
        SetUp();
        RunScript(Script()
                      .SetString(kText1, c.stored)
                      .CharIf(1, kText1, c.mask, c.literal)
                      .SetNumeric(kNum1, 1)
                      .Exit()
                      .Tag(1)
                      .SetNumeric(kNum1, 2));
        EXPECT_EQ(Register(1), c.jumps ? 2 : 1);
    }
}

TEST_F(ScriptTest, TextTestsOnANumberGoOn) {
    RunScript(Script()
                  .StringIf(1, kNum2, builder::kLess | builder::kEqual | builder::kGreater, "x")
                  .CharIf(1, kNum2, builder::kLess | builder::kEqual | builder::kGreater, "x")
                  .SetNumeric(kNum1, 1)
                  .Exit()
                  .Tag(1)
                  .SetNumeric(kNum1, 2));
    EXPECT_EQ(Register(1), 1);
}

TEST_F(ScriptTest, SetStringIsCutToItsSlotAndLeavesNumbersAlone) {
    RunScript(Script()
                  .SetNumeric(kNum1, 7)
                  .SetString(kText1, std::string(40, 'z'))
                  .SetString(kNum1, "text")
                  .SetString(0x0505, "text"));
    EXPECT_EQ(StringRegister(1), std::string(31, 'z'));
    EXPECT_EQ(Register(1), 7);
    EXPECT_EQ(line().Calls().packetsMade, 0);
}

TEST_F(ScriptTest, SeeWaitsForATextInAnyCaseAcrossReads) {
    line().arrived =
        "noise\x8F"
        "co"
        "NNECT 2400";
    line().chunk = 3;
    RunScript(
        Script().See(600, 1, "connect").SetNumeric(kNum1, 1).Exit().Tag(1).SetNumeric(kNum1, 2));
    EXPECT_EQ(Register(1), 2);
}

TEST_F(ScriptTest, SeeGoesOnAfterItsTime) {
    line().arrived = "NO CARRIER";
    const std::uint32_t before = GetTicks();
    RunScript(
        Script().See(120, 1, "CONNECT").SetNumeric(kNum1, 1).Exit().Tag(1).SetNumeric(kNum1, 2));
    EXPECT_EQ(Register(1), 1);
    EXPECT_GE(GetTicks() - before, 120u);
    EXPECT_LT(GetTicks() - before, 130u);
}

TEST_F(ScriptTest, PauseAndFlushWaitTheirTicks) {
    line().arrived = "stale bytes";
    const std::uint32_t before = GetTicks();
    RunScript(Script().Flush(30).Pause(60).SetNumeric(kNum1, 1));
    EXPECT_EQ(Register(1), 1);
    EXPECT_TRUE(line().arrived.empty()) << "Flush read what had arrived";
    EXPECT_GE(GetTicks() - before, 90u);
    EXPECT_LT(GetTicks() - before, 100u);
}

struct CalcCase {
    std::int32_t stored;
    int operation;
    std::int32_t operand;
    std::int32_t result;
};

TEST_F(ScriptTest, CalcWorksAtTheItemsWidthAndDividesUnsigned) {
    const CalcCase cases[] = {
        {5, 0, 3, 8}, {5, 1, 7, -2}, {6, 2, -2, -12}, {-2, 3, 2, 0x7FFFFFFF},  // 0xFFFFFFFE / 2
        {5, 9, 3, 5},  // an unknown operation keeps the value
    };
    for (const CalcCase& c : cases) {
        SCOPED_TRACE(c.operation);
        TearDown();
        SetUp();
        const auto operand = static_cast<std::uint32_t>(c.operand);
        RunScript(Script()
                      .SetNumeric(kNum1, c.stored)
                      .Words({18, kNum1, c.operation, int(operand & 0xFFFF), int(operand >> 16)}));
        EXPECT_EQ(Register(1), c.result);
    }
    // Call value 0x0505 is 16 bits wide: the sum wraps there.
    line().Calls().packetsMade = 0x7FFF;
    RunScript(Script().Words({18, 0x0505, 0, 1, 0}));
    EXPECT_EQ(line().Calls().packetsMade, -0x8000);
}

TEST_F(ScriptTest, DividingByZeroKeepsTheValue) {
    RunScript(Script().SetNumeric(kNum1, 5).Words({18, kNum1, 3, 0, 0}));
    EXPECT_EQ(Register(1), 5);
}

TEST_F(ScriptTest, GlobalFlagsAreSetAndClearedByMask) {
    GlobalScriptFlags() = 0x15;
    RunScript(Script()
                  .Words({34, 4, 0, 0, 0})   // ANDGlobal 4 clears bit 4
                  .Words({33, 0, 0, 0, 0})   // ORGlobal 0 changes nothing
                  .Words({33, 0, 2, 0, 0}))  // ORGlobal 0x20000
        ;
    EXPECT_EQ(GlobalScriptFlags(), 0x20011u);
}

TEST_F(ScriptTest, MultSeeTakesTheFirstEntryTheWindowBeginsWith) {
    struct Case {
        const char* arrived;
        int label;
    };
    const Case cases[] = {
        {"xxBUSY", 0},     // a shorter text needs as many characters after it as make the window
        {"xxbusy...", 2},  // ... and then matches in any case
        {"..CONNECT 2400", 1},    // the first entry's text is the window's length
        {"NO CARRIER", 0},        // time-out: after the list
        {"BUSYCONNECT 9600", 2},  // the list's order decides when both could match
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arrived);
        TearDown();
        SetUp();
        line().arrived = c.arrived;
        line().chunk = 2;
        RunScript(Script()
                      .Words({20, 120})
                      .WithText({8, 0, 1}, "CONNECT")
                      .WithText({8, 0, 2}, "busy")
                      .SetNumeric(kNum1, 0)
                      .Exit()
                      .Tag(1)
                      .SetNumeric(kNum1, 1)
                      .Exit()
                      .Tag(2)
                      .SetNumeric(kNum1, 2));
        EXPECT_EQ(Register(1), c.label);
    }
}

TEST_F(ScriptTest, MultSeeWithoutEntriesWaitsItsTimeAndGoesOn) {
    const std::uint32_t before = GetTicks();
    RunScript(Script().Words({20, 60}).SetNumeric(kNum1, 3));
    EXPECT_EQ(Register(1), 3);
    EXPECT_GE(GetTicks() - before, 60u);
}

TEST_F(ScriptTest, MoveConCatAndMoveLengthConvertThroughTheText) {
    constexpr int kText2 = 0x000C;
    RunScript(Script()
                  .SetNumeric(kNum1, 1234)
                  .Words({35, kText1, kNum1, 0})  // Move: number to text
                  .SetString(kText2, "56")
                  .Words({35, kNum2, kText2, 0})  // Move: text to number
                  .WithText({40, kText2, kText1, 0}, "-x")
                  .Words({44, kNum1, kText2, 0})
                  .Words({44, 0x0003, 0x0505, 0}));  // a number has no length
    EXPECT_EQ(StringRegister(1), "1234");
    EXPECT_EQ(Register(2), 56);
    EXPECT_EQ(StringRegister(2), "561234-x");
    EXPECT_EQ(Register(1), 8);
    EXPECT_EQ(Register(3), 0);
}

TEST_F(ScriptTest, StrStrIfComparesTwoItemsTextsIgnoringCase) {
    constexpr int kText2 = 0x000C;
    RunScript(Script()
                  .SetString(kText1, "Approved")
                  .SetString(kText2, "APPROVED")
                  .Words({39, 1, kText1, builder::kEqual, kText2})
                  .SetNumeric(kNum1, 1)
                  .Exit()
                  .Tag(1)
                  .Words({39, 2, kText1, builder::kEqual, kNum2})  // not a text: next
                  .SetNumeric(kNum1, 2)
                  .Exit()
                  .Tag(2)
                  .SetNumeric(kNum1, 3));
    EXPECT_EQ(Register(1), 2);
}

TEST_F(ScriptTest, SayItemWritesATextAndRefusesOtherItems) {
    RunScript(
        Script().SetString(kText1, "ATDT555").Words({23, kText1}).Words({23, kNum1}).Say("x"));
    EXPECT_EQ(line().sent, "ATDT555") << "a number stops the script";
    EXPECT_EQ(host.texts.size(), 0u);
    RunScript(Script().Words({23, 0x00FF}).Say("x"));
    EXPECT_EQ(host.LastText(), "Configuration Error - Invalid item number.");
}

TEST_F(ScriptTest, AVerboseDiagnosticsLogNamesEachCommandRun) {
    CDiagLog::SetVerbose(true);
    ASSERT_EQ(CDiagLog::Open(folder.c_str(), P("$$DIAG.TXT")), 0);
    RunScript(Script().SetNumeric(kNum1, 1).Exit());
    CDiagLog::Close();
    std::ifstream in(Path("$$DIAG.TXT"), std::ios::binary);
    std::stringstream log;
    log << in.rdbuf();
    EXPECT_EQ(log.str(), "     0 CMD=> SetNumeric\r\n     0 CMD=> Exit\r\n");
}

TEST_F(ScriptTest, MessageShowsItsText) {
    RunScript(Script().Message("Dialing..."));
    EXPECT_EQ(host.LastText(), "Dialing...");
}

TEST(ScriptWords, InstructionSizesIncludeTheirTexts) {
    const std::string say = Script().Say("abc").bytes();
    const auto* p = reinterpret_cast<const std::uint8_t*>(say.data());
    EXPECT_EQ(InstructionSize(p, p + say.size()), 6u);
    EXPECT_EQ(InstructionSize(p, p + 5), 0u);
    const std::string big = Script().Words({45}).bytes();
    p = reinterpret_cast<const std::uint8_t*>(big.data());
    EXPECT_EQ(InstructionSize(p, p + big.size()), 0u);
}

TEST(ScriptCommandsTest, DummyAuthStatusFollowsTheLastDigit) {
    const std::pair<double, int> cases[] = {{10.02, 2}, {10.03, 3}, {10.04, 4}, {10.05, 7},
                                            {10.06, 1}, {10.00, 1}, {0.15, 7}};
    for (const auto& [amount, status] : cases) EXPECT_EQ(DummyAuthStatus(amount), status) << amount;
}

}  // namespace
}  // namespace orlen::testing
