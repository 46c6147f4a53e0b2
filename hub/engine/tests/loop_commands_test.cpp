// The commands that move transactions: the agency queue's loop, blocks of several records and
// the wait queue of sent transactions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "agency/agency.h"
#include "base/buffers.h"
#include "base/ptr_queue.h"
#include "plugins/plugin_tables.h"
#include "setup/batch.h"
#include "setup/records.h"
#include "setup/setup_file.h"
#include "setup/workstation.h"
#include "tests/script_fixture.h"
#include "transaction/transaction.h"

namespace orlen::testing {
namespace {

using builder::PackTemplate;
using builder::Script;

constexpr int kNum1 = 0x0001, kText1 = 0x000B, kAccountItem = 0x0801;

std::string Pack(const std::string& literal) {
    return PackTemplate().Literal(literal).End().bytes();
}

class LoopTest : public EngineFixture {
  protected:
    // Agency 7 runs script 1 for one transaction and script 2 for its queue.
    void Start(const Script& single, const Script& queue, bool blockCheck = false) {
        builder::AgencyEntry north;
        north.auth_script = 1;
        north.multi_script = 2;
        north.block_check = blockCheck;
        builder::IssuerRecord other;
        other.id = 5;
        other.card_type = 8;
        builder::PluginFile file;
        file.Add("AgcY", 7, "North", north.bytes())
            .Add("Issu", 5, "Other", other.bytes())
            .Add("ScrP", 1, "Single", single.bytes())
            .Add("ScrP", 2, "Queue", queue.bytes())
            .Add("ScrP", 3, "Send", Script().SendPacket().Exit().bytes())
            .Add("PacK", 10, "Head", Pack("H"))
            .Add("PacK", 11, "Tail", Pack("T"))
            .Add("PacK", 12, "Comma", Pack(","))
            .Add("PacK", 13, "Record", Pack("R"));
        PluginResources().LoadBytes(file.bytes());
        ASSERT_EQ(SetupFile().Open(SetupFilePath()), 0);
        ASSERT_TRUE(LoadGlobalOptions());
        SetWord(GlobalOptions(), 14, 7);
        SetupFile().PutResource(GlobalOptions(), "Opts", kGlobalOptionsId, kGlobalOptionsSize,
                                "Global");
        ASSERT_TRUE(LoadSetup());
        station = LocalWorkStation();
        ASSERT_NE(station, nullptr);
        batch = std::make_unique<CBatch>(station, nullptr);
        ASSERT_TRUE(batch->CreateNew(folder.c_str(), nullptr));
        station->AttachBatch(batch.get());
    }
    void TearDown() override {
        while (CListItem* item = TransactionResponseQueue().PopFirst()) delete item;
        while (CListItem* item = PrintQueue().PopFirst()) delete item;
        if (station != nullptr && batch != nullptr) station->DetachBatch(batch.get());
        batch.reset();
        SetupFile().Close();
        EngineFixture::TearDown();
    }
    CTransaction* Sale(double amount) {
        auto* t = new CTransaction(station, batch.get());
        t->SetText(txn::kAccount, txn::kAccountSlot, "4111111111111111", 16);
        t->SetText(txn::kExpiry, txn::kExpirySlot, "1227", 4);
        t->SetAmount(txn::kLineAmount, amount);
        EXPECT_TRUE(t->CompleteEntry());
        return t;
    }
    std::vector<CTransaction*> Responses() {
        std::vector<CTransaction*> out;
        for (CListItem* at = TransactionResponseQueue().First(); at != nullptr; at = at->next)
            out.push_back(static_cast<CTransaction*>(static_cast<CStoredItem*>(at)));
        return out;
    }

    CWorkStation* station = nullptr;
    std::unique_ptr<CBatch> batch;
};

Script ForEachAll() { return Script().Words({15, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}); }

TEST_F(LoopTest, TheAgencyQueueLoopRunsItsBodyForEachQueuedTransactionAndPostsIt) {
    Start(Script().Exit(), ForEachAll().DummyAuth().EndFor().SetNumeric(kNum1, 9).Exit());
    CAgency* north = GetAgency(7);
    ASSERT_NE(north, nullptr);
    CTransaction* approved = Sale(12.31);
    CTransaction* declined = Sale(5.02);
    AddWaitingTransaction(north, approved);
    AddWaitingTransaction(north, declined);
    line().SetRunMode(kRunAgencyQueue);
    line().Bind(nullptr, north, nullptr, nullptr);
    EXPECT_TRUE(line().RunAgencyScript(2));

    EXPECT_EQ(Responses(), (std::vector<CTransaction*>{approved, declined}));
    EXPECT_EQ(approved->Field16(txn::kStatus), kStatusApproved);
    EXPECT_EQ(approved->Field16(txn::kItemNumber), 1);
    EXPECT_EQ(declined->Field16(txn::kStatus), kStatusDeclined);
    EXPECT_EQ(batch->ItemCount(), 1) << "only the approved sale is saved";
    EXPECT_EQ(north->queue.Count(), 0);
    EXPECT_EQ(WaitingTransactionCount(), 0);
    EXPECT_EQ(Register(1), 9) << "the script goes on after the EndFor";
}

TEST_F(LoopTest, TheAgencyQueueLoopLeavesTransactionsOutsideItsMasks) {
    // Type mask: returns only (type 3); status mask: any.
    Start(Script().Exit(), Script().Words({15, 4, 0, 0xFFFF, 0xFFFF}).DummyAuth().EndFor().Exit());
    CAgency* north = GetAgency(7);
    CTransaction* sale = Sale(12.31);
    AddWaitingTransaction(north, sale);
    line().SetRunMode(kRunAgencyQueue);
    line().Bind(nullptr, north, nullptr, nullptr);
    line().RunAgencyScript(2);
    EXPECT_TRUE(Responses().empty());
    EXPECT_EQ(sale->Field16(txn::kStatus), kStatusPending);
    EXPECT_EQ(north->queue.Count(), 0) << "taken from the queue all the same";
    delete sale;
}

TEST_F(LoopTest, ABlockFullOfRecordsIsFinishedBeforeTheNextRecordStartsANewOne) {
    Script script;
    for (int i = 0; i < 4; ++i) script.Words({32, 3, 2, 3, 10, 11, 12, 13, 13, 13, 13, 0, 0, 0, 0});
    Start(script.Exit(), Script().Exit(), true);
    CTransaction* t = Sale(1.00);
    line().AuthorizeTransaction(t);
    const std::string first = "HR,R,RT";
    Byte check = 0;
    for (char ch : first) check ^= static_cast<Byte>(ch);
    ASSERT_EQ(line().writes.size(), 1u) << "the fourth record finished the first block";
    EXPECT_EQ(line().writes[0], first + std::string(1, static_cast<char>(check)));
    EXPECT_EQ(line().BlockRecords(), 1);
    EXPECT_EQ(line().BlockLength(), 2) << "the new block starts with its header";
    EXPECT_EQ(line().Calls().packetsMade, 1);
    delete t;
}

TEST_F(LoopTest, ALengthLimitFinishesTheBlockThatWouldPassItAndModeZeroSendsTheRest) {
    Start(Script()
              .Words({32, 4, 1, 3, 10, 11, 12, 13, 13, 13, 13, 0, 0, 0, 0})
              .Words({32, 4, 1, 3, 10, 11, 12, 13, 13, 13, 13, 0, 0, 0, 0})
              .Words({32, 4, 1, 3, 10, 11, 12, 13, 13, 13, 13, 0, 0, 0, 0})
              .Words({32, 0, 0, 3, 10, 11, 12, 13, 13, 13, 13, 0, 0, 0, 0})
              .Words({32, 0, 0, 3, 10, 11, 12, 13, 13, 13, 13, 0, 0, 0, 0})
              .Exit(),
          Script().Exit());
    CTransaction* t = Sale(1.00);
    line().AuthorizeTransaction(t);
    // "HR" and ",R" make 4: the third record would pass the limit.
    EXPECT_EQ(line().writes, (std::vector<std::string>{"HR,RT", "HRT"}));
    EXPECT_EQ(line().BlockLength(), 0) << "an empty block is not sent";
    delete t;
}

TEST_F(LoopTest, TheWaitQueueMatchesAnAnswerToItsTransaction) {
    Start(Script()
              .Words({41, 0})
              .Words({41, 0})
              .SetString(kText1, "4111111111111111")
              .Words({42, 0, 1, 0x0002, kAccountItem, 0, 0, 0x0003, kText1, 0, 0})
              .Exit()
              .Tag(1)
              .SetNumeric(kNum1, 1),
          Script().Exit());
    CTransaction* t = Sale(1.00);
    line().AuthorizeTransaction(t);
    EXPECT_EQ(Register(1), 1) << "the second pair matched";
    EXPECT_EQ(line().WaitQueue().Count(), 1) << "added twice, one entry taken";
    EXPECT_EQ(Long(ServerSettings(), 68), 2) << "the most transactions waiting in one call";
    delete t;
}

TEST_F(LoopTest, AnAnswerNoTransactionWaitsForLeavesNoCurrentTransaction) {
    Start(Script()
              .Words({42, 0, 1, kAccountItem, 0, 0, 0, kText1, 0, 0, 0})
              .SetNumeric(kNum1, 2)
              .Exit()
              .Tag(1)
              .SetNumeric(kNum1, 1),
          Script().Exit());
    CTransaction* t = Sale(1.00);
    t->MakeCurrent();
    line().SetRunMode(kRunSingle);
    line().Bind(station, GetAgency(7), batch.get(), t);
    line().RunAgencyScript(1);
    EXPECT_EQ(Register(1), 2) << "went on after the 11 words";
    EXPECT_EQ(station->CurrentTransaction(), nullptr);
    line().Unbind();
    delete t;
}

TEST_F(LoopTest, TheBatchLoopRunsItsBodyForTheBoundAgencysSalesAndMarksTheLast) {
    constexpr int kNum2 = 0x0002, kLoopPosition = 0x050B;
    Start(Script()
              .Words({15, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF})
              .Words({18, kNum1, 0, 1, 0})
              .NumIf(1, kLoopPosition, builder::kEqual, 2)  // the last, not the first
              .Goto(2)
              .Tag(1)
              .Words({18, kNum2, 0, 1, 0})
              .Tag(2)
              .Words({29})
              .EndFor()
              .Exit(),
          Script().Exit());
    for (double amount : {3.00, 4.00}) {
        std::unique_ptr<CTransaction> sale(Sale(amount));
        ASSERT_NE(sale->Add(), nullptr);
    }
    line().SetRunMode(kRunBatch);
    line().Bind(station, GetAgency(7), batch.get(), nullptr);
    line().RunAgencyScript(1);
    EXPECT_EQ(Register(1), 2) << "one run of the body a sale";
    EXPECT_EQ(Register(2), 1) << "only the last one saw bit 2 of the position word";
    EXPECT_EQ(line().Calls().grossCount, 2);
    EXPECT_DOUBLE_EQ(line().Calls().grossAmount, 7.00);
    EXPECT_EQ(line().Calls().loopPosition, 0);
    line().Unbind();
}

TEST_F(LoopTest, TransmitTotalsNetAReturnAndDummySettleTakesTheBatchTotals) {
    Start(Script().Words({29}).Words({13}).Exit(), Script().Exit());
    std::unique_ptr<CTransaction> sale(Sale(5.00));
    ASSERT_NE(sale->Add(), nullptr);
    CTransaction* refund = Sale(2.00);
    refund->SetField16(txn::kType, kTypeReturn);
    line().AuthorizeTransaction(refund);
    EXPECT_EQ(line().Calls().grossCount, 1);
    EXPECT_DOUBLE_EQ(line().Calls().grossAmount, 2.00);
    EXPECT_DOUBLE_EQ(line().Calls().netAmount, -2.00);
    EXPECT_EQ(PairCount(batch->record, kBatchHostTotals), PairCount(batch->record, kBatchAllItems));
    EXPECT_DOUBLE_EQ(PairAmount(batch->record, kBatchHostTotals),
                     PairAmount(batch->record, kBatchAllItems));
    EXPECT_EQ(PairCount(batch->record, kBatchHostTotals), 1);
    delete refund;
}

TEST_F(LoopTest, DuplicateScanMarksASaleLikeOneInTheBatch) {
    constexpr int kExpiryItem = 0x0802;
    for (const bool sameExpiry : {true, false}) {
        SCOPED_TRACE(sameExpiry);
        TearDown();
        SetUp();
        Start(Script().Words({30, kExpiryItem, 0}).Exit(), Script().Exit());
        std::unique_ptr<CTransaction> first(Sale(5.00));
        ASSERT_NE(first->Add(), nullptr);
        CTransaction* again = Sale(5.00);
        if (!sameExpiry) again->SetText(txn::kExpiry, txn::kExpirySlot, "0130", 4);
        again->SetField16(txn::kStatus, kStatusApproved);
        again->SetText(txn::kApprovalCode, txn::kApprovalCodeSlot, "123456", 6);
        line().AuthorizeTransaction(again);
        EXPECT_EQ(again->Field16(txn::kStatus), sameExpiry ? kStatusPending : kStatusApproved);
        EXPECT_EQ(again->record[txn::kApprovalCode], sameExpiry ? 0 : 6);
        EXPECT_EQ(station->CurrentTransaction(), again);
        delete again;
    }
}

TEST_F(LoopTest, AnAbortInTheHubFailsWhatIsStillQueuedWithItsTextCut) {
    E().engineMode = 1;
    const std::string text = "Host closed the line after an error";
    Start(Script().Exit(), Script().WithText({25, 60}, text).SetNumeric(kNum1, 1));
    CAgency* north = GetAgency(7);
    CTransaction* waiting = Sale(1.00);
    AddWaitingTransaction(north, waiting);
    GlobalScriptFlags() = kScriptKeepCall;
    line().SetRunMode(kRunAgencyQueue);
    line().Bind(nullptr, north, nullptr, nullptr);
    line().RunAgencyScript(2);
    EXPECT_EQ(Register(1), 0) << "the script stopped";
    ASSERT_EQ(Responses(), std::vector<CTransaction*>{waiting});
    EXPECT_EQ(waiting->Field16(txn::kStatus), kStatusError);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(waiting->record + txn::kResponse + 1),
                          waiting->record[txn::kResponse]),
              text.substr(0, 29));
    EXPECT_EQ(Long(ServerSettings(), 60), 1) << "one more aborted call";
    EXPECT_FALSE(host.window);
}

TEST_F(LoopTest, AFailedTransferStepGoesToItsLabelOrReportsAndGoesOn) {
    E().engineMode = 1;
    Start(Script()
              .Words({36, 1, 0, 0, 0, 0, 13, 13, 13, 13, 0, 0, 0, 0})
              .SetNumeric(kNum1, 1)
              .Words({36, 1, 5, 0, 0, 0, 13, 13, 13, 13, 0, 0, 0, 0})
              .SetNumeric(kNum1, 2)
              .Exit()
              .Tag(5)
              .SetNumeric(kNum1, 3),
          Script().Exit());
    line().arrived = "\x18\x18\x18\x18";
    CTransaction* t = Sale(1.00);
    line().AuthorizeTransaction(t);
    EXPECT_EQ(Register(1), 3);
    EXPECT_NE(std::find(host.texts.begin(), host.texts.end(),
                        "Configuration Error - File Transfer failed"),
              host.texts.end());
    delete t;
}

TEST_F(LoopTest, WaitQueueEntriesWithoutADeadlineExpireAtOnceAndDuplicatesStay) {
    CPtrQueue queue;
    CListItem a;
    CListItem b;
    queue.Add(&a, 60);
    queue.Add(&b, 0);
    queue.Add(&a, 0);
    EXPECT_EQ(queue.Count(), 3);
    EXPECT_EQ(queue.FirstExpired(), &b) << "a's first entry waits 60 ticks";
    EXPECT_EQ(queue.Next(&a), &b);
    EXPECT_EQ(queue.Next(&b), &a);
    EXPECT_EQ(queue.TakeExpired(), &b);
    queue.Remove(&a);
    EXPECT_EQ(queue.Count(), 1);
    EXPECT_EQ(queue.FirstExpired(), &a) << "the second entry of a is left, without a deadline";
    queue.Remove(&b);
    EXPECT_EQ(queue.Count(), 1) << "an absent object changes nothing";
    queue.Add(&b, 60);
    EXPECT_EQ(queue.TakeExpired(), &a);
    EXPECT_EQ(queue.FirstExpired(), nullptr);
    win32::clock::advance_ms(1100);
    EXPECT_EQ(queue.FirstExpired(), &b);
}

}  // namespace
}  // namespace orlen::testing
