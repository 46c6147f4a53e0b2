#include "shared/batch_list_window.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "win32/message_box.h"

namespace orlen {
namespace {

// Batches as plain facts; an open batch is one whose name is in `open`.
class FakeBatches : public BatchListSource {
  public:
    BatchFacts& Add(const std::string& name, int state, double total = 0) {
        auto facts = std::make_unique<BatchFacts>();
        facts->name = name;
        facts->state = state;
        facts->totalAmount = total;
        facts->number = int(batches.size()) + 1;
        batches.push_back(std::move(facts));
        return *batches.back();
    }
    std::vector<ListedBatch> Batches() override {
        std::vector<ListedBatch> all;
        for (const auto& b : batches) all.push_back(b.get());
        return all;
    }
    BatchFacts Facts(ListedBatch b) override { return *static_cast<const BatchFacts*>(b); }
    bool SameBatch(ListedBatch a, ListedBatch b) override { return Facts(a).name == Facts(b).name; }
    bool SameContents(ListedBatch a, ListedBatch b) override { return a == b; }
    bool Matches(ListedBatch b, const BatchSelectCriteria& c) override {
        const BatchFacts f = Facts(b);
        return f.totalAmount >= c.lowTotal && f.totalAmount <= c.highTotal;
    }
    bool IsOpen(ListedBatch b) override { return open.count(Facts(b).name) != 0; }
    bool CanSettle(ListedBatch) override { return true; }
    bool ConfirmsDelete(ListedBatch) override { return confirm; }
    bool Delete(ListedBatch b) override { return calls.push_back("delete " + Facts(b).name), true; }
    bool Open(ListedBatch b) override { return calls.push_back("open " + Facts(b).name), true; }
    void Settle(ListedBatch b) override { calls.push_back("settle " + Facts(b).name); }
    std::string WorkStationName(std::int32_t id) override { return id == 7 ? "Front desk" : ""; }
    bool Ask(const std::string& text) override { return calls.push_back("ask " + text), answer; }
    void Tell(const std::string& text, const std::string&, bool) override { calls.push_back(text); }

    std::vector<std::unique_ptr<BatchFacts>> batches;
    std::map<std::string, bool> open;
    std::vector<std::string> calls;
    bool confirm = false, answer = true;
};

class BatchListWindowTest : public ::testing::Test {
  protected:
    void SetUp() override { ProgramBatchCriteria() = {}; }
    std::vector<std::string> Names(const CBatchListDialog& dialog) const {
        std::vector<std::string> names;
        for (const auto& row : dialog.Rows()) names.push_back(row.texts[0]);
        return names;
    }
    FakeBatches source;
};

TEST_F(BatchListWindowTest, TheCountsLeaveDeletedBatchesOutAndTheFilterKeepsRowsUntilRefilled) {
    source.Add("B10", 1);
    source.Add("B11", 4);
    BatchFacts& b12 = source.Add("B12", 3);
    CBatchListDialog dialog(source, false);
    dialog.Refill();
    EXPECT_EQ(dialog.CountLabel(), "Total: 2   Shown: 2");
    EXPECT_EQ(dialog.ComboEntries(), (std::vector<std::string>{"All", "Complete", "Pending"}));
    dialog.OnComboChanged(2);
    EXPECT_EQ(Names(dialog), std::vector<std::string>{"B10"});
    // A listed batch that leaves the filter keeps its row, texts refreshed.
    BatchFacts& b10 = *source.batches[0];
    b10.state = 3;
    b10.totalAmount = 5;
    EXPECT_TRUE(dialog.UpdateBatchRow(&b10));
    EXPECT_EQ(dialog.Rows()[0].image, 3);
    EXPECT_EQ(dialog.Rows()[0].texts[9], "5.00");
    EXPECT_FALSE(dialog.UpdateBatchRow(&b12));
    b10.state = 4;
    EXPECT_TRUE(dialog.UpdateBatchRow(&b10));
    EXPECT_TRUE(dialog.Rows().empty());
    EXPECT_EQ(dialog.CountLabel(), "Total: 1   Shown: 0");
}

TEST_F(BatchListWindowTest, DeleteIsRefusedForAnOpenBatchAndAsksWhenTheStationSaysSo) {
    source.Add("B12", 1);
    CBatchListDialog dialog(source, false);
    dialog.Refill();
    EXPECT_FALSE(dialog.ButtonEnabled(kListButtonOpen));
    EXPECT_FALSE(dialog.ButtonEnabled(kListButtonDelete));
    dialog.OnRowClick(0);
    EXPECT_TRUE(dialog.ButtonEnabled(kListButtonDelete));
    EXPECT_FALSE(dialog.ButtonEnabled(kListButtonSettle));
    source.confirm = true;
    source.answer = false;
    dialog.OnDelete();
    source.answer = true;
    dialog.OnDelete();
    dialog.OnOpenBatch();
    source.open["B12"] = true;
    dialog.OnRowClick(0);
    dialog.OnRowClick(0);
    dialog.OnComboChanged(0);
    EXPECT_FALSE(dialog.ButtonEnabled(kListButtonDelete));
    EXPECT_TRUE(dialog.ButtonEnabled(kListButtonSettle));
    dialog.OnDelete();
    dialog.OnSettle();
    const std::string ask = "ask Do you really wish to delete the entire batch?";
    EXPECT_EQ(source.calls,
              (std::vector<std::string>{ask, ask, "delete B12", "open B12", "settle B12"}));
}

TEST_F(BatchListWindowTest, ColumnsSortAscendingEveryTimeAndTheResponseColumnKeepsTheOrder) {
    source.Add("B2", 1, 30);
    source.Add("B3", 1, 10);
    source.Add("B1", 1, 20);
    CBatchListDialog dialog(source, false);
    dialog.Refill();
    dialog.OnRowClick(1);
    dialog.OnColumnClick(0);
    EXPECT_EQ(Names(dialog), (std::vector<std::string>{"B1", "B2", "B3"}));
    dialog.OnColumnClick(0);
    EXPECT_EQ(Names(dialog), (std::vector<std::string>{"B1", "B2", "B3"}));
    EXPECT_EQ(dialog.Rows()[std::size_t(dialog.Selected())].texts[0], "B3");
    dialog.OnColumnClick(9);
    EXPECT_EQ(Names(dialog), (std::vector<std::string>{"B3", "B1", "B2"}));
    dialog.OnColumnClick(11);
    EXPECT_EQ(Names(dialog), (std::vector<std::string>{"B3", "B1", "B2"}));
}

TEST_F(BatchListWindowTest, ColumnsGrowToTheirWidestTextButTheNameColumnKeepsItsWidth) {
    source.Add("A-very-long-batch-name", 1).settleResponse = "SETTLED BY THE HOST AT NIGHT";
    CBatchListDialog dialog(source, false);
    const auto width = [](const std::string& text) { return int(text.size()) * 10; };
    dialog.InitColumns(width);
    const auto before = dialog.ColumnWidths();
    EXPECT_EQ(before[0], width("Status/Name") + width("GG") + 24);
    EXPECT_EQ(before[11], width("Settle Response") + width("GG"));
    dialog.Refill();
    EXPECT_EQ(dialog.ColumnWidths()[0], before[0]);
    EXPECT_EQ(dialog.ColumnWidths()[11], width("SETTLED BY THE HOST AT NIGHT") + width("GG"));
}

TEST_F(BatchListWindowTest, TheHubBuildFiltersByOpenBatchesAndNamesTheWorkstation) {
    source.Add("B1", 3).who = "ABC";
    BatchFacts& b2 = source.Add("B2", 1);
    b2.who = "XYZ";
    b2.workstationId = 7;
    source.open["B2"] = true;
    CBatchListDialog dialog(source, true);
    EXPECT_EQ(dialog.ComboEntries(), (std::vector<std::string>{"All", "Closed", "Open"}));
    dialog.Refill();
    EXPECT_EQ(dialog.Rows()[0].image, 3);
    EXPECT_EQ(dialog.Rows()[1].image, kBatchListOpenImage);
    EXPECT_EQ(dialog.Rows()[0].texts[2], "ABC");
    EXPECT_EQ(dialog.Rows()[1].texts[2], "Front desk");
    dialog.OnComboChanged(1);
    EXPECT_EQ(Names(dialog), std::vector<std::string>{"B1"});
    dialog.OnComboChanged(2);
    EXPECT_EQ(Names(dialog), std::vector<std::string>{"B2"});
}

TEST_F(BatchListWindowTest, TheCriteriaRefillOnlyWhenOkChangedThem) {
    source.Add("B1", 1, 25.00);
    source.Add("B2", 1, 15.00);
    CBatchListDialog dialog(source, false);
    dialog.Refill();
    dialog.OnRowClick(0);
    dialog.OnSelect([](BatchSelectCriteria& c) { return c.lowTotal = 10, false; });
    dialog.OnSelect([](BatchSelectCriteria&) { return true; });
    EXPECT_EQ(dialog.Selected(), 0);  // not refilled
    EXPECT_EQ(ProgramBatchCriteria(), BatchSelectCriteria{});
    dialog.OnSelect([](BatchSelectCriteria& c) { return c.lowTotal = 10, c.highTotal = 20, true; });
    EXPECT_EQ(Names(dialog), std::vector<std::string>{"B2"});
    EXPECT_EQ(dialog.CountLabel(), "Total: 2   Shown: 1");
}

class Form : public FieldExchange {
  public:
    bool saving = false;
    std::map<int, std::string> text;
    std::vector<int> failed;
    bool Saving() const override { return saving; }
    std::string ControlText(int control) override { return text[control]; }
    void SetControlText(int control, const std::string& value) override { text[control] = value; }
    void Fail(int control) override { failed.push_back(control); }
};

TEST_F(BatchListWindowTest, SelectBatchesExchangesItsFieldsAndRefusesBadOnes) {
    std::vector<std::string> boxes;
    auto previous = win32::set_message_box_handler([&](const win32::MessageBoxRequest& r) {
        boxes.push_back(r.text);
        return win32::kIdOk;
    });
    const BatchSelectCriteria defaults;
    EXPECT_EQ(defaults.lowTotal, -999999.99);
    EXPECT_EQ(defaults.highTotal, 999999.99);
    EXPECT_EQ(defaults.latest, 2147483648u);
    EXPECT_EQ(defaults.highNumber, 9999);
    CSelectBatchesDlg dialog;
    Form form;
    ASSERT_TRUE(dialog.DoDataExchange(form));
    EXPECT_EQ(form.text[CSelectBatchesDlg::kLowTotal], "-999999.99");
    // OK on the dialog as it opened keeps every value.
    form.saving = true;
    ASSERT_TRUE(dialog.DoDataExchange(form)) << (boxes.empty() ? "" : boxes[0]);
    EXPECT_EQ(dialog.values, defaults);

    form.text[CSelectBatchesDlg::kLatest] = "12/31/98";
    ASSERT_TRUE(dialog.DoDataExchange(form));
    std::time_t latest = std::time_t(dialog.values.latest);
    std::tm local{};
    localtime_r(&latest, &local);
    EXPECT_EQ(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec, 23 * 3600 + 59 * 60 + 59);
    EXPECT_EQ(local.tm_year, 98);

    struct Case {
        int control;
        std::string text, message;
    };
    for (const Case& c : {Case{CSelectBatchesDlg::kEarliest, "1/1/1998", "Invalid date format"},
                          Case{CSelectBatchesDlg::kHighTotal, "abc", "Invalid dollar format"}}) {
        Form bad = form;
        bad.text[c.control] = c.text;
        boxes.clear();
        EXPECT_FALSE(dialog.DoDataExchange(bad));
        EXPECT_EQ(bad.failed, std::vector<int>{c.control});
        EXPECT_EQ(boxes, std::vector<std::string>{c.message});
    }
    win32::set_message_box_handler(previous);
}

TEST(BatchListPrintTest, PagesStartWhereTheLayoutCountsOnTheRowsOfTheFirstAndLaterPages) {
    EXPECT_EQ(BatchListFirstRow(1, 40), 0);
    EXPECT_EQ(BatchListFirstRow(2, 40), 28);
    EXPECT_EQ(BatchListFirstRow(3, 40), 62);
}

// A report of six header lines, one line per batch walked from the window's row cursor, and a
// footer; the pages go to a recording device 20 lines high (18 body lines).
class PrintingBatches : public FakeBatches {
  public:
    class Report : public BatchListReportPage {
      public:
        Report(PrintingBatches& owner, printer::PageDevice& device) : owner_(owner), device_(device) {}
        bool Header(int section, printer::PageRect& body, int line) override {
            Draw("H" + std::to_string(section), body, line);
            return section < 6;
        }
        bool Item(printer::PageRect& body, int line) override {
            Draw(owner_.Facts(owner_.dialog->NextListedBatch(0)).name, body, line);
            return owner_.dialog->NextListedBatch(1) != nullptr;
        }
        void Footer(int page, printer::PageRect& rect, int line) override {
            Draw("Page " + std::to_string(page), rect, line);
        }

      private:
        void Draw(const std::string& text, printer::PageRect& rect, int line) {
            device_.draw_text(text, rect, printer::TextAlign::kLeft);
            rect.top += line;
        }
        PrintingBatches& owner_;
        printer::PageDevice& device_;
    };

    bool AskPrint(ui::PrintSetup& setup) override {
        asked = setup;
        if (!printAll) {
            setup.all_pages = false;
            setup.from_page = from;
            setup.to_page = to;
        }
        return printOk;
    }
    std::unique_ptr<printer::PageDevice> OpenPrinter(const std::string&) override {
        if (!printer) return nullptr;
        auto device = std::make_unique<Recorder>(*this);
        return device;
    }
    std::unique_ptr<BatchListReportPage> MakeListReport(printer::PageDevice& device) override {
        return std::make_unique<Report>(*this, device);
    }
    void Tell(const std::string& text, const std::string& caption, bool warning) override {
        boxes.push_back(text + "|" + caption + (warning ? "|!" : ""));
    }
    void PrintProgress(bool printing, int rows) override {
        progress.push_back(printing ? "print " + std::to_string(rows) : "end");
    }
    void StepProgress() override { ++steps; }

    // Hands its finished documents to the owner.
    class Recorder : public printer::RecordingPageDevice {
      public:
        explicit Recorder(PrintingBatches& owner) : RecordingPageDevice("PRN", 80, 20), owner_(owner) {}

      protected:
        bool finish(const std::string& name, std::vector<printer::DrawnPage> pages) override {
            RecordingPageDevice::finish(name, std::move(pages));
            owner_.documents.push_back(documents().back());
            return true;
        }

      private:
        PrintingBatches& owner_;
    };

    CBatchListDialog* dialog = nullptr;
    ui::PrintSetup asked;
    bool printOk = true, printer = true, printAll = true;
    int from = 1, to = 1;
    std::vector<std::string> boxes;
    std::vector<printer::RecordedPages> documents;
    std::vector<std::string> progress;
    int steps = 0;
};

class BatchListPrintJobTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ProgramBatchCriteria() = {};
        for (int i = 1; i <= 20; ++i) source.Add("B" + std::to_string(i), 3);
        source.dialog = &dialog;
        dialog.Refill();
    }
    // Each page's first body row after the six header lines, and its footer row.
    std::vector<std::pair<std::string, std::string>> Pages() const {
        std::vector<std::pair<std::string, std::string>> pages;
        for (const auto& rows : source.documents.at(0).rows)
            pages.emplace_back(rows.size() > 6 ? rows[6] : "", rows.size() > 19 ? rows[19] : "");
        return pages;
    }
    PrintingBatches source;
    CBatchListDialog dialog{source, false};
};

TEST_F(BatchListPrintJobTest, PagesRunFromTheLayoutsFirstRowsUntilTheLastBatch) {
    source.steps = 0;
    dialog.OnPrint();
    EXPECT_EQ(source.progress, (std::vector<std::string>{"print 20", "end"}));
    EXPECT_GE(source.steps, 20) << "a step for each row printed (a page may repeat a row)";
    EXPECT_EQ(source.asked.min_page, 1);
    EXPECT_EQ(source.asked.max_page, 999);
    ASSERT_EQ(source.documents.size(), 1u);
    EXPECT_EQ(source.documents[0].name, "Batch List");
    using Page = std::pair<std::string, std::string>;
    EXPECT_EQ(Pages(), (std::vector<Page>{{"B1", "Page 1"}, {"B7", "Page 2"}, {"B19", "Page 3"}}));
    EXPECT_TRUE(source.boxes.empty());
}

TEST_F(BatchListPrintJobTest, AChosenRangeSkipsEarlierPagesAndAFirstPagePastTheRowsHasItsHeaderOnly) {
    using Page = std::pair<std::string, std::string>;
    const struct {
        int from, to;
        std::vector<Page> pages;
    } cases[] = {
        {2, 2, {{"B7", "Page 2"}}},
        {2, 9, {{"B7", "Page 2"}, {"B19", "Page 3"}}},
        {5, 9, {{"", ""}}},
    };
    for (const auto& c : cases) {
        source.documents.clear();
        source.printAll = false;
        source.from = c.from;
        source.to = c.to;
        dialog.OnPrint();
        ASSERT_EQ(source.documents.size(), 1u) << c.from;
        EXPECT_EQ(Pages(), c.pages) << c.from;
    }
    EXPECT_EQ(source.documents[0].rows[0].back(), "H6");
}

TEST_F(BatchListPrintJobTest, NothingPrintsWithoutRowsOnCancelOrWithoutAPrinter) {
    source.printOk = false;
    dialog.OnPrint();
    source.printOk = true;
    source.printer = false;
    dialog.OnPrint();
    EXPECT_EQ(source.boxes, std::vector<std::string>{"Cannot create printer DC!|DudadAzor|!"});
    source.boxes.clear();
    PrintingBatches empty;
    CBatchListDialog none(empty, false);
    none.Refill();
    none.OnPrint();
    ASSERT_EQ(empty.boxes.size(), 1u);
    EXPECT_EQ(empty.boxes[0].rfind("Nothing to Print|", 0), 0u);
    EXPECT_TRUE(source.documents.empty());
    EXPECT_TRUE(empty.documents.empty());
}

}  // namespace
}  // namespace orlen
