// The dispatcher's entry form: the field loop and its re-entries, the amount total, the choice of
// completion or review, and the transactions held in the scratch file until they go on together.
#include <algorithm>

#include "config/account_check.h"
#include "config/entry_form.h"
#include "devices/pin_pad_dialogue.h"
#include "devices/pin_pad_link.h"
#include "dispatch/data_file_runs.h"
#include "dispatch/dispatch_steps.h"
#include "entry/card_type_files.h"
#include "entry/field_context.h"
#include "entry/field_entry.h"
#include "entry/field_letters.h"
#include "entry/transaction_entry.h"
#include "entry/transaction_update.h"
#include "record/amounts_dates.h"
#include "record/display.h"
#include "record/field_values.h"
#include "record/questions.h"
#include "record/record_helpers.h"
#include "record/record_line.h"
#include "record/screen_frame.h"
#include "runtime/messages.h"
#include "runtime/numbered_files.h"

namespace zov::dispatch {
namespace {

// Sums the amount fields in whole cents and shows the total line: message 30, "=", the amount
// prefix and the sum, right-justified in 38 columns, with a debit's extra amount over its start.
Str AmountTotalLine(EngineGlobals& g) {
    Str sum = "0";
    for (std::int32_t i = 0; i < g.FormFieldTotal && i < 21; ++i)
        if (g.FieldTypes[i] == 5) sum = StrSumInt(sum, AmountToCents(g.FieldValueArray[i]));
    Str extra = "0";
    const std::int32_t x = g.SecondAmountFieldIndex;
    if (g.FormKindD != 0 && g.WorkString != "DB" && x >= 0 && x < 21) {
        extra = AmountToCents(g.FieldValueArray[static_cast<std::size_t>(x)]);
        if (extra.empty()) extra = "0";
        sum = StrSumInt(sum, extra);
    }
    const Str shown = AmountDisplay(sum);
    if (g.FormKindD != 0 && g.FormFieldTotal >= 0 && g.FormFieldTotal < 27)
        g.FieldValueArray[g.FormFieldTotal] = shown;
    Str line =
        StrRight(Str(38, ' ') + MsgText(kMsgTotalWord) + "=" + g.AmountPrefixText + shown, 38);
    if (StrCompareNum(extra, "0") != 0) {
        const Str head = "(" + MsgText(kMsgExtraWord) + "=" + AmountDisplay(extra) + ")";
        line.replace(0, std::min<std::size_t>(20, head.size()), head, 0, 20);
    }
    // The prompt line shows the cardholder name's place; the name itself stays.
    const Str name = g.CardholderName;
    g.CardholderName = line;
    ShowPromptLine();
    g.CardholderName = name;
    return line;
}

}  // namespace

Step FieldLoopStart(Frame& f) {
    EngineGlobals& g = f.g;
    DispatchModuleState& s = f.s;
    if (g.FormFieldTotal >= 0 && g.FormFieldTotal < 27)
        g.FieldValueArray[g.FormFieldTotal] = Str(g.FormFieldTotal, ' ');
    s.suppliedFields = 0;
    g.CurrentField = g.FirstEntryField;
    if (s.cmxEdit != 0) {
        // The "CMx" edit has chosen its field.
    } else if (s.reEntryFlag != 0 && g.SwitchGPos == 0) {
        g.CurrentField = g.ResponseFieldIndex;
        CardTypeLines(Str());
    } else {
        const Str& code = g.WorkString;
        if (g.ExchangeKind == 9 ||
            ((code == "D1" || g.AccountFieldIndex != -1) &&
             (g.SwitchGPos != 0 || g.MenuRunFlag != 0) && code.rfind("R", 0) != 0))
            s.suppliedFields = -1;
    }
    s.entry.action = -2;
    return Step::FieldLoop;
}

Step ReEntry(Frame& f) {
    EngineGlobals& g = f.g;
    if (g.HoldRecordsOption != 0) return Step::T;
    CardTypeLines(Str());
    if (g.FormKindD != 0) g.AccountFieldIndex = -1;
    g.CurrentField = g.FieldCount - 1;
    if (g.CurrentField != g.ResponseFieldIndex) {
        Str none;
        std::int32_t cleared = 0;
        NextApplicableField(-1, 0, none, none, none, cleared, 0, 0);
    }
    return Step::ReEntryFromField;
}

Step ReEntryFromField(Frame& f) {
    EngineGlobals& g = f.g;
    DispatchModuleState& s = f.s;
    if (g.CurrentField >= 0 && g.CurrentField < 21)
        SetRecordField(0, g.CurrentField, g.FieldValueArray[g.CurrentField]);
    std::int32_t flag = 0;
    PinPadArm(flag);
    Str track2 = g.Track2Text;
    FieldEntryLetters(g.CurrentField, s.entry.modeText1, s.entry.modeText2, s.entry.modeText3,
                      track2);
    if (g.SwitchGPos != 0 && s.suppliedFields != 0) return Step::Refuse;
    s.entry.action = -2;
    return Step::FieldLoop;
}

Step FieldLoop(Frame& f) {
    EngineGlobals& g = f.g;
    DispatchModuleState& s = f.s;
    if (g.CurrentField >= g.FieldCount) return Step::AfterFields;
    s.entry.skipInput = s.suppliedFields;
    FieldEntry(s.entry);
    const std::int32_t action = s.entry.action;
    s.entry.action = 0;
    switch (action) {
        case 1:
            return Step::SetUp;
        case 2:
            return Step::EndOfRun;
        case 3: {
            // The entry step reports every accepted field with 3; only while a list run offers
            // its records does it start the automatic run.
            DataFileRunState& r = RunState();
            if (s.fileRun == 0 || r.listRun == 0) {
                Str none;
                std::int32_t cleared = 0;
                NextApplicableField(1, -1, none, none, none, cleared, -1, -1);
                g.EntryCursor = 0;  // typing starts at the front of the new field
                return Step::FieldLoop;
            }
            // The automatic run: this record is the model of the records it enters.
            r.listRun = 0;
            r.autoRun = -1;
            for (std::size_t i = 0; i < r.modelRecord.size(); ++i)
                r.modelRecord[i] = g.FieldValueArray[i];
            g.WorkString = r.runCode;
            s.passState = r.rereadRun != 0 ? 1 : -1;
            return Step::T;
        }
        case 4:
            // Without a file run the abandoned entry refuses the request.
            return s.fileRun != 0 ? Step::AbandonRecord : Step::Reject;
        case 5:
            return Step::EndOfRequest;
        case 6:
            return Step::Held;
        case 7:
            if (g.ProgramChain.rfind("m ", 0) != 0) Queue(g, "P ");
            return Step::Return;
        case 8:
        case 9:
            return Step::Return;
        case 10:
            Queue(g, "CE1S");
            return Step::Return;
        case 11:
            if (s.cmxEdit != 0) {
                if (g.CurrentField >= 0 && g.CurrentField < 21)
                    g.FieldValueArray[g.CurrentField].clear();
                return Step::Completion;
            }
            if (s.reEntryFlag != 1 && !s.savedCode.empty()) g.WorkString = s.savedCode;
            s.reEntryFlag = 0;
            return Step::B;
        default:
            return Step::FieldLoop;  // the field is done: the next one
    }
}

Step AfterFields(Frame& f) {
    EngineGlobals& g = f.g;
    DispatchModuleState& s = f.s;
    if ((g.IndustryGasKind != 0 || g.FormKindD != 0) && g.FormKind >= 1 && g.FormKind != 6)
        s.totalLine = AmountTotalLine(g);
    if (s.fileRun != 0) {
        const Str confirm = FieldByCode("CMy", s.referenceText);
        if ((InList(g.WorkString, "BC FR FT GS IC RE SB SD SO UU") &&
             s.referenceText != g.FieldValueArray[0]) ||
            confirm != s.referenceText)
            return Step::EndOfRun;
    }
    return Step::BeforeCompletion;
}

Step BeforeCompletion(Frame& f) {
    EngineGlobals& g = f.g;
    DispatchModuleState& s = f.s;
    if (s.fileRun != 0) {
        if (g.CardRangeFlag == 1) return Step::Held;
        if (RunState().recordApproved != 0 &&
            (EntryModeIs(g, "OXYC") || RunState().secondFlag != 0 || g.FormKindC == 0))
            return Step::WriteBack;
        return Step::Review;
    }
    const Str& code = g.WorkString;
    const std::int32_t slot = g.CardTypeSlot;
    const bool processorP = slot >= 0 && slot < 12 && g.SettleProcessorLetters[slot] == 'P';
    if (StrLen(g.FieldValueArray[5]) == 6 && processorP && g.FormKind == 5) {
        g.BatchNumberText = g.FieldValueArray[5];
        return Step::Completion;
    }
    if ((g.ExchangeKind != 9 && g.ReceiptTextOption == 0 && EntryModeIs(g, "OXY")) ||
        (EntryModeIs(g, "dD") && g.FormKind == 8) || (g.FormKind == 5 && code != "CH")) {
        std::int32_t result = -1;
        TransactionFileUpdate(result, code);
    }
    return g.SecondApprovalFlag == 0 && (StartsWithAny(code, "P") || g.CardRangeFlag == 1) &&
                   code != "C6"
               ? Step::Held
               : Step::Completion;
}

Step Held(Frame& f) {
    EngineGlobals& g = f.g;
    DispatchModuleState& s = f.s;
    std::int32_t answer = -1;
    if (s.heldCount >= HeldLimit()) {
        if (s.heldCount < 99 && g.CardRangeFlag == 1) {
            answer = AskClerk(kMsgHoldMore);
            if (s.fileRun == 0 && answer == -2) {
                if (s.closingFlag == 0) s.runPass = 12;
                return Step::EndOfRun;
            }
        } else {
            answer = 0;
        }
    }
    if (answer != -1) return Step::Gather;
    std::int32_t unused = 0;
    AppendToScratchFile(s.scratchSkip, unused);
    for (Str& field : g.FieldValueArray) field.clear();
    if (!StartsWithAny(g.WorkString, "P")) {
        const std::int32_t slot = g.CardTypeSlot;
        g.WorkString = "P" + Str(1, static_cast<char>('0' + slot));
        std::int32_t mode = kFormByCodeDrawn;
        EntryFormRun(mode);
        g.CardTypeSlot = slot;
    }
    if (s.heldCount < HeldLimit()) {
        // Outside a data-file run no file is open and the set-up takes the next transaction as
        // it comes; file number 0 would read the code text instead.
        if (s.runFileNumber > 0) {
            std::int32_t readMode = s.runExtraLine != 0 ? -1 : 0;
            ReadRecord(s.runFileNumber, readMode);
        }
    } else if (s.fileRun != 0) {
        s.passState = 2;
    }
    ++s.heldCount;
    return Step::SetUp;
}

Step Gather(Frame& f) {
    EngineGlobals& g = f.g;
    DispatchModuleState& s = f.s;
    if (g.CardRangeFlag == 1) {
        if (HeldLimit() > 0 || s.heldCount > 0) {
            std::int32_t unused = 0;
            AppendToScratchFile(s.scratchSkip, unused);
            Str name = MsgText(kMsgScratchFile);
            std::int32_t mode = kOpenRead, number = 0, status = 0;
            FileOpen(name, mode, number, status);
            if (status == 0) {
                std::int32_t readMode = s.fileRun != 0 && RunState().answerFileRun != 0
                                            ? kReadContinuation
                                            : kReadReplace;
                ReadRecord(number, readMode);
                FileClose(number);
            }
            std::int32_t formMode = kFormByCodeDrawn;
            EntryFormRun(formMode);
            const std::int32_t c = g.AccountFieldIndex;
            if (c >= 0 && c < 21) {
                Str account = g.FieldValueArray[static_cast<std::size_t>(c)];
                AccountNumberCheck(account);
            }
            g.TxnCodeNumber = s.savedCodeNumber;
            for (g.CurrentField = 0; g.CurrentField < g.FormFieldTotal - 1 && g.CurrentField < 21;
                 ++g.CurrentField)
                SetRecordField(0, g.CurrentField, g.FieldValueArray[g.CurrentField]);
        }
        const std::int32_t last = g.FormFieldTotal - 1;
        if (last >= 0 && last < 27) g.FieldValueArray[last] = StrFromInt(s.heldCount);
    }
    return s.fileRun != 0 ? Step::Review : Step::Completion;
}

}  // namespace zov::dispatch
