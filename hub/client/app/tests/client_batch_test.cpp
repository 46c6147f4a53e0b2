#include "client_batch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "../../../engine/tests/base_fixture.h"
#include "base/engine_state.h"
#include "base/platform.h"
#include "batch/batch_list.h"
#include "plugin_builder/sample.h"
#include "plugins/plugin_tables.h"
#include "setup/records.h"
#include "setup/setup_file.h"
#include "shared/plugin_file.h"
#include "transaction/transaction.h"
#include "transaction/transaction_record.h"

namespace orlen::testing {
namespace {

class ClientBatchTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        E().engineMode = 2;
        FreePluginResources();
        PluginResources().LoadBytes(builder::SamplePlugin());
        ASSERT_EQ(SetupFile().Open(SetupFilePath()), 0);
        ASSERT_TRUE(LoadGlobalOptions());
        SetWord(GlobalOptions(), 14, builder::kSampleAgency);
        SetupFile().PutResource(GlobalOptions(), "Opts", kGlobalOptionsId, kGlobalOptionsSize,
                                "Global");
        ASSERT_TRUE(LoadSetup()) << (boxes.empty() ? "" : boxes[0].text);
        station = LocalWorkStation();
        ASSERT_NE(station, nullptr);
        SetClientDownloadStarter([this](bool silent) { downloads.push_back(silent); });
        batch = std::make_unique<CClientBatch>(station, &list);
    }
    void TearDown() override {
        SetClientDownloadStarter(nullptr);
        batch.reset();
        SetupFile().Close();
        FreePluginResources();
        EngineTest::TearDown();
    }
    std::unique_ptr<CTransaction> Sale(std::int16_t sequence, double total) {
        auto t = std::make_unique<CTransaction>(station, batch.get());
        const char* account = "4111111111111111";
        t->SetText(txn::kAccount, txn::kAccountSlot, account, std::strlen(account));
        t->ResolveIssuer();
        t->SetField16(txn::kType, kTypeSale);
        t->SetField16(txn::kStatus, kStatusApproved);
        t->SetField16(txn::kSequence, sequence);
        t->SetAmount(txn::kTotal, total);
        t->SetAmount(txn::kLineAmount, total);
        return t;
    }

    CWorkStation* station = nullptr;
    CBatchList list;
    std::unique_ptr<CClientBatch> batch;
    std::vector<bool> downloads;
};

TEST_F(ClientBatchTest, AnAppendedTransactionIsStoredUnderItsSequenceInMemoryOnly) {
    auto sale = Sale(17, 12.34);
    CTransaction* kept = batch->AddTransaction(sale.get());
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(sale->recordNumber, 17);
    EXPECT_EQ(kept->recordNumber, 17);
    EXPECT_EQ(batch->FindBySequence(17), kept);
    EXPECT_EQ(PairCount(batch->record, kBatchAllItems), 1);
    EXPECT_FALSE(batch->IsFileOpen());
    EXPECT_TRUE(boxes.empty()) << boxes[0].text;
}

TEST_F(ClientBatchTest, UpdatesGoToTheTransactionOfTheSameSequenceOrChangeNothing) {
    auto sale = Sale(3, 10.00);
    CTransaction* kept = batch->AddTransaction(sale.get());
    ASSERT_NE(kept, nullptr);
    static int changes;
    changes = 0;
    kept->changeCallback = [](CStoredItem*, std::uint32_t) { ++changes; };
    Byte before[kBatchRecordSize];
    std::memcpy(before, batch->record, sizeof before);

    auto stranger = Sale(4, 99.00);
    EXPECT_EQ(batch->UpdateTransaction(stranger.get()), nullptr);
    EXPECT_EQ(std::memcmp(before, batch->record, sizeof before), 0) << "no totals moved";

    auto changed = Sale(3, 25.50);
    changed->recordNumber = 3;
    EXPECT_EQ(batch->UpdateTransaction(changed.get()), kept);
    EXPECT_DOUBLE_EQ(kept->Amount(txn::kTotal), 25.50);
    EXPECT_EQ(PairCount(batch->record, kBatchAllItems), 1);
    double total = 0;
    std::memcpy(&total, batch->record + kBatchAllItems + 4, sizeof total);
    EXPECT_DOUBLE_EQ(total, 25.50);
    EXPECT_EQ(changes, 1);
}

TEST_F(ClientBatchTest, OnlyTheFirstLoadStartsADownload) {
    EXPECT_TRUE(batch->Load());
    EXPECT_TRUE(batch->Load());
    EXPECT_EQ(downloads, std::vector<bool>{false});
    // A new object for the station downloads again.
    CClientBatch next(station, &list);
    EXPECT_TRUE(next.Load());
    EXPECT_EQ(downloads.size(), 2u);
}

TEST_F(ClientBatchTest, ClosingFreesTheTransactionsAndTheBatchStays) {
    auto sale = Sale(1, 1.00);
    ASSERT_NE(batch->AddTransaction(sale.get()), nullptr);
    batch->CloseFile();
    EXPECT_EQ(batch->FirstTransaction(), nullptr);
    EXPECT_EQ(batch->FindBySequence(1), nullptr);
}

TEST(ClientStation, IsNamedByItsAddressAndIsAMerchantAccount) {
    CWorkStationLink station;
    Byte name[64];
    const Byte address[4] = {10, 0, 0, 7};
    std::memcpy(station.identity, address, 4);
    station.GetName(name);
    EXPECT_EQ(S(name), "10.0.0.7");
    std::strcpy(reinterpret_cast<char*>(station.identity + 4), "Front");
    station.GetName(name);
    EXPECT_EQ(S(name), "Front");
    EXPECT_TRUE(station.IsMerchantAccount());
}

}  // namespace
}  // namespace orlen::testing
