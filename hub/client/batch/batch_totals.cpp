#include "batch/batch_totals.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "batch/batch_view.h"
#include "client_strings.h"
#include "entry/auth_doc.h"
#include "setup/batch.h"

namespace orlen {

using namespace batchwin;

namespace {

std::string Money(double v) {
    char text[48];
    std::snprintf(text, sizeof text, "%.2f", v);
    return text;
}

void SetTexts(TotalsRow& row) {
    row.texts[1] = std::to_string(row.items);
    row.texts[2] = Money(row.amount);
    row.texts[3] = Money(row.settle);
    row.texts[4] = Money(row.net);
}

}  // namespace

CBatchTotalsView::CBatchTotalsView(CAuthDoc* document) : document_(document) {}

CBatchTotalsView::~CBatchTotalsView() { OnClose(); }

std::string CBatchTotalsView::ColumnTitle(int column) { return ClientString(1800u + unsigned(column)); }

void CBatchTotalsView::OnInitialUpdate() {
    batch_ = document_ ? document_->Batch() : nullptr;
    RegisterTotalsView(document_, this);
    const std::int16_t number = batch_ ? batch_->Number() : 0;
    // The frame's title names what it shows once, not the "not assigned" text twice.
    title_ = ClientString(146) + (number == 0 ? ClientString(149) : std::to_string(number)) + " " +
             ClientString(147).substr(0, ClientString(147).find_last_not_of(' ') + 1);
    rows_.assign(11, {});
    for (int r = 0; r <= kTotalsRow; ++r) {
        rows_[std::size_t(r)].category = r;
        rows_[std::size_t(r)].texts[0] = ClientString(719u + unsigned(r));
    }
    Refresh();
}

void CBatchTotalsView::OnClose() {
    if (RegisteredTotalsView(document_) == this) RegisterTotalsView(document_, nullptr);
}

void CBatchTotalsView::Refresh() {
    if (suspended_ || rows_.empty()) return;
    TotalsRow* total = nullptr;
    for (TotalsRow& row : rows_)
        if (row.category == kTotalsRow) total = &row;
    total->items = 0;
    total->amount = total->settle = total->net = 0;
    for (TotalsRow& row : rows_) {
        if (row.category == kTotalsRow) continue;
        row.items = 0;
        row.amount = row.settle = row.net = 0;
        if (batch_ != nullptr) {
            const Byte* r = batch_->record;
            const std::size_t at = std::size_t(row.category) * kBatchPairSize;
            row.items = PairCount(r, kBatchByCardType + at);
            row.amount = PairAmount(r, kBatchByCardType + at);
            row.settle = PairAmount(r, kBatchCardSales + at) - PairAmount(r, kBatchCardReturns + at);
            double discount;
            std::memcpy(&discount, r + kBatchDiscounts + 8 * std::size_t(row.category), sizeof discount);
            row.net = row.settle - discount;
        }
        SetTexts(row);
        total->items += row.items;
        total->amount += row.amount;
        total->settle += row.settle;
        total->net += row.net;
    }
    SetTexts(*total);
    if (onChanged) onChanged();
}

void CBatchTotalsView::OnColumnClick(int column) {
    auto key = [column](const TotalsRow& row) -> double {
        switch (column) {
            case 0: return -row.category;  // Issuer: the categories in their order
            case 1: return double(row.items);
            case 3: return row.settle;
            default: return row.amount;  // 2 and 4: by amount
        }
    };
    std::stable_sort(rows_.begin(), rows_.end(), [&](const TotalsRow& a, const TotalsRow& b) {
        if (a.category == kTotalsRow || b.category == kTotalsRow) return b.category == kTotalsRow && a.category != kTotalsRow;
        return key(a) > key(b);
    });
}

}  // namespace orlen
