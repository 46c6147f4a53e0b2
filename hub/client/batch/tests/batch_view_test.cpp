#include "batch/batch_view.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../../../engine/tests/base_fixture.h"
#include "base/engine_state.h"
#include "base/pstring.h"
#include "batch/batch_dialogs.h"
#include "batch/batch_list.h"
#include "batch/batch_totals.h"
#include "client_batch.h"
#include "engine_hooks.h"
#include "entry/auth_doc.h"
#include "entry/trx_view.h"
#include "host.h"
#include "shared/export_dialog.h"
#include "net/tcp_socket.h"
#include "net/ui_loop.h"
#include "plugins/plugin_tables.h"
#include "setup/records.h"
#include "setup/setup_file.h"
#include "shared/hub_socket.h"
#include "shared/plugin_file.h"
#include "shared/socket_errors.h"
#include "startup/startup.h"
#include "transaction/transaction.h"
#include "transaction/transaction_record.h"
#include "win32/clock.h"
#include "win32/program_folder.h"

namespace orlen::testing {
namespace {

using namespace batchwin;

constexpr int kVkControl = 0x11;

struct Box {
    std::string text, caption;
    bool operator==(const Box&) const = default;
};

class BatchViewTest : public EngineTest, public BatchViewHost, public AuthDocWindows {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        E().engineMode = 2;
        FreePluginResources();
        std::ifstream in(CLIENT_PLUGIN, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        PluginResources().LoadBytes(bytes.str());
        ASSERT_EQ(SetupFile().Open(SetupFilePath()), 0);
        ASSERT_TRUE(LoadGlobalOptions());
        SetWord(GlobalOptions(), 14, 50);
        SetupFile().PutResource(GlobalOptions(), "Opts", kGlobalOptionsId, kGlobalOptionsSize,
                                "Global");
        ASSERT_TRUE(LoadSetup()) << (boxes.empty() ? "" : boxes[0].text);
        station = LocalWorkStation();
        ASSERT_NE(station, nullptr);
        SetClientDownloadStarter([](bool) {});
        batch = std::make_unique<CClientBatch>(station, &list);
        SetName("B12");
        station->SetCurrentBatch(batch.get());
        doc = std::make_unique<CAuthDoc>("Batch.trx");
        doc->SetStation(station, batch.get());
        doc->SetWindows(this);
        InitFindCriteria(ClientFindCriteria());
        view = std::make_unique<CBatchView>(doc.get(), this);
    }
    void TearDown() override {
        view.reset();
        trxViews.clear();
        doc.reset();
        SetClientDownloadStarter(nullptr);
        station->SetCurrentBatch(nullptr);
        batch.reset();
        SetupFile().Close();
        FreePluginResources();
        win32::release_all_keys();
        EngineTest::TearDown();
    }
    void SetName(const char* name) {
        CStrToPStr(name, batch->record + kBatchName);
    }
    CTransaction* Add(std::int16_t status, double total, const char* account = "4111111111111111",
                      std::int16_t type = kTypeSale) {
        CTransaction t(station, batch.get());
        t.SetText(txn::kAccount, txn::kAccountSlot, account, std::strlen(account));
        t.ResolveIssuer();
        t.SetField16(txn::kType, type);
        t.SetField16(txn::kCategory, kCategoryCredit);
        t.SetField16(txn::kStatus, status);
        t.SetField16(txn::kSequence, ++sequence);
        t.SetAmount(txn::kTotal, total);
        t.SetAmount(txn::kLineAmount, total);
        CTransaction* kept = batch->AddTransaction(&t);
        EXPECT_NE(kept, nullptr);
        return kept;
    }
    std::vector<double> Amounts() const {
        std::vector<double> amounts;
        for (const BatchRow& row : view->Rows()) amounts.push_back(row.transaction->Amount(txn::kTotal));
        return amounts;
    }
    std::vector<int> Images() const {
        std::vector<int> images;
        for (const BatchRow& row : view->Rows()) images.push_back(row.image);
        return images;
    }

    // BatchViewHost.
    void MessageBox(const std::string& text, const std::string& caption) override {
        shownBoxes.push_back({text, caption});
    }
    bool SettleAllowed() override { return settleAllowed; }
    int RunSettleDialog(CSettleBatchDlg& dialog) override {
        dialogs.push_back(dialog);
        return settleAnswer;
    }
    bool RunReportChoice(CReportChoiceDlg& dialog) override {
        ++reportChoices;
        dialog = reportChoice;
        return reportOk;
    }
    bool RunSelectTransactions(CSelectTransactionsDlg& dialog) override {
        if (!selectOk) return false;
        dialog = select;
        return true;
    }
    // AuthDocWindows.
    CTrxView* NewTransactionWindow() override {
        trxViews.push_back(std::make_unique<CTrxView>(doc.get()));
        return trxViews.back().get();
    }
    void ActivateTransactionWindow(CTrxView*) override {}

    CWorkStation* station = nullptr;
    CBatchList list;
    std::unique_ptr<CClientBatch> batch;
    std::unique_ptr<CAuthDoc> doc;
    std::unique_ptr<CBatchView> view;
    std::vector<std::unique_ptr<CTrxView>> trxViews;
    std::vector<Box> shownBoxes;
    std::vector<CSettleBatchDlg> dialogs;
    bool settleAllowed = true;
    int settleAnswer = kIdOk;
    CReportChoiceDlg reportChoice;
    bool reportOk = true, selectOk = true;
    CSelectTransactionsDlg select;
    int reportChoices = 0;
    std::int16_t sequence = 0;
};

TEST_F(BatchViewTest, TheShowFilterListsPendingOrSubmittedTransactions) {
    for (std::int16_t status : {0, 1, 2, 4, 8}) Add(status, 1.0 + status);
    Add(kStatusApproved, 9.0)->Delete();
    view->OnInitialUpdate();
    struct Case {
        int combo;
        std::vector<int> statuses;
    };
    for (const Case& c : {Case{0, {0, 1, 2, 4, 8}}, Case{1, {0, 4}}, Case{2, {1, 8}}}) {
        view->OnShowChanged(c.combo);
        EXPECT_EQ(Images(), c.statuses) << kShowEntries[c.combo].text;
    }
}

TEST_F(BatchViewTest, TitleAndLabelsCountTheBatch) {
    Add(kStatusApproved, 5.00);
    Add(kStatusApproved, 6.00);
    Add(kStatusPending, 7.00);
    view->OnInitialUpdate();
    EXPECT_EQ(view->Title(), "Batch  (# Not Assigned)");
    EXPECT_EQ(view->Label(kLabelCounts), "Submitted: 2  Pending: 1");
    EXPECT_EQ(view->Label(kLabelItems), "Items: 3 Shown: 3");
    EXPECT_EQ(view->Label(kLabelStatus).rfind("Status: ", 0), 0u);
    SetWord(batch->record, kBatchNumber, 12);
    view->UpdateLabels();
    EXPECT_EQ(view->Title(), "Batch 12");
    // The list never shows a whole card number.
    EXPECT_EQ(view->Rows()[0].texts[kColAccount].find("4111111111111111"), std::string::npos);
    EXPECT_EQ(view->Rows()[0].texts[kColAccount].substr(12), "1111");
    EXPECT_EQ(view->Rows()[0].texts[kColAmount], "5.00");
    EXPECT_EQ(view->Rows()[0].texts[kColCard], "CC");
    EXPECT_EQ(view->Rows()[0].texts[kColType], "Sale");
}

TEST_F(BatchViewTest, AnApprovedTransactionIsDeletedOnlyWithCtrlByButtonOrKey) {
    CTransaction* approved = Add(kStatusApproved, 5.00);
    view->OnInitialUpdate();
    view->OnRowClick(0);
    const Box refusal{"Approved transactions cannot be deleted.  You must either void it or issue a "
                      "Return/Credit.",
                      "Delete Transaction"};
    view->OnDelete();
    view->OnChar('.');
    EXPECT_EQ(shownBoxes, (std::vector<Box>{refusal, refusal}));
    EXPECT_EQ(approved->Field16(txn::kStatus), kStatusApproved);
    ASSERT_EQ(view->Rows().size(), 1u);

    win32::set_key_down(kVkControl, true);
    view->OnChar('.');
    EXPECT_EQ(approved->Field16(txn::kStatus), kStatusDeleted);
    EXPECT_TRUE(view->Rows().empty());
    EXPECT_EQ(view->Label(kLabelItems), "Items: 0 Shown: 0");
}

TEST_F(BatchViewTest, DeletingSelectsTheNextRowAndNoneAfterTheLast) {
    Add(kStatusPending, 1.00);
    Add(kStatusPending, 2.00);
    view->OnInitialUpdate();
    view->OnRowClick(0);
    view->OnDelete();
    EXPECT_EQ(Amounts(), std::vector<double>{2.00});
    EXPECT_EQ(view->Selected(), 0);
    view->OnDelete();
    EXPECT_TRUE(view->Rows().empty());
    EXPECT_EQ(view->Selected(), -1);
    EXPECT_FALSE(view->ButtonEnabled(kButtonOpen));
    EXPECT_TRUE(shownBoxes.empty());
}

TEST_F(BatchViewTest, RunningTheQueuedAuthorizationsKeepsTheSelectedRow) {
    Add(kStatusPending, 1.00);
    Add(kStatusPending, 2.00);
    view->OnRunQueued();  // before the list exists: nothing runs
    view->OnInitialUpdate();
    view->OnRowClick(1);
    view->OnRunQueued();
    EXPECT_EQ(view->Selected(), 1);
    EXPECT_TRUE(view->ButtonEnabled(kButtonOpen));
    EXPECT_EQ(Amounts(), (std::vector<double>{1.00, 2.00}));
}

TEST_F(BatchViewTest, ASettledBatchDisablesNewAndSettleButKeepsOpen) {
    Add(kStatusApproved, 1.00);
    view->OnInitialUpdate();
    view->OnRowClick(0);
    EXPECT_TRUE(view->ButtonEnabled(kButtonNew));
    batch->SetState(kBatchStateSettled);
    view->UpdateButtons();
    EXPECT_FALSE(view->ButtonEnabled(kButtonNew));
    EXPECT_FALSE(view->ButtonEnabled(kButtonSettle));
    EXPECT_TRUE(view->ButtonEnabled(kButtonOpen));
    EXPECT_TRUE(view->ButtonEnabled(kButtonDelete));
}

TEST_F(BatchViewTest, AmountSortsSmallestFirstAndAddendaKeepsTheOrder) {
    for (double amount : {3.0, 1.0, 2.0}) Add(kStatusPending, amount);
    view->OnInitialUpdate();
    view->OnColumnClick(kColAddenda);
    EXPECT_EQ(Amounts(), (std::vector<double>{3.0, 1.0, 2.0}));
    view->OnColumnClick(kColAmount);
    EXPECT_EQ(Amounts(), (std::vector<double>{1.0, 2.0, 3.0}));
    view->OnColumnClick(kColAmount);
    EXPECT_EQ(Amounts(), (std::vector<double>{1.0, 2.0, 3.0}));
}

TEST_F(BatchViewTest, ATransactionChangedElsewhereRewritesOrAddsItsRow) {
    CTransaction* t = Add(kStatusPending, 1.00);
    view->OnInitialUpdate();
    t->SetField16(txn::kStatus, kStatusApproved);
    t->changeCallback(t, 0);
    EXPECT_EQ(Images(), std::vector<int>{kStatusApproved});
    CTransaction* added = Add(kStatusPending, 2.00);
    OnBatchTransactionChanged(added, 0);
    EXPECT_EQ(Amounts(), (std::vector<double>{1.00, 2.00}));
    EXPECT_EQ(view->Label(kLabelItems), "Items: 2 Shown: 2");
}

TEST_F(BatchViewTest, SelectCriteriaFilterByAccountStartAndStatus) {
    Add(kStatusApproved, 1.00, "4111111111111111");
    Add(kStatusApproved, 2.00, "4222222222222222");
    Add(kStatusDeclined, 3.00, "4111111111111112");
    view->OnInitialUpdate();
    selectOk = false;
    select.account = "4111";
    view->OnSelect();
    EXPECT_EQ(view->Rows().size(), 3u);
    selectOk = true;
    select.status[2] = false;  // Declined
    view->OnSelect();
    EXPECT_EQ(Amounts(), std::vector<double>{1.00});
    // The dialog's Reset ticks every box and empties the account.
    select.Reset();
    view->OnSelect();
    EXPECT_EQ(view->Rows().size(), 3u);
}

TEST_F(BatchViewTest, SettlingIsRefusedWithoutTheRightPendingItemsOrAnythingToSettle) {
    settleAllowed = false;
    view->OnInitialUpdate();
    view->OnSettle();
    settleAllowed = true;
    view->OnSettle();
    Add(kStatusPending, 1.00);
    view->OnSettle();
    EXPECT_EQ(shownBoxes,
              (std::vector<Box>{{"You are not allowed to settle batches", "Orlenta"},
                                {"Nothing to settle.", ""},
                                {"This batch contains pending or error transactions.  You must "
                                 "authorize these or delete them before you can settle.",
                                 ""}}));
    EXPECT_TRUE(dialogs.empty());
}

TEST_F(BatchViewTest, PrintingAsksForTheReportUnlessTheListIsEmpty) {
    view->OnInitialUpdate();
    EXPECT_FALSE(view->OnPreparePrinting());
    EXPECT_EQ(shownBoxes, (std::vector<Box>{{"Nothing to Print", "Orlenta"}}));
    EXPECT_EQ(reportChoices, 0);
    Add(kStatusApproved, 1.00);
    view->Refill();
    reportOk = false;
    EXPECT_FALSE(view->OnPreparePrinting());
    reportOk = true;
    reportChoice.reportType = 2;
    reportChoice.cardTypeTotals = 1;
    EXPECT_TRUE(view->OnPreparePrinting());
    EXPECT_EQ(view->ReportKind(), 2);
    EXPECT_TRUE(view->CardTypeTotals());
}

TEST(SettleStageCallbackTest, TheDialogsEndMapsToTheEnginesAnswer) {
    CAuthDoc doc("Batch.trx");
    struct Case {
        int end, answer;
    };
    for (const Case& c : {Case{kIdOk, 0}, Case{kIdCancel, 1}, Case{kIdBypass, 2}, Case{99, 0}}) {
        int shown = 0;
        auto run = [&](CSettleBatchDlg&) { return ++shown, c.end; };
        EXPECT_EQ(batchwin::SettleStageCallback(nullptr, 1, &doc, run), c.answer) << c.end;
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(batchwin::SettleStageCallback(nullptr, 1, nullptr, run), 0);
        EXPECT_EQ(shown, 1);
    }
}

TEST_F(BatchViewTest, TheSettleDialogShowsTheStageAndTheOutcome) {
    Add(kStatusApproved, 12.50);
    CSettleBatchDlg before(batch.get(), 0);
    EXPECT_EQ(before.title, "Settlement for: B12");
    EXPECT_EQ(before.items, "1");
    EXPECT_EQ(before.total, "12.50");
    EXPECT_FALSE(before.bypassEnabled);
    EXPECT_TRUE(before.cancelEnabled);
    EXPECT_EQ(before.defaultLabel, "&Settle");
    EXPECT_FALSE(before.hostShown);
    EXPECT_EQ(before.hostItems, "");
    EXPECT_TRUE(CSettleBatchDlg(batch.get(), 1).bypassEnabled);
    CStrToPStr("HOST DOWN", batch->record + kBatchSettleResponse);
    batch->SetState(kBatchStateComplete);
    CSettleBatchDlg incomplete(batch.get(), 2);
    EXPECT_EQ(incomplete.outcome, "Settlement incomplete. Host says: HOST DOWN");
    EXPECT_EQ(incomplete.defaultLabel, "OK");
    EXPECT_FALSE(incomplete.cancelEnabled || incomplete.bypassEnabled);
    batch->SetState(kBatchStateSettled);
    EXPECT_EQ(CSettleBatchDlg(batch.get(), 2).outcome, "Settlement complete.");
    EXPECT_EQ(CSettleBatchDlg(batch.get(), 3).outcome,
              "Settlement complete. Transactions will be marked as settled.");
}

TEST_F(BatchViewTest, TotalsShowZerosAndSortByAmountWithTotalLast) {
    CBatchTotalsView totals(doc.get());
    totals.OnInitialUpdate();
    EXPECT_EQ(totals.Title(), "Batch  (# Not Assigned) Totals");
    ASSERT_EQ(totals.Rows().size(), 11u);
    for (const TotalsRow& row : totals.Rows()) {
        EXPECT_EQ(row.texts[1], "0") << row.texts[0];
        EXPECT_EQ(row.texts[2], "0.00");
        EXPECT_EQ(row.texts[3], "0.00");
        EXPECT_EQ(row.texts[4], "0.00");
    }
    EXPECT_EQ(totals.Rows()[10].texts[0], "Total");
    view->OnInitialUpdate();
    Add(kStatusApproved, 4.00);
    CTransaction* other = Add(kStatusApproved, 9.00);
    other->SetField16(txn::kCategory, kCategoryCredit);
    OnBatchTransactionChanged(other, 0);  // the view refreshes the registered totals
    EXPECT_EQ(totals.Rows()[10].texts[1], "2");
    EXPECT_EQ(totals.Rows()[10].texts[2], "13.00");
    totals.OnColumnClick(2);
    EXPECT_EQ(totals.Rows()[0].texts[2], "13.00");
    EXPECT_EQ(totals.Rows()[10].texts[0], "Total");
    totals.OnColumnClick(0);
    EXPECT_EQ(totals.Rows()[0].texts[0], "ATM/Debit");
    EXPECT_EQ(totals.Rows()[10].texts[0], "Total");
}

// The hub on loopback: every settle request gets the reply it was given.
class SettleTest : public BatchViewTest, public HubSocketHost {
  protected:
    void SetUp() override {
        BatchViewTest::SetUp();
        E().keepRunning = 1;
        listener = std::make_unique<net::TcpListener>(net::UiLoop::Main());
        ASSERT_EQ(listener->Listen(0), 0);
        port = listener->LocalPort();
        listener->onAccept = [this] {
            auto peer = std::make_unique<net::TcpSocket>(net::UiLoop::Main());
            if (listener->Accept(*peer) != 0) return;
            net::TcpSocket* p = peer.get();
            const std::size_t index = requests.size();
            requests.emplace_back();
            p->onReceive = [this, p, index](int) {
                char bytes[512];
                const int n = p->Receive(bytes, sizeof bytes);
                if (n <= 0) return;
                requests[index].append(bytes, std::size_t(n));
                if (requests[index].back() == '\x1e') p->Send(reply.data(), int(reply.size()));
            };
            peers.push_back(std::move(peer));
        };
        net::UiLoop::Main().SetPumpHook([] { win32::clock::advance_ms(10); });
        HubAddress address;
        ASSERT_TRUE(ParseDottedAddress("127.0.0.1", address.address));
        address.SetName("Server");
        doc->SetHubLine(address, this);
    }
    void TearDown() override {
        net::UiLoop::Main().SetPumpHook(nullptr);
        peers.clear();
        listener.reset();
        BatchViewTest::TearDown();
    }
    std::uint16_t HubPort() override { return port; }
    void ReportSocketError(int error) override { shownBoxes.push_back({SocketErrorText(error), ""}); }

    std::unique_ptr<net::TcpListener> listener;
    std::vector<std::unique_ptr<net::TcpSocket>> peers;
    std::vector<std::string> requests;
    std::string reply =
        "KifaRS002031\tBNUM=12\tBNAM=B12\tBSTA=3\tBCIT=1\tBCAM=12.50\t\x1e";
    std::uint16_t port = 0;
};

TEST_F(SettleTest, SettleSendsTheBatchToTheHubAndShowsTheOutcome) {
    Add(kStatusApproved, 12.50);
    view->OnInitialUpdate();
    view->OnRowClick(0);
    view->OnSettle();
    ASSERT_EQ(requests.size(), 1u) << (shownBoxes.empty() ? "" : shownBoxes[0].text);
    EXPECT_EQ(requests[0], "KifaIS002031\tBNAM=B12\x1e");
    ASSERT_GE(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].Stage(), 0);
    EXPECT_EQ(dialogs[0].title, "Settlement for: B12");
    EXPECT_FALSE(dialogs[0].bypassEnabled);
    EXPECT_EQ(view->Selected(), -1);
    EXPECT_EQ(batch->State(), kBatchStateSettled);
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[1].Stage(), 2);
    EXPECT_EQ(dialogs[1].outcome, "Settlement complete.");
    EXPECT_FALSE(view->ButtonEnabled(kButtonSettle));
}

TEST_F(SettleTest, AReplyLeavingTheBatchCompleteShowsTheHostsText) {
    Add(kStatusApproved, 12.50);
    view->OnInitialUpdate();
    reply = "KifaRS002031\tBNUM=12\tBNAM=B12\tBSTA=2\tBCIT=1\tBCAM=12.50\t\x1e";
    view->OnSettle();
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[1].outcome.rfind("Settlement incomplete. Host says: ", 0), 0u);
}

TEST_F(SettleTest, CancelAtTheFirstStageSendsNothing) {
    Add(kStatusApproved, 12.50);
    view->OnInitialUpdate();
    settleAnswer = kIdCancel;
    view->OnSettle();
    EXPECT_TRUE(requests.empty());
    EXPECT_EQ(dialogs.size(), 1u);
}

}  // namespace
}  // namespace orlen::testing

namespace orlen::testing {
namespace {

// The engine's report walks the view's rows through the host, as the program's hooks do.
class PrintHost : public Host {
  public:
    CTransaction* NextBatchViewTransaction(void*, int advance) override {
        return view ? view->NextTransaction(advance) : nullptr;
    }
    void DrawTextBox(const Byte*, int, const std::int16_t*, int) override { ++lines; }
    CBatchView* view = nullptr;
    int lines = 0;
};

TEST_F(BatchViewTest, ReportPagesStartFromThePageArithmeticAndStopPastTheLastRow) {
    EXPECT_EQ(CBatchView::FirstRowOfPage(1, 40), 0);
    EXPECT_EQ(CBatchView::FirstRowOfPage(2, 40), 26);
    EXPECT_EQ(CBatchView::FirstRowOfPage(3, 40), 63);
    for (int i = 0; i < 30; ++i) Add(kStatusApproved, 1.00 + i);
    view->OnInitialUpdate();
    ASSERT_TRUE(view->OnPreparePrinting());
    PrintHost host;
    host.view = view.get();
    SetHost(&host);
    const ReportRect page{0, 0, 800, 40 * 10};
    ASSERT_TRUE(view->PrintPage(1, page, 10));
    const std::int32_t afterFirst = view->rowCursor;
    EXPECT_GT(afterFirst, 0);
    EXPECT_GT(host.lines, 0);
    // The next page goes on where the first stopped; pages run until the last row is printed.
    int p = 2;
    while (view->LastPage() == 0 && p < 40) ASSERT_TRUE(view->PrintPage(p++, page, 10));
    EXPECT_EQ(view->LastPage(), p - 1);
    EXPECT_EQ(view->rowCursor, 30);
    // A page chosen past the last row prints nothing.
    const int drawn = host.lines;
    EXPECT_FALSE(view->PrintPage(5, page, 10));
    EXPECT_EQ(host.lines, drawn);
    SetHost(nullptr);
}

// The report's lines reach the page device, as the program's hook draws them.
class DevicePrintHost : public PrintHost {
  public:
    void DrawTextBox(const Byte* text, int length, const std::int16_t* rect, int alignment) override {
        PrintHost::DrawTextBox(text, length, rect, alignment);
        DrawEngineTextBox(text, length, rect, alignment);
    }
};

class BatchViewDeviceTest : public BatchViewTest {
  protected:
    void SetUp() override {
        BatchViewTest::SetUp();
        reportChoice.reportType = 0;
        view->OnInitialUpdate();
        host.view = view.get();
        SetHost(&host);
        printer::clear_recorded_page_documents();
        printer::record_page_documents(true);
    }
    void TearDown() override {
        printer::record_page_documents(false);
        printer::clear_recorded_page_documents();
        SetHost(nullptr);
        BatchViewTest::TearDown();
    }
    bool AskPrint(ui::PrintSetup& setup) override {
        asked.push_back(setup);
        return printOk;
    }
    void ShowPreview(ui::PrintPreview preview) override { previews.push_back(preview.Pages()); }

    DevicePrintHost host;
    std::vector<ui::PrintSetup> asked;
    std::vector<int> previews;
    bool printOk = true;
};

TEST_F(BatchViewDeviceTest, PageOneHoldsFourteenRowsFewerThanItsLinesAndLaterPagesWhatFits) {
    // 66 lines a page: 52 rows on page 1; a later page would take 63, but under its header only
    // 53 transactions of four lines fit, and the next page goes on from the one that did not.
    const struct {
        int rows, pages;
    } cases[] = {{52, 1}, {53, 2}, {105, 2}, {106, 3}};
    int added = 0;
    for (const auto& c : cases) {
        while (added < c.rows) Add(kStatusApproved, 1.00 + added++);
        view->Refill();
        printer::clear_recorded_page_documents();
        view->OnFilePrint(false);
        const auto documents = printer::recorded_page_documents();
        ASSERT_EQ(documents.size(), 1u) << c.rows;
        EXPECT_EQ(documents[0].name, view->Title());
        ASSERT_EQ(int(documents[0].rows.size()), c.pages) << c.rows;
        EXPECT_EQ(view->rowCursor, c.rows);
        const std::string footer = "Page " + std::to_string(c.pages);
        EXPECT_NE(documents[0].rows.back().back().find(footer), std::string::npos) << c.rows;
    }
    EXPECT_EQ(asked.back().max_page, 0xFFFF);
}

TEST_F(BatchViewDeviceTest, APreviewShowsThePagesWithoutThePrintDialogAndCancelPrintsNothing) {
    for (int i = 0; i < 60; ++i) Add(kStatusApproved, 1.00 + i);
    view->Refill();
    view->OnFilePrint(true);
    EXPECT_EQ(previews, std::vector<int>{2});
    EXPECT_TRUE(asked.empty());
    printOk = false;
    view->OnFilePrint(false);
    reportOk = false;
    printOk = true;
    view->OnFilePrint(false);
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_TRUE(printer::recorded_page_documents().empty());
}

}  // namespace
}  // namespace orlen::testing

namespace orlen::testing {
namespace {

TEST_F(BatchViewTest, ThePluginsExportItemsFillTheExportDialog) {
    int size = 0;
    const std::uint8_t* items = GetPluginResource("Eitl", 1, &size);
    ASSERT_NE(items, nullptr);
    CExportBatchDlg dialog(std::vector<std::uint8_t>(items, items + size), {}, 0, 0);
    dialog.OnInitDialog();
    EXPECT_EQ(dialog.itemList.rows,
              (std::vector<std::string>{"Account Number", "Expiration Date", "Amount", "Auth Code",
                                        "Status", "Empty Field"}));
    // The output buffer is the full list's size: a second Move All finds no room for the empty
    // field again.
    dialog.MoveAll();
    dialog.MoveAll();
    EXPECT_EQ(dialog.outputOrder.rows.size(), 6u);
}

}  // namespace
}  // namespace orlen::testing
