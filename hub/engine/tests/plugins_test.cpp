#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "agency/agency.h"
#include "base/buffers.h"
#include "base/platform.h"
#include "base/pstring.h"
#include "base_fixture.h"
#include "plugin_builder/plugin_builder.h"
#include "plugin_builder/sample.h"
#include "plugins/plugin_tables.h"
#include "setup/batch.h"
#include "setup/records.h"
#include "setup/setup_file.h"
#include "setup/workstation.h"
#include "shared/plugin_file.h"
#include "transaction/transaction.h"
#include "transaction/transaction_record.h"

namespace orlen {
namespace {

namespace b = builder;
using testing::EngineTest;
using testing::P;
using testing::S;

// Plug-in resources handed straight to the program's table.
class PluginTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        FreePluginResources();
        ASSERT_EQ(SetupFile().Open(SetupFilePath()), 0);
    }
    void TearDown() override {
        EngineTest::TearDown();
        FreePluginResources();
    }
    void Load(const b::PluginFile& file) { PluginResources().LoadBytes(file.bytes()); }
    // A setup file that holds only the global options with the primary agency, closed.
    void GlobalOptionsWithPrimary(int agency) {
        Byte options[kGlobalOptionsSize];
        DefaultGlobalOptions(options);
        SetWord(options, 14, agency);
        SetupFile().PutResource(options, "Opts", 1, kGlobalOptionsSize, "Global");
        SetupFile().Close();
    }
    static std::string Agency(int options, int rangeList, int cardType = 0) {
        b::AgencyEntry entry;
        entry.options = options;
        entry.range_list = rangeList;
        entry.card_type = cardType;
        return entry.bytes();
    }
};

TEST_F(PluginTest, AnotherAgencysRangeIsFoundBeforeThePrimaryOnes) {
    b::PluginFile file;
    file.Add("AgcY", 7, "North", Agency(0, 70))
        .Add("Rang", 70, "", b::RangeList({{7, 5, "4", "4"}}))
        .Add("AgcY", 8, "South", Agency(0x100, 80))
        .Add("Rang", 80, "", b::RangeList({{8, 6, "411111", "411199"}}))
        .Add("AgcY", 9, "Alone", Agency(0, 90))  // bit 8 clear: not merged
        .Add("Rang", 90, "", b::RangeList({{9, 7, "0", "9"}}));
    Load(file);
    E().primaryAgencyNumber = 7;
    BuildCardRangeTable();
    EXPECT_TRUE(OtherAgencyRangesMerged());
    ASSERT_EQ(CardRangeTable().size(), 2u);
    const CardRange* range = FindCardRange(P("4111111111111111"));
    ASSERT_NE(range, nullptr);
    EXPECT_EQ(range->agency, 8);
    range = FindCardRange(P("4222222222222222"));
    ASSERT_NE(range, nullptr);
    EXPECT_EQ(range->agency, 7);
    EXPECT_EQ(FindCardRange(P("5500000000000004")), nullptr);
    EXPECT_EQ(FindCardRange(P("3")), nullptr);

    E().primaryAgencyNumber = 31600;  // stands alone: only its own ranges
    file.Add("AgcY", 31600, "Solo", Agency(0, 90));
    FreePluginResources();
    Load(file);
    BuildCardRangeTable();
    EXPECT_FALSE(OtherAgencyRangesMerged());
    ASSERT_EQ(CardRangeTable().size(), 1u);
    EXPECT_EQ(CardRangeTable()[0].agency, 9);
}

TEST_F(PluginTest, ARangeListEndsAtAnEmptyOrZeroLowPrefixAndAtItsResource) {
    const std::string list = b::RangeList(
        {{7, 5, "4", "4"}, {7, 5, "51", "55"}, {7, 5, "000000", "999999"}, {7, 5, "6", "6"}});
    b::PluginFile file;
    file.Add("AgcY", 7, "North", Agency(0, 70)).Add("Rang", 70, "", list);
    Load(file);
    E().primaryAgencyNumber = 7;
    BuildCardRangeTable();
    EXPECT_EQ(CardRangeTable().size(), 2u);

    // A count that claims more than the resource holds stops at its end.
    std::string cut = b::RangeList({{7, 5, "4", "4"}, {7, 5, "51", "55"}});
    cut[0] = 9;
    FreePluginResources();
    b::PluginFile second;
    second.Add("AgcY", 7, "North", Agency(0, 70)).Add("Rang", 70, "", cut);
    Load(second);
    BuildCardRangeTable();
    EXPECT_EQ(CardRangeTable().size(), 2u);
}

TEST_F(PluginTest, TheTableGrowsPastFifty) {
    std::vector<b::CardRange> ranges;
    for (int i = 0; i < 60; ++i) {
        const std::string prefix = std::to_string(100000 + i);
        ranges.push_back({7, 5, prefix, prefix});
    }
    b::PluginFile file;
    file.Add("AgcY", 7, "North", Agency(0, 70)).Add("Rang", 70, "", b::RangeList(ranges));
    Load(file);
    E().primaryAgencyNumber = 7;
    BuildCardRangeTable();
    EXPECT_EQ(CardRangeTable().size(), 60u);
    ASSERT_NE(FindCardRange(P("1000591234")), nullptr);
}

TEST_F(PluginTest, IssuersFallBackToIssuerFiveAndCarryTheirId) {
    b::IssuerRecord five;
    five.card_type = 2;
    b::IssuerRecord twelve;
    twelve.card_type = 4;
    b::PluginFile file;
    file.Add("Issu", 5, "Default", five.bytes())
        .Add("Issu", 12, "Visa", twelve.bytes().substr(0, 6));
    Load(file);
    int size = 0;
    const Byte* issuer = LoadIssuer(12, &size);
    ASSERT_NE(issuer, nullptr);
    EXPECT_EQ(size, 24);  // a short record reads as zero past its end
    EXPECT_EQ(Word(issuer, 2), 4);
    EXPECT_EQ(Word(issuer, 14), 12);
    EXPECT_EQ(Word(issuer, 16), 0);
    issuer = LoadIssuer(40);
    EXPECT_EQ(Word(issuer, 2), 2);
    EXPECT_EQ(Word(issuer, 14), 40);
    FreePluginResources();
    EXPECT_EQ(LoadIssuer(41), nullptr);
}

TEST_F(PluginTest, AMissingPrimaryAgencyFallsBackToAgencyOneOrEndsTheProgram) {
    class Ending : public Host {
      public:
        void ProgramEnd(int code) override { ended = code; }
        int ended = -1;
    } host;
    SetHost(&host);
    ASSERT_TRUE(LoadGlobalOptions());
    b::PluginFile file;
    file.Add("AgcY", 1, "Demo", Agency(0, 0));
    Load(file);
    E().primaryAgencyNumber = 7;
    EXPECT_TRUE(CheckPrimaryAgency());
    EXPECT_EQ(E().primaryAgencyNumber, 1);
    std::int32_t size = 0;
    EXPECT_EQ(Word(SetupFile().GetResource("Opts", 1, &size), 14), 1);  // the saved setting too
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Acknowledge");
    EXPECT_EQ(boxes[0].text.rfind("Your network plugin is missing or damaged.", 0), 0u);
    EXPECT_EQ(host.ended, -1);

    FreePluginResources();
    EXPECT_FALSE(CheckPrimaryAgency());
    EXPECT_EQ(host.ended, 13);
}

TEST_F(PluginTest, AgenciesLoadWithThePrimaryAndTakeTheirCardTypes) {
    b::PluginFile file;
    b::AgencyEntry north;
    north.settle_script = 0;
    north.debit_issuer = 0;
    b::AgencyEntry amex;
    amex.options = 0x100;
    amex.card_type = 3;
    amex.settle_script = 4;
    amex.debit_issuer = 77;
    b::AgencyEntry idle;  // bit 8 clear: stays out
    idle.settle_script = 8;
    file.Add("AgcY", 7, "North", north.bytes())
        .Add("AgcY", 8, "Amex Net", amex.bytes())
        .Add("AgcY", 9, "Idle", idle.bytes());
    Load(file);
    E().primaryAgencyNumber = 7;
    EXPECT_EQ(GetAgency(99), nullptr);
    EXPECT_EQ(AgencyList().Count(), 0);
    ReloadAgencies();
    ASSERT_EQ(AgencyList().Count(), 2);
    EXPECT_EQ(GetCurrentAgency(), PrimaryAgency());
    Byte name[32];
    GetCurrentAgencyName(name);
    EXPECT_EQ(S(name), "North");
    EXPECT_EQ(CombinedSettlementWord(), 4);
    EXPECT_EQ(DebitIssuerNumber(), 77);
    EXPECT_EQ(AuthorizingAgency(3)->number, 8);
    EXPECT_EQ(AuthorizingAgency(1)->number, 7);
    EXPECT_EQ(SettlingAgency(3)->number, 7);  // no network agency carries the card's settlement
    EXPECT_TRUE(HasAmexAgency());
    EXPECT_NE(FindAgency(8)->commSettings, nullptr);

    E().primaryAgencyNumber = 31600;
    file.Add("AgcY", 31600, "Solo", b::AgencyEntry().bytes());
    FreePluginResources();
    Load(file);
    ReloadAgencies();
    EXPECT_EQ(AgencyList().Count(), 1);
}

TEST_F(PluginTest, AFailedAgencyPostsEveryWaitingTransactionOnce) {
    b::PluginFile file;
    file.Add("AgcY", 7, "North", Agency(0, 0));
    Load(file);
    E().primaryAgencyNumber = 7;
    CAgency* agency = GetAgency(7);
    ASSERT_NE(agency, nullptr);
    auto* first = new CTransaction;
    auto* second = new CTransaction;
    AddWaitingTransaction(agency, first);
    AddWaitingTransaction(agency, second);
    EXPECT_EQ(WaitingTransactionCount(), 2);
    agency->pending[0] = 2;
    EXPECT_EQ(NextAgencyWithWork(nullptr, 1), agency);
    EXPECT_EQ(NextAgencyWithWork(agency, 1), nullptr);
    EXPECT_EQ(NextAgencyWithWork(nullptr, 1), agency);  // a new walk starts afresh
    EXPECT_EQ(NextAgencyWithWork(nullptr, 2), nullptr);

    agency->FailAll(nullptr);
    EXPECT_EQ(WaitingTransactionCount(), 0);
    ASSERT_EQ(TransactionResponseQueue().Count(), 2);
    EXPECT_EQ(TransactionResponseQueue().First(), first);
    for (CTransaction* t : {first, second}) {
        EXPECT_EQ(t->Field16(txn::kStatus), kStatusError);
        EXPECT_EQ(S(t->record + txn::kResponse), "North is down");
    }
    AddWaitingTransaction(agency, new CTransaction);
    ReloadAgencies();  // the old agency goes, failing what still waits
    EXPECT_EQ(TransactionResponseQueue().Count(), 3);
}

TEST_F(PluginTest, ASettlementCopyHoldsOnlyWhatItsAgencySettles) {
    b::AgencyEntry north, amex;
    amex.options = 0x100;
    amex.card_type = 3;
    b::PluginFile file;
    file.Add("AgcY", 7, "North", north.bytes()).Add("AgcY", 8, "Amex", amex.bytes());
    Load(file);
    E().primaryAgencyNumber = 7;
    // No network agency carries the card's own settlement: the primary agency settles every type.
    ReloadAgencies();
    CBatch batch;
    auto pair = [&](std::size_t at, std::int32_t count, double amount) {
        SetLong(batch.record, at, count);
        std::memcpy(batch.record + at + 4, &amount, sizeof amount);
    };
    auto amount = [&](std::size_t at) {
        double v;
        std::memcpy(&v, batch.record + at + 4, sizeof v);
        return v;
    };
    pair(60, 9, 999.0);
    pair(548 + 12 * 1, 2, 30.0);  // card type 1: the primary agency's
    pair(668 + 12 * 1, 2, 35.0);
    pair(788 + 12 * 1, 1, 5.0);
    pair(548 + 12 * 4, 1, 7.0);
    ASSERT_EQ(SettlingAgency(3)->number, 7);
    PrimaryAgency()->LoadSettlementShare(&batch);
    EXPECT_EQ(batch.recordNumber, -2);
    EXPECT_EQ(Long(batch.record, 60), 3);
    EXPECT_DOUBLE_EQ(amount(60), 37.0);
    EXPECT_DOUBLE_EQ(amount(84), 37.0);
    EXPECT_EQ(Long(batch.record, 96), 3);
    EXPECT_DOUBLE_EQ(amount(96), 40.0);
    EXPECT_DOUBLE_EQ(amount(368), 35.0);
    EXPECT_DOUBLE_EQ(amount(380), 5.0);
    FindAgency(8)->LoadSettlementShare(&batch);  // settles nothing here
    EXPECT_EQ(Long(batch.record, 60), 0);
}

TEST_F(PluginTest, BlockCheckSkipsTheStartAndStopsAfterTheEnd) {
    b::AgencyEntry entry;
    entry.block_check = true;
    b::PluginFile file;
    file.Add("AgcY", 7, "North", entry.bytes());
    Load(file);
    E().primaryAgencyNumber = 7;
    ReloadAgencies();
    const Byte text[] = {0x02, 'A', 'B', 0x03, 'Z'};
    EXPECT_EQ(ComputeBlockCheck(text, sizeof text), Byte('A' ^ 'B' ^ 0x03));
    EXPECT_EQ(ComputeBlockCheck(text + 1, 2), Byte('A' ^ 'B'));
    EXPECT_EQ(PrimaryAgency()->entry[kAgencyBlockCheck], 1);
}

TEST_F(PluginTest, DefaultsOfAFreshSetupWithTheSamplePlugin) {
    PluginResources().LoadBytes(b::SamplePlugin());
    GlobalOptionsWithPrimary(b::kSampleAgency);
    E().engineMode = 2;
    ASSERT_TRUE(LoadSetup());
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(E().primaryAgencyNumber, 7);
    SetupFile().Close();

    CSetupFile file;
    ASSERT_EQ(file.Open(SetupFilePath()), 0);
    std::int32_t size = 0;
    const Byte* services = file.GetResource("SerV", 131, &size);
    ASSERT_NE(services, nullptr);
    EXPECT_EQ(size, 468);
    EXPECT_EQ(file.FindEntry(FourCC("SerV"), 131)->name, std::string("Services"));
    EXPECT_EQ(Word(services, 8), 1);
    EXPECT_EQ(Word(services, 10), 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(services + 29), 5), std::string(5, '\1'));
    EXPECT_EQ(services[37], 1);
    EXPECT_EQ(S(services + 161), "/Transact/");
    const Byte* global = file.GetResource("Opts", 1, &size);
    EXPECT_EQ(size, 164);
    EXPECT_EQ(Word(global, 14), 7);
    EXPECT_EQ(Word(global, 48), 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(global + 50), 4), ",\",\"");
    const Byte* comm = file.GetResource("ComM", 1100, &size);
    ASSERT_NE(comm, nullptr);
    EXPECT_EQ(size, 374);
    const int lines[] = {1, 1, 2, 0x0400, 0x4000, 0x3000};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(Word(comm, 8 + 2 * std::size_t(i)), lines[i]);
    EXPECT_NE(file.GetResource("MerC", 135, &size), nullptr);
    EXPECT_NE(file.GetResource("PrtS", 209, &size), nullptr);
    EXPECT_NE(file.GetResource("CarD", 210, &size), nullptr);
    EXPECT_NE(file.GetResource("Opts", 132, &size), nullptr);  // the client's addenda
}

TEST_F(PluginTest, TheFirstStationGetsItsRecordsAndSaveSetupRecordsWritesThem) {
    PluginResources().LoadBytes(b::SamplePlugin());
    GlobalOptionsWithPrimary(b::kSampleAgency);
    ASSERT_TRUE(LoadSetup());
    CWorkStation* station = LocalWorkStation();
    ASSERT_NE(station, nullptr);
    EXPECT_EQ(CurrentWorkStation(), station);
    ASSERT_NE(station->ServicesRecord(), nullptr);
    EXPECT_EQ(station->MerchantId(), 135);
    EXPECT_EQ(station->CommRecord(), GetCommSettings(E().primaryAgencyNumber));
    CStrToPStr("Corner Shop", station->MerchantRecord() + 9);
    SaveSetupRecords();
    SetupFile().Close();
    CSetupFile file;
    ASSERT_EQ(file.Open(SetupFilePath()), 0);
    std::int32_t size = 0;
    EXPECT_EQ(S(file.GetResource("MerC", 135, &size) + 9), "Corner Shop");
    EXPECT_EQ(file.FindEntry(FourCC("MerC"), 135)->name,
              std::string("Merchant Info"));  // same size: in place
}

TEST_F(PluginTest, CardSettingsFollowTheLoadedIssuers) {
    b::IssuerRecord visa;
    visa.card_type = 4;
    visa.deposit = 1;
    b::IssuerRecord debit;
    debit.card_type = 0;  // read as 8, which only a check issuer makes present
    debit.deposit = 0;
    b::PluginFile file;
    file.Add("Issu", 5, "Visa", visa.bytes()).Add("Issu", 6, "Other", debit.bytes());
    Load(file);
    Byte* card = GetCardSettings(210);
    EXPECT_EQ(card[8 + 36 * 4], 1);
    EXPECT_EQ(card[9 + 36 * 4], 1);
    EXPECT_EQ(card[8 + 36 * 8], 0);
    EXPECT_EQ(card[8 + 36 * 1], 0);
    card[7] = 1;  // reconcile: only clear what the issuers do not give
    card[8 + 36 * 4] = 0;
    SetupFile().PutResource(card, "CarD", 210, kCardSettingsSize, "CardInfo");
    card = GetCardSettings(210);
    EXPECT_EQ(card[8 + 36 * 4], 0);
    EXPECT_EQ(card[9 + 36 * 4], 1);
}

}  // namespace
}  // namespace orlen

namespace orlen {
namespace {

class BatchTest : public PluginTest {};

TEST_F(BatchTest, SavedTransactionsAreNumberedAndKeptAsCopies) {
    CWorkStation station;
    CBatch batch(&station, nullptr);
    ASSERT_TRUE(batch.CreateNew(folder.c_str(), nullptr));
    static int calls;
    calls = 0;
    batch.transactionCallback = [](CStoredItem*, std::uint32_t) { ++calls; };
    CTransaction first(&station, &batch), second(&station, &batch);
    first.SetField16(txn::kType, kTypeSale);
    second.SetField16(txn::kType, kTypeSale);
    ASSERT_TRUE(batch.SaveTransaction(&first));
    ASSERT_TRUE(batch.SaveTransaction(&second));
    EXPECT_EQ(first.Field16(txn::kItemNumber), 1);
    EXPECT_EQ(second.Field16(txn::kItemNumber), 2);
    EXPECT_EQ(batch.NextItemNumber(), 3);
    EXPECT_EQ(batch.transactions.Count(), 2);
    EXPECT_EQ(batch.ItemCount(), 2);
    EXPECT_EQ(second.recordNumber, 748);
    ASSERT_NE(first.displayCopy, nullptr);
    EXPECT_NE(first.displayCopy, &first);

    first.SetField16(txn::kStatus, kStatusApproved);
    ASSERT_TRUE(batch.SaveTransaction(&first));  // stored: its copy takes the new record
    EXPECT_EQ(batch.transactions.Count(), 2);
    EXPECT_EQ(first.displayCopy->Field16(txn::kStatus), kStatusApproved);
    EXPECT_EQ(calls, 3);
}

TEST_F(BatchTest, OnlyApprovedTransactionsWithPrintingOnAreQueuedForPrint) {
    CWorkStation station;
    Byte printer[kPrinterSettingsSize] = {};
    station.printerRecord = printer;
    CTransaction transaction(&station, nullptr);
    transaction.SetField16(txn::kStatus, kStatusApproved);
    QueuePrintCopy(&transaction);
    EXPECT_EQ(PrintQueue().Count(), 0);
    printer[452] = 1;
    transaction.SetField16(txn::kStatus, kStatusDeclined);
    QueuePrintCopy(&transaction);
    EXPECT_EQ(PrintQueue().Count(), 0);
    transaction.SetField16(txn::kStatus, kStatusApproved);
    QueuePrintCopy(&transaction);
    ASSERT_EQ(PrintQueue().Count(), 1);
    EXPECT_NE(PrintQueue().First(), &transaction);
    PrintQueue().Clear();  // the copy names this test's station
}

TEST_F(BatchTest, TransactionsCountAtTheirCardTypesAgencies) {
    b::AgencyEntry north;
    b::PluginFile file;
    file.Add("AgcY", 7, "North", north.bytes());
    Load(file);
    E().primaryAgencyNumber = 7;
    ReloadAgencies();
    CTransaction transaction;
    transaction.SetField16(txn::kStatus, kStatusApproved);
    transaction.SetField16(txn::kType, kTypeSale);
    CountTransaction(&transaction, 1);
    EXPECT_EQ(PrimaryAgency()->pending[kStatusApproved], 1);
    EXPECT_EQ(PrimaryAgency()->settleCount, 1);
    transaction.SetField16(txn::kType, kTypeAuthOnly);
    CountTransaction(&transaction, 1);
    EXPECT_EQ(PrimaryAgency()->pending[kStatusApproved], 2);
    EXPECT_EQ(PrimaryAgency()->settleCount, 1);
    ClearSettleCounts();
    EXPECT_EQ(PrimaryAgency()->settleCount, 0);
}

}  // namespace
}  // namespace orlen
