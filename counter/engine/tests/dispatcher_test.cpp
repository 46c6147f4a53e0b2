// The request dispatcher as the main program and the caller see it: what it queues on the
// program chain, the record it leaves for the completion step, and the answer and status line
// of the finish.
#include "dispatch/dispatcher.h"

#include <fstream>
#include <vector>

#include "config/code_lookup.h"
#include "dispatch_test_support.h"
#include "entry/field_letters.h"
#include "record/amounts_dates.h"

namespace zov::testing {
namespace {

TEST_F(DispatchTest, MenuChoiceElevenQueuesTheIdleLoop) {
    G().MenuChoice = 11;
    G().ProgramChain = "XY";
    Dispatch();
    EXPECT_EQ("m XY", G().ProgramChain);
}

TEST_F(DispatchTest, CodeWithTildeQueuesTheSessionStepAndPicksTheSlot) {
    const struct {
        const char* code;
        std::int32_t slot;
    } cases[] = {{"C~", 4}, {"D~", 5}, {"G~", 6}, {"K~", 3}, {"x~", 3}};
    for (const auto& c : cases) {
        LibraryRequest(std::string("\"") + c.code + "\"");
        Dispatch();
        EXPECT_EQ("CS1P", G().ProgramChain) << c.code;
        EXPECT_EQ(c.slot, G().CardTypeSlot) << c.code;
    }
}

TEST_F(DispatchTest, LibraryRequestIsCheckedFilledAndHandedToTheCompletionStep) {
    auto& g = G();
    LibraryRequest("\"C1\",\"4111111111111111\",\"1225\",\"12.50\"");
    Dispatch();
    EXPECT_EQ("2 ", g.ProgramChain);
    EXPECT_EQ('x', g.CurrentProcessorCode);
    EXPECT_EQ("C1", g.WorkString);
    EXPECT_EQ("ACT|EXP|AMT|", g.FieldCodeList);
    EXPECT_EQ(2, g.AmountFieldIndex);
    EXPECT_EQ("4111111111111111", g.FieldValueArray[0]);
    EXPECT_EQ("12.50", g.FieldValueArray[2]);
    EXPECT_EQ("2512", g.FieldValueArray[1]);  // the completion keeps expiry dates as YYMM
    EXPECT_EQ(0, g.ApprovedFlag);
}

TEST_F(DispatchTest, FinishBuildsTheAnswerAndTheStatusLine) {
    const struct {
        bool approved;
        std::int32_t secondApproval, sessionOption;
        const char* answer;
        const char* end;
    } cases[] = {
        {true, 0, 0, "Y123456", "U "},  // the bare approval loses its approval word
        {true, -1, 0, "Q123456", "U "},
        {false, 0, 0, "NAPPROVED 123456", "U "},
        {true, 0, 1, "Y123456", "u "},
    };
    for (const auto& c : cases) {
        auto& g = G();
        LibraryRequest("\"C1\",\"4111111111111111\",\"1225\",\"12.50\"");
        g.OptionsField5Mode = c.sessionOption;
        Dispatch();
        g.SecondApprovalFlag = c.secondApproval;
        HostAnswered(c.approved, "APPROVED 123456");
        EXPECT_EQ(c.answer, g.AnswerText);
        EXPECT_EQ(c.end, g.ProgramChain);
        EXPECT_EQ(std::string("keystuff1  2-1") + c.answer + "|APPROVED 123456|" + c.answer + "|",
                  DispatchState().statusLine);
        EXPECT_EQ("", g.ExtensionValue3);
        EXPECT_EQ(0, g.SecondApprovalFlag);
    }
}

// A caller that takes the host's own reply (display level 2 or more, answers as text lines)
// gets all of it behind the verdict letter; the verdict itself is the interpretation's.
TEST_F(DispatchTest, FinishHandsTheWholeHostReplyOverBehindTheVerdict) {
    const struct {
        bool approved;
        std::int32_t level;
        const char* reply;
        const char* answer;
        std::int32_t hostApproved;
    } cases[] = {
        {true, 2, "APPROVED 000777", "YAPPROVED 000777", -1},
        {true, 3, "APPROVED 000777", "YAPPROVED 000777", -1},
        {false, 2, "DECLINED 05", "NDECLINED 05", 0},
    };
    for (const auto& c : cases) {
        auto& g = G();
        LibraryRequest("\"C1\",\"4111111111111111\",\"1225\",\"12.50\"");
        Dispatch();
        g.KeyboardField0Mode = c.level;
        g.HostApproved = c.approved ? 0 : -1;  // what an earlier request left
        HostAnswered(c.approved, c.reply);
        EXPECT_EQ(c.answer, g.AnswerText) << c.level << c.reply;
        EXPECT_EQ(c.hostApproved, g.HostApproved) << c.level << c.reply;
        EXPECT_EQ("U ", g.ProgramChain);
    }
}

TEST_F(DispatchTest, AnswerTextSetByTheCompletionStepIsKept) {
    auto& g = G();
    LibraryRequest("\"C1\",\"4111111111111111\",\"1225\",\"12.50\"");
    Dispatch();
    g.AnswerText = "YOWN ANSWER";
    HostAnswered(true, "HOST TEXT");
    EXPECT_EQ("YOWN ANSWER", g.AnswerText);
}

TEST_F(DispatchTest, RefusedRequestsAnswerNWithMessage166) {
    const struct {
        const char* line;
        const char* why;
    } cases[] = {
        {"\"ZZ\",\"4111111111111111\"", "unknown code"},
        {"\"C1\",\"4111111111111111\",\"1225\",\"\"", "empty amount"},
        {"\"D1\",\"4111111111111111\"", "empty amount of a debit"},
    };
    for (const auto& c : cases) {
        auto& g = G();
        LibraryRequest(c.line);
        g.RoleFieldIndexA = g.RoleFieldIndexB = -1;  // no address fields from an earlier form
        Dispatch();
        EXPECT_EQ("NREQUEST REFUSED", g.AnswerText) << c.why;
        EXPECT_EQ("U ", g.ProgramChain) << c.why;  // no "2 ": nothing reached the host
        EXPECT_EQ("keystuff1  2-1NREQUEST REFUSED|REQUEST REFUSED|NREQUEST REFUSED|",
                  DispatchState().statusLine)
            << c.why;
    }
}

TEST_F(DispatchTest, ReportCodeNeedsNoAmount) {
    LibraryRequest("\"R1\",\"1234\"");
    Dispatch();
    if (G().ProgramChain.rfind("2 ", 0) == 0) return;  // handed on to the completion step
    // Or answered by the set-up itself: either way the missing amount refused nothing.
    EXPECT_EQ(std::string::npos, DispatchState().statusLine.find("REQUEST REFUSED"))
        << DispatchState().statusLine;
}

TEST_F(DispatchTest, ExpiryPairsSwapWithOptionMinusTwo) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {{"2512", "1225"}, {"251", "251"}, {"25129", "12259"}, {"", ""}};
    for (const auto& c : cases) EXPECT_EQ(c.out, SwapExpiryPairs(c.in)) << c.in;

    // 0612 reads as a valid month either way round, so the completion keeps what it is given.
    for (std::int32_t option : {-2, -1, 0}) {
        auto& g = G();
        LibraryRequest("\"C1\",\"4111111111111111\",\"0612\",\"1.00\"");
        g.DateOrder = option;
        Dispatch();
        EXPECT_EQ(option == -2 ? "1206" : "0612", g.FieldValueArray[1]) << option;
    }
}

TEST_F(DispatchTest, KeyboardHostStepIsQueuedBeforeIntake) {
    auto& g = G();
    LibraryRequest("\"C1\",\"4111111111111111\",\"1225\",\"1.00\"");
    g.SwitchGPos = 1;  // keystroke file: the host session's end entry runs first
    Dispatch('T');
    EXPECT_EQ("CE1E", g.ProgramChain);
    g.ProgramChain.clear();
    Dispatch('E');
    EXPECT_EQ("2 ", g.ProgramChain);
}

TEST_F(DispatchTest, ResetEntryRestartsWithMessage682) {
    auto& g = G();
    SetMessage(682, "RESET");
    LibraryRequest("\"C1\"");
    g.CurrentProcessorCode = 'x';
    Dispatch('P');
    EXPECT_EQ("YRESET", g.AnswerText);
    EXPECT_EQ("U ", g.ProgramChain);
}

// A chain program "2" that approves whatever reaches it and hands back through "1T".
void ApprovingCompletionStep() {
    auto& g = G();
    g.ApprovedFlag = -1;
    g.ExtensionValue3 = "AUTH 0042";
    g.ExtensionValue3Length = 9;
    g.ProgramChain = "1T" + g.ProgramChain;
}

TEST_F(DispatchTest, RequestRunThroughTheMainProgramChain) {
    ChainProgram one = SetChainProgram('1', &DispatchRequest);
    ChainProgram two = SetChainProgram('2', &ApprovingCompletionStep);
    ChainProgram host = SetChainProgram('C', [] {});  // no host session to end
    LibraryRequest("\"C1\",\"4111111111111111\",\"1225\",\"9.99\"");
    EngineMainBody();
    SetChainProgram('1', one);
    SetChainProgram('2', two);
    SetChainProgram('C', host);
    EXPECT_EQ("YAUTH 0042", G().AnswerText);
    EXPECT_EQ("", G().ProgramChain);
}

}  // namespace
}  // namespace zov::testing

namespace zov::testing {
namespace {

TEST_F(DispatchTest, FieldEntryLettersByMerchantCardAndProcessor) {
    auto& g = G();
    Str prompt, letters, extra, track;
    auto letters_at = [&](std::int32_t index) {
        prompt = "p";
        extra = "e";
        FieldEntryLetters(index, prompt, letters, extra, track);
        return letters;
    };
    g.FormKindC = -1;
    g.CardTypeCode = "VI";
    g.IndustryLodgingKind = 1;
    EXPECT_EQ("X", letters_at(0));  // "H" option off
    g.SetFileHOption = -1;
    EXPECT_EQ("H", letters_at(0));
    g.IndustryLodgingKind = 0;
    g.IndustryAutoRental = -1;
    EXPECT_EQ("H", letters_at(0));
    g.IndustryAutoRental = 0;

    g.CurrentProcessorCode = 'E';
    g.PurchaseCardMode = -1;
    EXPECT_EQ("D", letters_at(0));
    g.PurchaseCardMode = 0;

    // Processor "Q" gives the fleet groups from the card field on.
    g.ProcessorLetter1 = 'Q';
    g.CardTypeCode = "PH";
    g.AccountFieldIndex = 1;
    EXPECT_EQ("X", letters_at(0));
    EXPECT_EQ("*@X", letters_at(1));
    EXPECT_EQ("", prompt);
    g.FormKindC = 0;
    EXPECT_EQ("X", letters_at(2));
    g.FormKindD = -1;
    EXPECT_EQ("XY", letters_at(2));
    EXPECT_EQ("", prompt);
    EXPECT_EQ("", extra);
}

TEST_F(DispatchTest, FieldSeventeenNoKeepsAReferralRejection) {
    for (const std::int32_t field17 : {0, -1}) {
        auto& g = G();
        SetMessage(609, "CALL");
        LibraryRequest("\"C1\",\"4111111111111111\",\"1225\",\"12.50\"");
        Dispatch();
        g.ProgramChain.clear();
        g.SwitchGPos = 0;  // keyboard operation: a referral may be re-entered as "C5"
        g.MerchantField17Flag = field17;
        g.ExtensionValue3 = "CALL CENTER";
        g.ExtensionValue3Length = 11;
        DispatchState().reEntryFlag = 0;
        Dispatch('A');
        if (field17 == 0) {
            EXPECT_EQ(0, DispatchState().reEntryFlag);  // the rejection stands
        } else {
            EXPECT_EQ(-1, DispatchState().reEntryFlag);
        }
    }
}

TEST_F(DispatchTest, HoldCardsGatherIntoOneTransaction) {
    auto& g = G();
    SetMessage(529, root + "hold.tmp");
    // A "P" code that holds nothing goes straight on to the completion.
    LibraryRequest("\"C1\",\"4111111111111111\",\"1225\",\"12.50\"");
    Dispatch();
    EXPECT_EQ("2 ", g.ProgramChain);

    // A held card with one transaction already held: the held record is read back, the count
    // goes into the last field and the gathered transaction is completed.
    LibraryRequest("\"C1\",\"4111111111111111\",\"1225\",\"7.00\"");
    std::int32_t number = 0, status = 0, mode = kOpenWrite;
    Str name = root + "hold.tmp";
    FileOpen(name, mode, number, status);
    ASSERT_EQ(0, status);
    std::int32_t extension = 0, scramble = 0;
    WriteRecord(number, extension, scramble);
    FileClose(number);
    LibraryRequest("\"C1\",\"4111111111111111\",\"1225\",\"3.00\"");
    g.HoldRecordsOption = 1;  // Visa cards (slot 0) are held
    DispatchState().scratchCreated = -1;
    DispatchState().heldCount = 1;
    HeldLimit() = 1;
    Dispatch();
    EXPECT_EQ("2 ", g.ProgramChain);
    EXPECT_EQ("4111111111111111", g.FieldValueArray[0]);
    EXPECT_EQ(" 1", g.FieldValueArray[static_cast<std::size_t>(g.FormFieldTotal - 1)]);
}

// Lines of a text file, empty lines dropped.
std::vector<std::string> FileLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

TEST_F(DispatchTest, RunsStartAtPassOneOrSevenWhenClosing) {
    auto& g = G();
    LibraryRequest("\"C1\",\"4111111111111111\",\"1225\",\"12.50\"");
    DispatchState().runPass = 12;
    Dispatch('B');
    EXPECT_EQ(1, DispatchState().runPass);
    g.ProgramChain.clear();
    g.CurrentProcessorCode = 'c';
    DispatchState().runPass = 12;
    Dispatch('B');
    EXPECT_EQ(7, DispatchState().runPass);
}

TEST_F(DispatchTest, HoldingReadsTheNextRecordOfTheRunsFile) {
    auto& g = G();
    SetMessage(529, root + "hold.tmp");
    Write("run.dat", "\"C1\",\"5500000000000004\",\"1225\",\"4.00\"\r\n");
    Str name = root + "run.dat";
    std::int32_t mode = kOpenRead, number = 0, status = 0;
    FileOpen(name, mode, number, status);
    ASSERT_EQ(0, status);
    LibraryRequest("\"C1\",\"4111111111111111\",\"1225\",\"3.00\"");
    g.HoldRecordsOption = 1;  // Visa cards (slot 0) are held
    DispatchState().scratchCreated = -1;
    DispatchState().runFileNumber = number;
    DispatchState().heldCount = 0;
    HeldLimit() = 1;
    Dispatch();
    FileClose(number);
    const auto lines = FileLines(root + "hold.tmp");
    ASSERT_GE(lines.size(), 2u);
    EXPECT_NE(std::string::npos, lines[0].find("4111111111111111"));
    // The transaction after the held one is the run file's next record.
    EXPECT_NE(std::string::npos, lines[1].find("5500000000000004"));
}

TEST_F(DispatchTest, KeyboardRejectionWaitsForNoKeyWithoutAKeySource) {
    auto& g = G();
    LibraryRequest("\"C1\",\"4111111111111111\",\"1225\",\"12.50\"");
    Dispatch();
    g.ProgramChain.clear();
    g.SwitchGPos = 0;
    g.MerchantField17Flag = 0;
    g.PurchaseCardMode = -1;  // the rejection stands
    g.ExtensionValue3 = "DECLINED";
    g.ExtensionValue3Length = 8;
    g.RejectText = "DECLINED";
    g.RejectTextLen = 8;
    Dispatch('A');  // returns: the key wait has no key source
    EXPECT_EQ(0, DispatchState().reEntryFlag);
}

}  // namespace
}  // namespace zov::testing

namespace zov::testing {
namespace {

// At the counter the fields are typed: each accepted field moves the form on to the next one.
TEST_F(DispatchTest, TypedFieldsFillTheFormOneAfterAnother) {
    auto& g = G();
    Menus({{"Credit|C|", "Sale|aSC1 SALE,ACT INV AMT |"}}, {{"C1", 0, 1}});
    LibraryRequest("\"C1\"");
    g.SwitchGPos = 0;
    g.MenuRunFlag = 0;
    g.CurrentProcessorCode = 'D';
    g.CommField11Mode = -1;  // no confirmation word
    g.ExchangeKind = 0;      // the clerk, not a caller, drives the form
    g.EntryScreenFlag = -1;  // on the engine's own entry screen
    // The clerk chose the sale from the menu: its form is in force.
    std::int32_t index = 0, value = 0, formMode = kFormByCode;
    TxnCodeLookup(index, value);
    EntryFormRun(formMode);
    ASSERT_EQ(0, g.AccountFieldIndex);
    KeyScript("4111111111111111\r123\r1.00\r", false);
    Dispatch('T');
    if (g.ProgramChain.rfind("CE1E", 0) == 0) {
        g.ProgramChain.erase(0, 4);
        Dispatch('E');
    }
    EXPECT_EQ("4111111111111111", g.FieldValueArray[0]);
    EXPECT_EQ("123", g.FieldValueArray[1]);
    EXPECT_EQ("1.00", g.FieldValueArray[2]);
    EXPECT_EQ(0u, g.ProgramChain.rfind("2 ", 0)) << g.ProgramChain;
}

}  // namespace
}  // namespace zov::testing

namespace zov::testing {
namespace {

// The "CMx" edit posts its own transaction only: the next one is a plain transaction again.
TEST_F(DispatchTest, CmxEditEndsWithItsTransaction) {
    auto& g = G();
    DispatchState().cmxEdit = -1;
    LibraryRequest("\"C1\",\"4111111111111111\",\"1225\",\"1.00\"");
    g.SwitchGPos = 1;
    Dispatch('T');
    if (g.ProgramChain.rfind("CE1E", 0) == 0) {
        g.ProgramChain.erase(0, 4);
        Dispatch('E');
    }
    EXPECT_EQ(0u, g.ProgramChain.rfind("2 ", 0)) << g.ProgramChain;
    EXPECT_EQ(0, DispatchState().cmxEdit);
}

}  // namespace
}  // namespace zov::testing
