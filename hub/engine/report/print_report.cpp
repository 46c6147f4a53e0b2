#include "report/print_report.h"

#include <cstdio>
#include <cstring>

#include "base/platform.h"
#include "host.h"
#include "packet/items.h"
#include "setup/batch.h"
#include "setup/workstation.h"
#include "transaction/transaction.h"

namespace orlen {

namespace {

constexpr int kReportTexts = 203, kPageText = 3;
constexpr int kLongestSequence = 32;

std::string Text(const Byte* p) { return std::string(reinterpret_cast<const char*>(p + 1), p[0]); }

std::string Indexed(int list, int n) {
    Byte text[256];
    LoadIndexedString(text, list, n);
    return Text(text);
}

// A merchant record's text at the offset (length-prefixed).
std::string MerchantText(const Byte* merchant, std::size_t offset) {
    return merchant != nullptr ? Text(merchant + offset) : std::string();
}

// While a report builds lines, the station's registers, call values, batch and transaction are
// the report's; they are given back afterwards.
class ReportContext {
  public:
    ReportContext(CWorkStation* station, CallValues& line, ScriptRegisters& registers,
                  CBatch* batch, CTransaction* transaction)
        : station_(station), hold_(station->lock) {
        std::memcpy(saved_, station->context, sizeof saved_);
        station->context[kContextRegisters] = reinterpret_cast<Byte*>(&registers);
        station->context[kContextCall] = reinterpret_cast<Byte*>(&line);
        if (batch != nullptr) station->context[kContextBatch] = batch->record;
        if (transaction != nullptr) station->context[kContextTransaction] = transaction->record;
    }
    ~ReportContext() { std::memcpy(station_->context, saved_, sizeof saved_); }
    ReportContext(const ReportContext&) = delete;
    ReportContext& operator=(const ReportContext&) = delete;

  private:
    CWorkStation* station_;
    LockHold hold_;
    Byte* saved_[CWorkStation::kContexts];
};

}  // namespace

CPrintReport::CPrintReport(CWorkStation* station) : station_(station) {}

CPrintReport::~CPrintReport() = default;

void CPrintReport::GetLayout(int kind, std::int16_t* layout) {
    static const std::int16_t kLayouts[3][4] = {
        {1100, 1110, 1120, 1130}, {1140, 1150, 1160, 1170}, {1300, 1310, 1320, 1330}};
    for (int i = 0; i < 5; ++i) layout[i] = 0;
    if (kind < 1 || kind > 3) return;
    for (int i = 0; i < 4; ++i) layout[i] = kLayouts[kind - 1][i];
}

bool CPrintReport::PrintHeader(int, int, ReportRect&, int, int) { return false; }
bool CPrintReport::PrintItem(int, int, ReportRect&, int, int) { return false; }

bool CPrintReport::PrintPageFooter(int page, ReportRect& rect, int lineHeight) {
    DrawLine(Indexed(kReportTexts, kPageText) + std::to_string(page), rect, lineHeight,
             kAlignCentre);
    return false;
}

bool CPrintReport::FirstExtraSection(int, int, ReportRect&, int) { return false; }
bool CPrintReport::SecondExtraSection(int, int, ReportRect&, int) { return false; }
bool CPrintReport::ThirdExtraSection(int, int, ReportRect&, int) { return false; }

void CPrintReport::DrawLine(const std::string& text, ReportRect& rect, int lineHeight,
                            int alignment) {
    const std::int16_t box[4] = {rect.left, rect.top, rect.right,
                                 std::int16_t(rect.top + lineHeight)};
    GetHost().DrawTextBox(reinterpret_cast<const Byte*>(text.data()), int(text.size()), box,
                          alignment);
    rect.top = std::int16_t(rect.top + lineHeight);
}

int CPrintReport::BuildSequence(int first, std::string* lines, int most) {
    ReportContext context(station_, line_, registers_, batch_, transaction_);
    int n = 0;
    for (; n < most && n < kLongestSequence; ++n) {
        Byte built[256];
        const std::int32_t length = station_->MakePacket(built, sizeof built, first + n);
        if (length <= 0) break;
        lines[n].assign(reinterpret_cast<const char*>(built), std::size_t(length));
    }
    return n;
}

int CPrintReport::PrintSequence(int first, ReportRect& rect, int lineHeight, int alignment,
                                std::size_t width) {
    std::string lines[kLongestSequence];
    const int n = BuildSequence(first, lines, kLongestSequence);
    for (int i = 0; i < n; ++i) {
        if (width > lines[i].size()) lines[i].resize(width, ' ');
        DrawLine(lines[i], rect, lineHeight, alignment);
    }
    return n;
}

void CPrintReport::SetLineValues(std::int32_t count, double amount, const std::string& label) {
    line_.grossCount = count;
    line_.grossAmount = amount;
    Byte* reg = registers_.strings[0];
    const std::size_t n = label.size() < 31 ? label.size() : 31;
    reg[0] = Byte(n);
    std::memcpy(reg + 1, label.data(), n);
}

bool CPrintReport::PrintMerchantHeader(int section, ReportRect& rect, int lineHeight) {
    const Byte* merchant = station_ != nullptr ? station_->MerchantRecord() : nullptr;
    std::string text;
    switch (section) {
        case 1:
            text = MerchantText(merchant, 9);
            break;
        case 2:
            text = MerchantText(merchant, 40);
            break;
        case 3: {
            const std::string city = MerchantText(merchant, 101),
                              state = MerchantText(merchant, 127),
                              zip = MerchantText(merchant, 130);
            // A merchant without an address gets a blank line, not a lone comma.
            if (!city.empty() || !state.empty() || !zip.empty())
                text = city + ", " + state + "  " + zip;
            break;
        }
        case 4:
            text = MerchantText(merchant, 140);
            break;
        case 6: {
            Byte date[256];
            FormatDatePStr(TimeNow(), 0, date);
            text = Text(date);
            break;
        }
        default:
            break;
    }
    if (text.empty()) {
        rect.top = std::int16_t(rect.top + lineHeight);
    } else {
        DrawLine(text, rect, lineHeight, kAlignCentre);
    }
    return section < 7;
}

}  // namespace orlen
