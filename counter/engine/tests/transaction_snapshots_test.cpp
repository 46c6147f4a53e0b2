#include "hostmsg/transaction_snapshots.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "files_test_support.h"
#include "win32/clock.h"

namespace zov {
namespace {

// The current transaction is a "CS" record with a few fields, its continuation values and the
// files of the request it came with. Status lines go to the trace file root + "TDBG".
struct Snapshots : testing::FilesTest {
    void SetUp() override {
        FilesTest::SetUp();
        auto& g = G();
        SetMessage(5, "NOT SAVED");
        SetMessage(104, "NO ANSWER");
        SetMessage(106, "CANCELLED");
        g.TraceLevel = 2;
        g.TraceBaseName = root + "T";
        g.BarText = "|";
        g.AccountFieldIndex = -1;
        g.HostWaitTicks = 10;  // an entry is overdue after more than 20 ticks
        Transaction("CS", "first", "NY");
    }
    // Makes the current transaction.
    static void Transaction(const Str& code, const Str& field0, const Str& flags) {
        auto& g = G();
        g.WorkString = code;
        for (auto& f : g.FieldValueArray) f.clear();
        g.FieldValueArray[0] = field0;
        g.FieldValueArray[5] = "1250";
        g.ExtensionValue1 = "12-26-2026";
        g.ExtensionValue2 = "10:00:00";
        g.ExtensionValue3.clear();
        g.ExtensionValue3Length = 0;
        g.ExtensionValue4 = flags;
        g.ExtensionValue6 = "17";
        g.CardTypeSlot = 3;
        g.RequestPath = "/req/" + field0 + ".REQ";
        g.AnswerFileName = "/req/" + field0 + ".ANS";
        g.CurrentAnswerFile = "current";
    }
    static void Clobber() { Transaction("XX", "other", "ZZ"); }
    static std::int32_t Call(Str& key, std::int32_t mode) {
        TransactionSaveQueue(key, mode);
        return mode;
    }
    static std::int32_t Call(const char* key, std::int32_t mode) {
        Str k = key;
        return Call(k, mode);
    }
    // The poll result, and the key of the entry it brought back ("" when none).
    static std::int32_t Poll(Str& key) {
        key.clear();
        return Call(key, kQueuePoll);
    }
    static void Wait(std::int32_t ticks) { win32::clock::advance_ms(ticks * 1000 / 18 + 1); }
    std::vector<std::string> StatusLines() const {
        std::vector<std::string> lines;
        std::istringstream in(Read("TDBG"));
        for (std::string line; std::getline(in, line);)
            if (line.find("Save:") != std::string::npos) lines.push_back(line);
        return lines;
    }
};

TEST_F(Snapshots, ASnapshotBringsBackTheWholeTransaction) {
    auto& g = G();
    g.ExtensionValue3 = "APPROVED 123456";
    g.ExtensionValue3Length = 8;  // only what counts is kept
    EXPECT_EQ(Call("HP", kSaveSnapshot), kSaveSnapshot);
    Clobber();
    Str key = "HP";
    EXPECT_EQ(Call(key, kRestoreAndFree), kRestoreAndFree);
    EXPECT_EQ(key, "HP");
    EXPECT_EQ(g.WorkString, "CS");
    EXPECT_EQ(g.FieldValueArray[0], "first");
    EXPECT_EQ(g.FieldValueArray[5], "1250");
    EXPECT_EQ(g.ExtensionValue1, "12-26-2026");
    EXPECT_EQ(g.ExtensionValue3, "APPROVED");
    EXPECT_EQ(g.ExtensionValue4, "NY");
    EXPECT_EQ(g.ExtensionValue6, "17");
    EXPECT_EQ(g.RequestPath, "/req/first.REQ");
    EXPECT_EQ(g.AnswerFileName, "/req/first.ANS");
    EXPECT_EQ(g.CurrentAnswerFile, "current");
    EXPECT_EQ(g.CardTypeSlot, 3);  // a snapshot leaves the host slot as it is
}

TEST_F(Snapshots, OneSlotPerKeyAndRestoreModesFreeOrKeep) {
    auto& g = G();
    Call("HP", kSaveSnapshot);
    Transaction("CR", "second", "A");
    Call("HP", kSaveSnapshot);  // overwrites the first
    Clobber();
    EXPECT_EQ(Call("HP", kRestoreAndKeep), kRestoreAndKeep);
    EXPECT_EQ(g.FieldValueArray[0], "second");
    Clobber();
    Str key = "HP";
    Call(key, kRestoreAndFree);
    EXPECT_EQ(g.FieldValueArray[0], "second");
    key = "HP";
    Call(key, kRestoreAndFree);
    EXPECT_EQ(key, "NOT SAVED");  // the one slot was freed
}

TEST_F(Snapshots, AKeyNeverSavedGivesMessage5AndLeavesTheRecord) {
    auto& g = G();
    Call("BT", kSaveSnapshot);
    for (std::int32_t mode : {kRestoreAndFree, kRestoreAndKeep}) {
        Str key = "bt";  // keys compare exactly
        EXPECT_EQ(Call(key, mode), mode);
        EXPECT_EQ(key, "NOT SAVED");
        EXPECT_EQ(g.WorkString, "CS");
        EXPECT_EQ(g.FieldValueArray[0], "first");
    }
}

TEST_F(Snapshots, TheSnapshotAreaHoldsTenKeys) {
    for (int k = 0; k < 10; ++k) {
        Str key = "K" + std::to_string(k);
        Call(key, kSaveSnapshot);
        EXPECT_EQ(key, "K" + std::to_string(k));
    }
    Str key = "LU";
    Call(key, kSaveSnapshot);
    EXPECT_EQ(key, "NOT SAVED");
    key = "K9";
    Call(key, kSaveSnapshot);  // an existing key still saves
    EXPECT_EQ(key, "K9");
}

TEST_F(Snapshots, EveryCallShowsItsStatusLine) {
    Str key;
    EXPECT_EQ(Poll(key), kPollEmpty);
    Call("HP", kSaveSnapshot);
    Call("", kSaveClear);
    const auto lines = StatusLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find(" Save:|/req/first.ANS-2-1-1 10 10"), std::string::npos);
    EXPECT_NE(lines[1].find(" Save:HP|/req/first.ANS 0 0 9 10 10"), std::string::npos);
    EXPECT_NE(lines[2].find(" Save:|/req/first.ANS-1-1-1 10 10"), std::string::npos);
}

TEST_F(Snapshots, AnEmptyQueuePollsEmptyAndChangesNothing) {
    auto& g = G();
    Str key;
    EXPECT_EQ(Poll(key), kPollEmpty);
    EXPECT_EQ(g.WorkString, "CS");
    EXPECT_EQ(g.FieldValueArray[0], "first");
}

TEST_F(Snapshots, AnUnsentEntryIsSentByTheNextPoll) {
    auto& g = G();
    g.CardTypeSlot = 5;
    EXPECT_EQ(Call("Q1", kQueueUnsent), kQueueUnsent);
    Clobber();
    Str key;
    EXPECT_EQ(Poll(key), kPollSend);
    EXPECT_EQ(key, "Q1");
    EXPECT_EQ(g.FieldValueArray[0], "first");
    EXPECT_EQ(g.FieldValueArray[5], "1250");
    EXPECT_EQ(g.CardTypeSlot, 5);  // the queued host slot, after the entry form's
    EXPECT_EQ(g.ExtensionValue6, "17");
    EXPECT_EQ(g.ExtensionValue4, "NY");
    EXPECT_EQ(g.AnswerFileName, "/req/first.ANS");
    EXPECT_EQ(Poll(key), kQueuePoll);  // now it waits for its answer
}

TEST_F(Snapshots, ASentEntryIsSentAgainOnlyWhenOverdue) {
    Call("Q1", kQueueSent);
    Str key;
    EXPECT_EQ(Poll(key), kQueuePoll);
    Wait(20);
    EXPECT_EQ(Poll(key), kQueuePoll);  // exactly twice the time-out is not yet overdue
    Wait(2);
    EXPECT_EQ(Poll(key), kPollSend);
    EXPECT_EQ(key, "Q1");
}

TEST_F(Snapshots, AnUnansweredEntryIsSentTwiceMoreThenHandedBackWithMessage104) {
    auto& g = G();
    Call("Q1", kQueueUnsent);
    Str key;
    EXPECT_EQ(Poll(key), kPollSend);  // first send
    for (int resend = 0; resend < 2; ++resend) {
        Wait(25);
        EXPECT_EQ(Poll(key), kPollSend) << resend;
    }
    Wait(25);
    Clobber();
    g.AnswerText = "left over";
    EXPECT_EQ(Poll(key), kQueuePoll);
    EXPECT_EQ(key, "Q1");
    EXPECT_EQ(g.FieldValueArray[0], "first");
    EXPECT_EQ(g.ExtensionValue3, "NO ANSWER");
    EXPECT_EQ(g.ExtensionValue3Length, 9);
    EXPECT_EQ(g.AnswerText, "");
    EXPECT_EQ(Poll(key), kPollEmpty);
}

TEST_F(Snapshots, AnEntryQueuedWithItsReplyIsHandedBackByTheFirstPoll) {
    auto& g = G();
    g.ExtensionValue3 = "APPROVED 000123";
    Call("Q1", kQueueWithReply);
    Clobber();
    Str key;
    EXPECT_EQ(Poll(key), kQueuePoll);
    EXPECT_EQ(key, "Q1");
    EXPECT_EQ(g.FieldValueArray[0], "first");
    EXPECT_EQ(g.ExtensionValue3, "APPROVED 000123");
    EXPECT_EQ(g.ExtensionValue3Length, 15);
    EXPECT_EQ(Poll(key), kPollEmpty);
}

TEST_F(Snapshots, AFinishedEntryWaitsBehindAnOlderOne) {
    auto& g = G();
    Call("OLD", kQueueSent);
    Transaction("CS", "second", "A");
    g.ExtensionValue3 = "REPLY 2";
    Call("NEW", kQueueWithReply);
    Str key;
    EXPECT_EQ(Poll(key), kQueuePoll);
    EXPECT_EQ(key, "");  // nothing handed back yet
    g.ExtensionValue3 = "REPLY 1";
    EXPECT_EQ(Call("OLD", kQueueAnswered), kQueueAnswered);
    EXPECT_EQ(Poll(key), kQueuePoll);
    EXPECT_EQ(key, "OLD");
    EXPECT_EQ(g.ExtensionValue3, "REPLY 1");
    EXPECT_EQ(Poll(key), kQueuePoll);
    EXPECT_EQ(key, "NEW");
    EXPECT_EQ(g.FieldValueArray[0], "second");
    EXPECT_EQ(g.ExtensionValue3, "REPLY 2");
}

TEST_F(Snapshots, AnAnswerSweepMarksWaitingEntriesForAResend) {
    auto& g = G();
    Call("A", kQueueSent);
    Call("B", kQueueUnsent);
    g.ExtensionValue3 = "SOME ANSWER";
    Str key = "A";
    EXPECT_EQ(Call(key, kQueueAnswerSweep), kQueueAnswerSweep);
    // "A" (sent once) is to be sent again at once; "B" (never sent) failed on the answer.
    key = "A";
    EXPECT_EQ(Call(key, kQueueAnswerSweep), kQueueAnswerSweep);  // now marked: restored
    EXPECT_EQ(key, "A");
    EXPECT_EQ(Poll(key), kPollSend);
    EXPECT_EQ(key, "A");
    g.ExtensionValue3 = "A's ANSWER";
    Call("A", kQueueAnswered);
    EXPECT_EQ(Poll(key), kQueuePoll);
    EXPECT_EQ(key, "A");
    EXPECT_EQ(g.ExtensionValue3, "A's ANSWER");
    EXPECT_EQ(Poll(key), kQueuePoll);
    EXPECT_EQ(key, "B");
    EXPECT_EQ(g.ExtensionValue3, "NO ANSWER");
}

TEST_F(Snapshots, ACancelledAnswerFailsTheWaitingEntries) {
    auto& g = G();
    Call("A", kQueueSent);
    g.ExtensionValue3 = "CANCELLED";
    Call("x", kQueueAnswerSweep);
    Str key;
    EXPECT_EQ(Poll(key), kQueuePoll);
    EXPECT_EQ(key, "A");
    EXPECT_EQ(g.ExtensionValue3, "NO ANSWER");
}

TEST_F(Snapshots, TheRingWrapsInOrderAndRefusesA22ndEntry) {
    auto& g = G();
    // Move the ring's head to slot 29: 19 entries in and out.
    for (int k = 0; k < 19; ++k) {
        g.ExtensionValue3 = "R";
        Str key = "P" + std::to_string(k);
        Call(key, kQueueWithReply);
        ASSERT_EQ(Poll(key), kQueuePoll);
        ASSERT_EQ(key, "P" + std::to_string(k));
    }
    for (int k = 0; k < 21; ++k) {
        Transaction("CS", "E" + std::to_string(k), "N");
        g.ExtensionValue3 = "REPLY " + std::to_string(k);
        Str key = "E" + std::to_string(k);
        Call(key, kQueueWithReply);
        ASSERT_EQ(key, "E" + std::to_string(k));
    }
    Transaction("CS", "E21", "N");
    Str key = "E21";
    EXPECT_EQ(Call(key, kQueueWithReply), kQueueWithReply);
    EXPECT_EQ(key, "NOT SAVED");
    EXPECT_NE(Read("TDBG").find("Queue full, refused:E21"), std::string::npos);
    for (int k = 0; k < 21; ++k) {
        ASSERT_EQ(Poll(key), kQueuePoll);
        EXPECT_EQ(key, "E" + std::to_string(k));
        EXPECT_EQ(g.FieldValueArray[0], "E" + std::to_string(k));
        EXPECT_EQ(g.ExtensionValue3, "REPLY " + std::to_string(k));
    }
    EXPECT_EQ(Poll(key), kPollEmpty);
}

TEST_F(Snapshots, ARestoreByKeyKeepsTheEntryQueued) {
    auto& g = G();
    Call("Q1", kQueueSent);
    for (std::int32_t mode : {4, 5, 8}) {
        SCOPED_TRACE(mode);
        Clobber();
        Str key = "Q1";
        EXPECT_EQ(Call(key, mode), mode);
        EXPECT_EQ(g.FieldValueArray[0], "first");
        EXPECT_EQ(g.RequestPath, "/req/first.REQ");
        Clobber();
        key = "Q2";  // no such entry: nothing changes, not even the key
        EXPECT_EQ(Call(key, mode), mode);
        EXPECT_EQ(key, "Q2");
        EXPECT_EQ(g.FieldValueArray[0], "other");
    }
    g.ExtensionValue3 = "LATE ANSWER";
    Call("Q1", kQueueAnswered);
    Str key;
    EXPECT_EQ(Poll(key), kQueuePoll);
    EXPECT_EQ(key, "Q1");
    EXPECT_EQ(g.ExtensionValue3, "LATE ANSWER");
}

TEST_F(Snapshots, ClearingEmptiesSnapshotsAndQueue) {
    Call("HP", kSaveSnapshot);
    Call("Q1", kQueueUnsent);
    Call("", kSaveClear);
    Str key = "HP";
    Call(key, kRestoreAndKeep);
    EXPECT_EQ(key, "NOT SAVED");
    EXPECT_EQ(Poll(key), kPollEmpty);
}

}  // namespace
}  // namespace zov
