// Receipt print jobs: one document of identical pages on the default printer or the one the
// dialog chose, nothing after Cancel or without a printer, and receipts on a serial printer.
#include "pages/receipt_print.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "plugin_builder/plugin_builder.h"
#include "printer/page_device.h"
#include "serial/port_names.h"
#include "serial/pty_pair.h"
#include "serial_port.h"
#include "setup/records.h"
#include "setup/workstation.h"
#include "shared/plugin_file.h"
#include "shared/utilities.h"
#include "tests/base_fixture.h"
#include "transaction/transaction.h"
#include "transaction/transaction_record.h"

namespace orlen::testing {
namespace {

namespace b = orlen::builder;

class PrintingHost : public Host {
  public:
    void DrawTextBox(const Byte* text, int length, const std::int16_t* box,
                     int alignment) override {
        orlen::DrawTextBox(text, length, TextRect{box[1], box[0], box[3], box[2]}, alignment);
    }
    CConnection* MakeLine() override { return new CSerialPort(); }
};

class ReceiptPrintTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        SetHost(&host);
        b::PluginFile file;
        file.Add("PacK", 1400, "", b::PackTemplate().Literal("RECEIPT").End().bytes())
            .Add("PacK", 1420, "", b::PackTemplate().Literal("THANK YOU").End().bytes())
            .Add("PacK", 1200, "", b::PackTemplate().Literal("SERIAL").End().bytes());
        PluginResources().LoadBytes(file.bytes());
        DefaultPrinterSettings(printer);
        printer[34] = 5;
        std::memcpy(printer + 35, "Books", 5);
        station.printerRecord = printer;
        sale.Attach(&station, nullptr);
        sale.SetAmount(txn::kTotal, 12.34);
        printer::record_page_documents(true);
        printer::clear_recorded_page_documents();
    }
    void TearDown() override {
        printer::record_page_documents(false);
        printer::clear_recorded_page_documents();
        printer::set_default_printer("PRN");
        SetReceiptPrintDialog({});
        SetCurrentWorkStation(nullptr);
        FreePluginResources();
        serial::clear_port_paths();
        EngineTest::TearDown();
    }
    PrintingHost host;
    CWorkStation station;
    Byte printer[kPrinterSettingsSize] = {};
    CTransaction sale;
};

TEST_F(ReceiptPrintTest, TwoCopiesWithoutTheDialogAreOneDocumentOfTwoIdenticalPages) {
    PrintReceipt(&sale, 2, false);
    const auto documents = printer::recorded_page_documents();
    ASSERT_EQ(documents.size(), 1u);
    EXPECT_EQ(documents[0].name, "Receipt");
    EXPECT_EQ(documents[0].printer_name, "PRN");
    ASSERT_EQ(documents[0].rows.size(), 2u);
    EXPECT_EQ(documents[0].rows[0], documents[0].rows[1]);
    const std::string page = [&] {
        std::string all;
        for (const auto& row : documents[0].rows[0]) all += row + "\n";
        return all;
    }();
    EXPECT_NE(page.find("Books"), std::string::npos) << page;
    EXPECT_NE(page.find("RECEIPT"), std::string::npos) << page;
    EXPECT_NE(page.find("THANK YOU"), std::string::npos) << page;
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ReceiptPrintTest, TheDialogChoosesPrinterAndCopiesAndItsCancelPrintsNothing) {
    int asked = 0;
    SetReceiptPrintDialog([&](ui::PrintSetup& setup) {
        ++asked;
        EXPECT_EQ(setup.min_page, 1);
        EXPECT_EQ(setup.max_page, 999);
        return false;
    });
    PrintReceipt(&sale, 2, true);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(printer::recorded_page_documents().empty());
    EXPECT_TRUE(boxes.empty());

    SetReceiptPrintDialog([](ui::PrintSetup& setup) {
        setup.printer = "LP:front";
        setup.copies = 3;
        return true;
    });
    PrintReceipt(&sale, 1, true);
    const auto documents = printer::recorded_page_documents();
    ASSERT_EQ(documents.size(), 1u);
    EXPECT_EQ(documents[0].printer_name, "LP:front");
    EXPECT_EQ(documents[0].rows.size(), 3u);
}

TEST_F(ReceiptPrintTest, WithoutAPrinterThePrintFailsWithNoDevice) {
    printer::set_default_printer("");
    PrintReceipt(&sale, 1, false);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Print operation failed.  (Cannot create DC.)");
    EXPECT_TRUE(printer::recorded_page_documents().empty());
}

TEST_F(ReceiptPrintTest, TheSerialPrinterGetsOneReceiptPerCopy) {
    serial::PtyPair pad;
    ASSERT_TRUE(serial::set_port_path(2, pad.device_path()));
    printer[10] = 2;  // COM2
    PrintReceiptToSerialPrinter(&sale, 0);
    EXPECT_EQ(pad.read_available(), "");
    PrintReceiptToSerialPrinter(&sale, 3);
    const std::string out = pad.read_available();
    std::size_t receipts = 0;
    for (std::size_t at = out.find("SERIAL"); at != std::string::npos;
         at = out.find("SERIAL", at + 1))
        ++receipts;
    EXPECT_EQ(receipts, 3u) << out;
    EXPECT_NE(out.find("Books"), std::string::npos);
}

}  // namespace
}  // namespace orlen::testing
