#include "batch/batch_view.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "agency/agency.h"
#include "app/hub_line_connection.h"
#include "base/diag_log.h"
#include "batch/batch_totals.h"
#include "client_strings.h"
#include "entry/auth_doc.h"
#include "net/ui_loop.h"
#include "serial_port.h"
#include "setup/batch.h"
#include "shared/device_surface.h"
#include "startup/startup.h"
#include "transaction/transaction.h"
#include "win32/program_folder.h"

namespace orlen {

using namespace batchwin;

namespace {

constexpr int kVkControl = 0x11;
constexpr std::size_t kMaxRows = 32000;

std::vector<std::pair<const CAuthDoc*, CBatchView*>>& BatchViews() {
    static std::vector<std::pair<const CAuthDoc*, CBatchView*>> views;
    return views;
}
std::vector<std::pair<const CAuthDoc*, CBatchTotalsView*>>& TotalsViews() {
    static std::vector<std::pair<const CAuthDoc*, CBatchTotalsView*>> views;
    return views;
}

std::string Slot(const CTransaction& t, std::size_t offset, std::size_t slot) {
    return std::string(reinterpret_cast<const char*>(t.record + offset + 1), t.TextLength(offset, slot));
}

std::string Money(double v) {
    char text[48];
    std::snprintf(text, sizeof text, "%.2f", v);
    return text;
}

// The account as a list may show it: every run of card digits but its last four masked.
std::string ListedAccount(const CTransaction& t) {
    std::string account = Slot(t, txn::kAccount, txn::kAccountSlot);
    MaskDigitRuns(reinterpret_cast<Byte*>(account.data()), account.size());
    return account;
}

// What the Addenda column says: an error's text, else nothing.
std::string NoteText(const CTransaction& t) {
    if (t.Field16(txn::kStatus) != kStatusError) return {};
    return Slot(t, txn::kResponse, txn::kResponseSlot);
}

int CompareTexts(const std::string& a, const std::string& b) {
    const int c = std::memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
    if (c != 0) return c;
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

int CompareRows(const CTransaction& a, const CTransaction& b, int column) {
    switch (column) {
        case kColAccount:
            return CompareTexts(Slot(a, txn::kAccount, txn::kAccountSlot),
                                Slot(b, txn::kAccount, txn::kAccountSlot));
        case kColExpiry:
            return CompareTexts(Slot(a, txn::kExpiry, txn::kExpirySlot),
                                Slot(b, txn::kExpiry, txn::kExpirySlot));
        case kColInvoice:
            return CompareTexts(Slot(a, txn::kInvoice, txn::kInvoiceSlot),
                                Slot(b, txn::kInvoice, txn::kInvoiceSlot));
        case kColCustomer:
            return CompareTexts(Slot(a, txn::kCustomerCode, txn::kCustomerCodeSlot),
                                Slot(b, txn::kCustomerCode, txn::kCustomerCodeSlot));
        case kColAuthCode:
            return CompareTexts(Slot(a, txn::kApprovalCode, txn::kApprovalCodeSlot),
                                Slot(b, txn::kApprovalCode, txn::kApprovalCodeSlot));
        case kColAmount: {
            const double x = a.Amount(txn::kTotal), y = b.Amount(txn::kTotal);
            return x < y ? -1 : x > y ? 1 : 0;
        }
        case kColCard: return a.Field16(txn::kCategory) - b.Field16(txn::kCategory);
        case kColType: return a.Field16(txn::kType) - b.Field16(txn::kType);
        default: return 0;
    }
}

}  // namespace

Byte* ClientFindCriteria() {
    static Byte criteria[kFindCriteriaSize];
    static const bool made = (InitFindCriteria(criteria), true);
    (void)made;
    return criteria;
}

CBatchView* RegisteredBatchView(const CAuthDoc* document) {
    for (auto& [doc, view] : BatchViews())
        if (doc == document) return view;
    return nullptr;
}

CBatchTotalsView* RegisteredTotalsView(const CAuthDoc* document) {
    for (auto& [doc, view] : TotalsViews())
        if (doc == document) return view;
    return nullptr;
}

void RegisterTotalsView(const CAuthDoc* document, CBatchTotalsView* view) {
    auto& views = TotalsViews();
    std::erase_if(views, [&](const auto& entry) { return entry.first == document; });
    if (view != nullptr) views.emplace_back(document, view);
}

void OnBatchTransactionChanged(CStoredItem* item, std::uint32_t) {
    auto* t = static_cast<CTransaction*>(item);
    for (auto& [doc, view] : BatchViews()) {
        if (view->Batch() != t->batch) continue;
        if (!view->UpdateRow(t)) {
            view->AddRow(t);
            view->UpdateLabels();
            view->UpdateButtons();
        }
        if (CBatchTotalsView* totals = RegisteredTotalsView(doc)) totals->Refresh();
    }
}

CBatchView::CBatchView(CAuthDoc* document, BatchViewHost* host) : document_(document), host_(host) {}

CBatchView::~CBatchView() { OnClose(); }

void CBatchView::OnInitialUpdate() {
    if (!registered_) {
        BatchViews().emplace_back(document_, this);
        registered_ = true;
    }
    batch_ = document_ ? document_->Batch() : nullptr;
    station_ = document_ ? document_->Station() : nullptr;
    if (batch_ != nullptr) {
        batch_->transactionCallback = OnBatchTransactionChanged;
        batch_->transactionUserData = 0;
    }
    UpdateTitle();
    comboIndex_ = 0;
    filter_ = kShowEntries[0].filter;
    Refill();
}

void CBatchView::OnClose() {
    rows_.clear();
    selected_ = -1;
    if (registered_) {
        std::erase_if(BatchViews(), [this](const auto& entry) { return entry.second == this; });
        registered_ = false;
    }
}

void CBatchView::UpdateTitle() {
    const std::int16_t number = batch_ ? batch_->Number() : 0;
    title_ = ClientString(146) + (number == 0 ? ClientString(149) : std::to_string(number));
    if (host_) host_->SetFrameTitle(title_);
}

bool CBatchView::Passes(const CTransaction& t) const {
    const std::int16_t status = t.Field16(txn::kStatus);
    if (status == kStatusDeleted) return false;
    if (filter_ == 1 && !t.IsApproved()) return false;
    if (filter_ == 2 && !t.NeedsAuthorization()) return false;
    const Byte* criteria = ClientFindCriteria();
    const Byte* want = criteria + kFindAccount;
    if (want[0] != 0) {
        const std::size_t n = t.TextLength(txn::kAccount, txn::kAccountSlot);
        if (n < want[0] || std::memcmp(t.record + txn::kAccount + 1, want + 1, want[0]) != 0)
            return false;
    }
    return status >= 0 && status <= 8 && criteria[kFindSelections + std::size_t(status)] != 0;
}

void CBatchView::Refill() {
    if (!registered_) return;
    rows_.clear();
    selected_ = -1;
    if (batch_ != nullptr) {
        for (CTransaction* t = batch_->FirstTransaction(); t != nullptr; t = batch_->NextTransaction(t)) {
            t->changeCallback = OnBatchTransactionChanged;
            if (!Passes(*t)) continue;
            if (rows_.size() >= kMaxRows) {
                if (host_) host_->MessageBox(ClientString(217), ClientString(kStrAppTitle));
                break;
            }
            BatchRow row;
            row.transaction = t;
            SetRowTexts(row);
            rows_.push_back(std::move(row));
        }
    }
    if (host_) host_->Repaint();
    UpdateLabels();
    UpdateButtons();
}

void CBatchView::SetRowTexts(BatchRow& row) const {
    const CTransaction& t = *row.transaction;
    row.image = t.Field16(txn::kStatus);
    const std::int16_t category = t.Field16(txn::kCategory), type = t.Field16(txn::kType);
    row.texts[kColAccount] = ListedAccount(t);
    row.texts[kColExpiry] = Slot(t, txn::kExpiry, txn::kExpirySlot);
    row.texts[kColAmount] = Money(t.Amount(txn::kTotal));
    row.texts[kColCard] = category >= 1 && category <= 6 ? ClientString(2209u + unsigned(category)) : "";
    row.texts[kColType] = type >= 1 && type <= 5 ? ClientString(2215u + unsigned(type)) : "";
    row.texts[kColInvoice] = Slot(t, txn::kInvoice, txn::kInvoiceSlot);
    row.texts[kColCustomer] = Slot(t, txn::kCustomerCode, txn::kCustomerCodeSlot);
    row.texts[kColAuthCode] = Slot(t, txn::kApprovalCode, txn::kApprovalCodeSlot);
    row.texts[kColAddenda] = NoteText(t);
}

void CBatchView::AddRow(CTransaction* transaction) {
    if (rows_.size() >= kMaxRows) {
        if (host_) host_->MessageBox(ClientString(217), ClientString(kStrAppTitle));
        return;
    }
    transaction->changeCallback = OnBatchTransactionChanged;
    BatchRow row;
    row.transaction = transaction;
    SetRowTexts(row);
    rows_.push_back(std::move(row));
    UpdateLabels();
}

bool CBatchView::UpdateRow(CTransaction* transaction) {
    if (transaction->Field16(txn::kStatus) == kStatusDeleted) return true;
    for (BatchRow& row : rows_) {
        if (row.transaction != transaction &&
            (transaction->recordNumber < 0 || row.transaction->recordNumber != transaction->recordNumber))
            continue;
        SetRowTexts(row);
        if (host_) host_->Repaint();
        UpdateLabels();
        UpdateButtons();
        return true;
    }
    return false;
}

void CBatchView::SelectRow(int row) {
    selected_ = row >= 0 && std::size_t(row) < rows_.size() ? row : -1;
}

void CBatchView::SelectTransaction(const CTransaction* transaction) {
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].transaction == transaction) SelectRow(int(i));
    if (host_) host_->Repaint();
    UpdateButtons();
}

CTransaction* CBatchView::GetSelectedTransaction() const {
    return selected_ >= 0 ? rows_[std::size_t(selected_)].transaction : nullptr;
}

void CBatchView::OpenTransaction(const CTransaction* transaction) {
    if (transaction != nullptr && document_ != nullptr) document_->OpenTransaction(*transaction);
}

void CBatchView::ResumeRedraw() {
    suspended_ = false;
    if (host_) host_->Repaint();
    UpdateLabels();
    UpdateButtons();
}

const std::string& CBatchView::Label(int id) const {
    static const std::string none;
    switch (id) {
        case kLabelCounts: return labels_[0];
        case kLabelItems: return labels_[1];
        case kLabelStatus: return labels_[2];
        case kLabelSettle: return labels_[3];
        default: return none;
    }
}

void CBatchView::UpdateLabels() {
    if (suspended_) return;
    UpdateTitle();
    if (batch_ == nullptr) return;
    const CBatch& b = *batch_;
    labels_[0] = ClientString(861) + std::to_string(b.SubmittedCount()) + ClientString(862) +
                 std::to_string(b.PendingCount());
    labels_[1] = ClientString(863) + std::to_string(b.ItemCount() + b.DebitCount()) +
                 ClientString(864) + std::to_string(rows_.size());
    const CAgency* agency = GetCurrentAgency();
    const std::int16_t state = b.State();
    std::string stateText;
    if (state == kBatchStateComplete && agency != nullptr && (agency->Options() & 0x01) != 0)
        stateText = ClientString(876);
    else if (state >= 0 && state <= 5)
        stateText = ClientString(871u + unsigned(state));
    labels_[2] = ClientString(867) + stateText;
    const Byte* host = b.record + kBatchSettleResponse;
    if (host[0] != 0)
        labels_[2] += ClientString(868) + std::string(reinterpret_cast<const char*>(host + 1), host[0]);
    labels_[3].clear();
    if (b.HasHostTotals(agency)) {
        labels_[3] = ClientString(869) + Money(PairAmount(b.record, kBatchSettleValue)) +
                     ClientString(870) + Money(PairAmount(b.record, kBatchHostTotals));
        if (b.DebitCount() != 0) labels_[3] += " Debit: " + Money(b.DebitAmount());
    }
}

void CBatchView::UpdateButtons() {
    if (suspended_) return;
    openEnabled_ = selected_ >= 0;
    const bool open = batch_ != nullptr && batch_->State() != kBatchStateSettled;
    newEnabled_ = settleEnabled_ = open;
}

bool CBatchView::ButtonEnabled(int id) const {
    switch (id) {
        case kButtonOpen: return openEnabled_;
        case kButtonNew: return newEnabled_;
        case kButtonSettle: return settleEnabled_;
        default: return true;
    }
}

void CBatchView::OnShowChanged(int comboIndex) {
    if (comboIndex < 0 || comboIndex > 2) return;
    comboIndex_ = comboIndex;
    filter_ = kShowEntries[comboIndex].filter;
    Refill();
}

void CBatchView::OnColumnClick(int column) {
    // Every pair compares equal: the order stays as it is.
    if (column < 0 || column >= kColAddenda) return;
    CTransaction* selected = GetSelectedTransaction();
    std::stable_sort(rows_.begin(), rows_.end(), [column](const BatchRow& a, const BatchRow& b) {
        return CompareRows(*a.transaction, *b.transaction, column) < 0;
    });
    if (selected != nullptr)
        for (std::size_t i = 0; i < rows_.size(); ++i)
            if (rows_[i].transaction == selected) selected_ = int(i);
    if (host_) host_->Repaint();
}

void CBatchView::OnRowClick(int row) {
    SelectRow(row);
    UpdateButtons();
}

void CBatchView::OnRowDoubleClick(int row) {
    SelectRow(row);
    UpdateButtons();
    OnOpen();
}

void CBatchView::OnOpen() { OpenTransaction(GetSelectedTransaction()); }

void CBatchView::OnNew() {
    if (document_ != nullptr && newEnabled_) document_->OnNewTransaction();
}

void CBatchView::OnTotals() {
    if (host_) host_->ShowTotals();
}

void CBatchView::OnDelete() {
    CTransaction* t = GetSelectedTransaction();
    if (t == nullptr) return;
    if (t->CanDelete() || win32::is_key_down(kVkControl)) {
        DeleteSelected();
        return;
    }
    if (host_) host_->MessageBox(ClientString(136), ClientString(137));
}

void CBatchView::OnChar(unsigned char c) {
    // One keystroke must not delete what the Delete button would refuse.
    if (c == '.') OnDelete();
    UpdateButtons();
}

void CBatchView::DeleteSelected() {
    CTransaction* t = GetSelectedTransaction();
    if (t == nullptr || !t->ConfirmDelete()) return;
    const int at = selected_;
    rows_.erase(rows_.begin() + at);
    SelectRow(at < int(rows_.size()) ? at : -1);
    t->Delete();
    UpdateLabels();
    UpdateButtons();
}

void CBatchView::OnSettle() {
    if (batch_ == nullptr) return;
    CBatch& b = *batch_;
    if (host_ && !host_->SettleAllowed()) {
        host_->MessageBox("You are not allowed to settle batches", ClientString(kStrAppTitle));
        return;
    }
    if (!b.CanSettle() && !win32::is_key_down(kVkControl)) {
        if (host_) host_->MessageBox(ClientString(908), "");
        return;
    }
    if (b.ItemCount() == 0 && PairAmount(b.record, kBatchAllItems) == 0 &&
        PairCount(b.record, kBatchSettleValue) == 0 && PairAmount(b.record, kBatchSettleValue) == 0) {
        if (host_) host_->MessageBox(ClientString(909), "");
        return;
    }
    selected_ = -1;
    UpdateButtons();
    if (document_ == nullptr || document_->HubLineHost() == nullptr) return;
    CHubLineConnection line(document_->HubLineAddress(), *document_->HubLineHost(), net::UiLoop::Main());
    BatchViewHost* host = host_;
    const CAuthDoc* open = document_;
    b.Settle(&line, [host, open](CBatch* batch, int stage) {
        return batchwin::SettleStageCallback(batch, stage, open, [host](CSettleBatchDlg& dialog) {
            return host ? host->RunSettleDialog(dialog) : kIdOk;
        });
    });
    UpdateLabels();
    UpdateButtons();
}

void CBatchView::OnSelect() {
    if (host_ == nullptr) return;
    CSelectTransactionsDlg dialog;
    if (!host_->RunSelectTransactions(dialog)) return;
    Byte* criteria = ClientFindCriteria();
    Byte before[kFindCriteriaSize];
    std::memcpy(before, criteria, sizeof before);
    dialog.WriteCriteria(criteria);
    if (std::memcmp(before, criteria, sizeof before) != 0) Refill();
}

void CBatchView::OnRefresh() {
    if (host_ == nullptr || host_->StartTransactionDownload()) return;
    host_->MessageBox(ClientString(32006), ClientString(kStrAppTitle));
}

void CBatchView::OnRunQueued() {
    if (!registered_) return;
    const int selected = selected_;
    {
        CSerialPort line;
        line.ProcessAllAgencies(nullptr);
    }
    if (selected >= 0 && std::size_t(selected) < rows_.size()) SelectRow(selected);
    UpdateButtons();
    if (host_) host_->Repaint();
}

bool CBatchView::OnPreparePrinting() {
    if (rows_.empty()) {
        if (host_) host_->MessageBox("Nothing to Print", ClientString(kStrAppTitle));
        return false;
    }
    CReportChoiceDlg dialog;
    if (host_ == nullptr || !host_->RunReportChoice(dialog)) return false;
    reportKind_ = dialog.reportType;
    cardTypeTotals_ = dialog.cardTypeTotals != 0;
    rowCursor = 0;
    lastPage_ = totalsPage_ = printedPage_ = 0;
    return true;
}

void CBatchView::OnFilePrint(bool preview) {
    if (!OnPreparePrinting()) return;
    ui::PrintSetup setup;
    setup.min_page = setup.from_page = 1;
    setup.max_page = setup.to_page = 0xFFFF;
    if (!preview && !host_->AskPrint(setup)) return;
    if (!ui::CheckPrintSetup(setup).empty()) return;
    std::unique_ptr<printer::PageDevice> device;
    printer::RecordingPageDevice* recorder = nullptr;
    if (preview) {
        auto owned = std::make_unique<printer::RecordingPageDevice>(setup.printer);
        recorder = owned.get();
        device = std::move(owned);
    } else {
        device = host_->OpenPrinter(setup.printer);
    }
    if (!device) {
        host_->MessageBox("Cannot create printer DC!", ClientString(kStrAppTitle));
        return;
    }
    const printer::TextMetrics metrics = device->text_metrics();
    const int line = metrics.height + metrics.external_leading;
    const printer::PageRect area = device->printable_area();
    if (line <= 0 || area.bottom - area.top < line) return;
    const int lines = (area.bottom - area.top) / line;
    const ReportRect rect{std::int16_t(area.left), std::int16_t(area.top), std::int16_t(area.right),
                          std::int16_t(area.bottom)};
    DevicePrintSurface surface(*device);
    SetPrintSurface(&surface);
    bool ok = device->start_document(title_);
    const int first = setup.all_pages ? setup.min_page : setup.from_page;
    const int last = setup.all_pages ? setup.max_page : setup.to_page;
    for (int copy = 0; ok && copy < std::max(1, setup.copies); ++copy) {
        rowCursor = 0;
        printedPage_ = 0;
        for (int page = first; ok && page <= last && (lastPage_ == 0 || page <= lastPage_); ++page) {
            if (!HasPage(page, lines)) break;
            ok = device->start_page();
            if (!ok) break;
            PrintPage(page, rect, line);
            ok = device->end_page();
        }
    }
    SetPrintSurface(nullptr);
    ok = ok ? device->end_document() : (device->abort_document(), false);
    if (!ok) {
        host_->MessageBox("Print operation failed.", "Print");
        return;
    }
    if (recorder)
        host_->ShowPreview(ui::PrintPreview(recorder->documents().back().pages, recorder->printable_area()));
}

std::int32_t CBatchView::FirstRow(int page, int lines) const {
    // A page after one just printed goes on where that one stopped (a transaction that did not
    // fit went over whole); another starts where the page arithmetic puts it.
    return page == printedPage_ + 1 && printedPage_ > 0 ? rowCursor : FirstRowOfPage(page, lines);
}

bool CBatchView::HasPage(int page, int lines) const {
    return (page == totalsPage_ && totalsPage_ != 0) || FirstRow(page, lines) < std::int32_t(rows_.size());
}

bool CBatchView::PrintPage(int page, ReportRect area, int lineHeight) {
    if (lineHeight <= 0 || batch_ == nullptr) return false;
    const int lines = (area.bottom - area.top) / lineHeight;
    area.bottom = std::int16_t(area.top + lines * lineHeight);
    CBatchReport report(station_, batch_, cardTypeTotals_);
    if (page == totalsPage_ && totalsPage_ != 0) {
        for (int section = 1; report.FirstExtraSection(1, section, area, lineHeight); ++section) {}
        for (int section = 1; area.bottom - area.top >= lineHeight &&
                              report.SecondExtraSection(1, section, area, lineHeight);
             ++section) {}
        lastPage_ = page;
        return true;
    }
    const std::int32_t first = FirstRow(page, lines);
    if (first >= std::int32_t(rows_.size())) return false;
    ReportRect footer = area;
    footer.top = std::int16_t(area.bottom - 2 * lineHeight);
    for (int section = 1; report.PrintHeader(1, section, area, lineHeight, 0); ++section) {}
    rowCursor = first;
    int printed = 0;
    bool more = true;
    while (more && printed < RowsOnPage(page, lines) && area.top + lineHeight <= footer.top) {
        more = report.PrintItem(1, 1, area, lineHeight, 0);
        ++printed;
    }
    report.PrintPageFooter(page, footer, lineHeight);
    printedPage_ = page;
    if (!more || std::size_t(rowCursor) >= rows_.size()) {
        lastPage_ = page;
        if (cardTypeTotals_) totalsPage_ = lastPage_ = page + 1;
    }
    return true;
}

CTransaction* CBatchView::NextTransaction(int advance) {
    if (advance != 0) ++rowCursor;
    if (rowCursor < 0 || std::size_t(rowCursor) >= rows_.size()) return nullptr;
    return rows_[std::size_t(rowCursor)].transaction;
}

}  // namespace orlen
