#include "entry/transaction_entry.h"

#include "config/entry_form.h"
#include "config/set_file_options.h"
#include "entry/auto_settle.h"
#include "entry/card_type_files.h"
#include "entry/completion.h"
#include "entry/entry_screen.h"
#include "hostmsg/merchant_schedule.h"
#include "hostmsg/table_lookup.h"
#include "record/amounts_dates.h"
#include "record/answer_files.h"
#include "record/field_values.h"
#include "record/file_names.h"
#include "record/questions.h"
#include "record/record_helpers.h"
#include "record/screen_frame.h"
#include "review/batch_listing.h"
#include "runtime/messages.h"
#include "runtime/numbered_files.h"
#include "runtime/screen.h"
#include "runtime/str_runtime.h"

namespace zov {
namespace {

bool InList(const char* list, const Str& code) {
    return code.size() == 2 && StrFindText(Str(" ") + list + " ", (" " + code + " ").c_str()) > 0;
}

bool ProcessorIn(const char* letters) {
    const std::int32_t c = G().CurrentProcessorCode;
    return c != 0 && StrFindText(letters, Str(1, static_cast<char>(c)).c_str()) > 0;
}

Str CodeOf(std::int32_t i) { return G().FieldCodes[i][0]; }

// Marks field i to be skipped; the form then starts at the field after it.
void MarkSkipped(std::int32_t i) {
    EngineGlobals& g = G();
    if (i < 0 || i > 20) return;
    g.FieldCodes[i][1] = "@";
    FormTablesChanged();
    if (g.FirstEntryField == i) ++g.FirstEntryField;
}

// The table lookup of field i's default: an empty default takes the table's first key. A field
// whose table offers no other cached entry needs no entry, nor does the field that received the
// value looked up.
void LookupDefault(std::int32_t i, const Str& code, Str& value) {
    EngineGlobals& g = G();
    const std::int32_t field = g.CurrentField;
    g.CurrentField = i;
    std::int32_t row = 0, codePosition = 0, endPosition = 0, valuePosition = 0, notFound = 0;
    TableLookupField(row, codePosition, value, endPosition, valuePosition, notFound);
    g.CurrentField = field;
    if (codePosition == 0 || notFound != 0) return;
    if (endPosition > 0 && StrMid(g.TableLookupCache, endPosition + 1, 3) != code) MarkSkipped(i);
    if (valuePosition != 0) MarkSkipped(i + 1);
}

// The index of the first of the codes in the form's code list, -1 when none is there.
std::int32_t FormCodeIndex(const char* codes) { return CodeListIndex(codes); }

// The settlement-group check of the inbound file; false when the step ends (result 1).
bool SettlementInboundCheck(std::int32_t& result) {
    EngineGlobals& g = G();
    g.AddendumResponseFlag = -1;
    std::int32_t empty = 0;
    FileMissingOrEmpty(g.InboundFileName, empty);
    if (empty != 0) {
        std::int32_t answer = 0;
        AskYesNo(kMsgInboundMissing, 0, answer);
        if (answer == kAnswerYes) {
            result = kEntryEndRun;
            return false;
        }
        if (answer == kAnswerNo) CreateEmptyFile(g.InboundFileName);
    }
    g.WorkString = "SU";
    g.CardTypeSlot = 7;
    return true;
}

// One merchant's summary: a line for each card-type position with a data file, showing the
// count and net amount of its batch. True when a data file was found.
bool MerchantSummary(const TransactionEntryArgs& args, bool multiMerchant, std::int32_t& row) {
    EngineGlobals& g = G();
    const bool debitAndCheck = StrMid(args.processorLetters, 6, 2) == "44";
    bool found = false;
    for (std::int32_t k = 1; k <= 11; ++k) {
        if (k == 6 && !debitAndCheck) k = 8;
        std::int32_t position = k, month = 0;
        CardTypeDataFileName(position, month);
        const Str name = g.CardTypeFileName;
        const Str letter = StrMid(g.DataFileLetters, k, 1);
        if ((letter == "C" && k != 6) || name == " " || name.empty()) continue;
        found = true;
        g.CardTypeSlot = k - 1;
        Str file = name, amount, selected;
        std::int32_t count = 0, second = 0, items = 0, counted = 0;
        BatchListing(file, count, amount, second, items, selected, counted);
        Str line = letter + g.ColonText + Str(17, ' ') + MsgText(kMsgSummaryTotal) + "=" +
                   g.SpaceText + AmountDisplay(amount) + MsgText(kMsgSummaryCount) +
                   StrFromInt(count) + MsgText(kMsgSummaryEnd);
        const Str typeName = multiMerchant ? StrStore5x12(5, g.CardTypeSlot)
                                           : FormatSetting(1) + StrStore5x12(5, g.CardTypeSlot);
        StrMidAssign(line, 3, 15, typeName + Str(15, ' '));
        g.CardholderName = line;
        DrawEntryLine(line, ++row, 0);
    }
    return found;
}

// The default of an empty field from the transaction code, the screen fields and the date,
// label and code rules; empty when none applies.
Str FieldDefault(std::int32_t i, const Str& code, TransactionEntryArgs& args) {
    EngineGlobals& g = G();
    const Str& txn = g.WorkString;
    Str value;
    bool found = true;
    if (txn == "U1" && code == "BAT") {
        Str line;
        std::int32_t slot = g.CardTypeSlot, operation = kCounterCurrent;
        value = SequenceCounter(line, slot, operation);
    } else if (txn == "U1" && code == "BTP") {
        const Str& letters = g.DataFileLetters;
        for (std::size_t p = 0; p < letters.size(); ++p) {
            if (letters[p] != ' ') {
                value = p == 4 ? Str("C") : Str(1, letters[p]);
                break;
            }
        }
    } else if (txn == "UN" && i == 0) {
        value = FormatSetting(1);
    } else if (txn == "UN" && i >= 1 && i <= 3) {
        value = FormatSetting(i + 1);
    } else if (InList("BA Ba Bb Bc BT SX", txn) && code == "FIL") {
        value = g.InboundFileName;
    } else if (InList("BA Ba Bb Bc BT SX", txn) && code == "FIl") {
        value = g.OutboundFileName;
    } else if ((g.ProcessorLetter1 == '9' || g.ProcessorLetter1 == 'A') && txn == "TR") {
        value = i == 0 ? g.SetBasePath + MsgText(kMsgBasePathTr0) : MsgText(kMsgTrField);
    } else if (txn == "UF") {
        value = g.SetBasePath + "DBG";
    } else if (g.FormLetter != 'R' && g.AmountFieldIndex != -1) {
        const std::int32_t roles[8] = {
            g.AmountFieldIndex, g.AccountFieldIndex, g.ExpiryFieldIndex,     0, 1,
            g.RoleFieldIndexA,  g.RoleFieldIndexB,   g.ThirdAmountFieldIndex};
        for (std::int32_t r = 0; r < 8; ++r) {
            if (roles[r] == i) {
                ScrFieldTable(value, 1, r, 0);
                break;
            }
        }
    } else {
        found = false;
    }
    (void)found;

    if (i == g.AmountFieldIndex && !value.empty()) {
        const Str separator = StrMid(FormatSetting(31), 2, 1);
        if (!separator.empty() && StrFind(value, separator) == 0) value += separator + "00";
    }

    if ((g.FormKind == 0 || g.IndustryCruise == 0) && g.FieldMaxLengths[i] == 10 &&
        g.FieldTypes[i] == 2 && code.size() == 3 &&
        StrFindText("CmD cMa CMD cmD cmf", code.c_str()) > 0) {
        std::int32_t days = 0;
        if (code == "CmD")
            days = i <= 5 ? 0 : g.AmountPercent;
        else
            days = g.IndustryCruise != 0 ? 7 : 1;
        value = DateFromMMDDYY(DateAddDays(g.TodayText, days));
    }
    if (g.FieldTypes[i] == 3) value = g.NoLetter;
    if (g.FieldTypes[i] == kFieldTypeLabel) value = StrUpper(g.FieldLabels[i]);

    const Str label = StrUpper(g.FieldLabels[i]);
    const Str timeLabel = MsgText(kMsgTimeLabel);
    if (StrFindText(label, "CITY") > 0 || StrFindText(label, "DE LOCATION") > 0) {
        value = FormatSetting(5);
    } else if (StrFindText(label, "CODE PAYS") > 0 || StrFindText(label, "STATE") > 0) {
        value = FormatSetting(6);
    } else if (!timeLabel.empty() && StrFind(label, timeLabel) > 0) {
        if (g.FormLetter == 'S') {
            Str hour = std::to_string(g.SettleHour * 100);
            value = Str(hour.size() < 4 ? 4 - hour.size() : 0, '0') + hour;
        } else if (StrMid(code, 2, 2) == "TM") {
            value = code[0] == 'S' ? "0000" : "2359";
        } else {
            Str now;
            value = StrLeft(TimeToKey(now), g.FieldMaxLengths[i]);
        }
    } else if (code == "RPS") {
        value = g.OptionsField0Text;
    } else if (code == "SUM") {
        value = "D";
    } else if (code == "CMQ") {
        if (!args.cmqDefault.empty()) value = args.cmqDefault;
    } else if (code == "QUa") {
        value = "1";
    } else if (code == "ZIp") {
        value = FormatSetting(7);
    } else if (code == "AMM") {
        if (args.ammFlag == 1 && args.startFlag2 == 0) value = AmountDisplay(args.ammAmount);
    } else if (code == "VTT" || code == "VAT") {
        g.VatFieldIndex = i;
        if (i > 0 && g.FieldCodes[i - 1][1] == "@") {
            g.FieldCodes[i][1] = "@";
            FormTablesChanged();
        }
    } else {
        LookupDefault(i, code, value);
    }
    return value;
}

}  // namespace

void TransactionSettlementSummary(const TransactionEntryArgs& args) {
    EngineGlobals& g = G();
    const bool multiMerchant = g.OptionsField2Mode < 0;
    const Str code = g.WorkString;
    const std::int32_t slot = g.CardTypeSlot;
    bool found = false;
    std::int32_t row = g.ScreenRow;
    if (!multiMerchant) {
        found = MerchantSummary(args, false, row);
    } else {
        Str merchant;
        for (;;) {
            std::int32_t mode = kScheduleNext, hour = 0, written = 0, day = 0;
            MerchantScheduleFile(mode, merchant, hour, written, day);
            if (merchant.empty()) break;
            Str selector = merchant;
            SetFileLoad()(selector);
            if (!selector.empty() && selector[0] == kSelectMissing) continue;
            g.WorkString = code;
            found = MerchantSummary(args, true, row) || found;
        }
        Str own(1, kSelectAlternate);
        SetFileLoad()(own);
    }
    if (!found) ShowEntryMessage(MsgText(kMsgNoDataFiles), 0, 0);
    g.WorkString = code;
    g.CardTypeSlot = slot;
}

void TransactionFieldDefaults(TransactionEntryArgs& args) {
    EngineGlobals& g = G();
    g.VatFieldIndex = FormCodeIndex("VATVTT");
    if (args.storedRecord != 0) return;
    if (!(args.entryCount >= 1 ||
          (args.startFlag1 == 0 && args.startFlag2 == 0 && g.FieldCount > 0)))
        return;
    for (std::int32_t i = 0; i <= 20; ++i) {
        if ((CodeOf(i) == "CMM" || i >= 8) && g.FormLetter == 'R') i = 20;
        const Str code = CodeOf(i);
        if (g.FieldValueArray[i].empty()) {
            const Str value = FieldDefault(i, code, args);
            if (!value.empty() && g.EntryScreenFlag != 0) {
                const std::int32_t length = g.FieldMaxLengths[i];
                g.FieldValueArray[i] = length > 0 ? StrLeft(value, length) : value;
                if (g.FieldRows[i] > 0 && g.FieldTypes[i] != kFieldTypeLabel && i < g.FieldCount) {
                    const std::int32_t mode = 0;
                    SetRecordField(mode, i, g.FieldValueArray[i]);
                }
            }
        }
        if (args.entryCount != 2) g.FieldBackupCopy[i] = g.FieldValueArray[i];
    }
}

void TransactionEntryStep(std::int32_t& result, TransactionEntryArgs& args) {
    EngineGlobals& g = G();
    result = kEntryGoOn;
    g.CardSwiped = 0;
    g.Track1Present = 0;
    args.swipedData = "0";
    args.testKeystrokes.clear();

    const bool prepare = ((!ProcessorIn("OcXYC") || g.FormKindG != 0 || g.PurchaseCardMode != 0) &&
                          g.CurrentProcessorCode != 'T') ||
                         args.screenPrepFlag != 0;
    if (prepare) {
        if (g.EntryScreenFlag != 0) {
            std::int32_t itemMode = 0;
            const Str title = MenuItemText(itemMode, g.TxnCodeNumber, g.FormItem);
            std::int32_t row = 0;
            ScreenHeader(row, title);
            DrawEntryLine(Str(), row, 0);
        }
        std::int32_t formMode = g.EntryScreenFlag;
        EntryFormRun(formMode);
        if ((g.WorkString.rfind("R", 0) != 0 && g.SwitchGPos != 0) || g.MenuRunFlag != 0)
            AmountFieldsDisplay();
        if (g.AuxDeviceMode == 2 && g.FormKindG != 0) g.AccountFieldIndex = g.AmountFieldIndex;
        if (g.EntryScreenFlag != 0) {
            const std::int32_t menu = g.FormMenu, item = g.FormItem, number = g.TxnCodeNumber;
            if (InList("ST SR St SF U1 U3", g.WorkString)) {
                if (!SettlementInboundCheck(result)) return;
                TransactionSettlementSummary(args);
            } else {
                std::int32_t rearm = 0;
                AutoSettleSwitch(rearm);
            }
            const Str code = g.WorkString;
            g.FormMenu = menu;
            g.FormItem = item;
            g.TxnCodeNumber = number;
            std::int32_t rebuild = kFormRebuild;
            EntryFormRun(rebuild);
            g.WorkString = code;
        }
    }
    if ((g.FormKindD != 0 || g.FormKindE != 0) && g.HostModeFlag != 0) {
        ShowMessageNum(kMsgHostModeForm, 1, 1);
        result = kEntryEndRun;
        return;
    }
    TransactionFieldDefaults(args);
    TransactionCompletion(result, args);
}

}  // namespace zov
