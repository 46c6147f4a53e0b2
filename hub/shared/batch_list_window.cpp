#include "shared/batch_list_window.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "shared/program_strings.h"

namespace orlen {

namespace {

constexpr unsigned kStrFirstColumn = 1810, kStrTotal = 1910, kStrShown = 1911,
                   kStrRowsFailed = 216, kStrConfirmDelete = 605;
constexpr std::size_t kMaxRows = 32000;

std::string Money(double v) {
    char text[48];
    std::snprintf(text, sizeof text, "%.2f", v);
    return text;
}

std::string ShortDate(std::uint32_t time) {
    const std::time_t t = std::time_t(time);
    std::tm local{};
    localtime_r(&t, &local);
    char text[64];
    return std::strftime(text, sizeof text, "%x", &local) ? text : "";
}

template <class T>
int Order(T a, T b) {
    return a < b ? -1 : b < a ? 1 : 0;
}

int CompareFacts(const BatchFacts& a, const BatchFacts& b, int column) {
    switch (column) {
        case 0: return a.name.compare(b.name);
        case 1: return Order(a.openTime, b.openTime);
        case 2: return a.who.compare(b.who);
        case 3: return Order(a.number, b.number);
        case 4: return Order(a.pendingCount, b.pendingCount);
        case 5: return Order(a.pendingAmount, b.pendingAmount);
        case 6: return Order(a.submittedCount, b.submittedCount);
        case 7: return Order(a.submittedAmount, b.submittedAmount);
        case 8: return Order(a.totalCount, b.totalCount);
        case 9: return Order(a.totalAmount, b.totalAmount);
        case 10: return Order(a.settleValue, b.settleValue);
        default: return 0;
    }
}

}  // namespace

BatchSelectCriteria& ProgramBatchCriteria() {
    static BatchSelectCriteria criteria;
    return criteria;
}

CBatchListDialog::CBatchListDialog(BatchListSource& source, bool hubBuild)
    : source_(source), hub_(hubBuild) {
    InitColumns([](const std::string& text) { return int(text.size()) * 8; });
}

void CBatchListDialog::OnInitDialog() {
    source_.OpenIndex();
    Refill();
}

void CBatchListDialog::OnDestroy() {
    rows_.clear();
    list_.DeleteAllRows();
    source_.CloseIndex();
}

std::string CBatchListDialog::ColumnTitle(int column) {
    // The titles' numbers skip 1821 to 1823, which the amount and date fields use.
    return ProgramString(column == 11 ? 1824u : kStrFirstColumn + unsigned(column));
}

std::vector<std::string> CBatchListDialog::ComboEntries() const {
    if (hub_) return {"All", "Closed", "Open"};
    return {"All", "Complete", "Pending"};
}

void CBatchListDialog::InitColumns(const std::function<int(const std::string&)>& width) {
    width_ = width;
    const int gg = width_("GG");
    for (int c = 0; c < kBatchListColumns; ++c)
        widths_[std::size_t(c)] = width_(ColumnTitle(c)) + gg + (c == 0 ? 24 : 0);
}

ListedBatch CBatchListDialog::GetSelectedBatch() const {
    const int row = list_.GetSelectedIndex();
    return row >= 0 ? rows_[std::size_t(row)].batch : nullptr;
}

bool CBatchListDialog::PassesShowFilter(ListedBatch batch) {
    const int state = source_.Facts(batch).state;
    if (filter_ == 1) return state != 0 && state != 1;
    if (filter_ == 2) return state == 0 || state == 1;
    return true;
}

bool CBatchListDialog::PassesFill(ListedBatch batch) {
    bool shown = true;
    if (!hub_) shown = PassesShowFilter(batch);
    else if (filter_ == 1) shown = !source_.IsOpen(batch);
    else if (filter_ == 2) shown = source_.IsOpen(batch);
    return shown && source_.Matches(batch, ProgramBatchCriteria());
}

void CBatchListDialog::SetTexts(BatchListRow& row) {
    const BatchFacts f = source_.Facts(row.batch);
    row.image = hub_ && source_.IsOpen(row.batch) ? kBatchListOpenImage : f.state;
    std::string who = f.who;
    if (hub_) {
        const std::string station = source_.WorkStationName(f.workstationId);
        if (!station.empty()) who = station;
    }
    row.texts = {f.name, ShortDate(f.openTime), who, std::to_string(f.number),
                 std::to_string(f.pendingCount), Money(f.pendingAmount),
                 std::to_string(f.submittedCount), Money(f.submittedAmount),
                 std::to_string(f.totalCount), Money(f.totalAmount), Money(f.settleValue),
                 f.settleResponse};
    const int gg = width_("GG");
    for (int c = 1; c < kBatchListColumns; ++c) {
        const int w = width_(row.texts[std::size_t(c)]) + gg;
        if (w > widths_[std::size_t(c)]) widths_[std::size_t(c)] = w;
    }
}

int CBatchListDialog::AddRow(ListedBatch batch) {
    if (rows_.size() >= kMaxRows) {
        source_.Tell(ProgramString(kStrRowsFailed), ProgramString(57344), false);
        return -1;
    }
    BatchListRow row;
    row.batch = batch;
    SetTexts(row);
    rows_.push_back(std::move(row));
    return int(rows_.size()) - 1;
}

void CBatchListDialog::Refill() {
    rows_.clear();
    list_.DeleteAllRows();
    remembered_ = -1;
    total_ = 0;
    for (ListedBatch batch : source_.Batches()) {
        if (source_.Facts(batch).state == 4) continue;
        source_.StepProgress();
        ++total_;
        if (PassesFill(batch) && AddRow(batch) < 0) break;
    }
    UpdateControls();
}

bool CBatchListDialog::UpdateBatchRow(ListedBatch batch) {
    int found = -1;
    if (remembered_ >= 0 && std::size_t(remembered_) < rows_.size() &&
        source_.SameBatch(rows_[std::size_t(remembered_)].batch, batch))
        found = remembered_;
    for (std::size_t i = 0; found < 0 && i < rows_.size(); ++i)
        if (source_.SameBatch(rows_[i].batch, batch)) found = remembered_ = int(i);
    if (found >= 0) {
        BatchListRow& row = rows_[std::size_t(found)];
        if (source_.Facts(batch).state == 4) {
            const int selected = list_.GetSelectedIndex();
            rows_.erase(rows_.begin() + found);
            if (selected == found) list_.TakeSelection();
            else if (selected > found) {
                list_.TakeSelection();
                list_.SelectRow(selected - 1, rows_.size());
            }
            remembered_ = -1;
            --total_;
        } else if (row.batch == batch || !source_.SameContents(row.batch, batch) ||
                   (hub_ && (row.image == kBatchListOpenImage) != source_.IsOpen(row.batch))) {
            // The hub's row also follows its batch opening or closing, which leaves the record
            // as it was.
            const ListedBatch kept = row.batch;
            row.batch = batch;
            SetTexts(row);
            row.batch = kept;
        }
    }
    UpdateControls();
    return found >= 0;
}

void CBatchListDialog::InsertBatchRow(ListedBatch batch) {
    ++total_;
    AddRow(batch);
    remembered_ = -1;
    UpdateControls();
}

void CBatchListDialog::UpdateControls() {
    const ListedBatch selected = GetSelectedBatch();
    openEnabled_ = selected != nullptr;
    const bool open = selected != nullptr && source_.IsOpen(selected);
    deleteEnabled_ = selected != nullptr && !open;
    settleEnabled_ = open && source_.CanSettle(selected);
    countLabel_ = ProgramString(kStrTotal) + std::to_string(total_) + ProgramString(kStrShown) +
                  std::to_string(rows_.size());
    if (onChanged) onChanged();
}

bool CBatchListDialog::ButtonEnabled(int id) const {
    switch (id) {
        case kListButtonOpen: return openEnabled_;
        case kListButtonDelete: return deleteEnabled_;
        case kListButtonSettle: return settleEnabled_;
        default: return true;
    }
}

void CBatchListDialog::OnComboChanged(int index) {
    if (index != filter_ && index >= 0 && index <= 2) {
        filter_ = index;
        Refill();
    }
    UpdateControls();
}

void CBatchListDialog::OnRowClick(int row) {
    list_.SelectRow(row, rows_.size());
    UpdateControls();
}

void CBatchListDialog::OnColumnClick(int column) {
    const ListedBatch selected = GetSelectedBatch();
    std::vector<std::pair<BatchFacts, BatchListRow>> keyed;
    keyed.reserve(rows_.size());
    for (BatchListRow& row : rows_) keyed.emplace_back(source_.Facts(row.batch), std::move(row));
    std::stable_sort(keyed.begin(), keyed.end(), [column](const auto& a, const auto& b) {
        return CompareFacts(a.first, b.first, column) < 0;
    });
    rows_.clear();
    list_.TakeSelection();
    for (auto& [facts, row] : keyed) {
        if (row.batch == selected) list_.SelectRow(int(rows_.size()), keyed.size());
        rows_.push_back(std::move(row));
    }
    remembered_ = -1;
    if (onChanged) onChanged();
}

void CBatchListDialog::OnOpenBatch() {
    if (ListedBatch batch = GetSelectedBatch()) source_.Open(batch);
    UpdateControls();
}

void CBatchListDialog::OnDelete() {
    const ListedBatch batch = GetSelectedBatch();
    if (batch == nullptr || !deleteEnabled_) return;
    if (source_.ConfirmsDelete(batch) && !source_.Ask(ProgramString(kStrConfirmDelete))) return;
    source_.Delete(batch);
    remembered_ = -1;
}

void CBatchListDialog::OnSettle() {
    const ListedBatch batch = GetSelectedBatch();
    if (batch != nullptr && source_.CanSettle(batch)) source_.Settle(batch);
}

void CBatchListDialog::OnPrint() {
    if (rows_.empty()) {
        source_.Tell("Nothing to Print", ProgramString(57344), false);
        return;
    }
    ui::PrintSetup setup;
    setup.min_page = setup.from_page = 1;
    setup.max_page = setup.to_page = 999;
    if (!source_.AskPrint(setup)) return;
    std::unique_ptr<printer::PageDevice> device = source_.OpenPrinter(setup.printer);
    if (!device) {
        source_.Tell("Cannot create printer DC!", "DudadAzor", true);
        return;
    }
    if (!device->start_document("Batch List")) return;
    source_.PrintProgress(true, int(rows_.size()));
    const int first = setup.all_pages ? setup.min_page : setup.from_page;
    const int last = setup.all_pages ? setup.max_page : setup.to_page;
    bool ok = true;
    for (int copy = 0; ok && copy < std::max(1, setup.copies); ++copy) {
        bool more = true;
        // The pages before the range are laid out by arithmetic alone, so they are skipped.
        for (int page = std::max(1, first); ok && more && page <= last; ++page) {
            ok = device->start_page();
            if (!ok) break;
            more = PrintListPage(*device, page);
            ok = device->end_page();
        }
    }
    if (ok)
        device->end_document();
    else
        device->abort_document();
    source_.PrintProgress(false, 0);
}

bool CBatchListDialog::PrintListPage(printer::PageDevice& device, int page) {
    std::unique_ptr<BatchListReportPage> report = source_.MakeListReport(device);
    if (!report) return false;
    const printer::TextMetrics metrics = device.text_metrics();
    const int line = metrics.height + metrics.external_leading;
    if (line <= 0) return false;
    const printer::PageRect area = device.printable_area();
    const int bodyLines = (area.bottom - area.top) / line - 2;
    if (bodyLines <= 0) return false;
    printer::PageRect body{area.left, area.top, area.right, area.top + bodyLines * line};
    for (int section = 1; report->Header(section, body, line); ++section) {}
    rowCursor = BatchListFirstRow(page, bodyLines);
    if (NextListedBatch(0) == nullptr) return false;
    bool more = true;
    while (more && body.top + line <= body.bottom) more = report->Item(body, line);
    printer::PageRect footer{area.left, area.top + (bodyLines + 1) * line, area.right, area.bottom};
    report->Footer(page, footer, line);
    return more;
}

void CBatchListDialog::OnSelect(const std::function<bool(BatchSelectCriteria&)>& run) {
    BatchSelectCriteria& criteria = ProgramBatchCriteria();
    BatchSelectCriteria edited = criteria;
    if (!run(edited)) return;
    const bool changed = !(edited == criteria);
    criteria = edited;
    if (changed) {
        Refill();
        UpdateControls();
    }
}

ListedBatch CBatchListDialog::NextListedBatch(int advance) {
    if (advance != 0) {
        ++rowCursor;
        source_.StepProgress();
    }
    if (rowCursor < 0 || std::size_t(rowCursor) >= rows_.size()) return nullptr;
    return rows_[std::size_t(rowCursor)].batch;
}

bool CSelectBatchesDlg::DoDataExchange(FieldExchange& dx) {
    BatchSelectCriteria& v = values;
    auto number = [&](int control, std::uint16_t& n) {
        if (!dx.Saving()) {
            dx.SetControlText(control, std::to_string(n));
            return true;
        }
        const std::string text = dx.ControlText(control);
        char* end = nullptr;
        const unsigned long value = std::strtoul(text.c_str(), &end, 10);
        if (text.empty() || *end != 0 || value > 65535) {
            dx.Fail(control);
            return false;
        }
        n = std::uint16_t(value);
        return true;
    };
    // A date past the short form's years (the latest's default) reads back as another date, so
    // text the user left as it was shown keeps its value.
    auto date = [&](int control, std::uint32_t& time, bool endOfDay, std::string& loaded) {
        if (dx.Saving() && dx.ControlText(control) == loaded && !loaded.empty()) return true;
        const bool ok = DDX_MDYDate(dx, control, time, endOfDay);
        if (!dx.Saving()) loaded = dx.ControlText(control);
        return ok;
    };
    if (dx.Saving()) {
        std::string who = dx.ControlText(kWho);
        v.who = who.substr(0, 3);
    } else {
        dx.SetControlText(kWho, v.who);
    }
    return number(kLowNumber, v.lowNumber) && number(kHighNumber, v.highNumber) &&
           date(kEarliest, v.earliest, false, loadedEarliest) && date(kLatest, v.latest, true, loadedLatest) &&
           DDX_DollarAmount(dx, kLowTotal, v.lowTotal) && DDX_DollarAmount(dx, kHighTotal, v.highTotal) &&
           DDX_DollarAmount(dx, kLowSettle, v.lowSettle) && DDX_DollarAmount(dx, kHighSettle, v.highSettle);
}

}  // namespace orlen
