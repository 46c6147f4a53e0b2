#include "printer/document.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "printer/printer.h"
#include "printer_test_fixture.h"

namespace {

using namespace printer_testing;
namespace fs = std::filesystem;

struct PrintedDocument : Printer {
    void TearDown() override {
        printer::record_documents(false);
        printer::clear_recorded_documents();
        Printer::TearDown();
    }
};

TEST_F(PrintedDocument, PagesGoToAFileAsRowsAndFormFeeds) {
    const std::string file = (dir / "receipt.txt").string();
    printer::set_page_settings(file, {4, 1});
    auto doc = printer::Document::open(file);
    ASSERT_TRUE(doc);
    EXPECT_EQ(4, doc->settings().lines_per_page);
    ASSERT_TRUE(doc->start("RECEIPT"));
    EXPECT_FALSE(doc->start("AGAIN"));
    ASSERT_TRUE(doc->start_page());
    doc->text_at(2, "third");
    doc->text_at(0, "first");
    doc->text_at(3, "lost below the page");
    doc->text_at(-1, "lost above");
    ASSERT_TRUE(doc->end_page());
    ASSERT_TRUE(doc->start_page());
    doc->text_at(1, "b");
    ASSERT_TRUE(doc->end_page());
    // Nothing is sent before the end.
    EXPECT_EQ("", Slurp(file));
    ASSERT_TRUE(doc->end());
    EXPECT_EQ("\r\nfirst\r\n\r\nthird\r\n\f\r\n\r\nb\r\n\f", Slurp(file));
}

TEST_F(PrintedDocument, SpoolerJobIsTitledAndAnAbortedDocumentSendsNothing) {
    printer::set_spooler_command({StandIn(0).string()});

    auto aborted = printer::Document::open("LP:desk");
    ASSERT_TRUE(aborted);
    ASSERT_TRUE(aborted->start("REPORT"));
    aborted->start_page();
    aborted->text_at(0, "never");
    aborted->abort();
    EXPECT_FALSE(aborted->end());
    EXPECT_FALSE(fs::exists(dir / "args"));

    auto doc = printer::Document::open("LP:desk");
    ASSERT_TRUE(doc->start("REPORT"));
    doc->start_page();
    doc->text_at(0, "x");
    doc->end_page();
    ASSERT_TRUE(doc->end());
    EXPECT_EQ("-ddesk\n-t\nREPORT\n", Slurp(dir / "args").substr(0, 17));
    EXPECT_EQ("x\r\n\f", Slurp(dir / "job"));

    // A queue name that is not plain is no printer.
    EXPECT_FALSE(printer::Document::open("LP:-x"));
    EXPECT_FALSE(printer::Document::open((dir / "no" / "such" / "file").string()));
}

TEST_F(PrintedDocument, RecordingKeepsPagesAndSendsNowhere) {
    printer::record_documents(true);
    auto doc = printer::Document::open("LPT1");
    ASSERT_TRUE(doc);
    EXPECT_EQ(66, doc->settings().lines_per_page);
    EXPECT_EQ(0, doc->settings().top_offset);
    doc->start("RECEIPT");
    doc->start_page();
    doc->text_at(1, "b");
    doc->end_page();
    doc->start_page();
    doc->end_page();
    ASSERT_TRUE(doc->end());
    const auto docs = printer::recorded_documents();
    ASSERT_EQ(1u, docs.size());
    EXPECT_EQ("RECEIPT", docs[0].name);
    EXPECT_EQ("LPT1", docs[0].printer_name);
    ASSERT_EQ(2u, docs[0].pages.size());
    EXPECT_EQ((std::vector<std::string>{"", "b"}), docs[0].pages[0]);
    EXPECT_TRUE(docs[0].pages[1].empty());
}

}  // namespace
