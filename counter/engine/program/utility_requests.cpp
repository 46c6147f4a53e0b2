// Utility requests, the codes beginning "U": settings queries, counters and files reset, message
// and menu assignment updates, a text file printed, the merchant set chosen, engine modes.
#include <sys/stat.h>

#include <vector>

#include "config/account_check.h"
#include "config/entry_form.h"
#include "config/training_modes.h"
#include "hostmsg/answer_publish.h"
#include "hostmsg/prompts_options.h"
#include "hostmsg/reply_interpret.h"
#include "hostmsg/report_printer.h"
#include "program/completion_sections.h"
#include "record/amounts_dates.h"
#include "record/answer_files.h"
#include "record/field_values.h"
#include "record/file_date_fields.h"
#include "record/file_names.h"
#include "record/questions.h"
#include "record/record_line.h"
#include "runtime/messages.h"
#include "runtime/numbered_files.h"
#include "runtime/printer.h"
#include "runtime/str_runtime.h"
#include "setfile/set_file_load.h"

namespace zov::completion {
namespace {

constexpr std::int32_t kMsgSlotLetters = 722, kMsgTempFile = -537, kMsgMessageFile = 523,
                       kMsgMenuAssignFile = -530, kMsgClearBatch = 143, kMsgListedProcessors = 354,
                       kMsgFileError = 146;
constexpr char kEsc = '\x1b';

struct Prepared {
    std::int32_t yes = 0;
    std::int32_t slot = -1;
    Str batchType;
};

// The file a message number names, where the file routines look for it.
Str NumberedName(std::int32_t message) {
    Str name = StrFromIntPlain(message);
    ExpandMessageText(name, 0, kDirData);
    return name;
}

bool AllDigits(const Str& text, std::size_t most) {
    if (text.empty() || text.size() > most) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

bool ReplaceWithLines(const Str& work, const Str& target, const std::vector<Str>& lines,
                      bool quoted, const Str& lineEnd) {
    Str name = work;
    std::int32_t mode = kOpenWrite, number = 0, status = 0;
    FileOpen(name, mode, number, status);
    std::FILE* stream = status == 0 ? FileStream(number) : nullptr;
    if (stream == nullptr) return false;
    bool written = true;
    for (const Str& line : lines) {
        const Str text = (quoted ? "\"" + line + "\"" : line) + lineEnd;
        written = written && std::fwrite(text.data(), 1, text.size(), stream) == text.size();
    }
    const Str path = NumberedFilePath(number);
    if (!FileSyncClose(number) || !written) {
        DeleteFileRetry(path);
        return false;
    }
    return FileReplace(path, target);
}

namespace {

// The lines of an open file without their line ends (LF or CR LF); a rewrite ends them in CR LF
// whatever the file used.
std::vector<Str> ReadLines(std::int32_t number, Str& lineEnd) {
    std::vector<Str> lines;
    lineEnd = "\r\n";
    std::FILE* stream = FileStream(number);
    if (stream == nullptr) return lines;
    Str all;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, stream)) > 0;)
        all.append(buffer, got);
    for (std::size_t start = 0; start < all.size();) {
        std::size_t end = all.find('\n', start);
        if (end == Str::npos) end = all.size();
        Str line = all.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// The message file's lines with line n as the pending text, in the file's numeric order; false
// when the file cannot be read. With onlyReplace a file without line n is left as it is.
bool MessageLines(Str file, std::int32_t n, Str pending, bool onlyReplace, Str& path,
                  std::vector<Str>& lines, Str& lineEnd) {
    std::int32_t mode = kOpenRead, in = 0, status = 0;
    FileOpen(file, mode, in, status);
    if (status != 0) return false;
    path = NumberedFilePath(in);
    bool found = false;
    for (const Str& line : ReadLines(in, lineEnd)) {
        const std::size_t comma = line.find(',');
        const std::int32_t at = comma == Str::npos ? 0 : StrValInt(line.substr(0, comma));
        if (!pending.empty() && at >= n) {
            lines.push_back(pending);
            pending.clear();
        }
        if (at == n)
            found = true;
        else
            lines.push_back(line);
    }
    FileClose(in);
    if (!pending.empty()) lines.push_back(pending);
    return found || !onlyReplace;
}

// "U4" and "UP": message n of the message file gets the text, in the file's numeric order. A
// line n of the override file, which the next load would take instead, gets the text too.
void UpdateMessage(EngineGlobals& g, CompletionModuleState& s) {
    const Str number = StrLTrim(StrRTrim(FieldByCode("MNM", "201")));
    const Str text = StrRTrim(StrUpper(FieldByCode("MES", "11638")));
    const std::int32_t n = StrValInt(number);
    // A number beyond the message table would end the next load of the file.
    if (!AllDigits(number, 3) || n < 1 || n > kMaxMessageNumber ||
        text.find_first_of("\"\r\n") != Str::npos) {
        g.ReplyStatusWord = kMsgInvalid;
        return;
    }
    s.workText = number;
    const Str line = StrFromIntPlain(n) + ",\"" + text + "\"";
    Str messagePath, lineEnd;
    std::vector<Str> lines;
    if (!MessageLines(g.ProgramDirectory + MsgText(kMsgMessageFile), n, line, false, messagePath,
                      lines, lineEnd)) {
        g.ReplyStatusWord = kMsgCannotOpen;
        return;
    }
    if (!ReplaceWithLines(NumberedName(kMsgTempFile), messagePath, lines, false, lineEnd)) {
        g.ReplyStatusWord = kMsgCannotOpen;
        return;
    }
    Str overridePath, overrideEnd;
    std::vector<Str> overrideLines;
    const Str overrideFile = MessageOverrideFileName();
    if (FileExists(overrideFile) != 0 &&
        MessageLines(overrideFile, n, line, true, overridePath, overrideLines, overrideEnd) &&
        overridePath != messagePath &&
        !ReplaceWithLines(NumberedName(kMsgTempFile), overridePath, overrideLines, false,
                          overrideEnd))
        g.ReplyStatusWord = kMsgCannotOpen;
    ReplaceMessage(n, text);  // the next answer of this load already shows it
}

// "U5": the message recorded for one menu item, and the assignment file of every item.
void AssignMenuMessage(EngineGlobals& g, const CompletionModuleState& s) {
    const std::int32_t x = StrValInt(s.outcomeText), y = StrValInt(Field(g, 1));
    Str work;
    for (std::int32_t m = 0; m <= 9; ++m) {
        for (std::int32_t i = 0; i <= 16; ++i) {
            std::int32_t k = 0;
            if (m == x && i == y) {
                k = StrValInt(Field(g, 2));
                if (k == 0) k = 9999;
                std::int32_t mode = -k;
                MenuItemText(mode, m, i);
                if (k == 9999) k = 0;
            } else {
                k = g.MenuMessageNumbers[static_cast<std::size_t>(m)][static_cast<std::size_t>(i)];
                if (k == 0) k = 1;
            }
            if (k != 0) work += StrHex((m + 16) * 256 + i) + StrRight("0" + StrHex(k), 2);
        }
    }
    if (!ReplaceWithLines(NumberedName(kMsgMenuAssignFile) + ".new",
                          NumberedName(kMsgMenuAssignFile), {work}, false))
        g.ReplyStatusWord = kMsgCannotOpen;
}

// "U3": the batch type's data file begins again with today's date line.
void ClearBatchFile(EngineGlobals& g, const Prepared& p) {
    if (g.ReplyStatusWord == 1) return;
    std::int32_t answer = -1;
    if (g.SwitchGPos == 0 && g.BatchModeFlag == 0) AskYesNo(kMsgClearBatch, -1, answer);
    if (answer != -1) {
        g.ReplyStatusWord = 0;
        return;
    }
    const Str base = g.DataFileBase + p.batchType;
    Str data = base + ".000";
    ExpandMessageText(data, 0, kDirData);
    if (!ReplaceWithLines(data + "." + MsgText(537), data, {DateTextLocal()}, true)) {
        g.ReplyStatusWord = kMsgCannotOpen;
        return;
    }
    const char letter = p.slot >= 0 && p.slot < StrLen(g.DataFileLetters)
                            ? g.DataFileLetters[static_cast<std::size_t>(p.slot)]
                            : ' ';
    if (letter == 'y') {
        Str sequence = base + ".SEQ";
        ExpandMessageText(sequence, 0, kDirData);
        if (!ReplaceWithLines(sequence + "." + MsgText(537), sequence, {}, false))
            g.ReplyStatusWord = kMsgCannotOpen;
    }
}

// "UF": a regular text file printed in pieces of the printer's line width.
void PrintTextFile(EngineGlobals& g, const CompletionModuleState& s) {
    Str name = s.outcomeText;
    std::int32_t mode = kOpenRead, number = 0, status = 0;
    FileOpen(name, mode, number, status);
    struct stat info {};
    std::FILE* stream = status == 0 ? FileStream(number) : nullptr;
    if (stream == nullptr || ::fstat(::fileno(stream), &info) != 0 || !S_ISREG(info.st_mode)) {
        if (status == 0) FileClose(number);
        g.ReplyStatusWord = kMsgFileError;
        return;
    }
    std::int32_t width = 0, printerStatus = 0;
    OpenReportPrinter(width, printerStatus);
    if (width < 1) width = kReportWidth;
    const std::int32_t hardCopy = -1;
    g.ReportToPrinter = -1;
    Str key;
    const std::int32_t alerts = g.AlertFlags;
    g.AlertFlags = 0;
    while (key != Str(1, kEsc) && FileEof(number) == 0) {
        Str line;
        std::int32_t whole = 1;
        FileReadItem(number, line, whole);
        for (std::int32_t at = 1; key.empty() || key != Str(1, kEsc);) {
            std::int32_t write = -1, lineEnd = -1;
            PrinterOutput(write, StrMid(line, at, width), lineEnd);
            if (lineEnd != 0) key = Str(1, kEsc);
            at += width;
            if (at > StrLen(line)) break;
        }
    }
    g.AlertFlags = alerts;
    FileClose(number);
    if (hardCopy != 0) {
        std::int32_t write = -1, noLineEnd = 0, close = 0;
        PrinterOutput(write, Str(1, '\x0c'), noLineEnd);
        PrinterOutput(close, Str(), noLineEnd);
    }
}

// "UI" 23: how the engine takes the card of field 1 and, given a reply in field 2, the reply.
Str ReplyTest(EngineGlobals& g, CompletionModuleState& s) {
    g.FormKindC = -1;
    Str account = Field(g, 1);
    AccountNumberCheck(account);
    const std::int32_t slot = g.CardTypeSlot;
    const bool inTable = slot >= 0 && slot <= 11;
    s.queryProcessor = inTable ? g.AuthProcessorLetters[static_cast<std::size_t>(slot)] : 0;
    if (g.CardTypeName.empty() && s.queryProcessor == '-') {
        g.ReplyStatusWord = kMsgInvalid;
        return s.workText;
    }
    const std::int32_t format =
        inTable ? g.SettleProcessorLetters[static_cast<std::size_t>(slot)] : 0;
    Str value =
        format != 0 && StrFind(MsgText(kMsgListedProcessors), Str(1, static_cast<char>(format))) > 0
            ? "Y"
            : "N";
    SetReply(g, Field(g, 2));
    g.CurrentProcessorCode = s.queryProcessor;
    if (!g.ExtensionValue3.empty()) {
        const Str kept = g.WorkString;
        g.WorkString = "C1";
        Str text, tilde = "~";
        std::int32_t mode = -2;
        InterpretHostResponse(text, mode, tilde);
        g.WorkString = kept;
        value += (mode != 0 ? "Y" : "N") + text;
    }
    return value;
}

// "UI": one setting as the reply.
void QuerySetting(EngineGlobals& g, CompletionModuleState& s, const Prepared& p) {
    const std::int32_t n = StrValInt(s.outcomeText);
    const bool slotOk = p.slot >= 0 && g.ReplyStatusWord != 1;
    Str value = s.workText;
    if (n == 0) {
        value = FormatSetting(21);
    } else if ((n >= 1 && n <= 20) || (n >= 25 && n <= 49)) {
        value = FormatSetting(n);
    } else if (n == 21) {
        if (g.ReplyStatusWord != 1) value = g.DataDirectory + g.DataFileBase + p.batchType + ".000";
    } else if (n == 22) {
        // The slot's identification is its setup text; no key material is ever answered.
        if (slotOk) value = StrStore5x12(2, p.slot);
    } else if (n == 23) {
        value = ReplyTest(g, s);
    } else if (n == 24) {
        if (slotOk) {
            Str none;
            std::int32_t slot = p.slot, operation = 0;
            value = SequenceCounter(none, slot, operation);
        }
    } else if (n >= 51 && n <= 55) {
        if (slotOk) value = StrStore5x12(n - 50, p.slot);
    } else if (n == 56) {
        value = StrFromIntPlain(g.ZipCheckOption);
    } else if (n == 57) {
        value = StrFromIntPlain(g.QueryNumberOption);
    } else if (n == 58) {
        value = g.QueryTextOption;
    } else {
        g.ReplyStatusWord = kMsgInvalid;
    }
    SetReply(g, value);
}

// "US": the merchant set of a four-digit number.
void SelectMerchantSet(EngineGlobals& g, CompletionModuleState& s) {
    s.workText = Field(g, 0);
    if (s.workText.empty()) return;
    if (!AllDigits(s.workText, 4)) {
        g.ReplyStatusWord = kMsgInvalid;
        return;
    }
    s.workText = "|~" + StrZeroPad(s.workText, 4) + "~";
    LoadSetFile(s.workText);
    if (StrLeft(s.workText, 1) == Str(1, kSelectMissing))
        g.ReplyStatusWord = kMsgInvalid;
    else
        SetReply(g, FormatSetting(1));
}

}  // namespace

Section Utility(EngineGlobals& g, CompletionModuleState& s) {
    s.outcomeText = Field(g, 0);
    FieldNormalise(s.outcomeText);
    SetReply(g, Str());
    Prepared p;
    p.yes = FieldByCode("YNO", g.YesLetter) == g.YesLetter ? -1 : 0;
    p.batchType = FieldByCode("BTP", "C");
    s.workText = p.batchType;
    if (StrLen(p.batchType) == 1) {
        p.slot = StrFind(MsgText(kMsgSlotLetters), p.batchType) - 1;
        const char letter = p.slot >= 0 && p.slot < StrLen(g.DataFileLetters)
                                ? g.DataFileLetters[static_cast<std::size_t>(p.slot)]
                                : ' ';
        if ((letter == ' ' || p.slot == -1) && p.batchType != "C") g.ReplyStatusWord = kMsgInvalid;
    }
    s.answerMessage = p.yes;

    const char action = g.WorkString.size() > 1 ? g.WorkString[1] : '\0';
    switch (action) {
        case '1':
            if (p.yes != 0 && p.slot >= 0 && g.ReplyStatusWord != 1) {
                s.outcomeText = FieldByCode("BAT", Field(g, 1));
                std::int32_t slot = p.slot, operation = 3;
                s.workText = SequenceCounter(s.outcomeText, slot, operation);
            }
            break;
        case '2':
            DeleteFileRetry(NumberedName(kMsgBatchRunFile));
            break;
        case '3':
            ClearBatchFile(g, p);
            break;
        case '4':
        case 'P':
            if (p.yes != 0) UpdateMessage(g, s);
            break;
        case '5':
            if (p.yes != 0) AssignMenuMessage(g, s);
            break;
        case 'C':
            Queue(g, "CE2R");
            return Section::Return;
        case 'D':
            g.TrainingMode = p.yes != 0 ? 1 : 0;
            SetDataFileNames();
            break;
        case 'F':
            PrintTextFile(g, s);
            break;
        case 'H':
            if (g.HostCaptureOption == 0) {
                g.ReplyStatusWord = kMsgInvalid;
                break;
            }
            return Section::Send;
        case 'I':
            QuerySetting(g, s, p);
            break;
        case 'N':
            for (std::int32_t i = 0; i <= 3; ++i)
                StoreFormatSetting(i + 1, Field(g, static_cast<std::size_t>(i)));
            break;
        case 'S':
            SelectMerchantSet(g, s);
            break;
        case 'U': {
            Str ok = "OK";
            std::int32_t approved = -1;
            PublishAnswer(ok, approved);
            g.ProgramChain = "U ";
            return Section::Return;
        }
        case 'X': {
            const std::int32_t n = CodeChar(Field(g, 0), 0) - '0';
            if ((n >= 0 && n <= 3) || n == 7)
                g.AlertFlags = n;
            else
                g.ReplyStatusWord = kMsgInvalid;
            break;
        }
        default:
            break;
    }
    return Section::ErrorCompletion;
}

}  // namespace zov::completion
