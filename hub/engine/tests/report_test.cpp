// Receipts, batch reports and batch-list reports laid out from the plug-in's templates and drawn
// through the host, and the receipt on a serial printer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/platform.h"
#include "host.h"
#include "line/connection.h"
#include "plugin_builder/plugin_builder.h"
#include "report/print_report.h"
#include "setup/batch.h"
#include "setup/records.h"
#include "setup/workstation.h"
#include "shared/plugin_file.h"
#include "tests/base_fixture.h"
#include "transaction/transaction.h"
#include "win32/clock.h"

namespace orlen::testing {
namespace {

namespace b = orlen::builder;

constexpr int kLabelItem = 0x000B, kAmountItem = 0x0508;

// A line that keeps what is written to it and opens at once.
class PrinterLine : public CConnection {
  public:
    explicit PrinterLine(std::string& out) : out_(out) {}
    bool Open() override { return open_ = true; }
    void Close() override { open_ = false; }
    void WaitTicks(std::int32_t, const KeepWaiting&) override {}
    void Write(const std::uint8_t* data, std::int32_t length, int, bool) override {
        out_.append(reinterpret_cast<const char*>(data), std::size_t(length));
    }

  private:
    std::string& out_;
};

class DrawingHost : public Host {
  public:
    void DrawTextBox(const Byte* text, int length, const std::int16_t* rect, int) override {
        std::string line(reinterpret_cast<const char*>(text), std::size_t(length));
        line.erase(0, line.find_first_not_of(' '));
        line.erase(line.find_last_not_of(' ') + 1);
        drawn.push_back(line);
        tops.push_back(rect[1]);
    }
    CBatch* NextListedBatch(int advance) override {
        if (advance == 0)
            at = 0;
        else
            ++at;
        return at < listed.size() ? listed[at] : nullptr;
    }
    CConnection* MakeLine() override { return new PrinterLine(printed); }
    std::vector<std::string> drawn;
    std::vector<int> tops;
    std::vector<CBatch*> listed;
    std::size_t at = 0;
    std::string printed;
};

class ReportTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        SetHost(&host);
        std::vector<std::string> labels(15);
        labels[13] = "Total";
        labels[10] = "Subtotal";
        b::PackTemplate amount;
        amount.Text(kLabelItem).Literal(" ").Text(kAmountItem).End();
        b::PluginFile file;
        file.Add("STR#", 204, "Labels", b::StringList(labels))
            .Add("PacK", 1400, "", b::PackTemplate().Literal("RECEIPT").End().bytes())
            .Add("PacK", 1410, "", amount.bytes())
            .Add("PacK", 1210, "", amount.bytes())
            .Add("PacK", 1420, "", b::PackTemplate().Literal("THANK YOU").End().bytes())
            .Add("PacK", 1200, "", b::PackTemplate().Literal("A\rB\nC").End().bytes());
        PluginResources().LoadBytes(file.bytes());
        station.printerRecord = printer;
        printer[286] = 5;
        std::memcpy(printer + 287, "Bye!!", 5);
    }
    void TearDown() override {
        FreePluginResources();
        EngineTest::TearDown();
    }

    DrawingHost host;
    CWorkStation station;
    Byte printer[kPrinterSettingsSize] = {};
    ReportRect rect{0, 0, 600, 800};
};

TEST_F(ReportTest, LayoutsByKind) {
    CPrintReport report(&station);
    const std::vector<std::vector<std::int16_t>> expected = {{0, 0, 0, 0, 0},
                                                             {1100, 1110, 1120, 1130, 0},
                                                             {1140, 1150, 1160, 1170, 0},
                                                             {1300, 1310, 1320, 1330, 0}};
    for (int kind = 0; kind < 4; ++kind) {
        std::int16_t layout[5] = {9, 9, 9, 9, 9};
        report.GetLayout(kind, layout);
        EXPECT_EQ(std::vector<std::int16_t>(layout, layout + 5), expected[std::size_t(kind)])
            << kind;
    }
}

TEST_F(ReportTest, AReceiptWithOnlyATotalPrintsItsSequencesTotalAndClosingText) {
    CTransaction sale;
    sale.SetAmount(txn::kTotal, 12.34);
    CReceiptReport receipt(&station, nullptr, &sale);
    EXPECT_FALSE(receipt.PrintItem(1, 1, rect, 10, 0));
    EXPECT_EQ(host.drawn,
              (std::vector<std::string>{"RECEIPT", "Total 12.34", "Bye!!", "THANK YOU"}));
    // The line feed before the closing text leaves a line free.
    ASSERT_EQ(host.tops.size(), 4u);
    EXPECT_EQ(host.tops[2] - host.tops[1], 20);

    host.drawn.clear();
    sale.SetAmount(txn::kLineAmount, 10.00);
    sale.SetText(txn::kLineDescription, txn::kLineDescriptionSlot, "Pens", 4);
    sale.SetAmount(txn::kSubtotal, 10.00);
    CReceiptReport full(&station, nullptr, &sale);
    full.PrintItem(1, 1, rect, 10, 0);
    EXPECT_EQ(host.drawn, (std::vector<std::string>{"RECEIPT", "Pens 10.00", "Subtotal 10.00",
                                                    "Total 12.34", "Bye!!", "THANK YOU"}));
}

TEST_F(ReportTest, TheSerialPrinterGetsACrAsLfCrAndNoLoneLf) {
    CTransaction sale;
    sale.SetAmount(txn::kTotal, 1.00);
    CReceiptReport receipt(&station, nullptr, &sale);
    ASSERT_TRUE(receipt.PrintToSerialPrinter());
    EXPECT_EQ(host.printed.substr(0, 7), "A\n\rBC\n\r");
    for (std::size_t i = 0; i < host.printed.size(); ++i) {
        if (host.printed[i] == '\n') {
            ASSERT_LT(i + 1, host.printed.size());
            EXPECT_EQ(host.printed[i + 1], '\r') << i;
        }
    }
    EXPECT_NE(host.printed.find("Total 1.00\n\r"), std::string::npos);
    EXPECT_NE(host.printed.find("Bye!!\n\r"), std::string::npos);
}

TEST_F(ReportTest, TheBatchListSkipsDeletedBatchesAndLinesUpItsColumns) {
    win32::clock::use_manual({1997, 12, 17, 10, 0, 0, 0});
    CBatch deleted, settled, open;
    SetWord(deleted.record, kBatchNumber, 11);
    SetWord(deleted.record, kBatchState, kBatchStateDelete);
    SetWord(settled.record, kBatchNumber, 12);
    SetWord(settled.record, kBatchState, kBatchStateSettled);
    SetLong(settled.record, kBatchOpenTime, std::int32_t(TimeNow()));
    AddToPair(settled.record, kBatchAllItems, 2, 17.34);
    AddToPair(settled.record, kBatchSettleValue, 2, 17.34);
    SetWord(open.record, kBatchNumber, 13);
    SetWord(open.record, kBatchState, kBatchStatePending);
    host.listed = {&deleted, &settled, &deleted, &open};
    CBatchListReport report(&station);
    EXPECT_TRUE(report.PrintItem(1, 1, rect, 10, 0));
    EXPECT_FALSE(report.PrintItem(1, 1, rect, 10, 0));
    ASSERT_EQ(host.drawn.size(), 2u);
    const std::string line = CBatchListReport::BatchLine(settled);
    EXPECT_EQ(line.size(), 80u);
    EXPECT_EQ(line.substr(0, 19), " 12 Settled12/17/97");
    EXPECT_EQ(line.substr(50, 14), "    2    17.34");
    EXPECT_EQ(line.substr(65, 10), "     17.34");
    EXPECT_EQ(host.drawn[1].substr(0, 10), "13 Pending");
}

TEST_F(ReportTest, DetailPrintingTitlesItsColumnsAndPrintsEachCardTypeOfTheBatch) {
    std::vector<std::string> names(9);
    names[1] = "Visa";
    names[3] = "Amex";
    b::PluginFile file;
    file.Add("STR#", 719, "Card types", b::StringList(names))
        .Add("PacK", 1900, "", b::PackTemplate().Literal("Card  Count  Amount").End().bytes());
    PluginResources().LoadBytes(file.bytes());
    CBatch batch;
    // Visa: two sales of 20.00 and a return of 5.00, of which 10.00 is not settled yet; Amex
    // fully settled; MasterCard none.
    const std::size_t visa = 1 * kBatchPairSize, amex = 3 * kBatchPairSize;
    AddToPair(batch.record, kBatchByCardType + visa, 3, 35.00);
    AddToPair(batch.record, kBatchCardSales + visa, 2, 40.00);
    AddToPair(batch.record, kBatchCardReturns + visa, 1, 5.00);
    AddToPair(batch.record, kBatchUnsettled + visa, 1, 10.00);
    AddToPair(batch.record, kBatchByCardType + amex, 1, 7.50);
    AddToPair(batch.record, kBatchCardSales + amex, 1, 7.50);
    CBatchReport report(&station, &batch, true);
    EXPECT_FALSE(report.FirstExtraSection(1, 1, rect, 10));
    int section = 1;
    while (report.SecondExtraSection(1, section, rect, 10)) ++section;
    EXPECT_EQ(section, 22);
    const std::vector<std::string> expected = {
        "Card  Count  Amount",
        // The name from column 1, count and amount from 13, settled to 38, difference to 50.
        "Visa            3    35.00       25.00      -10.00",
        "Amex            1     7.50        7.50        0.00",
    };
    EXPECT_EQ(host.drawn, expected);
    EXPECT_EQ(CBatchReport::CardTypeLine(batch, 1).size(), 70u);
    EXPECT_EQ(CBatchReport::CardTypeLine(batch, 2), "");
    // In a settled batch all of it is settled.
    SetWord(batch.record, kBatchState, kBatchStateSettled);
    EXPECT_EQ(CBatchReport::CardTypeLine(batch, 1).substr(26),
              "       35.00        0.00                    ");
    // Without detail printing neither section prints.
    host.drawn.clear();
    CBatchReport plain(&station, &batch, false);
    EXPECT_FALSE(plain.FirstExtraSection(1, 1, rect, 10));
    EXPECT_FALSE(plain.SecondExtraSection(1, 15, rect, 10));
    EXPECT_TRUE(host.drawn.empty());
}

TEST_F(ReportTest, AResultTextNamesTheErrorTheAddressCheckOrTheResponse) {
    struct Case {
        std::int16_t status;
        const char* response;
        const char* zip;
        const char* expected;
    };
    const Case cases[] = {
        {kStatusError, "LINE DOWN", "", "LINE DOWN"},
        {kStatusApproved, "APPROVED", "", "APPROVED"},
        {kStatusDeclined, "DECLINED", "12345", "12345/"},
    };
    for (const Case& c : cases) {
        CTransaction t;
        t.SetField16(txn::kStatus, c.status);
        t.SetText(txn::kResponse, txn::kResponseSlot, c.response, std::strlen(c.response));
        t.SetText(txn::kZip, txn::kZipSlot, c.zip, std::strlen(c.zip));
        EXPECT_EQ(CBatchReport::ResultText(t), c.expected) << c.response;
    }
}

}  // namespace
}  // namespace orlen::testing
