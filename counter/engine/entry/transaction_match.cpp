#include "entry/transaction_match.h"

#include <algorithm>

#include "config/account_check.h"
#include "config/code_lookup.h"
#include "config/entry_form.h"
#include "entry/transaction_update.h"
#include "record/amounts_dates.h"
#include "record/field_values.h"
#include "record/record_line.h"
#include "runtime/messages.h"
#include "runtime/numbered_files.h"
#include "runtime/str_runtime.h"

namespace zov {
namespace {

bool OneOf(char c, const char* letters) { return c != 0 && Str(letters).find(c) != Str::npos; }

bool StartsWithUpper(const Str& value, const Str& prefix) {
    return StrUpper(value).compare(0, prefix.size(), StrUpper(prefix)) == 0 &&
           value.size() >= prefix.size();
}

// The request's fields (the backup copy) against the record just read.
bool FieldsAgree(char processor) {
    EngineGlobals& g = G();
    bool agree = true;
    for (std::int32_t i = 0; i <= 20; ++i) {
        const auto k = static_cast<std::size_t>(i);
        g.RecordCopyFields[k] = g.FieldValueArray[k];
        if (OneOf(processor, "OXYC") && i > g.AmountFieldIndex) continue;
        if (processor == 'H' && i >= 19) continue;
        if (processor == 'T' && i == g.ThirdAmountFieldIndex) continue;
        const Str& wanted = g.FieldBackupCopy[k];
        if (!wanted.empty() && !StartsWithUpper(g.FieldValueArray[k], wanted)) agree = false;
    }
    return agree;
}

bool ProcessorRuleHolds(char processor, const Str& code, const Str& letters) {
    EngineGlobals& g = G();
    const char mark = g.ExtensionValue4.empty() ? 0 : g.ExtensionValue4[0];
    switch (processor) {
        case 'A':
        case 'B': return OneOf(mark, "ACNDVR");
        case 'H': {
            std::int32_t mode = kFormByCode;
            EntryFormRun(mode);
            const Str key = DateToKey(FieldByCode("CmD", g.ExtensionValue1));
            Str time = g.ExtensionValue2;
            time.erase(std::remove(time.begin(), time.end(), ':'), time.end());
            g.MatchedRecordTime = StrLeft(time, 4);
            return key >= g.RangeStartKey && key <= g.RangeEndKey;
        }
        case 'L':
            return g.AmountFieldIndex != -1 && code == "G1" &&
                   StrCompareNum(AmountToCents(
                                     g.FieldValueArray[static_cast<std::size_t>(g.AmountFieldIndex)]),
                                 g.MatchLimitAmount) < 0;
        case 'R': {
            const Str& wanted = g.FieldBackupCopy[0];
            if (wanted.empty()) return true;
            const Str mmddyy = DateToMMDDYY(wanted);
            const Str slashed =
                StrLeft(mmddyy, 2) + "/" + StrMid(mmddyy, 3, 2) + "/" + StrMid(mmddyy, 5, 2);
            return StrFind(g.ExtensionValue3, slashed) > 0;
        }
        case 'T':
            return code == "CA" || (TxnCodeListed(MsgText(kMsgAcceptedTxnCodes), code) &&
                                    letters.find(processor) == Str::npos);
        case 'O':
        case 'X':
        case 'Y':
        case 'C': return code == "C4" || (processor == 'O' && code == "C1");
        case 'c': return code == "GA";
        default: return true;
    }
}

}  // namespace

void ReadMatchingRecord(Str& letters, std::int32_t& skipFlag, std::int32_t& matched,
                        std::int32_t& resultClass, std::int32_t& fileNumber, std::int32_t& readMode,
                        Str& code, std::int32_t& lookup, const std::function<void()>& passedOver) {
    EngineGlobals& g = G();
    const char processor = static_cast<char>(g.CurrentProcessorCode);
    std::int32_t cls = resultClass;
    bool handedOver = false;  // the current record went to passedOver
    for (;;) {
        matched = 0;
        if (FileEof(fileNumber) != 0) {
            // The record last read is already with the caller: none is left to hand back.
            if (handedOver) code.clear();
            break;
        }
        std::int32_t mode = readMode;
        ReadRecord(fileNumber, mode);
        handedOver = false;
        matched = -1;
        cls = -1;
        g.EditCodeNumber = 0;
        code = g.WorkString;
        if (processor != 'R' && !FieldsAgree(processor)) matched = 0;
        if (!code.empty() && code[0] == 'P' && skipFlag == -1) {
            if (passedOver) passedOver();
            handedOver = true;
            continue;
        }
        skipFlag = 0;
        if (processor != 'R' && processor != 'F') {
            const char first = code.empty() ? 0 : code[0];
            const char second = code.size() < 2 ? 0 : code[1];
            if (!OneOf(first, "CDGLM") || static_cast<unsigned char>(second) >= 97) matched = 0;
            const char mark = g.ExtensionValue4.empty() ? 0 : g.ExtensionValue4[0];
            if (OneOf(processor, "CORTXYc") && !OneOf(mark, "AC")) matched = 0;
        }
        if (matched == 0) break;
        if (!ProcessorRuleHolds(processor, code, letters)) matched = 0;
        if (matched != 0 && processor != 'R') {
            if (!OneOf(processor, "CIMOTFXYc")) {
                std::int32_t index = 0;
                const Str reply = g.ExtensionValue3;
                const std::int32_t replyLength = g.ExtensionValue3Length;
                TxnCodeLookup(index, lookup);
                if (index == 0) {
                    if (passedOver) {
                        // The record goes over as it was read; the look-up's refusal text stays.
                        const Str refusal = g.ExtensionValue3;
                        const std::int32_t refusalLength = g.ExtensionValue3Length;
                        g.ExtensionValue3 = reply;
                        g.ExtensionValue3Length = replyLength;
                        passedOver();
                        g.ExtensionValue3 = refusal;
                        g.ExtensionValue3Length = refusalLength;
                    }
                    handedOver = true;
                    continue;
                }
            }
            if (g.AccountFieldIndex != -1) {
                Str account = g.FieldValueArray[static_cast<std::size_t>(g.AccountFieldIndex)];
                AccountNumberCheck(account);
            }
            if (readMode != 0) ClassifyHostResponse(cls);
            if (processor != 'B' && processor != 'H' && cls == 0) matched = 0;
        }
        break;
    }
    resultClass = cls;
}

}  // namespace zov
