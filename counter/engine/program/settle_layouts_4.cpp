// Settlement detail records of processor "4": the one message, or the fixed record with its
// addenda and the purchase-card item lines.
#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "hostmsg/processor_g.h"
#include "program/settle_layout_groups.h"
#include "program/settle_records.h"
#include "record/amounts_dates.h"
#include "record/field_values.h"
#include "record/file_date_fields.h"
#include "record/record_helpers.h"
#include "record/record_line.h"
#include "runtime/messages.h"
#include "runtime/number_strings.h"
#include "runtime/numbered_files.h"
#include "runtime/str_runtime.h"

namespace zov::layouts {

namespace {

// Processor "4": the values both of its forms start from. Returns the response piece; the
// transaction date and card-type code may change.
Str CommonValues4(SettleModuleState& s) {
    auto& g = G();
    Str piece;
    const bool mailOrder = g.IndustryMailOrder != 0;
    if (g.FormKind != 3 && g.FormKind != 4) {
        const Str& status = g.ExtensionValue3;
        std::size_t start = 0;
        for (std::int32_t part = 1; part <= 3; ++part) {
            const std::size_t fs = status.find(kFieldSeparator, start);
            if (part == 3) {
                const Str third = status.substr(std::min(start, status.size()),
                                                fs == Str::npos ? Str::npos : fs - start);
                if (StrLen(third) == 4) StrMidAssign(s.dateMMDDYY, 1, 4, third);
                break;
            }
            if (fs == Str::npos) break;
            start = fs + 1;
        }
        Str reply;
        if (StrLen(status) > 16) {
            reply = StrMidFrom(status, 17);
            const std::size_t fs = reply.find(kFieldSeparator);
            if (fs != Str::npos) reply.erase(0, fs + 1);
        }
        Str& indicator = s.industry[4];
        if (g.PurchaseCardLevel3 == 1 || g.PurchaseCardMode != 0 || mailOrder) indicator = " ";
        char kind = FieldByCode("CmP", "") == "Y" ? '3' : '4';
        if (g.IndustryAutoRental != 0) kind = static_cast<char>(kind + 2);
        if (mailOrder) kind = '7';
        if (StrLen(reply) >= 50) {
            if (indicator == "R") indicator = " ";
            piece = StrMid(reply, 2, 23) + Fill(indicator, LayoutFill::Left, 1) + Str(1, kind) +
                    StrZeroPadSigned(s.secondStored, 12) + StrZeroPadSigned(s.firstStored, 12);
        }
    }
    const bool extraD = g.FormKindD != 0 && !s.extraCents.empty();
    if (g.CardTypeCode == "21" && extraD) g.CardTypeCode = "23";
    if (g.CardTypeCode == "11" && (extraD || mailOrder)) g.CardTypeCode = "13";
    return piece;
}

// Processor "4" without purchase-card data or merchant level: one FS-separated message.
void Message4(SettleModuleState& s, const Str& piece) {
    auto& g = G();
    const bool kindD = g.FormKindD != 0;
    const bool restaurant = g.IndustryFoodOrBar != 0;
    const bool hotel = g.IndustryLodgingKind == 1, sundries = g.IndustryLodgingKind == 2,
               special = g.IndustryCruise != 0;
    char entry = 'r', data = '@', kind = g.FormKind == 4 ? 'B' : 'F', fourth = '@';
    Str cardData = "=";
    if (kindD) {
        if (g.ExpiryFieldIndex >= 0 && g.ExpiryFieldIndex <= 20)
            cardData = s.account + "=" + s.expiry;
        else
            cardData = FieldAt(g.AccountFieldIndex + 2);
        if (!s.extraCents.empty()) {
            s.cents = StrSumInt(s.extraCents, s.cents);
            s.totalCents = s.cents;
        } else {
            g.CashBackFieldIndex = -1;
        }
    } else {
        Str separator = "=";
        if (g.CardSwiped == 0) {
            separator = kFs;
            entry = 'n';
        }
        cardData = s.account + separator + s.expiry;
    }
    Str text =
        kFs + g.CardTypeCode + kFs + s.totalCents + kFs + cardData + kFs + StrLeft(s.dateMMDDYY, 4);
    if (restaurant) {
        if (!s.secondCents.empty()) {
            text += kFs + s.secondCents;
            data = static_cast<char>(data + 32);
        }
        if (s.passSlot != 3) {
            const Str cms = s.cmsField >= 0 ? FieldAt(s.cmsField) : Str();
            if (!cms.empty()) {
                text += kFs + StrLeft(cms, 3);
                data = static_cast<char>(data + 16);
            }
            const Str cmt = s.cmtField >= 0 ? FieldAt(s.cmtField) : Str();
            if (!cmt.empty()) {
                text += kFs + cmt;
                data = static_cast<char>(data + 8);
            }
        }
    }
    if (hotel || sundries || special) {
        fourth = 'P';
        if ((hotel || special) && s.passOption == 0 && g.AmountFieldIndex + 4 < g.FormFieldTotal) {
            text += kFs + StrLeft(s.industry[1], 4) + kFs +
                    StrLeft(FieldAt(g.AmountFieldIndex + 5), 1) + kFs +
                    StrRight(FieldAt(g.AmountFieldIndex + 1), 4) + kFs + StrLeft(s.industry[2], 4);
            data = 'G';
            kind = static_cast<char>(kind + 16);
        }
    }
    if (restaurant && g.ThirdAmountFieldIndex != -1 && s.passSlot == 3) {
        text += kFs + "0001";
        entry = static_cast<char>(entry + 1);
    }
    if (s.passOption != 0 &&
        (hotel || sundries || g.IndustryAutoRental != 0 || g.IndustryMailOrder != 0) &&
        !piece.empty()) {
        text += kFs + "S" + piece + "S0" + s.industry[10];
        kind = static_cast<char>(kind + 8);
    }
    if (g.FormKind != 4) text += kFs + StrLeft(s.approval, 6);
    if (kindD) {
        text = "T@@@" + text;
        fourth = static_cast<char>(fourth + 1);
    }
    Str message =
        kFs + Str{entry, data, kind, fourth} + text + kFs + StrFromIntPlain(s.recordCounter);
    if (kindD) message += kFs + "9" + kFs + s.sequenceNumber;
    if (hotel) message += kFs + "91";
    if (sundries || special) message += kFs + "93";
    s.settleBlock += message;
    ++s.messageCount;
}

// The set file's yes/no value as the MasterCard records carry it.
Str YesNo4() { return G().OptionsField11Value != 0 ? "Y" : "N"; }

// Processor "4" with purchase-card data or merchant level, an item line of the batch: VP3 on
// slot 0, MP2 on slot 1, no record of its own on the other slots.
void ItemLine4(SettleModuleState& s, const Str& itemText) {
    ++s.lineItemNumber;
    Str fieldTemplate, fields;
    std::int32_t mode = s.lineItemSlot;
    FormatFieldsByTemplate(fieldTemplate, fields, mode);
    if (s.lineItemSlot == 0) {
        const Str product =
            Hundredths(StrSumInt(StrMulInt(StrMid(fields, 51, 10), StrMid(fields, 75, 10)), "50"));
        const Str total = AmountAbs(
            StrDiffInt(StrSumInt(product, StrMid(fields, 87, 12)), StrMid(fields, 103, 12)));
        s.settleBlock = "VP3" + StrZeroPadInt(s.lineItemNumber, 7) + fields +
                        StrZeroPadSigned(total, 12) +
                        (s.lineItemNumber == s.lineItemCount ? "1" : "0");
    } else if (s.lineItemSlot == 1) {
        Str unit = StrMid(fields, 65, 9), flag = "Y";
        if (StrValInt(unit) == 0) {
            unit = Str(9, ' ');
            flag = "N";
        }
        s.settleBlock = "MP2" + Str(4, ' ') + StrLeft(fields, 64) + flag + unit + YesNo4() +
                        StrMidFrom(fields, 74) + StrZeroPadInt(s.lineItemNumber + 1, 2);
    }
    Put(s.settleBlock, 4, 4, itemText);
}

// The MasterCard purchase summary's block: the template's fields with the merchant's values
// over them (the block holds at least their last position).
Str SummaryBlock4(SettleModuleState& s) {
    Str fieldTemplate = MsgText(509), block;
    std::int32_t mode = s.lineItemSlot;
    FormatFieldsByTemplate(fieldTemplate, block, mode);
    if (StrLen(block) < 86) block.resize(86, ' ');
    Put(block, 46, 4, s.slotValue);
    Put(block, 50, 10, FormatSetting(7));
    if (StrMid(block, 55, 4) == "9999") Put(block, 55, 4, Str(4, ' '));
    Put(block, 69, 15, G().MerchantField19Text);
    Put(block, 84, 3, FormatSetting(6));
    return block;
}

// Processor "4" with purchase-card data or merchant level: the detail record and its addenda.
void Fixed4(SettleModuleState& s, const Str& piece) {
    auto& g = G();
    const Str itemText = StrZeroPadInt(s.recordCounter, 4);
    if (s.pendingItem != 0) {
        ItemLine4(s, itemText);
        return;
    }
    const bool kindD = g.FormKindD != 0, mailOrder = g.IndustryMailOrder != 0;
    const std::int32_t slot = s.passSlot;
    s.lineItemNumber = 0;
    s.lineItemCount = StrValInt(FieldAt(g.FormFieldTotal - 1));
    s.lineItemSlot = slot;
    Str record = "001" + g.CardTypeCode + StrZeroPadSigned(StrSumInt(s.cents, s.extraCents), 8) +
                 Str(99, ' ');
    Put(record, 14, 19, s.account);
    Put(record, 33, 4, s.expiry);
    Put(record, 37, 12, s.dateMMDDYY + s.timeKey);
    Put(record, 74, 6, s.approval);
    Put(record, 82, 4, itemText);
    Put(record, 96, 2, "00");
    Put(record, 98, 1, "0");
    Put(record, 99, 5, "00000");
    Put(record, 112, 1, g.CardSwiped != 0 ? "N" : "Y");
    std::int32_t count = mailOrder && (slot == 0 || slot == 1) ? 1 : 0;
    const Str level = StrRight(FormatSetting(11), 1);
    const bool purchase = g.PurchaseCardMatch != 0 && g.PurchaseCardMode != 0;
    std::int32_t replyAt = 0;
    if (purchase && !kindD) {
        count += s.lineItemCount + 1;
        if (slot == 0) count += level < Str("5") ? 2 : 1;
        if (slot == 1 && level < Str("5")) count += s.lineItemCount;
    } else if (slot == 0) {
        replyAt = StrFindText(g.ExtensionValue3, (kFieldSeparatorText + "A048").c_str());
        if (replyAt > 0) {
            if (StrMid(g.ExtensionValue3, replyAt + 5, 1) == "N")
                replyAt = 0;
            else
                ++count;
        }
    }
    Str& addenda = s.continuation;
    addenda.clear();
    const Str& signature = g.ExtensionValue5;
    const std::int32_t length = StrLen(signature);
    if (length > 10) {
        // The announced total is length \ 230 + 1, as the host has always received it.
        for (std::int32_t at = 1; at <= length; at += 230) {
            const Str part = StrMid(signature, at, 230);
            addenda += "S01" + itemText + "0" + Str(1, static_cast<char>(g.DeviceType)) + "00" +
                       StrZeroPadInt(length / 230 + 1, 2) + StrZeroPadInt(StrLen(part), 3) + part +
                       "\xff";
            ++count;
        }
    }
    if (!piece.empty()) {
        addenda += "C01" + itemText + StrMidFrom(piece, 4) + "\xff";
        ++count;
    }
    Put(record, 110, 2, StrZeroPadInt(count, 2));
    if (kindD) {
        Put(record, 98, 1, "9");
        Put(record, 104, 6, s.sequenceNumber);
        if (!s.extraCents.empty()) Put(record, 99, 5, StrZeroPadSigned(s.extraCents, 5));
        s.settleBlock = record;
        return;
    }
    Str phone = FormatSetting(4);
    const Str approval7 = StrMid(s.approval, 7, 1);
    const Str mailBlock = Fill(StrDigitsOnly(phone), LayoutFill::Left, 10) +
                          Fill(s.industry[5], LayoutFill::Left, 15) +
                          (approval7.empty() || approval7 == " " ? Str("U") : approval7);
    if (mailOrder && (slot == 0 || slot == 1))
        addenda += "D01" + itemText + "1" + mailBlock + "2" + "0000" + "Y" + "\xff";
    if ((purchase || replyAt != 0) && slot == 0) {
        const Str tax = s.industry[9];
        const Str block = Fill("1" + FieldByCode("CMt", s.sequenceNumber), LayoutFill::Left, 26) +
                          Fill(FieldByCode("CMW", s.industry[5]), LayoutFill::Left, 17);
        addenda += "VP1" + itemText + StrZeroPadSigned(AmountToCents(tax), 12) +
                   (tax.empty() ? "0" : "1") + block + "\xff";
        if (purchase) {
            Str fieldTemplate = MsgText(504), fields;
            std::int32_t mode = s.lineItemSlot;
            FormatFieldsByTemplate(fieldTemplate, fields, mode);
            addenda += "VP2" + itemText + fields + "\xff";
        }
    } else if ((purchase || replyAt != 0) && slot == 1) {
        addenda += "MP1" + itemText + SummaryBlock4(s) + YesNo4() +
                   StrZeroPadInt(s.lineItemCount + 1, 2) + "\xff";
    }
    s.settleBlock = record;
}

}  // namespace

void Record4(SettleModuleState& s, char) {
    const Str piece = CommonValues4(s);
    if (G().PurchaseCardLevel3 == 1 || G().PurchaseCardMode != 0)
        Fixed4(s, piece);
    else
        Message4(s, piece);
}

}  // namespace zov::layouts
