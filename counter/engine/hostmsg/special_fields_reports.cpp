// Dated report requests of processor "Q": the first request of a run, then one call per host
// reply that gathers the reply pages, writes the finished report line and moves on to the next
// merchant of the stored list or to the next day.
#include "host/transfer_blocks.h"
#include "hostmsg/special_fields.h"
#include "hostmsg/special_fields_state.h"
#include "hostmsg/transaction_snapshots.h"
#include "record/amounts_dates.h"
#include "record/field_values.h"
#include "record/record_line.h"
#include "runtime/keyboard.h"
#include "runtime/messages.h"
#include "runtime/numbered_files.h"
#include "runtime/str_runtime.h"

namespace zov {
namespace {

constexpr std::int32_t kMsgMerchantList = 522;
constexpr std::int32_t kPauseTicks = 4368;  // 240 seconds between two days' requests

Str Element(std::int32_t index) {
    const auto& f = G().FieldValueArray;
    return index >= 0 && index < static_cast<std::int32_t>(f.size())
               ? f[static_cast<std::size_t>(index)]
               : Str();
}

Str RequestText(const Str& ident, const Str& date) {
    const auto& g = G();
    const Str& fs = g.FieldSeparatorText;
    return " " + g.SlotCode + fs + "1111" + fs + ident + fs + date;
}

bool UseStoredList() {
    const auto& g = G();
    return FieldByCode("MUL", g.YesLetter) == g.YesLetter && g.WorkString == "Cr";
}

void CloseList(SpecialFieldsState& s) {
    if (s.listFile != 0) FileClose(s.listFile);
    s.listFile = 0;
}

// Merchant name and key of the set file itself.
void OwnMerchant(SpecialFieldsState& s) {
    s.merchantName = FormatSetting(1);
    s.merchantKey = StrStore5x12(4, 0);
}

Str ReportLine(const SpecialFieldsState& s) {
    Str name = StrLeft(s.merchantName, 31);
    name.resize(31, ' ');
    Str key = StrMid(s.merchantKey, 6, 9);
    key.resize(16, ' ');
    return name + Str(15, ' ') + key + s.collected;
}

}  // namespace

void NextStoredMerchant(std::int32_t& fileNumber, Str& key, Str& name, const Str& date,
                        Str& request) {
    auto& g = G();
    const Str listName = MsgText(kMsgMerchantList);
    if (fileNumber == 0) {
        Str path = g.SetBaseName + listName;
        std::int32_t exists = 0;
        Str check = path;
        FileCheckExists(check, exists);
        if (exists != 0) return;
        std::int32_t mode = kOpenRead, status = 0;
        FileOpen(path, mode, fileNumber, status);
        if (status != 0) {
            fileNumber = 0;
            return;
        }
    }
    if (FileEof(fileNumber)) {
        FileClose(fileNumber);
        fileNumber = 0;
        return;
    }
    Str saveName = listName;
    std::int32_t saveMode = kSaveSnapshot;
    TransactionSaveQueue(saveName, saveMode);
    std::int32_t readMode = 0;
    ReadRecord(fileNumber, readMode);
    key = "0" + Element(0);
    g.StoredMerchantKey = key + g.FieldSeparatorText;
    name = Element(1);
    request = RequestText(Element(2), date);
    saveName = listName;
    saveMode = kRestoreAndFree;
    TransactionSaveQueue(saveName, saveMode);
}

void SpecialFieldsReportStart(std::int32_t& cutOff, std::int32_t& listCount, const Str& ident,
                              Str& request) {
    auto& g = G();
    SpecialFieldsState& s = SpecialFieldsModuleState();
    // A run that ended between pages must not lend its pages to this one.
    s.collected.clear();
    s.dayCount = StrValInt(FieldByCode("DYS", "0"));
    DelayedStartMinutes(cutOff);

    const Str last = Element(g.FormFieldTotal - 1);
    s.explicitDate = 0;
    if (StrLen(last) == 10) {
        s.requestDate = DateToMMDDYY(last);
    } else if (StrLen(last) == 6) {
        s.requestDate = last;
        s.explicitDate = -1;
    } else {
        s.requestDate = DateAddDays(DateToMMDDYY(g.TodayText), StrValInt(last));
    }
    Str now;
    const Str hhmmss = TimeToKey(now);
    s.timeOfDay = StrValInt(StrLeft(hhmmss, 2)) * 60 + StrValInt(StrMid(hhmmss, 3, 2));
    if (cutOff < s.timeOfDay && s.explicitDate == 0) s.requestDate = DateAddDays(s.requestDate, 1);

    OwnMerchant(s);
    request = RequestText(StrLeft(ident, 6), s.requestDate);
    CloseList(s);
    if (UseStoredList()) {
        listCount = g.FormFieldTotal;
        NextStoredMerchant(s.listFile, s.merchantKey, s.merchantName, s.requestDate, request);
        const std::int32_t mul = CodeListIndex("MUL");
        if (s.listFile == 0 && mul >= 0 &&
            mul < static_cast<std::int32_t>(g.FieldValueArray.size()))
            g.FieldValueArray[static_cast<std::size_t>(mul)] = g.NoLetter;
    }
}

void SpecialFieldsReportReply(std::int32_t cutOff, std::int32_t replyFlag, std::int32_t& length,
                              std::int32_t& result, Str& status, const Str& ident, Str& request) {
    auto& g = G();
    SpecialFieldsState& s = SpecialFieldsModuleState();
    result = 0;
    if (replyFlag != 0 && g.TrainingMode != 0) {  // option D: the practice mode
        Str title = g.SetBasePath + "TTL";
        std::int32_t exists = 0;
        Str check = title;
        FileCheckExists(check, exists);
        if (exists == 0) {
            std::int32_t mode = kOpenRead, number = 0, openStatus = 0;
            FileOpen(title, mode, number, openStatus);
            if (openStatus == 0 && number != 0) {
                Str line;
                std::int32_t lineMode = 1;
                FileReadItem(number, line, lineMode);
                FileClose(number);
                const Str& t = g.TodayText;
                status = line + StrMid(t, 1, 2) + "/" + StrMid(t, 4, 2) + "/" + StrRight(t, 2);
                length = StrLen(line) + 8;
            }
        }
    }
    if (replyFlag != 0) {
        s.collected += StrMid(status, 4, length - 3);
        if (StrMid(status, 3, 1) == "1") {  // more pages follow
            request.clear();
            status.clear();
            g.AnswerText.clear();
            length = 0;
            result = 1;
            return;
        }
        status = ReportLine(s);
        length = StrLen(status);
        s.collected.clear();
        // The report file gets the record with its status line, which holds the report line.
        Str reportFile = "-538";
        std::int32_t extension = -1;
        FileAppendRecord(reportFile, extension);
        if (s.listFile != 0 && g.StepChainFlag != 0) {
            status = "000OK";
            length = 5;
            result = 4;
            NextStoredMerchant(s.listFile, s.merchantKey, s.merchantName, s.requestDate, request);
            if (s.listFile != 0) {
                result = 1;
                return;
            }
        }
    }
    if (replyFlag == 0) {
        CloseList(s);
        return;
    }
    --s.dayCount;
    if (cutOff != 0 && s.dayCount > 0) {
        s.requestDate = DateAddDays(s.requestDate, 1);
        OwnMerchant(s);
        request = RequestText(StrLeft(ident, 6), s.requestDate);
        CloseList(s);
        if (UseStoredList()) {
            NextStoredMerchant(s.listFile, s.merchantKey, s.merchantName, s.requestDate, request);
            result = 3;
        } else {
            result = 2;
        }
        KbdWaitKey(kPauseTicks, s.key, 1);
        return;
    }
    CloseList(s);
}

}  // namespace zov
