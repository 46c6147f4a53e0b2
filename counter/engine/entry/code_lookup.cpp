#include "entry/code_lookup.h"

#include "program/field_values.h"
#include "program/questions.h"
#include "runtime/messages.h"
#include "runtime/str_runtime.h"

namespace zov {
namespace {

constexpr std::int32_t kCommonRow = 12;
constexpr std::int32_t kSilent = -1;

// The place k of the code in the common row, whose k-th code starts at character 3k - 2; 0 when
// it is not listed. Only a whole listed code counts, so that an empty or one-letter request code,
// or one that spans two listed codes, is never taken for another code.
std::int32_t CodePlace() {
    std::int32_t row = kCommonRow;
    const Str list = StrStore2x2x13(1, row, 0);
    const Str code = G().WorkString;
    if (code.empty()) return 0;
    const Str entry = code + "|";
    for (std::int32_t p = StrFind(list, entry); p > 0; p = StrFindFrom(p + 1, list, entry))
        if ((p - 1) % 3 == 0) return (p + 2) / 3;
    return 0;
}

}  // namespace

void TxnCodeLookup(std::int32_t& index, std::int32_t& number) {
    auto& g = G();
    std::int32_t k = CodePlace();
    if (k == 0 && g.WorkString == "BT") {
        g.WorkString = "Bt";
        k = CodePlace();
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
