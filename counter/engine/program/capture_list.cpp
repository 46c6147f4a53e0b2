#include "program/capture_list.h"

#include "config/account_check.h"
#include "hostmsg/classify.h"
#include "hostmsg/local_replies.h"
#include "hostmsg/reply_interpret.h"
#include "hostmsg/sequence_numbers.h"
#include "record/display.h"
#include "record/field_values.h"
#include "record/questions.h"
#include "record/record_line.h"
#include "record/status.h"
#include "runtime/numbered_files.h"
#include "runtime/str_runtime.h"

namespace zov {

namespace {

constexpr std::int32_t kMsgListsEnded = 163;

Str& FieldRef(std::int32_t index) {
    static Str none;
    if (index < 0 || index > 26) return none = "";
    return G().FieldValueArray[static_cast<std::size_t>(index)];
}

// Reads host lines until one fits the form or the list ends.
void TakeNextHostLine(Str& listFileName, std::int32_t formFlag) {
    auto& g = G();
    for (;;) {
        std::int32_t status = 0;
        FileReadNextLine(listFileName, status, g.CaptureHostLine);
        StrStripEol(g.CaptureHostLine);
        const Str& line = g.CaptureHostLine;
        const bool ended = status != 0 || StrLeft(line, 1) == "\x1b";
        g.CaptureListEnded = ended ? -1 : 0;
        g.CapturePrefixLength = 0;
        g.CaptureKeyFieldIndex = 0;
        g.CaptureKeyText.clear();
        if (formFlag != 0) {
            if (g.ProcessorLetter1 == 'd') {
                if (StrLeft(line, 2) != "C ") {
                    if (ended) return;
                    continue;
                }
                g.CaptureAmountText = StrMid(line, 42, 5) + "." + StrMid(line, 47, 2);
                g.CaptureAccount = StrRTrim(StrMid(line, 26, 16));
                g.CaptureKeyText = StrMid(line, 3, 16);
            } else {
                g.CaptureAccount.clear();
            }
            return;
        }
        const std::int32_t p = g.ProcessorLetter1 == '9' || g.PurchaseCardMode != 0 ? 9 : 0;
        g.CapturePrefixLength = p;
        g.CaptureKeyText = StrLeft(line, p);
        g.CaptureKeyFieldIndex = p == 9 ? 1 : 0;
        if (StrMid(line, p + 1, 3) != "CTR") {
            if (ended) return;
            ShowStatus("NOT CTR:" + line);
            continue;
        }
        if (!CaptureCtrFields(line, p, g.CaptureAccount, g.CaptureAmountText) && !ended) continue;
        return;
    }
}

bool PendingRecordMatches() {
    auto& g = G();
    const std::int32_t k = StrLen(g.CaptureKeyText);
    const bool account = g.FieldValueArray[2] == g.CaptureAccount || g.CapturePrefixLength != 0;
    if (!account) return false;
    if (k == 0) return true;
    const Str key = StrLeft(StrUpper(FieldRef(g.CaptureKeyFieldIndex)) + StrRepeatChar(k, " "), k);
    return key == g.CaptureKeyText;
}

}  // namespace

bool CaptureCtrFields(const Str& line, std::int32_t prefix, Str& account, Str& amount) {
    Str text = StrLTrim(StrMidFrom(line, prefix + 27));
    const std::size_t digits = text.find_first_not_of('0');
    text.erase(0, digits == Str::npos ? text.size() : digits);
    const std::int32_t slash = StrFindText(text, "/");
    if (slash == 0) return false;
    account = StrLeft(text, slash - 1);
    amount = StrMid(text, slash + 1, 6) + "." + StrMid(text, slash + 7, 2);
    return true;
}

void CaptureListStep(Str& outputFileName, Str& listFileName, std::int32_t& flag3,
                     std::int32_t& headingFlag, std::int32_t& approval, std::int32_t& formFlag,
                     std::int32_t& replyFlag, std::int32_t& ownFileNumber, std::int32_t& flag9,
                     std::int32_t& flag10, std::int32_t& count, std::int32_t& endFlag) {
    auto& g = G();
    endFlag = 0;
    TakeNextHostLine(listFileName, formFlag);
    Str& line = g.CaptureHostLine;

    // Walk the own records up to the one that matches the host line.
    bool pending = false;
    // An ended list has no line left to take a record: the rest of the own file is copied.
    const bool listLeft = g.CaptureListEnded == 0;
    while (!g.WorkString.empty()) {
        if (listLeft && g.TrainingMode != 0) {
            Str reply = line;
            ParseProcessorResponse(reply);
            g.ExtensionValue3 = line;
            g.ExtensionValue3Length = StrLen(line);
            pending = true;
            break;
        }
        if (listLeft && PendingRecordMatches()) {
            pending = true;
            break;
        }
        AppendRecordToFile(outputFileName);
        g.WorkString.clear();
        if (ownFileNumber != 0 && FileEof(ownFileNumber) == 0) {
            // The own file holds its records as the close appended them: one line each.
            std::int32_t mode = kReadReplace;
            ReadRecord(ownFileNumber, mode);
        }
    }
    if (!pending && g.CaptureListEnded != 0) {
        if (flag9 == 0 && flag3 == 0 && flag10 == 0) ShowMessageNum(kMsgListsEnded, -1, 1);
        endFlag = -1;
        return;
    }

    // Take the host line.
    AccountNumberCheck(g.CaptureAccount);
    const bool letterL = g.ProcessorLetter1 == 'l';
    if (formFlag != 0) {
        g.ExtensionValue3 = StrMidFrom(line, letterL ? 56 : 53);
        g.ExtensionValue3Length = StrLen(g.ExtensionValue3);
        g.CaptureFileLetter = StrMid(g.DataFileLetters, g.CardTypeSlot + 1, 1);
        if (g.CaptureFileLetter.empty() || g.CaptureFileLetter == " ") g.CaptureFileLetter = "C";
    } else {
        g.CaptureFileLetter = "A";
        g.CardTypeSlot = 3;
        g.ProcessorLetter = Str(1, static_cast<char>(g.ListProcessorCode));
        if (g.TrainingMode == 0) {
            const std::int32_t q = StrFind(line, StrMid(StrStore5x12(2, 3), 24, 3));
            g.CapturePrefixLength = g.ProcessorLetter1 == '9' ? 9 : 0;
            const std::int32_t p = g.CapturePrefixLength;
            if (StrLen(StrRTrim(line)) < q + 8 || StrFindText(StrMid(line, q + 3, 6), "/") > 0)
                line = StrLeft(line, q + 4) + "    " + StrMidFrom(line, q + 5);
            if (StrLen(line) < q + 9) line += StrRepeatChar(9, " ");
            g.ExtensionValue3 =
                StrMid(line, p + 24, 1) + StrMid(line, q + 3, 6) + StrRight(line, 1);
            g.ExtensionValue3Length = 8;
            if (replyFlag == 0) {
                Str extra;
                InterpretHostResponse(line, approval, extra);
                if (StrLen(line) < 8) line += StrRepeatChar(8 - StrLen(line), " ");
                g.ExtensionValue3 = line + StrMid(g.ExtensionValue3, 8, 1);
            }
        }
    }

    if (!pending) {
        for (auto& f : g.FieldValueArray) f.clear();
        if (!g.CaptureKeyText.empty()) FieldRef(g.CaptureKeyFieldIndex) = g.CaptureKeyText;
        g.WorkString = "C1";
        if (formFlag != 0) {
            const Str mmyy = StrMid(line, letterL ? 43 : 49, 4);
            g.FieldValueArray[3] = StrMid(mmyy, 3, 2) + StrLeft(mmyy, 2);
        } else if (g.CapturePrefixLength == 9) {
            g.WorkString = "C6";
            g.FieldValueArray[0] = StrMid(line, 13, 8);
            g.FieldValueArray[3] = "2222";
        } else {
            g.FieldValueArray[0] = StrMid(line, 8, 4);
            g.FieldValueArray[3] = StrMid(line, 4, 4);
        }
        g.FieldValueArray[2] = g.CaptureAccount;
        g.FieldValueArray[4] = g.CaptureAmountText;
    }

    if (headingFlag == 0) {
        ListHeading(count);
        headingFlag = -1;
    }
    ClassifyHostResponse(approval);
    if (g.TrainingMode != 0) g.CaptureAmountText = FieldRef(g.AmountFieldIndex);
    const Str& amount = g.CaptureAmountText;
    g.ExtensionValue4 =
        Str(approval != 0 ? "A" : "N") + StrLeft(amount, StrLen(amount) - 3) + StrRight(amount, 2);

    g.ExtensionValue6 = g.CaptureFileLetter;
    Str companion = StrLeft(g.ExtensionValue3, g.ExtensionValue3Length);
    std::int32_t store = -1;
    NextSequenceNumber(g.ExtensionValue6, companion, store);

    g.CardTypeFileName = g.DataFileBase + g.CaptureFileLetter + ".000";
    std::int32_t withExtension = -1;
    // A transaction that did not reach its data file is not reported as approved.
    if (FileAppendRecord(g.CardTypeFileName, withExtension) != 0) approval = 0;

    g.AnswerText.clear();
    line.clear();
    g.CaptureAccount.clear();
    g.CaptureKeyText.clear();
}

}  // namespace zov
