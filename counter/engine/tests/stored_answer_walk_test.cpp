// The walk over the stored-answer file, and processor P's settlement header that reads it.
#include "hostmsg/stored_answer_walk.h"

#include "dispatch_test_support.h"
#include "hostmsg/processor_p.h"

namespace zov::testing {
namespace {

struct Entry {
    std::string code, reply = "APPROVED 1", flags{}, date = "12-26-2026", time = "10:00:00";
};

std::string Quoted(const std::vector<std::string>& items) {
    std::string line;
    for (std::size_t i = 0; i < items.size(); ++i) line += (i ? ",\"" : "\"") + items[i] + "\"";
    return line + "\n";
}

std::string StoredFile(const std::vector<Entry>& entries) {
    std::string text = "\"12-26-2026\"\n";
    for (const auto& e : entries) {
        std::vector<std::string> main = {e.code, "4111111111111111", "1227", "1.00"};
        main.resize(22);
        text += Quoted(main) + Quoted({e.date, e.time, e.reply, e.flags, "", ""});
    }
    return text;
}

struct StoredAnswerWalkTest : DispatchTest {
    std::int32_t mode = kWalkOpen, type = 0, end = 0, p = 0, cls = 0, voids = 0, table = 0,
                 groupOne = 0;
    Str first, status, answer, unused, amount, second, card;
    void SetUp() override {
        DispatchTest::SetUp();
        SetMessage(321, "C1");
        SetMessage(322, "");
        Menus({{"Credit|C|", "Sale|aSC1 SALE,ACT EXP AMT |", "Item|aSP1 ITEM,INV |"}},
              {{"C1", 0, 1}, {"P1", 0, 2}});
        auto& g = G();
        g.AuthProcessorLetters.fill('X');  // replies "APPROVED ..." are approvals
        g.DataFileBase = root + "data/VAN";
        g.PointZeros = ".000";
    }
    void Step(std::int32_t m) {
        mode = m;
        StoredAnswerWalk(mode, first, type, end, status, p, cls, answer, voids, unused, amount,
                         second, card, table, groupOne);
    }
    // The codes and flags of the records the walk hands back, to its end.
    std::vector<std::string> Walk() {
        std::vector<std::string> got;
        Step(kWalkOpen);
        for (int guard = 0; guard < 10; ++guard) {
            Step(kWalkNext);
            if (G().WorkString.empty()) break;
            got.push_back(G().WorkString + (p ? " P" : "") + (end ? " last" : ""));
        }
        Step(kWalkClose);
        return got;
    }
};

TEST_F(StoredAnswerWalkTest, RecordsComeOneByOneWithTheirItemsAndTheLastIsMarked) {
    Write("data/VANG.000", StoredFile({{"C1"}, {"P1"}, {"C1", "APPROVED 2"}}));
    EXPECT_EQ((std::vector<std::string>{"C1", "P1 P", "C1 last"}), Walk());
    EXPECT_EQ("12-26-2026", first);
    EXPECT_EQ("100", amount);
    EXPECT_EQ("4111111111111111", card);
}

// A code with its bar takes its form's code while the form is set up; the record handed out
// keeps its own, whichever way its form was set up.
TEST_F(StoredAnswerWalkTest, ARecordKeepsItsOwnCodeWhereItsFormNamesAnother) {
    Write("data/VANG.000", StoredFile({{"C1|"}, {"C1"}, {"C1|"}, {"C1|"}, {"C1"}}));
    EXPECT_EQ((std::vector<std::string>{"C1|", "C1", "C1|", "C1|", "C1 last"}), Walk());
}

TEST_F(StoredAnswerWalkTest, RefusedRecordsAndTheirItemsArePassedOver) {
    Write("data/VANG.000", StoredFile({{"C1"},
                                       {"C1", "APPROVED", "R"},  // refused by the host later
                                       {"P1"},
                                       {"C1", "DECLINED"},  // not an approval
                                       {"C1", "APPROVED", "D"}}));
    EXPECT_EQ((std::vector<std::string>{"C1 last"}), Walk());
}

TEST_F(StoredAnswerWalkTest, AnEmptyFileEndsAtOnceAndAMissingOneIsNotWalked) {
    Write("data/VANG.000", StoredFile({}));
    Step(kWalkOpen);
    Step(kWalkNext);
    EXPECT_EQ(-1, end);
    EXPECT_EQ("", G().WorkString);
    Step(kWalkClose);
    std::filesystem::remove(root + "data/VANG.000");
    Step(kWalkOpen);
    EXPECT_EQ(kWalkFailed, mode);
}

TEST_F(StoredAnswerWalkTest, ProcessorPsSettlementHeaderTakesTheFirstStoredAnswersDateAndTime) {
    Write("data/VANG.000", StoredFile({{"C1", "DECLINED", "", "12-26-2026", "09:00:00"},
                                       {"C1", "APPROVED", "", "12-27-2026", "10:05:00"}}));
    auto& g = G();
    g.IndustryFoodOrBar = -1;
    g.ScreenStyle = -1;
    Step(kWalkOpen);  // the settlement has the walk open
    std::int32_t a2 = 0, a3 = 1, a4 = 0, a5 = 100;
    Str a6, a7 = "xxAB", a8, a9 = "100";
    ProcessorPMessages(5, a2, a3, a4, a5, a6, a7, a8, a9);
    EXPECT_EQ("1227261005", a8.substr(2, 10));
    Step(kWalkNext);  // the walk starts again from the first accepted record
    EXPECT_EQ("12-27-2026", g.ExtensionValue1);
    Step(kWalkClose);
}

TEST_F(StoredAnswerWalkTest, TheVatFieldOfEachFormIsAddedToItsAmount) {
    SetMessage(321, "C1 C3");
    Menus(
        {{"Credit|C|", "Sale|aSC1 SALE,ACT EXP AMT |", "Fee|aSC3 FEE SALE,ACT EXP AMT FEE VAT |"}},
        {{"C1", 0, 1}, {"C3", 0, 2}});
    const std::string visa = "4111111111111111";
    std::string text = "\"12-26-2026\"\n";
    // A value where the other form keeps its VAT counts for nothing.
    for (const std::vector<std::string>& main :
         {std::vector<std::string>{"C1", visa, "1227", "1.00", "", "0.05"},
          {"C3", visa, "1227", "2.50", "", "0.20"},
          {"C1", visa, "1227", "3.00", "", "0.05"},
          {"C3", visa, "1227", "4.00", "", "0.40"}}) {
        auto line = main;
        line.resize(22);
        text += Quoted(line) + Quoted({"12-26-2026", "10:00:00", "APPROVED 1", "", "", ""});
    }
    Write("data/VANG.000", text);
    std::vector<std::string> amounts;
    Step(kWalkOpen);
    for (int guard = 0; guard < 10; ++guard) {
        Step(kWalkNext);
        if (G().WorkString.empty()) break;
        amounts.push_back(amount);
    }
    Step(kWalkClose);
    EXPECT_EQ((std::vector<std::string>{"100", "270", "300", "440"}), amounts);
}

// A record read ahead leaves its amounts and host code for the end of the call: the walk must
// hand back, and leave in the engine, what working them out at once gives, whatever records
// follow (items, refusals, declines, records whose amounts decide, other slots and host codes).
TEST_F(StoredAnswerWalkTest, HostCodesFollowTheSlotTheCodeAndEveryChangeOfTheCodeTables) {
    auto& g = G();
    SetMessage(321, "C1 C3");
    Menus({{"Credit|C|", "Sale|aSC1 SALE,ACT EXP AMT |", "Fee|aSC3 FEE SALE,ACT EXP AMT |"}},
          {{"C1", 0, 1}, {"C3", 0, 2}});
    g.StrStore5x12Tables[0][1] = "MC";
    SetMessage(361, "MC");
    g.StrStore2x2x13Lists[0][0][0] = "C1|C3|";
    g.StrStore2x2x13Lists[0][1][0] = "X~V1~|X~V3~|";
    g.StrStore2x2x13Lists[0][0][1] = "C1|";
    g.StrStore2x2x13Lists[0][1][1] = "X~M1~|";
    // The tables loaded again, slot 0's host codes changed.
    const auto reload = [&g] {
        auto kept = g.StrStore2x2x13Lists;
        kept[0][1][0] = "X~W1~|X~W3~|";
        std::int32_t cursor = 0;
        StrStore2x2x13(0, cursor, 0);
        for (std::int32_t pair = 0; pair < 2; ++pair) {
            for (cursor = 0; cursor < 13; ++cursor) {
                const auto& lists = kept[static_cast<std::size_t>(pair)];
                g.WorkString = lists[0][static_cast<std::size_t>(cursor)];
                g.StoreValueText = lists[1][static_cast<std::size_t>(cursor)];
                StrStore2x2x13(-1, cursor, pair);
            }
        }
    };
    const std::string visa = "4111111111111111", mc = "5500000000000004";
    std::string text = "\"12-26-2026\"\n";
    for (const auto& [code, account] : std::vector<std::pair<std::string, std::string>>{
             {"C1", visa}, {"C1", mc}, {"C3", visa}, {"C1", visa}, {"C1", visa}}) {
        std::vector<std::string> main = {code, account, "1227", "1.00"};
        main.resize(22);
        text += Quoted(main) + Quoted({"12-26-2026", "10:00:00", "APPROVED 1", "", "", ""});
    }
    Write("data/VANG.000", text);
    std::vector<std::string> got;
    Step(kWalkOpen);
    for (int i = 0; i < 5; ++i) {
        if (i == 3) reload();  // between two calls, the fourth record read already
        Step(kWalkNext);
        got.push_back(G().WorkString + " " + std::to_string(g.CardTypeSlot) + " " + g.HostTxnCode);
    }
    Step(kWalkClose);
    EXPECT_EQ(got, (std::vector<std::string>{"C1 0 V1", "C1 1 M1", "C3 0 V3", "C1 0 W1",
                                             "C1 0 W1"}));
}

TEST_F(StoredAnswerWalkTest, ChecksLeftForLaterGiveWhatChecksAtOnceGive) {
    auto& g = G();
    SetMessage(321, "C1 C3 C4");
    SetMessage(328, "C8");
    Menus({{"Credit|C|", "Sale|aSC1 SALE,ACT EXP AMT |", "Item|aSP1 ITEM,INV |",
            "Fee|aSC3 FEE SALE,ACT EXP AMT FEE VAT |", "Cash|aSC4 CASH,EXP AMT |",
            "Zero|aSC8 ZERO,ACT EXP AMT FEE |"}},
          {{"C1", 0, 1}, {"P1", 0, 2}, {"C3", 0, 3}, {"C4", 0, 4}, {"C8", 0, 5}});
    g.StrStore5x12Tables[0][1] = "MC";
    SetMessage(361, "MC");
    // Slot 0 names no host code for C1; the common row names codes for C1, C3 and C8.
    g.StrStore2x2x13Lists[0][0][0] = "C1|";
    g.StrStore2x2x13Lists[0][1][0] = "X|";
    g.StrStore2x2x13Lists[0][0][12] = "C1|P1|C3|C4|C8|";
    g.StrStore2x2x13Lists[0][1][12] = "X~S1~|ITEM|A~F3~Y|PLAIN|Z~Z8|";
    struct Rec {
        std::vector<std::string> main;
        std::string reply, flags;
    };
    const std::string visa = "4111111111111111", mc = "5500000000000004";
    const std::vector<Rec> recs = {
        {{"C1", visa, "1227", "1.00"}, "APPROVED 1", ""},
        {{"P1", "INV1"}, "", ""},
        {{"C1", visa, "1227", "1.50"}, "APPROVED 2", ""},  // names no host code
        {{"C1", mc, "1227", "3.00"}, "DECLINED", ""},      // refused after its amounts
        {{"C4", "", "1227", "5.00"}, "APPROVED 3", ""},    // no account: passed over
        {{"C1", visa, "1227", "5.50"}, "APPROVED 3", ""},  // names no host code either
        {{"C3", mc, "1227", "2.50", "0.30", "0.20"}, "APPROVED 4", ""},
        {{"P1", "INV2"}, "", ""},
        {{"C1", visa, "1227", "4.00"}, "APPROVED 5", "R"},     // refused before its amounts
        {{"C8", visa, "1227", "0.00", ""}, "APPROVED 6", ""},  // its amounts decide: passed over
        {{"C8", mc, "1227", "0.00", "0.75"}, "APPROVED 7", ""},
        {{"C1", visa, "1227", "6.50"}, "APPROVED 7", ""},
        {{"C3", visa, "1227", "6.00", "", "1.10"}, "DECLINED", ""},
        {{"C1", visa, "1227", "7.00"}, "APPROVED 8", ""},
        {{"P1", "INV3"}, "", ""},
        {{"C3", mc, "1227", "8.00", "0.40", ""}, "APPROVED 9", ""},
        {{"C1", mc, "1227", "9.00"}, "DECLINED", ""},
    };
    auto file = [&](const std::vector<Rec>& list) {
        std::string text = "\"12-26-2026\"\n";
        for (const auto& r : list) {
            auto main = r.main;
            main.resize(22);
            text += Quoted(main) + Quoted({"12-26-2026", "10:00:00", r.reply, r.flags, "", ""});
        }
        Write("data/VANG.000", text);
    };
    auto walk = [&](bool defer) {
        StoredAnswerWalkDefersChecks(defer);
        g.HostTxnCode = "before";
        g.NormalizedAccount.clear();
        g.CurrentProcessorCode = 0;
        std::vector<std::string> seen;
        Step(kWalkOpen);
        for (int i = 0; i < 20; ++i) {
            // The caller's own values, which a call that sets none of them leaves.
            amount = "a" + std::to_string(i);
            second = "s" + std::to_string(i);
            if (i % 3 == 0) g.HostTxnCode = "caller" + std::to_string(i);
            Step(kWalkNext);
            std::string line = g.WorkString + "|" + status + "|" + answer + "|" + unused + "|" +
                               amount + "|" + second + "|" + card + "|" + std::to_string(cls) +
                               "|" + std::to_string(p) + "|" + std::to_string(end) + "|" +
                               g.HostTxnCode + "|" + std::to_string(g.CurrentProcessorCode) + "|" +
                               std::to_string(g.CardTypeSlot) + "|" + g.NormalizedAccount + "|" +
                               g.ExtensionValue3 + "|" + g.ExtensionValue4;
            for (const auto& f : g.FieldValueArray) line += "|" + f;
            seen.push_back(line);
            if (g.WorkString.empty()) break;
        }
        Step(kWalkClose);
        return seen;
    };
    auto same = [&] {
        const auto atOnce = walk(false);
        const auto later = walk(true);
        StoredAnswerWalkDefersChecks(true);
        EXPECT_EQ(atOnce, later);
        return atOnce;
    };
    // Every record refused after its amounts: the walk ends in its first call.
    file({{{"C3", mc, "1227", "2.50", "0.30", "0.20"}, "DECLINED", ""},
          {{"C1", mc, "1227", "3.00"}, "DECLINED", ""}});
    EXPECT_EQ(1u, same().size());
    file(recs);
    const auto atOnce = same();
    // The walk went through what the table means to cover.
    const std::string all = [&] {
        std::string a;
        for (const auto& l : atOnce) a += l + "\n";
        return a;
    }();
    EXPECT_NE(std::string::npos, all.find("|S1|")) << all;
    EXPECT_NE(std::string::npos, all.find("|F3|")) << all;
    EXPECT_NE(std::string::npos, all.find("|caller")) << all;
    EXPECT_NE(std::string::npos, all.find("|75|")) << all;
}

// A record's form set up just after the record read ahead of it, with only that record's checks
// in between, keeps what the checks did not write and puts back what they did (the slot, the
// processor letter, a debit entry's account place); any other form must be set up whole, over
// whatever the caller left between two calls.
TEST_F(StoredAnswerWalkTest, FormsSetUpAfterTheChecksOfTheRecordBeforeAreTheFormsSetUpWhole) {
    auto& g = G();
    SetMessage(321, "C1 C3 D1");
    Menus({{"Credit|C|", "Sale|aSC1 SALE,ACT EXP AMT |", "Item|aSP1 ITEM,INV |",
            "Fee|aSC3 FEE SALE,ACT EXP AMT FEE |"},
           {"Debit|D|", "Debit|aSD1 DEBIT,EXP AMT |"}},
          {{"C1", 0, 1}, {"P1", 0, 2}, {"C3", 0, 3}, {"D1", 1, 1}});
    g.StrStore5x12Tables[0][1] = "MC";
    SetMessage(361, "MC");
    const std::string visa = "4111111111111111", mc = "5500000000000004";
    struct Rec {
        std::vector<std::string> main;
        std::string reply = "APPROVED 1";
    };
    const std::vector<Rec> recs = {
        {{"C1", visa, "1227", "1.00"}},
        {{"C1", mc, "1227", "2.00"}},
        {{"D1", "1227", "3.00", visa}},  // a debit entry keeps its account after its form
        {{"D1", "1227", "4.00", mc}},
        {{"C1", visa, "1227", "5.00"}},
        {{"P1", "INV1"}, ""},
        {{"C1", mc, "1227", "6.00"}, "DECLINED"},
        {{"C3", mc, "1227", "7.00", "0.50"}},
        {{"C1", visa, "1227", "8.00"}},
        {{"C1", mc, "1227", "9.00"}},  // the last: no record read ahead in its call
    };
    std::string text = "\"12-26-2026\"\n";
    for (const auto& r : recs) {
        auto main = r.main;
        main.resize(22);
        text += Quoted(main) + Quoted({"12-26-2026", "10:00:00", r.reply, "", "", ""});
    }
    Write("data/VANG.000", text);
    std::int32_t* const scalars[] = {&g.FormMenu,         &g.FormItem,          &g.CopyFormFlag,
                                     &g.FormKindC,        &g.FormKindD,         &g.FormKindE,
                                     &g.FormKindG,        &g.CardTypeSlot,      &g.FieldCount,
                                     &g.FormFieldTotal,   &g.FormKind,          &g.FormLetter,
                                     &g.AmountFieldIndex, &g.AccountFieldIndex, &g.ExpiryFieldIndex,
                                     &g.FirstEntryField,  &g.EntryStartField};
    const auto walk = [&](bool afterCheck) {
        StoredAnswerWalkSetsFormsAfterChecks(afterCheck);
        std::vector<std::string> seen;
        Step(kWalkOpen);
        for (int i = 0; i < 20; ++i) {
            // What a caller may write between two calls.
            for (std::int32_t* v : scalars) *v = 90 + i;
            g.ProcessorLetter = g.FieldCodeList = g.FormTitle = "caller";
            Step(kWalkNext);
            std::string line = g.WorkString + "|" + status + "|" + amount + "|" + card + "|" +
                               std::to_string(p) + "|" + std::to_string(end) + "|" +
                               g.ProcessorLetter + "|" + g.FieldCodeList + "|" + g.FormTitle;
            for (const std::int32_t* v : scalars) line += "|" + std::to_string(*v);
            for (const std::int32_t v : {g.SecondAmountFieldIndex, g.ResponseFieldIndex,
                                         g.ThirdAmountFieldIndex, g.CurrentProcessorCode})
                line += "|" + std::to_string(v);
            for (const auto& f : g.FieldValueArray) line += "|" + f;
            seen.push_back(line);
            if (g.WorkString.empty()) break;
        }
        Step(kWalkClose);
        return seen;
    };
    const auto whole = walk(false);
    const auto after = walk(true);
    StoredAnswerWalkSetsFormsAfterChecks(true);
    EXPECT_EQ(whole, after);
    // The walk went through what the records mean to cover: both slots and the debit entries.
    ASSERT_EQ(10u, whole.size());
    EXPECT_EQ(0u, whole[0].rfind("C1|A|100|" + visa, 0)) << whole[0];
    EXPECT_EQ(0u, whole[1].rfind("C1|A|200|" + mc, 0)) << whole[1];
    EXPECT_EQ(0u, whole[3].rfind("D1|A|400|", 0)) << whole[3];
    EXPECT_EQ(0u, whole[8].rfind("C1|A|900|" + mc + "|0|-1|", 0)) << whole[8];
}

TEST_F(StoredAnswerWalkTest, AHeldRecordReadFromTheCutItsReadAheadLeftIsTheRecordReadWhole) {
    auto& g = G();
    const std::string visa = "4111111111111111", mc = "5500000000000004";
    struct Rec {
        std::vector<std::string> main;
        std::string reply = "APPROVED 1", binary = "";
    };
    // Lines of one length whose separators lie in two ways (the expiry a character shorter,
    // the amount one longer), in runs and in turns, so that the cut the reader keeps for that
    // length changes between a record's read ahead and its read as the held record, or stays.
    const std::vector<Rec> recs = {
        {{"C1", visa, "1227", "1.00"}},
        {{"C1", mc, "1227", "2.00"}},
        {{"C1", visa, "122", "10.00"}},
        {{"C1", mc, "1227", "3.00"}},
        {{"C1", visa, "1227", "4.00"}, "DECLINED 1"},  // passed over, shaped as the one before
        {{"C1", mc, "122", "20.00"}},
        {{"C1", visa, "122", "30.00"}},
        {{"P1", "INV1"}, ""},
        {{"C1", mc, "1227", "5.00", "eE4142"}},                        // a scrambled field
        {{"C1", visa, "1227", "6.00"}, "APPROVED 1", "0123456789AB"},  // binary, in hexadecimal
        {{"C1", mc, "1227", "7.00"}},
        {{"C1", visa, "122", "40.00"}},
    };
    std::string text = "\"12-26-2026\"\n";
    for (const auto& r : recs) {
        auto main = r.main;
        main.resize(22);
        text += Quoted(main) + Quoted({"12-26-2026", "10:00:00", r.reply, "", r.binary, "7"});
    }
    Write("data/VANG.000", text);
    const auto walk = [&](bool reuse) {
        StoredAnswerWalkReusesCuts(reuse);
        std::vector<std::string> seen;
        Step(kWalkOpen);
        for (int i = 0; i < 20; ++i) {
            Step(kWalkNext);
            std::string line = g.WorkString + "|" + status + "|" + amount + "|" + card + "|" +
                               std::to_string(p) + "|" + std::to_string(end) + "|" +
                               std::to_string(g.ExtensionValue3Length);
            for (const Str* t : {&g.ExtensionValue1, &g.ExtensionValue2, &g.ExtensionValue3,
                                 &g.ExtensionValue4, &g.ExtensionValue5, &g.ExtensionValue6})
                line += "|" + *t;
            for (const auto& f : g.FieldValueArray) line += "|" + f;
            seen.push_back(line);
            if (g.WorkString.empty()) break;
        }
        Step(kWalkClose);
        return seen;
    };
    const std::uint64_t before = RecordReadNumber();
    const auto whole = walk(false);
    const std::uint64_t wholeReads = RecordReadNumber() - before;
    const auto reused = walk(true);
    EXPECT_EQ(wholeReads, RecordReadNumber() - before - wholeReads);  // counted the same
    EXPECT_EQ(whole, reused);
    // The records came through as meant (the declined one passed over): both shapes, the item,
    // the binary value decoded.
    ASSERT_EQ(12u, whole.size());
    EXPECT_EQ(0u, whole[2].rfind("C1|A|1000|" + visa, 0)) << whole[2];
    EXPECT_EQ(0u, whole[6].rfind("P1|", 0)) << whole[6];
    EXPECT_NE(std::string::npos, whole[8].find("|\x01\x23\x45\x67\x89\xAB|")) << whole[8];
    EXPECT_EQ(0u, whole[9].rfind("C1|A|700|" + mc, 0)) << whole[9];
}

// The held record's card check and answer, taken from its read ahead in the call before, are
// what checking it again gives, whatever the caller changed in between: the processor the check
// starts from, a setting it reads, the tables, the form the record's code sets up.
TEST_F(StoredAnswerWalkTest, AHeldRecordsCheckTakenFromItsReadAheadIsTheCheckRunAgain) {
    auto& g = G();
    SetMessage(321, "C1 C4 G1");
    Menus({{"Credit|C|", "Sale|aSC1 SALE,ACT EXP AMT |", "Item|aSP1 ITEM,INV |",
            "Cash|aSC4 CASH,EXP AMT |"},
           {"Gift|G|", "Gift|aSG1 GIFT,ACT EXP AMT |"}},
          {{"C1", 0, 1}, {"P1", 0, 2}, {"C4", 0, 3}, {"G1", 1, 1}});
    g.StrStore5x12Tables[0][1] = "MC";
    SetMessage(361, "MC");
    g.AuthProcessorLetters[1] = 0;  // an MC card leaves the processor as the check found it
    g.ProcessorLetter3 = 'X';
    const std::string visa = "4111111111111111", mc = "5500000000000004",
                      badDigit = "4111111111111112", other = "9900000000000002";
    struct Rec {
        std::vector<std::string> main;
        std::string reply = "APPROVED 1", flags = "";
    };
    // Records of one code follow one another, as in a batch, with the events between them.
    const std::vector<Rec> recs = {
        {{"C1", visa, "1227", "1.00"}},
        {{"C1", mc, "1227", "2.00"}, "APPROVED 2"},
        {{"C1", mc, "1227", "2.50"}},
        {{"C1", badDigit, "1227", "3.00"}},
        {{"C1", mc, "1227", "3.50"}, "DECLINED"},
        {{"C1", visa, "1227", "3.75"}, "APPROVED 3", "V"},
        {{"C1", visa, "1227", "3.90"}},
        {{"C1", other, "1227", "5.00"}},
        {{"C1", visa, "1227", "5.50"}},
        {{"P1", "INV1"}, ""},
        {{"C1", mc, "1227", "7.00"}, "APPROVED 4"},
        {{"C1", other, "1227", "10.00"}},
        // Answers enough to take every room of the interpretation's memo.
        {{"C1", visa, "1227", "10.10"}, "DECLINED 1"},
        {{"C1", visa, "1227", "10.20"}, "DECLINED 2"},
        {{"C1", visa, "1227", "10.30"}, "DECLINED 3"},
        {{"C1", mc, "1227", "11.00"}, "APPROVED 5"},
        {{"C1", visa, "1227", "11.50"}},
        {{"G1", visa, "1227", "4.00"}},
        {{"G1", badDigit, "1227", "12.00"}},  // unnamed: the form's processor letter stands
        {{"G1", mc, "1227", "8.00"}},
        {{"C4", "", "1227", "6.00"}},
        {{"C1", mc, "1227", "13.00"}},
        {{"C1", visa, "1227", "14.00"}},
    };
    std::string text = "\"12-26-2026\"\n";
    for (const auto& r : recs) {
        auto main = r.main;
        main.resize(22);
        text += Quoted(main) + Quoted({"12-26-2026", "10:00:00", r.reply, r.flags, "", ""});
    }
    Write("data/VANG.000", text);
    const Str visaName = g.StrStore5x12Tables[0][0];
    const auto walk = [&](bool reuse) {
        StoredAnswerWalkReusesChecks(reuse);
        g.HoldRecordsOption = g.IndustryGasKind = 0;
        g.StrStore5x12Tables[0][0] = visaName;
        g.ProcessorLetter3 = 'X';
        WalkTablesChanged();
        std::vector<std::string> seen;
        Step(kWalkOpen);
        for (int i = 0; i < 20; ++i) {
            // What a caller may change between two calls.
            g.CurrentProcessorCode = i % 2 ? 'Y' : 'X';
            if (i == 3) g.HoldRecordsOption = 1;
            if (i == 5) g.IndustryGasKind = 1;
            if (i == 6) g.IndustryGasKind = 0;
            if (i == 4) {
                g.StrStore5x12Tables[0][0] = "VISA CARD";
                WalkTablesChanged();
            }
            if (i == 13) g.ProcessorLetter3 = 'Z';  // the gift form is set up anew
            Step(kWalkNext);
            std::string line = g.WorkString + "|" + status + "|" + answer + "|" + unused + "|" +
                               amount + "|" + second + "|" + card + "|" + std::to_string(cls) +
                               "|" + std::to_string(p) + "|" + std::to_string(end) + "|" +
                               g.CardTypeName + "|" + g.CardTypeCode + "|" + g.NormalizedAccount +
                               "|" + g.ProcessorLetter + "|" + g.HostTxnCode;
            for (const std::int32_t v :
                 {g.PurchaseCardMatch, g.AccountFPrefix, g.AccountLength, g.CheckDigitOk,
                  g.CardTypeSlot, g.CardRangeFlag, g.CurrentProcessorCode, g.AccountFieldIndex})
                line += "|" + std::to_string(v);
            for (const auto& f : g.FieldValueArray) line += "|" + f;
            seen.push_back(line);
            if (g.WorkString.empty()) break;
        }
        Step(kWalkClose);
        return seen;
    };
    const auto whole = walk(false);
    const auto reused = walk(true);
    StoredAnswerWalkReusesChecks(true);
    EXPECT_EQ(whole, reused);
    std::string all;
    for (const auto& l : whole) all += l + "\n";
    // The walk went through what the records mean to cover.
    ASSERT_EQ(18u, whole.size()) << all;
    EXPECT_NE(std::string::npos, whole[5].find("|7|-1|")) << whole[5];  // gas: slot 7
    EXPECT_NE(std::string::npos, whole[9].find("|4|-1|")) << whole[9];  // not: slot 4
    EXPECT_NE(std::string::npos, whole[4].find("|VISA CARD|")) << whole[4];
    EXPECT_NE(std::string::npos, whole[13].find("|Z|")) << whole[13];
    EXPECT_NE(std::string::npos, whole[3].find("|4|-1|")) << whole[3];  // held: slot 0 alone
    EXPECT_NE(std::string::npos, whole[1].find("|89|")) << whole[1];    // the caller's processor
}

}  // namespace
}  // namespace zov::testing
