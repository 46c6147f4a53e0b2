#include "review/batch_listing.h"

#include <array>

#include "hostmsg/sequence_numbers.h"
#include "printer/printer.h"
#include "record/amounts_dates.h"
#include "record/answer_files.h"
#include "record/field_values.h"
#include "record/file_date_fields.h"
#include "record/file_names.h"
#include "record/record_line.h"
#include "record/status.h"
#include "review/listing_scan.h"
#include "review/report_pages.h"
#include "runtime/messages.h"
#include "runtime/numbered_files.h"
#include "runtime/printer.h"
#include "runtime/screen.h"
#include "runtime/str_runtime.h"

namespace zov {
namespace {

constexpr std::int32_t kMsgTitlePlain = 440, kMsgTitleTip = 442, kMsgBatchLabel = 81,
                       kMsgPendingFile = 539, kMsgExtraFile = 540, kMsgSettledFile = 541,
                       kMsgKeptFile = 542, kMsgFcFile = 543, kMsgIrFile = 544, kMsgIoFile = 545,
                       kMsgLrFile = 513, kMsgMrFile = 522, kMsgRxFile = 535, kMsgNothingTaken = 675;
constexpr std::int32_t kLastStatusFile = 9;
constexpr std::int32_t kMaxHistoryFiles = 999;
constexpr const char* kFullLetters = "YXVMDACBNEOS";
constexpr const char* kDebitFirstLetters = "YDXVMACBNEO";
constexpr const char* kRowLetters = "XVMDACBYRG-E";

bool In(const char* list, const Str& code) {
    return code.size() == 2 && StrFindText(Str(" ") + list + " ", (" " + code + " ").c_str()) > 0;
}

Str PointText() {
    const Str& point = G().ExtensionSep;
    return point.empty() ? Str(".") : point;
}

struct LetterSet {
    const char* request;
    const char* letters;
    std::int32_t position;  // the card-type slot the request lists, 0 for the first with one
};
constexpr LetterSet kLetterSets[] = {
    {"RG", "NLGEO", 7}, {"RX", "E", 0}, {"RD", "NREO", 6}, {"Fc", "F", 0}, {"IR", "I", 0},
    {"IO", "IYNE", 0},  {"MR", "U", 0}, {"Br", "Y", 0},    {"BR", "Y", 0}, {"BO", "YNE", 0}};

struct Heading {
    char letter;
    std::int32_t message;
};
constexpr Heading kHeadings[] = {{'F', 91}, {'G', 55},  {'I', 92}, {'L', 56}, {'N', 52}, {'O', 54},
                                 {'R', 57}, {'S', 737}, {'T', 39}, {'U', 98}, {'Z', 186}};

std::int32_t HeadingMessage(const ListingScan& s, char letter) {
    if (letter == 'E' || letter == 'Y') {
        if (letter == 'Y' && static_cast<char>(s.processor) == 'W') return 74;
        if (s.request == "BD") return 63;
        if (s.request == "Bd") return 19;
        if (s.request == "RD" || s.cardSlot == 5) return 57;
        if (s.request == "RG" || s.cardSlot == 6) return 55;
        return 75;
    }
    for (const Heading& h : kHeadings)
        if (h.letter == letter) return h.message;
    return 58;
}

std::int32_t SecondTitle(const ListingScan& s) {
    if (In("RX RE BO BR Br IO IR Fc LR MR", s.request))
        return s.request == "IO" || s.request == "BO" ? 60 : 59;
    if (s.settlementRun || s.spReport) return 61;
    if (s.settlementCode) return 62;
    if (s.request == "Bd" || s.request == "BD") return 59;
    return 63;
}

// The option letters that belong to the set, in the options' order.
Str Reduced(const Str& options, const Str& set) {
    Str kept;
    for (char c : options)
        if (set.find(c) != Str::npos) kept += c;
    return kept;
}

// A report device named by the request: a spooler queue, or a file inside the data directory.
bool DeviceAllowed(Str& device) {
    const EngineGlobals& g = G();
    if (printer::spooler_queue(device)) return true;
    if (device.find("..") != Str::npos) return false;
    if (device.find_first_of("/\\") == Str::npos) {
        device = g.DataDirectory + device;
        return true;
    }
    return !g.DataDirectory.empty() &&
           device.compare(0, g.DataDirectory.size(), g.DataDirectory) == 0;
}

// Where the listing's lines go and how wide and long its pages are.
void ChooseOutput(ListingScan& s) {
    EngineGlobals& g = G();
    const Str hrd = StrLTrim(FieldByCode("HRD", g.YesLetter));
    if (StrLen(hrd) >= 2) {
        g.ReportToPrinter = 1;
        s.device = hrd;
    } else {
        g.ReportToPrinter = !hrd.empty() && hrd == g.YesLetter ? -1 : 0;
        s.device = g.PrinterSetting;
    }
    s.width = 79;
    s.pageLength = 50;
    const std::int32_t blank = StrFindText(s.device, " ");
    if (blank > 0 && g.ScreenStyle >= 0) {
        const std::int32_t width = StrValInt(StrMidFrom(s.device, blank + 1));
        if (width > 0) s.width = width;
        s.device = StrLeft(s.device, blank - 1);
    }
    // No printer configured: the listing goes to the screen.
    if (g.ReportToPrinter != 0 && StrLTrim(s.device).empty()) g.ReportToPrinter = 0;
    if (g.ReportToPrinter == 0 && !s.suRequest) s.pageLength = 20;
}

// Opens the listing's output at the first section that lists; false when it cannot be opened.
bool OpenOutput(ListingScan& s) {
    EngineGlobals& g = G();
    if (s.outputOpen) return true;
    if (g.ReportToPrinter == 0) {
        s.outputOpen = true;  // the screen
        return true;
    }
    Str device = s.device;
    if (s.device != g.PrinterSetting && !DeviceAllowed(device)) return false;
    if (s.summaryMode == 1) {
        Str work = device + "$";
        std::int32_t mode = kOpenWrite, status = 0;
        FileOpen(work, mode, s.reportFile, status);
        if (status != 0) {
            s.reportFile = 0;
            return false;
        }
        s.device = device;
    } else {
        std::int32_t mode = 1, status = 0;
        PrinterOutput(mode, device, status);
        if (status != -1) return false;
        s.printed = true;
    }
    s.outputOpen = true;
    return true;
}

void CloseOutput(ListingScan& s) {
    if (s.printed) {
        std::int32_t mode = 0, status = 0;
        PrinterOutput(mode, Str(), status);
    }
    if (s.reportFile != 0) {
        const Str work = s.device + "$";
        if (FileSyncClose(s.reportFile) && s.abort == 0)
            FileReplace(work, s.device);
        else
            FileKill(work.c_str());
    }
}

// One settlement output file, written under a work name and put in place at the section's end.
std::int32_t OpenOutputFile(Str& name, std::int32_t message, bool sx, const Str* firstLine) {
    EngineGlobals& g = G();
    if (message < 0)
        name = StrFromIntPlain(message);
    else
        name = (sx ? g.InstallPrefix : g.FileDirectory) + MsgText(message);
    ExpandMessageText(name, 0, kDirData);
    Str work = name + "$";
    std::int32_t mode = kOpenWrite, number = 0, status = 0;
    FileOpen(work, mode, number, status);
    if (status != 0) return 0;
    if (firstLine) {
        std::int32_t quote = -1;
        FilePrintLine(number, *firstLine, quote);
    }
    return number;
}

void CloseOutputFile(std::int32_t& number, const Str& name, bool keep) {
    if (number == 0) return;
    const Str work = name + "$";
    if (FileSyncClose(number) && keep)
        FileReplace(work, name);
    else
        FileKill(work.c_str());
    number = 0;
}

// The batch number text and title of a settling section.
void BatchNumber(ListingScan& s) {
    EngineGlobals& g = G();
    Str line;
    std::int32_t slot = g.CardTypeSlot, operation = s.spReport ? -1 : 0;
    Str number = StrFromInt(StrValInt(SequenceCounter(line, slot, operation)));
    if (static_cast<char>(s.processor) == '0') {
        const Str text = StrStore5x12(4, g.CardTypeSlot);
        number = StrRight(StrLTrim(number), 2) + StrMid(text, 36, 2) + StrMid(text, 38, 4);
    }
    if (s.settleSlotUsed) number += " (" + StrFromIntPlain(s.settleSlot) + ")";
    s.batchNumberText = number;
    s.title1 = "  " + MsgText(kMsgBatchLabel) + " #" + number;
}

void OpenSettlementFiles(ListingScan& s) {
    EngineGlobals& g = G();
    s.batchLimit = ProcessorBatchLimit(static_cast<char>(s.processor));
    const Str today = g.TodayText;
    s.pendingFile =
        OpenOutputFile(s.pendingName, kMsgPendingFile, s.sxRequest, s.sxRequest ? nullptr : &today);
    s.settledFile = OpenOutputFile(s.settledName, kMsgSettledFile, s.sxRequest, &s.batchDate);
    s.keptFile = OpenOutputFile(s.keptName, kMsgKeptFile, s.sxRequest, &s.batchDate);
    if (s.sameName) s.extraFile = OpenOutputFile(s.extraName, -kMsgExtraFile, false, nullptr);
    if (static_cast<char>(s.processor) == 'r') {
        Str series = StrMid(g.DataFileLetters, s.cardSlot + 1, 1), companion;
        std::int32_t peek = kSequencePeek;
        NextSequenceNumber(series, companion, peek);
        s.itemNumber = StrValInt(series);
    }
    BatchNumber(s);
}

void CloseSettlementFiles(ListingScan& s, bool keep) {
    CloseOutputFile(s.pendingFile, s.pendingName, keep);
    CloseOutputFile(s.settledFile, s.settledName, keep);
    CloseOutputFile(s.keptFile, s.keptName, keep);
    CloseOutputFile(s.extraFile, s.extraName, keep);
}

// The rest of the data file, as it stands, to the pending file.
void CopyRestToPending(ListingScan& s) {
    if (s.endFlag != 0 || s.pendingFile == 0) return;
    Str name = s.file;
    for (;;) {
        std::int32_t status = 0;
        Str line;
        FileReadNextLine(name, status, line);
        if (status != 0 && line.empty()) break;
        if (line.empty()) continue;
        std::FILE* out = FileStream(s.pendingFile);
        if (out) {
            std::fwrite(line.data(), 1, line.size(), out);
            std::fwrite("\r\n", 1, 2, out);
        }
        if (status != 0) break;
    }
}

void CloseReader() {
    Str none;
    std::int32_t mode = kReadPlainLine, status = 0;
    ReadScrambledRecord(none, mode, status);
}

// The files of a section: one, or the monthly history files of a report.
struct FileWalk {
    Str base;  // the name before its ending
    std::vector<Str> names;
    bool monthly = false;
};

Str MonthEnding(std::int32_t yearDigit, std::int32_t month) {
    return PointText() + std::to_string(((yearDigit % 10) + 10) % 10) + (month < 10 ? "0" : "") +
           std::to_string(month);
}

FileWalk SectionFiles(ListingScan& s) {
    EngineGlobals& g = G();
    FileWalk w;
    const Str letter = StrMid(g.DataFileLetters, s.cardSlot + 1, 1);
    w.base = g.DataFileBase + letter;
    const Str& r = s.request;
    auto one = [&](Str name) { w.names.push_back(std::move(name)); };
    if (s.settlementRun && !s.settling && s.settledNameForReading.empty() == false) {
        one(s.settledNameForReading);
        return w;
    }
    if (r == "SP") {
        one(w.base + PointText() + s.statusExtension);
    } else if (r == "BD") {
        const Str key = DateToKey(g.TodayText);
        std::int32_t year = StrValInt(StrMid(key, 2, 1)), month = StrValInt(StrMid(key, 3, 2));
        w.monthly = true;
        for (std::int32_t i = 0; i < kMaxHistoryFiles; ++i) {
            one(w.base + MonthEnding(year, month));
            if (--month < 1) {
                month = 12;
                --year;
            }
        }
    } else if (r.size() == 2 && r[0] == 'R' && !In("RX RE", r)) {
        const Str today = DateToKey(g.TodayText);
        bool day = false;
        if (s.startKey == today && s.endKey == today) {
            std::int32_t from = 1, to = StrLen(g.DataFileLetters);
            if (r == "RD") from = to = 6;
            if (r == "RG") from = to = 7;
            for (std::int32_t p = from; p <= to && !day; ++p) {
                if (r == "RC" && (p == 6 || p == 7)) continue;
                const Str l = StrMid(g.DataFileLetters, p, 1);
                if (l.empty() || l == " ") continue;
                Str name = g.DataFileBase + l + g.PointZeros;
                std::int32_t mode = kOpenRead, number = 0, status = 0;
                FileOpen(name, mode, number, status);
                if (status == 0) {
                    day = FileLof(number) > 20;
                    FileClose(number);
                }
            }
        }
        if (day) {
            one(w.base + g.PointZeros);
        } else {
            const Str start = s.firstMonthKey == "000000" ? today : s.firstMonthKey;
            const std::int32_t sy = StrValInt(StrLeft(start, 2)),
                               sm = StrValInt(StrMid(start, 3, 2));
            const std::int32_t ey = StrValInt(StrLeft(s.endKey, 2)),
                               em = StrValInt(StrMid(s.endKey, 3, 2));
            const std::int32_t count = 12 * (ey - sy) + em - sm + 2;
            std::int32_t year = sy, month = sm;
            w.monthly = true;
            for (std::int32_t i = 0; i < count && i < kMaxHistoryFiles; ++i) {
                one(w.base + MonthEnding(year, month));
                if (++month > 12) {
                    month = 1;
                    ++year;
                }
            }
        }
    } else if (r == "SX") {
        Str name = FieldByCode("FIL", g.TodayText);
        ExpandMessageText(name, 0, kDirStationRequests);
        one(name);
    } else if (r == "Bd" || r == "Br" || r == "BR") {
        one(g.InboundFileName);
    } else if (r == "LR" || r == "MR") {
        one(g.FileDirectory + MsgText(r == "LR" ? kMsgLrFile : kMsgMrFile));
    } else if (r == "RX" || r == "IO" || r == "BO") {
        Str name = r == "RX"   ? StrFromIntPlain(-kMsgRxFile)
                   : r == "IO" ? g.DataFileBase + "Y." + MsgText(kMsgIoFile)
                               : g.OutboundFileName;
        ExpandMessageText(name, 0, kDirData);
        if (!FileExists(name)) {
            if (r == "RX") {
                if (!name.empty()) name.back() = 'X';
            } else {
                const std::size_t point = name.find('.');
                name = name.substr(0, point) + ".BXO";
                if (r == "IO") name[name.size() - 3] = 'I';
            }
        }
        one(name);
    } else if (r == "IR") {
        one(g.DataFileBase + "Y." + MsgText(kMsgIrFile));
    } else if (r == "Fc") {
        one(g.DataFileBase + "Y." + MsgText(kMsgFcFile));
    } else if (r == "ED") {
        one(g.FieldValueArray[1]);
    } else {
        one(w.base + g.PointZeros);
    }
    return w;
}

bool IsDayStamp(const Str& line) {
    return !line.empty() && line[0] == '"' && line.find(',') == Str::npos;
}

// Reads the records of one file of the section. false when the file could not be opened.
bool WalkFile(ListingScan& s, const Str& file) {
    EngineGlobals& g = G();
    s.file = file;
    s.recordNumber = 0;
    s.endFlag = 0;
    Str name = file;
    std::int32_t mode = kReadPlainLine, status = 0;
    ReadScrambledRecord(name, mode, status);
    if (status != 0 && g.WorkString.empty()) {
        CloseReader();
        return FileExists(file) != 0;
    }
    if (IsDayStamp(g.WorkString)) {
        s.batchDate = StrMid(g.WorkString, 2, StrLen(g.WorkString) - 2);
        if (s.settling && !s.suRequest && s.pendingFile == 0 && s.settledFile == 0)
            OpenSettlementFiles(s);
    } else {
        if (s.settling && !s.suRequest && s.pendingFile == 0 && s.settledFile == 0)
            OpenSettlementFiles(s);
        CloseReader();  // the file has no stamp: its first line is a record
    }
    for (;;) {
        if (s.settling && !s.suRequest && s.itemCount >= s.batchLimit) break;
        g.ExtensionValue3 = Str(10, ' ');
        g.ExtensionValue3Length = 10;
        mode = s.spReport ? kReadReplace : kReadContinuation;
        ReadScrambledRecord(name, mode, status);
        if (status != 0 && g.WorkString.empty() && g.FieldValueArray[0].empty()) {
            s.endFlag = -1;
            break;
        }
        if (s.boRequest && g.ExchangeKind == 1) {
            // The results file keeps the answer in the date field.
            g.ExtensionValue3 = g.ExtensionValue1;
            g.ExtensionValue3Length = StrLen(g.ExtensionValue3);
            g.ExtensionValue1.clear();
            g.ExtensionValue2.clear();
            g.ExtensionValue6.clear();
        }
        if (s.spReport)
            ListingTotalsRecord(s);
        else if (!ListingRecordStep(s))
            break;
        if (status != 0) {
            s.endFlag = -1;
            break;
        }
    }
    return true;
}

// Whether the letter's rows of LetterCounts hold anything.
bool LetterHasRows(char letter) {
    const BatchListingState& t = ListingTables();
    const std::int32_t p = StrFindInText(kRowLetters, Str(1, letter));
    if (p == 0) return true;
    auto rowUsed = [&](std::size_t row) {
        for (std::int32_t n : t.letterCounts[row])
            if (n != 0) return true;
        return false;
    };
    if (letter == 'X') return rowUsed(1) || rowUsed(2);
    return rowUsed(static_cast<std::size_t>(p - 1));
}

struct Saved {
    Str request, codeList, e1, e2, e3, e4, e5, e6;
    std::array<Str, 27> fields;
    std::int32_t e3Length = 0, slot = 0, processor = 0;
};

Saved SaveRequest() {
    const EngineGlobals& g = G();
    Saved v{g.WorkString,      g.FieldCodeList,         g.ExtensionValue1, g.ExtensionValue2,
            g.ExtensionValue3, g.ExtensionValue4,       g.ExtensionValue5, g.ExtensionValue6,
            g.FieldValueArray, g.ExtensionValue3Length, g.CardTypeSlot,    g.CurrentProcessorCode};
    BatchListingState& t = ListingTables();
    for (std::size_t i = 0; i < 16; ++i) t.savedRequestFields[i] = g.FieldValueArray[i];
    return v;
}

void RestoreRequest(const Saved& v, bool abandoned) {
    EngineGlobals& g = G();
    g.WorkString = v.request;
    g.FieldCodeList = v.codeList;
    g.FieldValueArray = v.fields;
    g.ExtensionValue1 = v.e1;
    g.ExtensionValue2 = v.e2;
    if (!abandoned) {
        g.ExtensionValue3 = v.e3;
        g.ExtensionValue3Length = v.e3Length;
    }
    g.ExtensionValue4 = v.e4;
    g.ExtensionValue5 = v.e5;
    g.ExtensionValue6 = v.e6;
    g.CardTypeSlot = v.slot;
    g.CurrentProcessorCode = v.processor;
}

void ReadRequest(ListingScan& s, const Str& given) {
    EngineGlobals& g = G();
    const Str& r = s.request;
    s.settlementRun = g.SettlementPhase != 0;
    s.settlementCode = In("SA SF SX ST SU SP ED", r);
    s.spReport = r == "SP";
    s.bdRequest = r == "BD";
    s.sxRequest = r == "SX";
    s.noPendingList = !In("SX Bd Br BR IR Fc LR MR", r);
    s.inquiry = r == "IR" || r == "Fc";
    s.fcRequest = r == "Fc";
    s.monthReport = r == "LR" || r == "MR";
    s.suRequest = r == "SU";
    s.edRequest = r == "ED";
    s.brRequest = r == "Br";
    s.boRequest = r == "BO";
    s.rcRequest = r == "RC";
    s.rdRequest = r == "RD";
    ChooseOutput(s);
    const Str sum = FieldByCode("SUM", g.NoLetter);
    if (g.ReportToPrinter != 0 && sum == "Q" && StrLeft(r, 1) == "R")
        s.summaryMode = 1;
    else
        s.summaryMode = !sum.empty() && StrFind("S" + g.YesLetter, sum) > 0 ? -1 : 0;
    s.dateSummary = !sum.empty() && StrFind("SD", sum) > 0 && g.SettlementPhase == 0;
    s.receipts = FieldByCode("TAG", g.NoLetter) == g.YesLetter;
    const Str options = FieldByCode("RPSRPGRPD", "");
    s.totalsOnly = !given.empty() || In("SA SF SU SX ED", r) ||
                   (s.settlementRun && options == "NONE") || g.MessagesOff != 0;

    // The date and time range and the field filters.
    Str start = !s.settlementRun && r != "SR" ? FieldByCode("SDT", g.TodayText) : Str(10, '0');
    const Str end = FieldByCode("EDTCmDcMD", g.TodayText);
    s.startTime = FieldByCode("STM", FormatSetting(24));
    s.endTime = FieldByCode("ETM", FormatSetting(25));
    if (r == "BD") start = Str(10, '0');
    s.startKey = start == Str(10, '0') ? Str("000000") : DateToKey(start);
    s.endKey = DateToKey(r == "BD" ? g.TodayText : end);
    s.firstMonthKey = s.startKey;
    const Str todayKey = DateToKey(g.TodayText);
    const bool todayOnly = StrLeft(r, 1) == "R" && s.startKey == todayKey && s.endKey == todayKey;
    if (s.startTime == "0000" && StrRight(s.startKey, 2) == "01") s.startKey = "000000";
    s.allMatch = s.settlementCode || In("SP IO RX BO Bd BD", r) || !given.empty() || todayOnly;
    const std::int32_t at = StrFind(g.FieldCodeList, "CMc");
    if (at > 0 && !s.settlementRun) {
        for (std::int32_t i = (at - 1) / 4; i <= 20; ++i) {
            const Str code = StrMid(g.FieldCodeList, i * 4 + 1, 3);
            if (code.size() < 3) break;
            Str value = StrUpper(g.FieldValueArray[static_cast<std::size_t>(i)]);
            if (code == "CMc" && value == "N") value.clear();
            if (!value.empty()) s.filters.push_back({code, value});
        }
    }
}

// The letters of the request, and the card-type position they start on.
Str RequestLetters(ListingScan& s, std::int32_t& position) {
    EngineGlobals& g = G();
    const Str options = FieldByCode("RPSRPGRPD", "");
    Str set = g.ProcessorLetter1 == '0' ? kDebitFirstLetters : kFullLetters;
    if (s.settlementRun || s.spReport) {
        Str rest;
        for (char c : Reduced(options, set))
            if (c != 'Y' && c != 'N' && c != 'E') rest += c;
        Str letters = "Y" + rest + "NE";
        if (g.IndustryFoodOrBar != 0) letters += "T";
        if (!s.spReport && s.settlementRun) position = g.CardTypeSlot + 1;
        if (s.totalsOnly) letters = "Y";
        return letters;
    }
    for (const LetterSet& l : kLetterSets)
        if (s.request == l.request) {
            set = l.letters;
            if (l.position != 0) position = l.position;
        }
    Str letters = Reduced(options, set);
    if (s.request == "Bd" || s.request == "BD" || s.totalsOnly) letters = "Y";
    if (letters.empty()) letters = set;
    return letters;
}

// The sections of one card type. false when the listing ends (abandoned, or a file of the
// last kind could not be read).
bool CardType(ListingScan& s, const Str& given, Str letters, ListingScan& results,
              bool& resultsTaken) {
    EngineGlobals& g = G();
    s.firstPass = true;
    bool settledOnce = false;
    const std::int32_t position = s.cardSlot + 1;
    while (!letters.empty() && s.abort == 0) {
        const Str letter = TakeSectionLetter(letters, given.empty() ? position : 0);
        s.letter = letter;
        ListingTables().slotTotals = {};
        s.totals = {};
        s.totalsSet = {};
        s.rCount = 0;
        s.rAmount = 0;
        s.items = 0;
        s.itemCount = 0;
        s.sectionUsedSettleSlot = false;
        if (!s.firstPass && !LetterHasRows(letter[0])) continue;
        s.heading = MsgText(HeadingMessage(s, letter[0]));
        s.headingFixed = false;
        if (letter == "E") s.heading += " " + MsgText(53);
        if (s.boRequest && s.heading != MsgText(58)) s.heading += " " + MsgText(58);
        s.title2 = MsgText(SecondTitle(s));
        if (In("RX RE BO BR Br IO IR Fc LR MR", s.request)) {
            s.batchDate = g.TodayText;
            g.ExtensionValue3.clear();
            g.ExtensionValue3Length = 0;
        }
        s.settling = s.settlementRun && !settledOnce && Str("ADEMVXY").find(letter[0]) != Str::npos;
        s.amountColumns = 0;
        if ((letter == "Y" || letter == "G" || letter == "R") && !s.settleSlotUsed &&
            (s.settlementCode || (s.monthToDate && !s.dateSummary)))
            s.amountColumns = 2;
        if (s.settling) g.ReviewFlag = -1;
        s.force = -1;
        s.listing = !s.totalsOnly && s.summaryMode != -1;
        if (!s.totalsOnly && !OpenOutput(s)) {
            s.abort = kAbortListing;
            break;
        }
        FileWalk files;
        if (!given.empty())
            files.names.push_back(given);
        else
            files = SectionFiles(s);
        for (std::size_t i = 0; i < files.names.size() && s.abort == 0; ++i) {
            const bool opened = WalkFile(s, files.names[i]);
            if (s.abort != 0) break;
            if (!opened) {
                if (s.bdRequest || (files.monthly && i + 1 == files.names.size())) {
                    letters.clear();
                    break;
                }
                if (s.bdRequest) break;
                continue;
            }
            if (s.settling && !s.suRequest) {
                CopyRestToPending(s);
                if (static_cast<char>(s.processor) != 'r') g.ReviewFlag = s.endFlag;
            }
            CloseReader();
        }
        if (s.abort == 0) ListingSlotSummary(s);
        if (s.edRequest && s.abort == 0) WriteSavedTotals(s);
        ListingSectionEnd(s);
        if (s.reportFile != 0) FileSync(s.reportFile);  // what a section wrote is on the disk
        s.settleSlotUsed = s.settleSlotUsed || s.sectionUsedSettleSlot;
        if (s.settling) {
            CloseSettlementFiles(s, s.abort == 0);
            settledOnce = true;
            s.settledNameForReading = s.settledName;
        }
        CloseReader();
        if (s.firstPass || (s.settling && !resultsTaken)) {
            // The first section of a card type gives the results.
            const BatchListingState& t = ListingTables();
            for (std::size_t slot = 0; slot < kListingSlots; ++slot) {
                for (std::size_t c = 0; c < 3; ++c)
                    results.resultSlots[slot][c] += t.slotTotals[slot][c];
                for (std::size_t i = 0; i < 6; ++i) {
                    results.totals[i][slot] += s.totals[i][slot];
                    results.totalsSet[i][slot] = results.totalsSet[i][slot] || s.totalsSet[i][slot];
                }
            }
            results.rCount += s.rCount;
            results.rAmount += s.rAmount;
            resultsTaken = true;
        }
        s.firstPass = false;
    }
    return s.abort == 0;
}

// The numbered settlement totals files after ".STT": each that exists is read as the same card
// type again, up to ".ST9"; the extension then goes back to ".STT".
bool StatusFileChain(ListingScan& s, const Str& letters, ListingScan& results, bool& resultsTaken) {
    bool going = true;
    for (std::int32_t n = 1; n <= kLastStatusFile && going; ++n) {
        s.statusExtension = "ST" + std::to_string(n);
        const Str name = G().DataFileBase + StrMid(G().DataFileLetters, s.cardSlot + 1, 1) +
                         PointText() + s.statusExtension;
        if (!FileExists(name)) break;
        s.settledNameForReading.clear();
        going = CardType(s, Str(), letters, results, resultsTaken);
    }
    s.statusExtension = "STT";
    return going;
}

}  // namespace

Str TakeSectionLetter(Str& letters, std::int32_t position) {
    Str letter = letters.substr(0, 1);
    letters.erase(0, letter.size());
    if (letter == "Y" && position >= 1 && position <= 4) {
        letter = Str(1, "VMDA"[position - 1]);
        const std::size_t later = letters.find(letter[0]);
        if (later != Str::npos) letters.erase(later, 1);
    }
    return letter;
}

void BatchListing(Str& text1, std::int32_t& number2, Str& text3, std::int32_t& number4,
                  std::int32_t& number5, Str& text6, std::int32_t& number7) {
    if (text1 == "~") {
        ClearListingTables();
        return;
    }
    EngineGlobals& g = G();
    if (g.EntryScreenFlag != 0) ScrSaveRestore(4);
    const Str given = text1;
    text1.clear();
    g.CardholderName.clear();
    number7 = 0;
    ClearListingTables();
    const Saved saved = SaveRequest();

    ListingScan s;
    s.request = g.WorkString;
    s.namedFile = !given.empty();
    std::int32_t cursor = 12;
    s.codes = StrStore2x2x13(1, cursor, 0);
    s.allSlot = StrLen(s.codes) / 3 + 1;
    {
        ListingScan upper;
        upper.codes = StrUpper(s.codes);
        s.settleSlot = ListingSlotOf(upper, "ST");
        if (s.settleSlot == 0) s.settleSlot = ListingSlotOf(s, "X3");
    }
    s.title1 = MsgText(g.IndustryFoodOrBar == 0 ? kMsgTitlePlain : kMsgTitleTip);
    ReadRequest(s, given);

    std::int32_t position = 0, flag = 0, slot = 0;
    if (!given.empty() || s.settlementRun || s.edRequest) {  // the card type of the file
        position = g.CardTypeSlot + 1;
    } else {
        NextCardTypeSlot(flag, slot, position);
    }
    Str letters = given.empty() ? RequestLetters(s, position) : Str("Y");
    if (!given.empty()) letters = "Y";

    ListingScan results;
    bool resultsTaken = false;
    const bool endsAtOnce = s.totalsOnly && !s.settlementRun && !s.edRequest && given.empty() &&
                            g.ReportToPrinter == 0 && !s.suRequest;
    if (!endsAtOnce) {
        for (;;) {
            s.cardSlot = position - 1;
            g.CardTypeSlot = s.cardSlot;
            const Str letter = StrMid(g.DataFileLetters, position, 1);
            s.processor = !letter.empty() && letter != " " ? static_cast<unsigned char>(letter[0])
                                                           : saved.processor;
            s.settledNameForReading.clear();
            const bool hasProcessor = !letter.empty() && letter != " ";
            if ((hasProcessor || !given.empty()) &&
                !CardType(s, given, letters, results, resultsTaken))
                break;
            if (s.spReport && hasProcessor && !StatusFileChain(s, letters, results, resultsTaken))
                break;
            s.receipts = false;
            if (!given.empty() || !(s.rcRequest || s.spReport) || position == 5) break;
            NextCardTypeSlot(flag, slot, position);
        }
        // A listing over every card type closes after its last one.
        ListingClosing(s, s.rcRequest || s.spReport || position == 5);
    }
    if (s.abort == 0 && !endsAtOnce) {
        ListingTables().slotTotals = results.resultSlots;
        s.totals = results.totals;
        s.totalsSet = results.totalsSet;
        s.rCount = results.rCount;
        s.rAmount = results.rAmount;
        if (!ListingResults(s, text1, number2, text3, number4, number5, text6))
            s.abort = kAbortListing;
    }
    number7 = s.counted;
    CloseOutput(s);
    if (s.abort != 0) text1 = "\x1b";
    CloseReader();
    for (std::int32_t n : {s.pendingFile, s.settledFile, s.keptFile, s.extraFile})
        if (n != 0) FileClose(n);
    ClearListingTables();
    RestoreRequest(saved, s.abort != 0);
    // A report that took no record fails with its message.
    if (s.abort == 0 && s.failNothingTaken && given.empty() && !s.settlementRun) {
        g.ReplyStatusWord = 0;
        g.ExtensionValue3 = MsgText(kMsgNothingTaken);
        g.ExtensionValue3Length = StrLen(g.ExtensionValue3);
    }
    if (g.EntryScreenFlag != 0) ScrSaveRestore(5);
}

void BatchListing(Str& text1) {
    std::int32_t n2 = 0, n4 = 0, n5 = 0, n7 = 0;
    Str t3, t6;
    BatchListing(text1, n2, t3, n4, n5, t6, n7);
}

}  // namespace zov
