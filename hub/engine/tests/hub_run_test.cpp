// The agency-queue and settlement runs of a connection: how a queued transaction is finished
// and posted, the hub's aborted call, and the settlement call's values.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "agency/agency.h"
#include "base/buffers.h"
#include "plugins/plugin_tables.h"
#include "setup/batch.h"
#include "setup/records.h"
#include "setup/setup_file.h"
#include "setup/workstation.h"
#include "tests/script_fixture.h"
#include "transaction/transaction.h"

namespace orlen::testing {
namespace {

std::string Text(const Byte* slot) {
    return std::string(reinterpret_cast<const char*>(slot + 1), slot[0]);
}

struct LogHost : RecordingHost {
    void AppendLogLine(const Byte* text) override {
        // The stamp "MM/DD HH:MM:SS " comes first.
        lines.push_back(Text(text).substr(15));
    }
    std::vector<std::string> lines;
};

class HubRunTest : public EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        SetHost(&logHost);
    }
    static std::string OneAgency() {
        builder::AgencyEntry north;
        north.auth_script = 1;
        north.multi_script = 2;
        north.settle_script = 3;
        builder::PluginFile file;
        file.Add("AgcY", 7, "North", north.bytes())
            .Add("ScrP", 2, "Queue", builder::Script().SetNumeric(0x0001, 2).bytes())
            .Add("ScrP", 3, "Settle", builder::Script().SetNumeric(0x0001, 3).bytes());
        return file.bytes();
    }
    // North settles card type 1 (accounts from "4") and its script settles the batch; South,
    // loaded beside it, settles card type 2 (accounts from "5") and leaves the batch as it was.
    static std::string TwoAgencies() {
        builder::AgencyEntry north, south;
        north.card_type = 1;
        north.range_list = 70;
        north.settle_script = 3;
        south.card_type = 2;
        south.range_list = 80;
        south.options = 0x100;
        south.settle_script = 4;
        builder::IssuerRecord visa, card;
        visa.id = 5;
        visa.card_type = 1;
        card.id = 6;
        card.card_type = 2;
        builder::PluginFile file;
        file.Add("AgcY", 7, "North", north.bytes())
            .Add("Rang", 70, "", builder::RangeList({{7, 5, "4", "4"}}))
            .Add("AgcY", 8, "South", south.bytes())
            .Add("Rang", 80, "", builder::RangeList({{8, 6, "5", "5"}}))
            .Add("Issu", 5, "Visa", visa.bytes())
            .Add("Issu", 6, "Card", card.bytes())
            .Add("ScrP", 3, "Settle", builder::Script().SetNumeric(0x0201, 3).bytes())
            .Add("ScrP", 4, "Settle", builder::Script().SetNumeric(0x0001, 4).bytes());
        return file.bytes();
    }
    void Start(const std::string& plugin = OneAgency()) {
        PluginResources().LoadBytes(plugin);
        ASSERT_EQ(SetupFile().Open(SetupFilePath()), 0);
        ASSERT_TRUE(LoadGlobalOptions());
        SetWord(GlobalOptions(), 14, 7);
        SetupFile().PutResource(GlobalOptions(), "Opts", kGlobalOptionsId, kGlobalOptionsSize,
                                "Global");
        ASSERT_TRUE(LoadSetup());
        E().primaryAgencyNumber = 7;
        station = LocalWorkStation();
        ASSERT_NE(station, nullptr);
        batch = std::make_unique<CBatch>(station, nullptr);
        ASSERT_TRUE(batch->CreateNew(folder.c_str(), nullptr));
        station->AttachBatch(batch.get());
        agency = GetAgency(7);
    }
    void TearDown() override {
        while (CListItem* item = TransactionResponseQueue().PopFirst()) delete item;
        while (CListItem* item = PrintQueue().PopFirst()) delete item;
        if (station != nullptr && batch != nullptr) station->DetachBatch(batch.get());
        batch.reset();
        SetupFile().Close();
        EngineFixture::TearDown();
    }
    CTransaction* Sale(double amount, std::int16_t status, const char* response,
                       const char* account = "4111111111111111") {
        auto* t = new CTransaction(station, batch.get());
        t->SetText(txn::kAccount, txn::kAccountSlot, account, std::strlen(account));
        t->SetText(txn::kExpiry, txn::kExpirySlot, "1227", 4);
        t->SetAmount(txn::kLineAmount, amount);
        EXPECT_TRUE(t->CompleteEntry());
        t->ResolveIssuer();
        t->SetField16(txn::kStatus, status);
        t->SetText(txn::kResponse, txn::kResponseSlot, response, std::strlen(response));
        return t;
    }
    std::vector<CTransaction*> Posted() {
        std::vector<CTransaction*> out;
        for (CListItem* i = TransactionResponseQueue().First(); i != nullptr; i = i->next)
            out.push_back(static_cast<CTransaction*>(static_cast<CStoredItem*>(i)));
        return out;
    }

    LogHost logHost;
    CWorkStation* station = nullptr;
    std::unique_ptr<CBatch> batch;
    CAgency* agency = nullptr;
};

TEST_F(HubRunTest, AFinishedTransactionIsSavedOrLoggedAndAlwaysPosted) {
    Start();
    station->printerRecord[452] = 1;
    ServerSettings()[114] = 1;
    CTransaction* approved = Sale(12.34, kStatusApproved, "");
    CTransaction* declined = Sale(5.02, 2, "NO SUCH CARD");
    line().FinishTransaction(approved);
    line().FinishTransaction(declined);

    EXPECT_EQ(Posted(), (std::vector<CTransaction*>{approved, declined}));
    EXPECT_EQ(Text(approved->record + txn::kResponse), "Approved") << "the status name";
    EXPECT_EQ(approved->Field16(txn::kItemNumber), 1);
    EXPECT_EQ(batch->ItemCount(), 1) << "only the approved one is saved";
    EXPECT_EQ(PrintQueue().Count(), 1);
    EXPECT_EQ(logHost.lines,
              (std::vector<std::string>{"Transaction failed --", "Status-Declined  NO SUCH CARD"}));

    // Printing off and the hub's failed-transaction log off: neither a copy nor a line.
    station->printerRecord[452] = 0;
    ServerSettings()[114] = 0;
    logHost.lines.clear();
    line().FinishTransaction(Sale(1.00, kStatusApproved, "OK"));
    line().FinishTransaction(Sale(5.02, 2, "NO"));
    EXPECT_EQ(PrintQueue().Count(), 1);
    EXPECT_TRUE(logHost.lines.empty());
    EXPECT_EQ(Posted().size(), 4u);
}

TEST_F(HubRunTest, ALineThatDoesNotOpenAbortsTheQueuedTransactionsInTheHub) {
    struct DeadLine : ScriptedLine {
        bool Open() override { return false; }
    };
    linePtr = std::make_unique<DeadLine>();
    Start();
    E().engineMode = 1;
    CTransaction* first = Sale(1.00, 0, "");
    CTransaction* second = Sale(2.00, 0, "");
    AddWaitingTransaction(agency, first);
    AddWaitingTransaction(agency, second);

    EXPECT_FALSE(line().ProcessAllAgencies(nullptr));
    EXPECT_EQ(Posted(), (std::vector<CTransaction*>{first, second}));
    for (CTransaction* t : Posted()) {
        EXPECT_EQ(Text(t->record + txn::kResponse), "Connection Aborted");
        EXPECT_EQ(t->Field16(txn::kStatus), kStatusError);
    }
    EXPECT_EQ(agency->queue.Count(), 0);
    EXPECT_EQ(Long(ServerSettings(), 60), 1) << "one more aborted call";
    EXPECT_EQ(logHost.lines, std::vector<std::string>{"Connection Aborted"});
    EXPECT_EQ(Register(2), 0) << "no script ran";
}

TEST_F(HubRunTest, FailedQueuedTransactionsKeep29Characters) {
    Start();
    AddWaitingTransaction(agency, Sale(1.00, 0, ""));
    const std::string text = "The host ended the call before the answer came";
    Byte pstr[256];
    pstr[0] = Byte(text.size());
    std::memcpy(pstr + 1, text.data(), text.size());
    agency->FailAll(pstr);
    ASSERT_EQ(Posted().size(), 1u);
    EXPECT_EQ(Text(Posted()[0]->record + txn::kResponse), text.substr(0, 29));
}

TEST_F(HubRunTest, EachAgencyWithQueuedWorkRunsItsMultiTransactionScript) {
    Start();
    SetWord(agency->commSettings, 8 + 2, 3);  // port 3 for authorizations
    CTransaction* queued = Sale(1.00, 0, "");
    AddWaitingTransaction(agency, queued);
    EXPECT_TRUE(line().ProcessAllAgencies(nullptr));
    EXPECT_EQ(Register(1), 2);
    EXPECT_EQ(line().RunMode(), kRunAgencyQueue);
    EXPECT_EQ(line().LineConfig().port, 3);
    EXPECT_EQ(line().opens, 1);
    EXPECT_EQ(line().BoundWorkStation(), nullptr) << "unbound after the run";
    agency->FailAll(nullptr);
}

TEST_F(HubRunTest, TheSettlementCallCarriesTheZonedSettleValue) {
    Start();
    AddToPair(batch->record, kBatchSettleValue, 1, 17.34);
    // The settlement line's own port gives way to the authorization line's.
    SetWord(agency->commSettings, 266 + 2, 4);
    SetWord(agency->commSettings, 266 + 4, 5);
    SetWord(agency->commSettings, 8 + 2, 2);
    line().Bind(station, agency, batch.get(), nullptr);
    EXPECT_TRUE(line().SettleBatch(batch.get()));
    EXPECT_EQ(Register(1), 3);
    EXPECT_EQ(line().RunMode(), kRunBatch);
    EXPECT_EQ(Text(line().Calls().zonedSettleAmount), "173D");
    EXPECT_EQ(line().LineConfig().baudIndex, 5);
    EXPECT_EQ(line().LineConfig().port, 2);
    EXPECT_EQ(CurrentWorkStation(), station);
    EXPECT_EQ(GetCurrentAgency(), agency);
}

TEST_F(HubRunTest, AgencyByAgencyOnlyTheAgenciesThatEndSettledSettleTheirTransactions) {
    Start(TwoAgencies());
    ASSERT_TRUE(SeveralAgenciesConfigured());
    for (const char* account : {"4111111111111111", "5500000000000004"}) {
        std::unique_ptr<CTransaction> sale(Sale(10.00, kStatusApproved, "OK", account));
        sale->Save();
    }
    ASSERT_EQ(batch->ItemCount(), 2);
    std::vector<int> stages;
    const auto record = [&stages](CBatch*, int stage) {
        stages.push_back(stage);
        return 0;
    };
    EXPECT_TRUE(batch->Settle(&line(), record));
    EXPECT_NE(batch->State(), kBatchStateSettled) << "South did not end settled";
    EXPECT_EQ(stages, (std::vector<int>{1, 3, 1, 3, 2}));
    CTransaction* visa = batch->FirstTransaction();
    CTransaction* other = batch->NextTransaction(visa);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(visa->Field16(txn::kStatus), kStatusSettled);
    EXPECT_EQ(other->Field16(txn::kStatus), kStatusApproved);
    EXPECT_EQ(Register(1), 4) << "South's script ran after North's";
    EXPECT_EQ(GlobalScriptFlags() & kScriptBatchLoop, 0u);
}

TEST_F(HubRunTest, AgencyByAgencyStagesAndABatchWithoutWork) {
    Start(TwoAgencies());
    // No approved transaction: no agency has work, and the batch is settled.
    EXPECT_TRUE(batch->Settle(&line(), {}));
    EXPECT_EQ(batch->State(), kBatchStateSettled);

    TearDown();
    SetUp();
    Start(TwoAgencies());
    std::unique_ptr<CTransaction> sale(Sale(10.00, kStatusApproved, "OK"));
    sale->Save();
    const std::string before(reinterpret_cast<const char*>(batch->record), kBatchRecordSize);
    const std::int32_t recordNumber = batch->recordNumber;
    EXPECT_FALSE(batch->Settle(&line(), [](CBatch*, int stage) { return stage == 1 ? 1 : 0; }));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(batch->record), kBatchRecordSize), before)
        << "cancelled: the batch is restored";
    EXPECT_EQ(batch->recordNumber, recordNumber);
    EXPECT_EQ(line().opens, 0);

    // Stage 1 answered 2 skips the agency: nothing settled, no end stage for a single one.
    std::vector<int> stages;
    EXPECT_TRUE(batch->Settle(&line(), [&stages](CBatch*, int stage) {
        stages.push_back(stage);
        return stage == 1 ? 2 : 0;
    }));
    EXPECT_EQ(stages, (std::vector<int>{1, 2}));
    EXPECT_NE(batch->State(), kBatchStateSettled);
    EXPECT_EQ(batch->FirstTransaction()->Field16(txn::kStatus), kStatusApproved);
}

TEST_F(HubRunTest, ASingleAgencySettlesThroughItsScript) {
    Start();
    std::unique_ptr<CTransaction> sale(Sale(17.34, kStatusApproved, "OK"));
    sale->Save();
    std::vector<int> stages;
    EXPECT_TRUE(batch->Settle(&line(), [&stages](CBatch*, int stage) {
        stages.push_back(stage);
        return 0;
    }));
    EXPECT_EQ(stages, (std::vector<int>{0, 2}));
    EXPECT_EQ(Register(1), 3);
    EXPECT_EQ(Text(line().Calls().zonedSettleAmount), "173D");
    EXPECT_EQ(station->CurrentTransaction(), batch->FirstTransaction());

    stages.clear();
    EXPECT_FALSE(batch->Settle(&line(), [&stages](CBatch*, int stage) {
        stages.push_back(stage);
        return 1;
    })) << "stage 0 refused";
    EXPECT_EQ(stages, std::vector<int>{0});
    EXPECT_FALSE(batch->Settle(nullptr, {})) << "the host makes no line";
}

}  // namespace
}  // namespace orlen::testing
