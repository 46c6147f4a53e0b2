#include "config/code_lookup.h"

#include "record/field_values.h"
#include "record/questions.h"
#include "runtime/messages.h"
#include "runtime/str_runtime.h"

namespace zov {
namespace {

constexpr std::int32_t kCommonRow = 12;
constexpr std::int32_t kSilent = -1;

}  // namespace

// Only a whole listed code counts, so that a short, blank or over-long request code, or one that
// spans two listed codes, is never taken for another code.
std::int32_t TxnCodePlace(const Str& code) {
    if (code.size() != 2) return 0;
    for (char c : code)
        if (static_cast<unsigned char>(c) <= ' ') return 0;
    std::int32_t row = kCommonRow;
    const Str list = StrStore2x2x13(1, row, 0);
    const Str entry = code + "|";
    for (std::int32_t p = StrFind(list, entry); p > 0; p = StrFindFrom(p + 1, list, entry))
        if ((p - 1) % 3 == 0) return (p + 2) / 3;
    return 0;
}

void TxnCodeLookup(std::int32_t& index, std::int32_t& number) {
    auto& g = G();
    std::int32_t k = TxnCodePlace(g.WorkString);
    if (k == 0 && g.WorkString == "BT") {
        g.WorkString = "Bt";
        k = TxnCodePlace(g.WorkString);
    }
    if (k != 0) {
        g.TxnCodeNumber = IntTable100x2(1, k, 0);
        number = IntTable100x2(1, k, 1);
    } else if (number != kSilent) {
        g.TxnCodeMessageText =
            MsgText(kMsgUnknownTxnCode) + ": " + g.WorkString + "," + g.FieldValueArray[0];
        ShowMessage(g.TxnCodeMessageText, 1, 1);
        g.ExtensionValue3 = MsgText(kMsgUnknownTxnCode);
        g.ExtensionValue3Length = StrLen(g.ExtensionValue3);
        g.ReplyStatusWord = 0;
    }
    index = k;
}

}  // namespace zov
