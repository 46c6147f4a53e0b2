// Page devices: text in rectangles lands on the rows and columns it should, documents keep their
// pages, and the PDF device delivers a document to a printer file that only its owner can read.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "printer/page_device.h"
#include "printer_test_fixture.h"

namespace {

using printer::PageRect;
using printer::TextAlign;
using printer_testing::Printer;

TEST(PageDevice, PlacesTextByAlignmentLinesAndTheRectanglesBottom) {
    printer::RecordingPageDevice device("Front", 20, 6);
    constexpr int h = printer::GridPageDevice::kRowHeight, w = printer::GridPageDevice::kColumnWidth;
    EXPECT_EQ(device.text_metrics().height + device.text_metrics().external_leading, h);
    EXPECT_EQ(device.printable_area(), (PageRect{0, 0, 20 * w, 6 * h}));
    EXPECT_FALSE(device.start_page());
    ASSERT_TRUE(device.start_document("Receipt"));
    EXPECT_FALSE(device.start_document("Again"));
    device.draw_text("lost", {0, 0, 120, 60}, TextAlign::kLeft);  // outside a page
    for (int page = 0; page < 2; ++page) {
        ASSERT_TRUE(device.start_page());
        device.draw_text("TITLE", {0, 0, 20 * w, h}, TextAlign::kCentre);
        device.draw_text("1.00", {0, h, 20 * w, 2 * h}, TextAlign::kRight);
        // Two lines, the second below the rectangle's bottom.
        device.draw_text("ab\r\ncd", {2 * w, 2 * h, 10 * w, 3 * h}, TextAlign::kLeft);
        device.draw_text("x\r\ny", {0, 4 * h, 20 * w, 6 * h}, TextAlign::kLeft);
        device.draw_text("far too long for the page", {10 * w, 6 * h - h, 0, 6 * h},
                         TextAlign::kLeft);
        ASSERT_TRUE(device.end_page());
    }
    ASSERT_TRUE(device.end_document());
    ASSERT_EQ(device.documents().size(), 1u);
    const auto& doc = device.documents()[0];
    EXPECT_EQ(doc.name, "Receipt");
    EXPECT_EQ(doc.printer_name, "Front");
    ASSERT_EQ(doc.rows.size(), 2u);
    EXPECT_EQ(doc.rows[0], doc.rows[1]);
    EXPECT_EQ(doc.rows[0], (std::vector<std::string>{"       TITLE", "                1.00",
                                                     "  ab", "", "x", "y         far too lo"}));
    EXPECT_EQ(device.text_width("ab\r\ncde"), 3 * w);
}

TEST(PageDevice, AnUnfinishedPageAbortsTheDocument) {
    printer::RecordingPageDevice device;
    ASSERT_TRUE(device.start_document("Receipt"));
    ASSERT_TRUE(device.start_page());
    EXPECT_FALSE(device.end_document());
    EXPECT_TRUE(device.documents().empty());
    EXPECT_TRUE(device.start_document("Receipt"));
}

TEST_F(Printer, OpenPageDeviceRecordsOrWritesPdfOwnerOnly) {
    printer::record_page_documents(true);
    auto recorder = printer::open_page_device("PRN");
    ASSERT_TRUE(recorder->start_document("Receipt") && recorder->start_page());
    recorder->draw_text("4111 XXXX", {0, 0, 600, 10}, TextAlign::kLeft);
    ASSERT_TRUE(recorder->end_page() && recorder->end_document());
    printer::record_page_documents(false);
    const auto recorded = printer::recorded_page_documents();
    printer::clear_recorded_page_documents();
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].printer_name, "PRN");
    EXPECT_EQ(recorded[0].rows, (std::vector<std::vector<std::string>>{{"4111 XXXX"}}));

    const std::string path = (dir / "receipts.pdf").string();
    auto device = printer::open_page_device(path);
    EXPECT_GT(device->physical_offset_x(), 0);
    ASSERT_TRUE(device->start_document("Receipt") && device->start_page());
    device->draw_text("THANK YOU", device->printable_area(), TextAlign::kCentre);
    ASSERT_TRUE(device->end_page() && device->end_document());
    EXPECT_EQ(printer_testing::Slurp(path).rfind("%PDF-", 0), 0u);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    auto nowhere = printer::open_page_device((dir / "no" / "such.pdf").string());
    ASSERT_TRUE(nowhere->start_document("Receipt") && nowhere->start_page() && nowhere->end_page());
    EXPECT_FALSE(nowhere->end_document());
}

TEST_F(Printer, TheDefaultPrinterIsTheSpoolersDefaultQueueAndItsJobsCarryTheDocumentsName) {
    EXPECT_EQ(printer::default_printer(), "PRN");
    printer::set_spooler_command({StandIn(0).string()});
    auto device = printer::open_default_page_device();
    ASSERT_NE(nullptr, device);
    ASSERT_TRUE(device->start_document("Receipt") && device->start_page());
    device->draw_text("THANK YOU", device->printable_area(), TextAlign::kCentre);
    ASSERT_TRUE(device->end_page() && device->end_document());
    const std::string args = printer_testing::Slurp(dir / "args");
    EXPECT_EQ(args.rfind("-t\nReceipt\n", 0), 0u) << args;
    EXPECT_EQ(printer_testing::Slurp(dir / "job").rfind("%PDF-", 0), 0u);

    printer::set_default_printer("");
    EXPECT_EQ(nullptr, printer::open_default_page_device());
    printer::set_default_printer("PRN");
}

}  // namespace
