#include "entry/transaction_update.h"

#include <unistd.h>

#include <array>
#include <cstdio>

#include "config/account_check.h"
#include "config/entry_form.h"
#include "hostmsg/reply_interpret.h"
#include "hostmsg/transaction_snapshots.h"
#include "record/amounts_dates.h"
#include "record/field_values.h"
#include "record/file_names.h"
#include "record/record_line.h"
#include "record/status.h"
#include "runtime/messages.h"
#include "runtime/numbered_files.h"
#include "runtime/str_runtime.h"

namespace zov {

void (*TransactionUpdateBeforeReplace)() = nullptr;

bool TxnCodeListed(const Str& list, const Str& code) {
    return !code.empty() && (" " + list + " ").find(" " + code + " ") != Str::npos;
}

namespace {

using Fields = std::array<Str, 21>;

// The skip count of "Bd" lasts from call to call.
std::int32_t& InboundSkipCount() {
    static std::int32_t count = 0;
    return count;
}

Str& Field(std::int32_t index) { return G().FieldValueArray[static_cast<std::size_t>(index)]; }

bool In(std::int32_t value, std::initializer_list<std::int32_t> set) {
    for (std::int32_t v : set)
        if (v == value) return true;
    return false;
}

char Mark() {
    const Str& v = G().ExtensionValue4;
    return v.empty() ? 0 : v[0];
}

void SetMark(char mark) {
    Str& v = G().ExtensionValue4;
    v = Str(1, mark) + StrMidFrom(v, 2);
}

// Expiry dates compare as YYMM whichever way round they were entered.
Str ExpiryKey(const Str& value) {
    Str v = StrLeft(value, 4);
    if (v.size() == 3) v = "0" + v;
    if (v.size() >= 3 && v[2] == '9' && v[0] < '9') v = StrMidFrom(v, 3) + StrLeft(v, 2);
    return v;
}

// Opens a numbered file that may hold card numbers (the file runtime makes those it writes
// owner-only); 0 when it could not be opened.
std::int32_t OpenPrivate(Str name, std::int32_t mode) {
    std::int32_t number = 0, status = 0;
    FileOpen(name, mode, number, status);
    return status != 0 ? 0 : number;
}

void Close(std::int32_t& number) {
    if (number != 0) FileClose(number);
    number = 0;
}

// Puts the work file, already on disk, in the data file's place. False when that failed: the
// data file is then the old one.
bool ReplaceDataFile(const Str& workPath, const Str& dataPath) {
    if (TransactionUpdateBeforeReplace) TransactionUpdateBeforeReplace();
    return !workPath.empty() && !dataPath.empty() && FileReplace(workPath, dataPath);
}

struct Update {
    // The request as it came.
    Str code, savedCode, ext3, ext4, ext5, ext6, codeList, newExt4, signature;
    std::int32_t ext3Length = 0, kind = 0, fieldTotal = 0, responseIndex = 0, slot = 0, menu = 0,
                 item = 0, amountIndex = 0, thirdIndex = 0, expiryIndex = 0;
    std::array<std::int32_t, 21> types{};
    bool newExt4Set = false;
    Fields request;
    // The run.
    bool inbound = false, update = false, takeResponse = false, d2 = false, tuts = false,
         edit = false, found = false, replaceFailed = false;
    std::int32_t p = 0, s = 0, e = 0, matchState = 0, records = 0, result = 0;
    std::int32_t dataNo = 0, workNo = 0, saveNo = 0, editNo = 0;
    bool editReading = false;
    std::uint64_t readNumber = 0;  // the read that took the current record
    EntryFormMemo form;
    // The last record read was no candidate: between it and the next one only the reader and
    // the writer run, and neither changes the form.
    bool formInPlace = false;
    Str reply;  // R, the candidate's prepared response text
    // The file of the last pass when that pass is one a second pass over the same file would
    // repeat exactly, else empty: see ReadFile.
    Str replayName;
};

void SaveRequest(Update& u) {
    EngineGlobals& g = G();
    u.savedCode = g.WorkString;
    u.ext3 = g.ExtensionValue3;
    u.ext3Length = g.ExtensionValue3Length;
    u.ext4 = g.ExtensionValue4;
    u.ext5 = g.ExtensionValue5;
    u.ext6 = g.ExtensionValue6;
    u.codeList = g.FieldCodeList;
    u.kind = g.FormKind;
    u.fieldTotal = g.FormFieldTotal;
    u.responseIndex = g.ResponseFieldIndex;
    u.slot = g.CardTypeSlot;
    u.menu = g.FormMenu;
    u.item = g.FormItem;
    u.amountIndex = g.AmountFieldIndex;
    u.thirdIndex = g.ThirdAmountFieldIndex;
    u.expiryIndex = g.ExpiryFieldIndex;
    u.types = g.FieldTypes;
    const std::int32_t sig = CodeListIndex("SIG");
    if (sig > 0) {
        u.signature = Field(sig);
        Field(sig).clear();
    } else {
        u.signature = g.ExtensionValue5;
        g.ExtensionValue5.clear();
    }
}

// Whether the record just read may be the stored transaction at all.
bool Candidate(Update& u) {
    EngineGlobals& g = G();
    EntryFormRunByCode(u.form, u.formInPlace);
    const Str& rc = g.WorkString;
    const Str& c = u.code;
    const char mark = Mark();
    if (u.d2 && !TxnCodeListed("D1 DA DB", rc)) return false;
    if (g.AccountFieldIndex == -1 && !u.d2) return false;
    if (u.edit && c != "CE") {  // "CF", "CV" or "CW"
        if (mark != 'E') return false;
    } else {
        if (mark != 0 && mark != 'A' && mark != 'C') return false;
        if (c == "CT" && rc != "CA" &&
            (!TxnCodeListed(MsgText(348), rc) ||
             (!g.ProcessorLetter.empty() &&
              StrFind(MsgText(kMsgTxnNoAccountCodes), g.ProcessorLetter) > 0)))
            return false;
        if ((c == "CO" || c == "CG" || c == "CI") && rc != "C4") return false;
        if (c == "CX" && rc != "C1" && rc != "C4" && rc != "CO") return false;
        if (c == "CR" && rc != "C3") return false;
        if (c == "CS" && rc != "C5") return false;
        if ((c == "CZ" || c == "C2") && !TxnCodeListed("C0 C1 C8 C4 C5 CA CN CO CT", rc))
            return false;
        if (c == "TU" && rc == "C3") return false;
    }
    return true;
}

bool FieldsAgree(Update& u) {
    EngineGlobals& g = G();
    const std::int32_t recordResponse = g.ResponseFieldIndex;
    const bool blankLetter = g.ProcessorLetter.empty() || g.ProcessorLetter == "M";
    std::int32_t i = u.s, j = u.s;
    for (; i <= u.e && i >= 0 && i <= 20 && j >= 0 && j <= 20; ++i, ++j) {
        Str wanted = u.request[static_cast<std::size_t>(i)];
        Str stored = Field(j);
        if (j == g.ExpiryFieldIndex) {
            wanted = ExpiryKey(wanted);
            stored = ExpiryKey(stored);
        } else if (i == u.responseIndex && u.responseIndex != -1 && recordResponse == -1) {
            stored = blankLetter ? StrMidFrom(u.reply, 7) : StrLeft(u.reply, 6);
            if (wanted.empty()) wanted = u.request[static_cast<std::size_t>(i)] = stored;
            --j;
        } else if (j == recordResponse && recordResponse != -1 && u.responseIndex == -1) {
            --i;
            continue;
        } else if (g.FieldTypes[static_cast<std::size_t>(j)] == 5 || j == g.ThirdAmountFieldIndex) {
            if ((u.kind == 8 || u.kind == 7) && u.code != "CX") continue;
            wanted = AmountToCents(wanted);
            stored = AmountToCents(stored);
        }
        if (wanted != stored &&
            !(StrUpper(StrLeft(g.FieldCodes[static_cast<std::size_t>(j)][0], 2)) == "CM" &&
              i < g.OptionsField1Mode))
            return false;
    }
    return true;
}

// The record's form has a field of that code: its index, else -1.
std::int32_t RecordField(const char* code) { return CodeListIndex(code); }

// The request's value of the first of the codes its own form has ("" when it has none): the
// request's form may place the field elsewhere than the record's.
Str RequestValue(const Update& u, const char* codes) {
    EngineGlobals& g = G();
    const Str recordList = g.FieldCodeList;
    g.FieldCodeList = u.codeList;
    const std::int32_t index = CodeListIndex(codes);
    g.FieldCodeList = recordList;
    return index >= 0 && index <= 20 ? u.request[static_cast<std::size_t>(index)] : Str();
}

void ChangeKind7(Update& u) {
    EngineGlobals& g = G();
    Str v = StrMidFrom(g.ExtensionValue4, 2), tail;
    const auto tilde = v.find('~');
    if (tilde != Str::npos) {
        tail = v.substr(tilde);
        v = v.substr(0, tilde);
    } else {
        tail = "~" + v;
    }
    if (u.code == "CX") {
        u.newExt4 = "C" + v;
        g.ExtensionValue4 = "R" + v;
        u.newExt4Set = true;
        return;
    }
    if (u.code == "CI") {
        if (u.amountIndex >= 0)
            v = StrSumInt(AmountToCents(u.request[static_cast<std::size_t>(u.amountIndex)]), v);
        const std::int32_t date = RecordField("cMaCMDcmDcmf");
        if (date >= 0 && date <= 20) Field(date) = RequestValue(u, "cMaCMDcmDcmf");
    }
    v += tail;
    u.newExt4 = "C" + v;
    u.newExt4Set = true;
    if (u.code == "CG" || u.code == "CI") {
        const std::int32_t cme = RecordField("CME");
        if (cme >= 0 && cme <= 20) {
            // The amount is added to the first item; the amounts after it are the record's
            // history and stay.
            const Str added = AmountToCents(RequestValue(u, "CME"));
            const auto cut = v.find('~');
            const Str first = cut == Str::npos ? v : v.substr(0, cut);
            v = StrSumInt(first, added) + (cut == Str::npos ? Str() : v.substr(cut));
            Field(cme) = AmountDisplay(StrSumInt(AmountToCents(Field(cme)), added));
            const std::int32_t letters = RecordField("Cme");
            if (letters >= 0 && letters <= 20) {
                const Str extra = RequestValue(u, "Cme");
                for (char ch : extra)
                    if (Field(letters).find(ch) == Str::npos) Field(letters) += ch;
            }
        }
    }
    g.ExtensionValue4 = "C" + v;
}

// The request's response-code field takes the stored answer (processors "M" and "C", code
// "CT"); the record itself goes to no file.
void TakeResponse(Update& u) {
    std::int32_t index = u.responseIndex;
    if (index == -1) {
        const std::int32_t last = u.fieldTotal - 1;
        if (last >= 0 && u.types[static_cast<std::size_t>(last)] == kFieldTypeLabel) {
            index = last;
        } else {
            index = u.fieldTotal;
            ++u.fieldTotal;
        }
        u.responseIndex = index;
    }
    if (index >= 0 && index <= 20) u.request[static_cast<std::size_t>(index)] = StrLeft(u.reply, 6);
}

void ChangeKind5(Update& u) {
    EngineGlobals& g = G();
    SetMark('V');
    const auto after = static_cast<std::size_t>(u.fieldTotal);
    if (g.ProcessorLetter1 == 'y') {
        if (after <= 20) u.request[after] = StrMid(g.ExtensionValue3, 24, 3);
    } else if (g.ProcessorLetter1 == 'Q' && g.FormKindD != 0) {
        if (u.responseIndex == -1) return;
        for (std::int32_t f = 19; f >= u.responseIndex; --f)
            u.request[static_cast<std::size_t>(f + 1)] = Field(f);
    } else if (g.FormKindD == 0) {
        if (after <= 20) u.request[after] = StrMidFrom(u.reply, 7);
    }
    if (u.responseIndex >= 0 && u.responseIndex <= 20 &&
        u.request[static_cast<std::size_t>(u.responseIndex)].empty()) {
        const Str& pl = g.ProcessorLetter;
        u.request[static_cast<std::size_t>(u.responseIndex)] =
            pl.empty() || pl == "W" || pl == "M" ? StrMidFrom(u.reply, 7) : StrLeft(u.reply, 6);
    }
}

// The matched record changed as the code asks. False when the record goes to no file.
bool ChangeRecord(Update& u) {
    EngineGlobals& g = G();
    u.ext3 = g.ExtensionValue3;
    u.ext3Length = g.ExtensionValue3Length;
    if (u.signature.empty()) u.signature = g.ExtensionValue5;
    const Str& c = u.code;
    if (c == "TU") {
        for (std::int32_t f = g.AmountFieldIndex + 1; f <= g.FormFieldTotal - 1 && f <= 20; ++f)
            if (f >= 0) Field(f) = u.request[static_cast<std::size_t>(f)];
    } else if (c == "TS") {
        g.ExtensionValue5 = u.signature;
        u.signature.clear();
    } else if (u.edit) {
        SetMark(c == "CE" ? 'E' : 'A');
        if (c == "CE") u.ext6 = g.ExtensionValue6;
        Str name = StrFromIntPlain(kMsgEditFile);
        ExpandMessageText(name, 0, kDirData);
        if (c == "CE") u.editNo = OpenPrivate(name, kOpenWrite);
        if (c == "CF") u.editNo = OpenPrivate(name, kOpenRead);
        u.editReading = c == "CF";
    } else if (u.kind == 8) {
        const Str rest = StrMidFrom(g.ExtensionValue4, 2);
        g.ExtensionValue4 = "R" + rest;
        u.newExt4 = "C" + rest;
        if (c != "CT" && g.AmountFieldIndex >= 0)
            u.newExt4 += "~" + AmountToCents(Field(g.AmountFieldIndex));
        u.newExt4Set = true;
        for (std::int32_t f = 0; f <= u.fieldTotal - 1 && f <= 20; ++f)
            if (u.request[static_cast<std::size_t>(f)].empty())
                u.request[static_cast<std::size_t>(f)] = Field(f);
    } else if (u.kind == 7) {
        ChangeKind7(u);
    } else if (u.takeResponse) {
        TakeResponse(u);
        return false;
    } else if (u.kind == 5) {
        ChangeKind5(u);
    } else {
        for (std::int32_t f = 4; f <= 20; ++f) Field(f) = u.request[static_cast<std::size_t>(f)];
    }
    return true;
}

void WriteOut(Update& u, bool matchedNow, bool unchanged) {
    EngineGlobals& g = G();
    const Str& rc = g.WorkString;
    if (u.editNo != 0) {
        if (matchedNow || (!rc.empty() && rc[0] == 'P')) {
            std::int32_t extension = -1, scramble = 0;
            if (u.editReading) {
                std::int32_t mode = kReadContinuation;
                ReadRecord(u.editNo, mode);
                SetMark('A');
            } else {
                WriteRecord(u.editNo, extension, scramble);
            }
        } else {
            Close(u.editNo);
        }
    }
    // A record that nothing looked into goes on as it was read, where the writer would give the
    // same bytes: most records of the file are copied so.
    std::int32_t extension = u.inbound ? 0 : -1, scramble = 0;
    if (!unchanged || !WriteRecordAsRead(u.workNo, u.readNumber))
        WriteRecord(u.workNo, extension, scramble);
    if (u.saveNo != 0 && (!unchanged || !WriteRecordAsRead(u.saveNo, u.readNumber)))
        WriteRecord(u.saveNo, extension, scramble);
}

void ReadFile(Update& u, const Str& dataName) {
    EngineGlobals& g = G();
    Str workPath, dataPath;
    u.replayName.clear();
    // A pass in which no record was a candidate depends on nothing but the file and the
    // configuration: for each record the reader clears and sets every value the writer takes,
    // the form follows the record's code alone (as the form memo relies on), and the filters
    // read only those. Run again at once over the same file it would write the same work file
    // and leave the same globals. The save file and the close traces would show the second
    // pass, so they keep it.
    bool replayable = !u.inbound && !u.d2 && g.TraceLevel <= 6 &&
                      !(u.update && g.MasterMode != 0 && g.PromptWaitTicks == 72);
    if (u.update) {
        Str work = StrFromIntPlain(kMsgWorkFile);
        ExpandMessageText(work, 0, kDirData);
        u.workNo = OpenPrivate(work, kOpenWrite);
        workPath = NumberedFilePath(u.workNo);
        if (g.MasterMode != 0 && g.PromptWaitTicks == 72) {
            u.saveNo = OpenPrivate(g.SetBaseName + "SAV", kOpenAppend);
            if (u.saveNo != 0) {
                std::int32_t quote = 0;
                FilePrintLine(u.saveNo, g.TodayText + "\t" + RtTimeText(), quote);
            }
        }
    }
    {
        Str name = dataName;
        std::int32_t mode = kOpenRead, status = 0;
        FileOpen(name, mode, u.dataNo, status);
        if (status != 0) u.dataNo = 0;
        dataPath = NumberedFilePath(u.dataNo);
    }
    if (u.dataNo != 0 && !u.inbound) {
        Str date;
        std::int32_t mode = 0;
        FileReadItem(u.dataNo, date, mode);
        if (u.update && u.workNo != 0) {
            std::int32_t quote = -1;
            FilePrintLine(u.workNo, date, quote);
        }
    }
    u.records = 0;
    u.formInPlace = false;
    while (u.dataNo != 0 && (u.result == 0 || u.update) && FileEof(u.dataNo) == 0) {
        std::int32_t mode = u.inbound ? kReadReplace : kReadContinuation;
        ReadRecord(u.dataNo, mode);
        u.readNumber = RecordReadNumber();
        bool looked = u.inbound;
        if (u.result == 0 && !u.inbound) {
            u.matchState = 0;
            const bool candidate = Candidate(u);
            looked = candidate || u.form.recordChanged;
            if (candidate) replayable = false;
            u.formInPlace = !candidate;
            if (candidate) {
                if (g.AccountFieldIndex != -1 && !u.d2) {
                    Str account = Field(g.AccountFieldIndex);
                    AccountNumberCheck(account);
                }
                ClassifyHostResponse(u.matchState);
                std::int32_t cls = u.matchState;
                Str name = g.CardholderName;
                InterpretHostResponse(u.reply, cls, name);
            }
        }
        ++u.records;
        bool matchedNow = false;
        if (u.result == 0 && u.matchState != 0 &&
            (u.code != "Bd" || InboundSkipCount() < u.records)) {
            if (u.code == "CW" || FieldsAgree(u)) {
                const Str& rc = g.WorkString;
                if (u.tuts || u.edit)
                    u.result = -1;
                else if (rc == "CT" || rc == "C4" || rc == "CA")
                    u.result = In(u.kind, {5, 8, 7}) ? -1 : 0;
                else
                    u.result = In(g.FormKind, {3, 1, 4, 8}) ? -1 : 0;
            }
            matchedNow = u.result == -1;
        }
        bool write = true;
        if (matchedNow) {
            u.found = true;
            if (g.ExpiryFieldIndex >= 0 && Field(g.ExpiryFieldIndex).size() > 4 &&
                u.expiryIndex >= 0 && u.expiryIndex <= 20)
                u.request[static_cast<std::size_t>(u.expiryIndex)] = Field(g.ExpiryFieldIndex);
            if (u.update) write = ChangeRecord(u);
        }
        if (matchedNow || u.editNo != 0) replayable = false;
        if (u.update && write && u.workNo != 0) {
            if (matchedNow && u.code == "CW") u.result = 0;
            WriteOut(u, matchedNow, !looked && !matchedNow);
        }
    }
    replayable = replayable && u.dataNo != 0 && !u.found && u.result == 0;
    Close(u.dataNo);
    Close(u.editNo);
    if (!u.update) {
        if (replayable) u.replayName = dataName;
        return;
    }
    Close(u.saveNo);
    const bool written = u.workNo != 0 && FileSyncClose(u.workNo);
    if (replayable && written && !workPath.empty() && workPath != dataPath) u.replayName = dataName;
    const Str& pl = g.ProcessorLetter;
    const bool apply =
        u.found &&
        (u.edit || ((!(pl == "O" || pl == "o" || pl.empty()) || g.CurrentProcessorCode != 'D') &&
                    !In(u.kind, {5, 8, 7}) && u.result != 0 && !u.takeResponse));
    if (!apply) {
        if (written && g.NoWriteMode == 0) g.UnplacedWorkFile = workPath;
        return;
    }
    // Without its records (a write failed, or the no-write switch kept them out) the work file
    // must not take the data file's place.
    if (!written || g.NoWriteMode != 0 || !ReplaceDataFile(workPath, dataPath)) {
        u.replaceFailed = true;
        ShowStatus("UPDATE FAILED:" + dataName);
    }
}

}  // namespace

void TransactionFileUpdate(std::int32_t& result, const Str& code) {
    EngineGlobals& g = G();
    Update u;
    u.code = code;
    g.UnplacedWorkFile.clear();
    SaveRequest(u);
    static const char* const kEditCodes[] = {"CE", "CF", "CV", "CW"};
    g.EditCodeNumber = 0;
    for (std::int32_t k = 0; k < 4; ++k)
        if (code == kEditCodes[k]) g.EditCodeNumber = k + 1;
    u.edit = g.EditCodeNumber != 0;
    if (code == "CF" && result != -2) result = 0;
    u.tuts = code == "TU" || code == "TS";
    if (g.ThirdAmountFieldIndex != -1 && u.kind == 5 && g.ResponseFieldIndex != -1 &&
        Field(g.ResponseFieldIndex).find('.') != Str::npos &&
        Field(g.ThirdAmountFieldIndex).empty()) {
        Field(g.ThirdAmountFieldIndex) = Field(g.ResponseFieldIndex);
        Field(g.ResponseFieldIndex).clear();
        AmountFieldsDisplay();
    }
    for (std::size_t i = 0; i <= 20; ++i) u.request[i] = g.FieldValueArray[i];
    u.inbound = StrUpper(code) == "BD";
    if (code == "Bd") InboundSkipCount() = result;
    u.update = result != 0 && code != "Bd";
    result = 0;
    u.takeResponse = (g.ProcessorLetter1 == 'M' || g.ProcessorLetter1 == 'C') && code == "CT" &&
                     g.HostModeFlag != 0;
    u.d2 = code == "D2";
    u.p = g.FormKindG != 0      ? 6
          : (u.inbound || u.d2) ? 12
          : g.CardTypeSlot >= 0 ? g.CardTypeSlot
                                : 0;
    u.s = g.OptionsField1Mode;
    if (g.AmountFieldIndex == -1)
        u.e = 5;
    else if (code == "CX")
        u.e = g.AmountFieldIndex;
    else if (u.kind == 8 || u.kind == 7 || u.edit)
        u.e = g.AmountFieldIndex - 1;
    else if (code != "CT" && g.ThirdAmountFieldIndex != -1)
        u.e = g.ThirdAmountFieldIndex;
    else if (g.ResponseFieldIndex > g.AmountFieldIndex)
        u.e = g.ResponseFieldIndex;
    else
        u.e = g.AmountFieldIndex;

    const auto letterAt = [&](std::int32_t position) {
        return position >= 1 && position <= StrLen(g.DataFileLetters)
                   ? g.DataFileLetters[static_cast<std::size_t>(position - 1)]
                   : ' ';
    };
    for (;;) {
        Str name;
        char letter = ' ';
        if (u.d2) {
            letter = letterAt(6);
            u.s = 3;
            u.e = g.ProcessorLetter2 == 'Q' ? u.fieldTotal - 1
                  : u.responseIndex != -1   ? u.responseIndex + 1
                                            : u.e + 2;
        } else if (u.inbound) {
            name = g.InboundFileName;
            u.s = 2;
            u.e = 3;
            u.matchState = -1;
        } else {
            do {
                ++u.p;
                if (u.p == 6) u.p = 8;
                letter = letterAt(u.p);
                if (u.slot != -1 && letter == ' ') {
                    letter = 'C';
                    u.p = 12;
                }
            } while (letter == ' ' && u.p < 12);
        }
        if (!u.inbound) {
            if (letter == ' ') break;
            name = g.DataFileBase + Str(1, letter) + ".000";
        }
        // The file chosen again straight after a pass that would repeat itself is not read again.
        if (u.inbound || u.d2 || name != u.replayName) ReadFile(u, name);
        if (u.found || g.FormKindG != 0 || u.p > 11) break;
    }

    for (std::size_t i = 0; i <= 20; ++i) g.FieldValueArray[i] = u.request[i];
    result = u.found ? (u.edit ? g.EditCodeNumber : -1) : 0;
    if (u.replaceFailed) result = 0;
    g.FormMenu = u.menu;
    g.FormItem = u.item;
    g.WorkString = u.savedCode;
    std::int32_t mode = kFormByCode;
    EntryFormRun(mode);
    g.FormKind = u.kind;
    g.FieldCodeList = u.codeList;
    g.ExtensionValue4 = u.newExt4Set ? u.newExt4 : u.ext4;
    g.ExtensionValue6 = u.ext6;
    g.ExtensionValue3 = u.ext3;
    g.ExtensionValue3Length = u.ext3Length;
    g.ExtensionValue5 = u.signature;
    g.FormFieldTotal = u.fieldTotal;
    g.ResponseFieldIndex = u.responseIndex;
    g.CardTypeSlot = u.slot;
    Str key = "UPDATE";
    std::int32_t saveMode = kSaveSnapshot;
    TransactionSaveQueue(key, saveMode);
}

}  // namespace zov
