#include <cstdio>
#include <cstring>
#include <string>

#include "agency/agency.h"
#include "base/platform.h"
#include "host.h"
#include "packet/items.h"
#include "report/print_report.h"
#include "setup/batch.h"
#include "setup/records.h"
#include "setup/workstation.h"
#include "transaction/transaction.h"

namespace orlen {

namespace {

constexpr int kReportTexts = 203, kBatchTexts = 302, kLabels = 204, kStateNames = 871;
constexpr int kCardTypeNames = 719, kColumnTitles = 1900;
// Detail sections 14 to 22: card-type indexes 0 ("ATM/Debit") to 8 ("Other").
constexpr int kFirstDetailSection = 14, kDetailCardTypes = 9;
constexpr int kSubtotalLabel = 11, kTaxLabel = 12, kTipLabel = 13, kTotalLabel = 14;
constexpr std::uint16_t kHostBatchText = 0x020C, kSettleDateText = 0x020A;
constexpr std::uint16_t kAvsText = 0x0805, kStreetItem = 0x0807, kZipItem = 0x0808,
                        kResponseCode = 0x0810, kResponseText = 0x0811, kAvsCode = 0x0812;

std::string Text(const Byte* p) { return std::string(reinterpret_cast<const char*>(p + 1), p[0]); }

std::string Indexed(int list, int n) {
    Byte text[256];
    LoadIndexedString(text, list, n);
    return Text(text);
}

std::string StateName(int state) { return Indexed(kStateNames, state + 1); }

std::string DateText(std::uint32_t time, int form) {
    Byte text[256];
    FormatDatePStr(time, form, text);
    return Text(text);
}

// Writes text into the line from column `column` (from 1), right-aligned in `width` columns
// when width is given.
void Put(std::string& line, std::size_t column, const std::string& text, std::size_t width = 0) {
    std::string field = text;
    if (width > field.size()) field.insert(0, width - field.size(), ' ');
    if (line.size() < column - 1 + field.size()) line.resize(column - 1 + field.size(), ' ');
    line.replace(column - 1, field.size(), field);
}

// A count-and-amount field: a blank, the count in 4 columns, the amount up to column 14.
std::string CountAndAmount(std::int32_t count, double amount) {
    char text[64];
    std::snprintf(text, sizeof text, " %4d%9.2f", count, amount);
    return text;
}

std::string Amount(double amount, int width) {
    char text[64];
    std::snprintf(text, sizeof text, "%*.2f", width, amount);
    return text;
}

// A transaction item's text, empty for an item that names nothing.
std::string TransactionItem(const CTransaction& t, std::uint16_t item) {
    const ItemDescriptor* d = FindItemDescriptor(item);
    if (d == nullptr) return {};
    ItemRef ref{d, const_cast<Byte*>(t.record) + d->offset};
    ItemText text;
    FormatItemValue(ref, 0, text);
    return std::string(text.chars, text.length);
}

}  // namespace

CBatchListReport::CBatchListReport(CWorkStation* station) : CPrintReport(station) {}

bool CBatchListReport::PrintHeader(int part, int section, ReportRect& rect, int lineHeight, int) {
    if (part == 1) return PrintMerchantHeader(section, rect, lineHeight);
    if (section == 1 || section == 2)
        DrawLine(Indexed(kReportTexts, section), rect, lineHeight, kAlignLeft);
    return section < 2;
}

std::string CBatchListReport::BatchLine(const CBatch& batch) {
    std::string line(80, ' ');
    Put(line, 1, std::to_string(batch.Number()), 3);
    Put(line, 5, StateName(batch.State()));
    Put(line, 12, DateText(std::uint32_t(Long(batch.record, kBatchOpenTime)), 1), 8);
    Put(line, 21, CountAndAmount(batch.PendingCount(), batch.PendingAmount()));
    Put(line, 36, CountAndAmount(batch.SubmittedCount(), batch.SubmittedAmount()));
    Put(line, 51,
        CountAndAmount(PairCount(batch.record, kBatchAllItems),
                       PairAmount(batch.record, kBatchAllItems)));
    Put(line, 66, Amount(PairAmount(batch.record, kBatchSettleValue), 10));
    line.resize(80, ' ');
    return line;
}

bool CBatchListReport::PrintItem(int, int, ReportRect& rect, int lineHeight, int) {
    Host& host = GetHost();
    if (batch_ == nullptr) batch_ = host.NextListedBatch(0);
    while (batch_ != nullptr && batch_->State() == kBatchStateDelete)
        batch_ = host.NextListedBatch(1);
    if (batch_ == nullptr) return false;
    DrawLine(BatchLine(*batch_), rect, lineHeight, kAlignLeft);
    batch_ = host.NextListedBatch(1);
    while (batch_ != nullptr && batch_->State() == kBatchStateDelete)
        batch_ = host.NextListedBatch(1);
    return batch_ != nullptr;
}

CBatchReport::CBatchReport(CWorkStation* station, CBatch* batch, bool detailed)
    : CPrintReport(station) {
    batch_ = batch;
    detail = detailed ? 1 : 0;
    GetLayout(2, layout);
}

std::string CBatchReport::ResultText(const CTransaction& t) {
    const std::string response = TransactionItem(t, kResponseText);
    const std::string code = TransactionItem(t, kResponseCode);
    const std::string responseOrCode = !response.empty() ? response : "RC-" + code;
    if (t.Field16(txn::kStatus) == kStatusError) return responseOrCode;
    const std::string zip = TransactionItem(t, kZipItem), street = TransactionItem(t, kStreetItem);
    const bool address = !zip.empty() || !street.empty();
    if (t.IsApproved() && address) {
        const std::string avs = TransactionItem(t, kAvsText);
        if (!avs.empty()) return avs;
        const std::string avsCode = TransactionItem(t, kAvsCode);
        if (avsCode.compare("   ") > 0) return "AVS Response-" + avsCode;
        return responseOrCode;
    }
    return address ? zip + "/" + street : response;
}

bool CBatchReport::PrintHeader(int part, int section, ReportRect& rect, int lineHeight, int extra) {
    if (batch_ == nullptr) return false;
    if (part != 1) {
        if (section == 1) PrintSequence(extra, rect, lineHeight, kAlignLeft);
        return false;
    }
    if (section <= 7) {
        PrintMerchantHeader(section, rect, lineHeight);
        return true;
    }
    ReportRect half = rect;
    half.left = std::int16_t(rect.left + (rect.right - rect.left) / 2);
    const CBatch& b = *batch_;
    std::string left, right;
    if (section == 8) {
        left = Indexed(kBatchTexts, 1) + std::to_string(b.Number());
        right =
            Indexed(kBatchTexts, 2) + DateText(std::uint32_t(Long(b.record, kBatchOpenTime)), 0);
    } else if (section == 9) {
        left = Indexed(kBatchTexts, 3) + StateName(b.State());
        Byte text[256];
        station_->FormatItem(text, kHostBatchText, 0);
        if (b.State() == kBatchStateSettled && text[0] != 0) {
            left += Indexed(kBatchTexts, 5) + Text(text);
            station_->FormatItem(text, kSettleDateText, 0);
            const std::string date = Text(text);
            right = Indexed(kBatchTexts, 9) +
                    (date.size() >= 4 ? date.substr(0, 2) + "/" + date.substr(2, 2) : date);
        }
    } else if (section == 10) {
        left = Indexed(kBatchTexts, 6) + std::to_string(PairCount(b.record, kBatchAllItems)) +
               Indexed(kBatchTexts, 7) + Amount(PairAmount(b.record, kBatchAllItems), 0);
        const CAgency* primary = PrimaryAgency();
        if (primary != nullptr && primary->Word(kAgencySettleScript) != 0)
            right = Indexed(kBatchTexts, 8) + Amount(PairAmount(b.record, kBatchSettleValue), 0);
    }
    const std::int16_t top = rect.top;
    DrawLine(left, rect, lineHeight, kAlignLeft);
    if (!right.empty()) {
        half.top = top;
        DrawLine(right, half, lineHeight, kAlignLeft);
    }
    return section < 10;
}

bool CBatchReport::PrintItem(int, int, ReportRect& rect, int lineHeight, int) {
    Host& host = GetHost();
    if (transaction_ == nullptr) transaction_ = host.NextBatchViewTransaction(nullptr, 0);
    while (transaction_ != nullptr && transaction_->Field16(txn::kStatus) == kStatusDeleted)
        transaction_ = host.NextBatchViewTransaction(nullptr, 1);
    if (transaction_ == nullptr) return false;
    const CTransaction& t = *transaction_;
    int needed = 3;
    for (std::size_t i = 0; i < 4; ++i)
        if (t.Amount(txn::kLineAmount + i * txn::kLineStride) != 0) ++needed;
    if (t.Amount(txn::kTip) != 0) ++needed;
    if (t.Amount(txn::kTax) != 0) ++needed;
    // A transaction that does not fit goes to the next page whole.
    if (rect.top + needed * lineHeight > rect.bottom) return true;

    SetLineValues(0, 0, ResultText(t));
    PrintSequence(layout[1], rect, lineHeight, kAlignLeft);
    auto amountLine = [&](double amount, const std::string& label) {
        if (amount == 0) return;
        SetLineValues(1, amount, label);
        PrintSequence(layout[2], rect, lineHeight, kAlignLeft);
    };
    for (std::size_t i = 0; i < 4; ++i) {
        const std::size_t at = i * txn::kLineStride;
        const std::size_t length =
            t.TextLength(txn::kLineDescription + at, txn::kLineDescriptionSlot);
        amountLine(
            t.Amount(txn::kLineAmount + at),
            std::string(reinterpret_cast<const char*>(t.record + txn::kLineDescription + at + 1),
                        length));
    }
    amountLine(t.Amount(txn::kSubtotal), Indexed(kLabels, kSubtotalLabel));
    amountLine(t.Amount(txn::kTax), Indexed(kLabels, kTaxLabel));
    amountLine(t.Amount(txn::kTip), Indexed(kLabels, kTipLabel));
    if (t.Amount(txn::kTotal) != 0) {
        amountLine(t.Amount(txn::kTotal), Indexed(kLabels, kTotalLabel));
        rect.top = std::int16_t(rect.top + lineHeight);
    }
    transaction_ = host.NextBatchViewTransaction(nullptr, 1);
    return transaction_ != nullptr;
}

bool CBatchReport::FirstExtraSection(int, int, ReportRect& rect, int lineHeight) {
    if (detail == 0) return false;
    for (double& total : totals_) total = 0;
    columnTitles = kColumnTitles;
    PrintSequence(columnTitles, rect, lineHeight, kAlignLeft);
    return false;
}

std::string CBatchReport::CardTypeLine(const CBatch& batch, int cardType) {
    const std::size_t at = std::size_t(cardType) * kBatchPairSize;
    const std::int32_t count = PairCount(batch.record, kBatchByCardType + at);
    if (count == 0) return {};
    // What has been settled of this card type: all of its submitted net (sales less returns) in
    // a settled batch, else what its agency settled when the batch went agency by agency (the
    // transactions marked settled leave the not-yet-settled pair).
    const double submitted = PairAmount(batch.record, kBatchCardSales + at) -
                             PairAmount(batch.record, kBatchCardReturns + at);
    const double settled = batch.State() == kBatchStateSettled
                               ? submitted
                               : submitted - PairAmount(batch.record, kBatchUnsettled + at);
    std::string line(70, ' ');
    Put(line, 1, Indexed(kCardTypeNames, cardType + 1));
    Put(line, 13, CountAndAmount(count, PairAmount(batch.record, kBatchByCardType + at)));
    Put(line, 28, Amount(settled, 11));
    Put(line, 40, Amount(settled - submitted, 11));
    line.resize(70, ' ');
    return line;
}

bool CBatchReport::SecondExtraSection(int, int section, ReportRect& rect, int lineHeight) {
    if (detail == 0 || batch_ == nullptr) return false;
    const int cardType = section - kFirstDetailSection;
    if (cardType >= 0 && cardType < kDetailCardTypes) {
        const std::string line = CardTypeLine(*batch_, cardType);
        if (!line.empty()) {
            const std::size_t at = std::size_t(cardType) * kBatchPairSize;
            totals_[0] += PairCount(batch_->record, kBatchByCardType + at);
            totals_[1] += PairAmount(batch_->record, kBatchByCardType + at);
            DrawLine(line, rect, lineHeight, kAlignLeft);
        }
    }
    return section < kFirstDetailSection + kDetailCardTypes - 1;
}
bool CBatchReport::ThirdExtraSection(int page, int, ReportRect& rect, int lineHeight) {
    if (detail == 0) return false;
    return PrintPageFooter(page, rect, lineHeight);
}

}  // namespace orlen
