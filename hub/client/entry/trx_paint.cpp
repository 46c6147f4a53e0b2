// The paper-like form behind the transaction window's controls, as drawing elements: lines,
// captions, bands and boxes, and the three values that have no control (retrieval number, date
// and status picture).
#include <cstring>

#include "agency/agency.h"
#include "base/platform.h"
#include "client_strings.h"
#include "entry/trx_view.h"
#include "plugins/plugin_tables.h"
#include "shared/panel_drawing.h"
#include "transaction/transaction.h"
#include "transaction/transaction_record.h"

namespace orlen {

namespace {

constexpr ui::Color kBlue{0, 0, 255};
constexpr int kCardTypeOther = 8;

std::string PString(const Byte* p) { return std::string(reinterpret_cast<const char*>(p + 1), p[0]); }

void Line(ui::Drawing& d, int x1, int y1, int x2, int y2, ui::Color pen = ui::kBlack) {
    d.push_back(ui::Polyline({{x1, y1}, {x2, y2}}, pen));
}

std::string CardCaption(CTransaction& t) {
    const std::int16_t category = t.Field16(txn::kCategory);
    if (category == kCategoryMicr) return ClientString(933);
    if (category == kCategoryLicense) return ClientString(934);
    t.ResolveIssuer();
    const std::size_t length = t.TextLength(txn::kAccount, txn::kAccountSlot);
    if (length < 3 || t.GetCardTypeIndex() == kCardTypeOther) return ClientString(932);
    std::int32_t issuer = 0;
    if (category == kCategoryDebit) {
        issuer = DebitIssuerNumber();
    } else {
        Byte account[256];
        account[0] = Byte(length);
        std::memcpy(account + 1, t.record + txn::kAccount + 1, length);
        const CardRange* range = FindCardRange(account);
        if (range == nullptr) return ClientString(932);
        issuer = range->issuer;
    }
    Byte name[256] = {};
    if (!GetIssuerName(issuer, name) || name[0] == 0) return ClientString(932);
    return PString(name);
}

}  // namespace

ui::Drawing CTrxView::Paint(int h, int width, int height) {
    ui::Drawing d;
    if (!transaction_) return d;
    CTransaction& t = *transaction_;
    const std::int16_t category = t.Field16(txn::kCategory);
    const bool check = category == kCategoryMicr || category == kCategoryLicense;

    // 1-4: the top row's slots, the two values without a control and the captions.
    for (const auto& [x1, x2] : {std::pair{6, 220}, {225, 290}, {300, 410}, {420, 490}, {500, 600}})
        Line(d, x1, 20, x2, 20, ui::kLightGray);
    d.push_back(ui::Text(PString(t.record + txn::kReference), {300, 18 - h, 410, 18}, 0));
    Byte date[256] = {};
    FormatDatePStr(t.FieldU32(txn::kCreationTime), 1, date);
    d.push_back(ui::Text(PString(date), {500, 18 - h, 600, 18}, 2));
    d.push_back(ui::Text("Retrieval Number", {300, 22, 410, h + 22}));
    d.push_back(ui::Text("Auth Code", {420, 22, 490, h + 22}));
    d.push_back(ui::Text("Date", {500, 22, 590, h + 22}));

    // 5-7: the category band, the bottom band and the status box on its shadow.
    DrawRaisedPanel(d, {6, h + 22, 440, 3 * h + 27});
    d.push_back(ui::Frame({6, h + 22, 440, 3 * h + 27}, kBlue));
    d.push_back(ui::Frame({6, h + 22, 600, 3 * h + 27}, ui::kLightGray));
    DrawRaisedPanel(d, {0, 17 * h + 2, width, height});
    d.push_back(ui::Rectangle({7, 17 * h + 9, 331, 19 * h + 15}, ui::kBlack));
    DrawSunkenPanel(d, {6, 17 * h + 8, 330, 19 * h + 14});

    // 8: initials and department.
    d.push_back(ui::Text("Initials", {441, h + 25, 510, 2 * h + 25}, 1));
    d.push_back(ui::Text("Dept", {510, h + 25, 600, 2 * h + 25}, 1));

    // 9-10: the item grid, its header row and four item rows, and the divider.
    const int gridTop = 3 * h + 27, row = h + 6;
    int bottom = gridTop;
    for (int i = 0; i < 5; ++i) {
        const int top = gridTop + i * (row - 1);
        bottom = top + row;
        d.push_back(ui::Rectangle({250, top, 600, bottom}, ui::kWhite));
        if (i >= 2) Line(d, 251, bottom - 2, 599, bottom - 2, ui::kLightGray);
    }
    Line(d, 510, h + 24, 510, bottom);

    // 11: the totals column.
    const int totalsTop = bottom - 1, totalRow = row + 2;
    const std::string tip = t.record[txn::kPresence] == 2 ? "Shipping" : "Tip/Misc";
    const char* const labels[] = {"Sub-Total", "Tax", nullptr, "TOTAL"};
    int totalsBottom = totalsTop;
    for (int i = 0; i < 4; ++i) {
        const int top = totalsTop + i * (totalRow - 1);
        totalsBottom = top + totalRow;
        d.push_back(ui::Rectangle({510, top, 600, totalsBottom}, ui::kWhite));
        if (i == 3) d.push_back(ui::Frame({510, top, 600, totalsBottom}, kBlue));
        d.push_back(ui::Text(labels[i] ? labels[i] : tip, {446, top, 508, totalsBottom}, 2));
    }

    // 12: invoice and customer code.
    const int caption = totalRow * 4 / 3;
    d.push_back(ui::Rectangle({250, totalsTop, 400, totalsTop + caption}, ui::kWhite));
    d.push_back(ui::Text("Invoice/Folio", {250, totalsTop, 400, totalsTop + caption}, 1));
    const int second = totalsTop + caption - 1;
    d.push_back(ui::Rectangle({250, second, 400, second + caption}, ui::kWhite));
    d.push_back(ui::Text("Customer Code/Order #", {250, second, 400, second + caption}, 1));
    d.push_back(ui::Rectangle({250, second + caption - 1, 400, totalsBottom}, ui::kWhite));

    // 13-15: grid captions, the bottom band's edge, the status picture.
    d.push_back(ui::Text("Description", {251, gridTop, 509, gridTop + row}, 1));
    d.push_back(ui::Text("Amount", {511, gridTop, 599, gridTop + row}, 1));
    Line(d, 0, 17 * h + 2, width, 17 * h + 2);
    DrawSunkenPanel(d, {12, h + 30, 32, h + 50});
    const std::int16_t status = t.Field16(txn::kStatus);
    d.push_back(ui::Picture(status >= 0 && status <= 8 ? status : 0, {15, h + 33, 31, h + 49}));

    // 16-18: the card number's and expiry's captions and the check captions.
    d.push_back(ui::Text(CardCaption(t), {6, 22, 200, h + 22}));
    if (category != kCategoryMicr)
        d.push_back(ui::Text(category == kCategoryLicense ? "Birth Date" : "Exp Date",
                             {225, 22, 290, h + 22}));
    if (check) {
        d.push_back(ui::Text("Chk#", {6, 3 * h + 73, 42, 3 * h + 89}));
        Line(d, 42, 3 * h + 91, 90, 3 * h + 91);
        if (category == kCategoryLicense) {
            d.push_back(ui::Text("State", {90, 3 * h + 73, 124, 3 * h + 89}, 2));
            Line(d, 126, 3 * h + 91, 146, 3 * h + 91);
        }
    }

    // 19: the address-verification box.
    const ui::Rect avs{6, 13 * h - 18, 244, 15 * h - 6};
    if (NeedsAddressVerification()) {
        d.push_back(ui::Frame(avs, ui::kBlack));
        d.push_back(ui::Text(ClientString(t.RequiresCustomerCode() ? 940 : 938),
                             {10, 13 * h - 18, 240, 13 * h - 2}));
        d.push_back(ui::Text(ClientString(930), {10, 13 * h - 2, 54, 14 * h - 2}));
        Line(d, 56, 14 * h - 4, 236, 14 * h - 4);
        d.push_back(ui::Text(ClientString(931), {10, 14 * h - 2, 54, 15 * h - 2}));
        Line(d, 56, 15 * h - 8, 236, 15 * h - 8);
    } else {
        d.push_back(ui::Rectangle(avs, ui::kWhite));
    }
    return d;
}

}  // namespace orlen
