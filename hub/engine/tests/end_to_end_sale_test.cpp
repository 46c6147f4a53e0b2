// A keyed sale through the sample plug-in from Setup.orl to the finished transaction, on a line
// whose far end answers as the scripted host does.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "agency/agency.h"
#include "base/buffers.h"
#include "packet/items.h"
#include "plugin_builder/sample.h"
#include "plugins/plugin_tables.h"
#include "setup/batch.h"
#include "setup/records.h"
#include "setup/setup_file.h"
#include "setup/workstation.h"
#include "tests/script_fixture.h"
#include "transaction/transaction.h"

namespace orlen::testing {
namespace {

std::string Framed(const std::string& text, bool spoiled = false) {
    Byte check = 0;
    for (char c : text + "\x03") check ^= static_cast<Byte>(c);
    return "\x02" + text + "\x03" + std::string(1, static_cast<char>(check ^ (spoiled ? 1 : 0)));
}

std::string Text(const CTransaction& t, std::size_t offset) {
    return std::string(reinterpret_cast<const char*>(t.record + offset + 1), t.record[offset]);
}

class SaleTest : public EngineFixture {
  protected:
    // The engine as the driver starts it: the plug-in loaded, the primary agency in the global
    // options, Setup.orl loaded, the station working in a batch of the program folder.
    void Start(const std::string& plugin, int primary = builder::kSampleAgency) {
        PluginResources().LoadBytes(plugin);
        ASSERT_EQ(SetupFile().Open(SetupFilePath()), 0);
        ASSERT_TRUE(LoadGlobalOptions());
        SetWord(GlobalOptions(), 14, primary);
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
        sale.reset();
        if (station != nullptr && batch != nullptr) station->DetachBatch(batch.get());
        batch.reset();
        SetupFile().Close();
        EngineFixture::TearDown();
    }
    CTransaction& Sale(const char* account, const char* expiry, double amount) {
        sale = std::make_unique<CTransaction>(station, batch.get());
        sale->SetText(txn::kAccount, txn::kAccountSlot, account, std::strlen(account));
        sale->SetText(txn::kExpiry, txn::kExpirySlot, expiry, std::strlen(expiry));
        sale->SetAmount(txn::kLineAmount, amount);
        EXPECT_TRUE(sale->CompleteEntry());
        return *sale;
    }

    CWorkStation* station = nullptr;
    std::unique_ptr<CBatch> batch;
    std::unique_ptr<CTransaction> sale;
};

const std::string kRequest = Framed(
    "4111111111111111\x1c"
    "1227\x1c"
    "1234");
const std::string kApproved = Framed(
    "APPROVED\x1c"
    "123456");

TEST_F(SaleTest, TheHostApprovesTheSamplePluginsRequest) {
    Start(builder::SamplePlugin());
    CTransaction& t = Sale("4111111111111111", "1227", 12.34);
    line().replies = {kApproved};
    EXPECT_TRUE(line().AuthorizeTransaction(&t));
    EXPECT_EQ(line().writes, std::vector<std::string>{kRequest});
    EXPECT_EQ(t.Field16(txn::kStatus), 1);
    EXPECT_EQ(Text(t, txn::kResponse), "APPROVED");
    EXPECT_EQ(Text(t, txn::kApprovalCode), "123456");
    EXPECT_EQ(t.Field16(txn::kItemNumber), 1);
    EXPECT_EQ(line().opens, 1);
    EXPECT_EQ(line().closes, 1);
    EXPECT_EQ(batch->ItemCount(), 1) << "the approved sale was saved in its batch";
    EXPECT_EQ(station->context[kContextRegisters], nullptr) << "unbound after the run";
}

TEST_F(SaleTest, SpoiledOrMissingAnswersEndTheCallAfterTheErrorLimit) {
    for (const bool silent : {false, true}) {
        SCOPED_TRACE(silent ? "silence" : "spoiled answers");
        TearDown();
        SetUp();
        Start(builder::SamplePlugin());
        CTransaction& t = Sale("4111111111111111", "1227", 12.34);
        if (!silent)
            line().replies = {Framed("APPROVED\x1c"
                                     "123456",
                                     true),
                              Framed("APPROVED\x1c"
                                     "123456",
                                     true),
                              Framed("APPROVED\x1c"
                                     "123456",
                                     true),
                              kApproved};
        EXPECT_FALSE(line().AuthorizeTransaction(&t)) << "the call was stopped";
        EXPECT_EQ(line().writes, std::vector<std::string>(3, kRequest));
        EXPECT_EQ(host.LastText(), "Too many transmit errors.");
        EXPECT_EQ(t.Field16(txn::kStatus), 0);
        EXPECT_EQ(Text(t, txn::kResponse), "Pending ");
        EXPECT_EQ(batch->ItemCount(), 0);
    }
}

// A plug-in whose authorization script only simulates one; its default issuer has the card type.
std::string DemoPlugin(int cardType) {
    builder::AgencyEntry north;
    north.auth_script = 1;
    builder::IssuerRecord other;
    other.id = 5;
    other.card_type = cardType;
    builder::PluginFile file;
    file.Add("AgcY", 7, "North", north.bytes())
        .Add("Issu", 5, "Other", other.bytes())
        .Add("ScrP", 1, "Demo", builder::Script().DummyAuth().Exit().bytes());
    return file.bytes();
}

TEST_F(SaleTest, DummyAuthDecidesByTheCents) {
    Start(DemoPlugin(8));
    SetWord(batch->record, kBatchNumber, 45);

    CTransaction& held = Sale("5500000000000004", "1227", 10.05);
    line().AuthorizeTransaction(&held);
    EXPECT_EQ(held.Field16(txn::kStatus), 7);
    EXPECT_EQ(Text(held, txn::kResponse), "Hold/Call");
    EXPECT_EQ(Text(held, txn::kApprovalCode), "");

    batch->SetNextItemNumber(3);
    CTransaction& approved = Sale("5500000000000004", "1227", 10.06);
    line().AuthorizeTransaction(&approved);
    EXPECT_EQ(approved.Field16(txn::kStatus), 1);
    EXPECT_EQ(approved.Field16(txn::kItemNumber), 3);
    EXPECT_EQ(Text(approved, txn::kApprovalCode), "Demo34");
    EXPECT_EQ(Text(approved, txn::kResponse), "Approved");
    EXPECT_EQ(Text(approved, txn::kApprovalDate), Text(approved, txn::kStampDate));
    EXPECT_EQ(line().opens, 2) << "no packet, but the line is opened for each run";
}

TEST_F(SaleTest, DummyAuthLeavesDemoOutForCardTypeThree) {
    Start(DemoPlugin(3));
    SetWord(batch->record, kBatchNumber, 45);
    batch->SetNextItemNumber(3);
    CTransaction& approved = Sale("371449635398431", "1227", 10.06);
    line().AuthorizeTransaction(&approved);
    EXPECT_EQ(Text(approved, txn::kApprovalCode), "34");
}

TEST_F(SaleTest, AMaskedAccountIsMaskedInTheLogAndReceiptsArePrinted) {
    Start(builder::SamplePlugin());
    station->printerRecord[452] = 1;
    SetWord(station->printerRecord, 20, 2);
    CTransaction& t = Sale("4111111111111111", "1227", 12.34);
    t.record[txn::kFlags] |= txn::kFlagMasked;
    line().replies = {kApproved};
    EXPECT_TRUE(line().AuthorizeTransaction(&t));
    EXPECT_EQ(line().masked, std::vector<bool>{true});
    EXPECT_EQ(host.receipts, 2);
}

struct HubLogHost : RecordingHost {
    void AppendLogLine(const Byte* text) override {
        // After the stamp "MM/DD HH:MM:SS ", without the line end.
        std::string line(reinterpret_cast<const char*>(text + 1), text[0]);
        lines.push_back(line.substr(15, line.find_last_not_of("\r\n") + 1 - 15));
    }
    std::vector<std::string> lines;
};

TEST_F(SaleTest, TheMultiTransactionScriptSendsEachQueuedSaleOnOneCall) {
    HubLogHost hub;
    SetHost(&hub);
    E().engineMode = 1;
    Start(builder::SamplePlugin());
    station->printerRecord[452] = 1;
    ServerSettings()[114] = 1;
    CAgency* north = FindAgency(builder::kSampleAgency);
    ASSERT_NE(north, nullptr);
    for (const double amount : {12.34, 5.00}) {
        auto* t = new CTransaction(station, batch.get());
        t->SetText(txn::kAccount, txn::kAccountSlot, "4111111111111111", 16);
        t->SetText(txn::kExpiry, txn::kExpirySlot, "1227", 4);
        t->SetAmount(txn::kLineAmount, amount);
        ASSERT_TRUE(t->CompleteEntry());
        AddWaitingTransaction(north, t);
    }
    line().replies = {kApproved, Framed("NO FUNDS\x1c")};
    // Nothing more will be queued: the call ends once the queue is empty.
    line().stopWord = 1;
    EXPECT_TRUE(line().ProcessAllAgencies(nullptr));

    const std::string second = Framed(
        "4111111111111111\x1c"
        "1227\x1c"
        "500");
    EXPECT_EQ(line().writes, (std::vector<std::string>{kRequest, second}));
    EXPECT_EQ(line().opens, 1);
    ASSERT_EQ(TransactionResponseQueue().Count(), 2);
    std::vector<std::unique_ptr<CTransaction>> posted;
    while (CListItem* item = TransactionResponseQueue().PopFirst())
        posted.emplace_back(static_cast<CTransaction*>(static_cast<CStoredItem*>(item)));
    EXPECT_EQ(posted[0]->Field16(txn::kStatus), kStatusApproved);
    EXPECT_EQ(posted[0]->Field16(txn::kItemNumber), 1);
    EXPECT_EQ(posted[1]->Field16(txn::kStatus), kStatusDeclined);
    EXPECT_EQ(Text(*posted[1], txn::kResponse), "NO FUNDS");
    EXPECT_EQ(batch->ItemCount(), 1) << "only the approved sale is saved";
    EXPECT_EQ(PrintQueue().Count(), 1);
    EXPECT_EQ(hub.lines, (std::vector<std::string>{"Transaction failed --",
                                                  "Status-Declined  NO FUNDS"}));
    PrintQueue().Clear();
    SetHost(&host);  // `hub` ends with the test
}

}  // namespace
}  // namespace orlen::testing
