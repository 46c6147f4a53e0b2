#include "program/batch_transfer.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <memory>
#include <string_view>

#include "hostmsg/classify.h"
#include "hostmsg/prompts_options.h"
#include "program/batch_steps.h"
#include "record/amounts_dates.h"
#include "record/answer_files.h"
#include "record/field_values.h"
#include "runtime/engine_globals.h"
#include "runtime/keyboard.h"
#include "runtime/messages.h"
#include "runtime/number_strings.h"
#include "runtime/numbered_files.h"
#include "runtime/str_runtime.h"

namespace zov {

struct BatchTransferState {
    Str line;     // the record being built, or the line just read
    Str trailer;  // the header kept as the transfer's last record
    std::int32_t file = 0;
    std::int32_t reportMode = 0;
    std::int32_t failed = 0;  // the transfer file could not be opened or written
    std::int32_t records = 0, details = 0, sales = 0, credits = 0;
    // Whole-cent totals, summed as the runtime's StrSumInt sums (held at the 32-bit limits).
    std::int32_t gross = 0, saleTotal = 0, creditTotal = 0;
    Str amount;
    Str workName;   // the transfer file is written here and put in place whole
    Str slotValue;  // slot 4's table-4 value, as the transfer started
    Str slotPart;   // its characters 9-14, which every detail record carries
    // The places of the codes a detail record reads, for the field-code list they came from.
    Str codeList;
    std::int32_t productAt = -1, countAt = -1, numberAt = -1, extraAt = -1;
    bool codesKnown = false;
};

namespace {

constexpr std::int32_t kRecord = 80;
constexpr std::int32_t kMsgError = 5, kMsgNoAnswer = 104;
constexpr std::int32_t kSilenceTicks = 90;

BatchTransferState& State() {
    auto& g = G();
    if (!g.BatchTransferModule) g.BatchTransferModule = std::make_shared<BatchTransferState>();
    return *g.BatchTransferModule;
}

bool FormatD() { return G().ProcessorLetter == "d"; }

// The batch-file run (program "T") that queues the transfer's steps decides these.
std::int32_t& ImmediateFlag() { return BatchSteps().ImmediateFlag; }
bool InstalmentRun() { return BatchSteps().InstallmentRun != 0; }
bool LetterL() { return G().ProcessorLetter == "l"; }

const Str& Element(std::int32_t index) {
    static const Str kNone;
    const auto& f = G().FieldValueArray;
    return index >= 0 && index < static_cast<std::int32_t>(f.size())
               ? f[static_cast<std::size_t>(index)]
               : kNone;
}

// Writes text over the record from the 1-based column, cut or blank-padded to width.
void Put(Str& record, std::int32_t column, std::string_view text, std::int32_t width) {
    if (column < 1 || width < 1 || static_cast<std::size_t>(column) > record.size()) return;
    const std::size_t at = static_cast<std::size_t>(column - 1);
    const std::size_t room = std::min(static_cast<std::size_t>(width), record.size() - at);
    const std::size_t taken = std::min(room, text.size());
    char* place = record.data() + at;
    std::memmove(place, text.data(), taken);
    std::memset(place + taken, ' ', room - taken);
}

Str Blank() { return Str(kRecord, ' '); }

void AddCents(std::int32_t& total, std::int32_t cents) {
    const std::int64_t sum = static_cast<std::int64_t>(total) + cents;
    total = static_cast<std::int32_t>(std::clamp<std::int64_t>(
        sum, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

Str EndOfTransmission() { return "\x04" + Str(kRecord - 1, ' '); }

// Header: five "X", the record code at 42-44, the first 8 characters of slot 4's table-4 value.
Str Header() {
    Str record = Blank();
    Put(record, 1, "XXXXX", 5);
    Put(record, 42, "HSD", 3);
    Put(record, 61, StrStore5x12(4, 4), 8);
    return record;
}

// Opens a file that can hold card data (the runtime creates it owner-only); 0 when it could not
// be.
std::int32_t OpenOwnerOnly(const Str& name, std::int32_t mode) {
    Str path = name;
    std::int32_t number = 0, status = 0;
    FileOpen(path, mode, number, status);
    if (status != 0 || number == 0) return 0;
    return number;
}

void Close(BatchTransferState& s) {
    if (s.file != 0) FileClose(s.file);
    s.file = 0;
}

void WriteLine(BatchTransferState& s, const Str& text) {
    if (s.file == 0) return;
    std::int32_t plain = 0;
    FilePrintLine(s.file, text, plain);
    if (ErrTakeFlag() != 0) s.failed = -1;
}

void Status(const Str& text) {
    auto& g = G();
    g.ExtensionValue3 = text;
    g.ExtensionValue3Length = StrLen(text);
}

// Hands the current line to the host-message step, which comes back to entry next.
void Send(BatchTransferState& s, char next) {
    auto& g = G();
    g.MessageKind = 7;
    // The CR ends the line on the wire only: a line sent again is not ended twice.
    g.SendText = s.line.empty() ? Str() : s.line + "\r";
    g.OutgoingLength = StrLen(g.SendText);
    g.ProgramChain = Str("C L") + next + g.ProgramChain;
}

void ReadNext(BatchTransferState& s) {
    auto& g = G();
    char next = '3';
    if (FileEof(s.file)) {
        Close(s);
        if (FormatD()) s.line = EndOfTransmission();
        next = '9';
        if (ImmediateFlag() == 0) g.LastExchangeFlag = -1;
    } else {
        std::int32_t lineMode = 1;
        FileReadItem(s.file, s.line, lineMode);
    }
    Send(s, next);
}

void StartTransfer(BatchTransferState& s) {
    auto& g = G();
    s.reportMode = 0;
    Close(s);
    s.failed = 0;
    s.workName = g.SetBasePath + "LIT~";
    s.slotValue = StrStore5x12(4, 4);
    s.slotPart = StrMid(s.slotValue, 9, 6);
    s.file = OpenOwnerOnly(s.workName, kOpenWrite);
    if (s.file == 0) s.failed = -1;
    s.line = LetterL() ? Str() : Header();
    s.trailer = s.line;
    s.records = 0;
    if (FormatD()) {
        Put(s.trailer, 42, "T", 1);
        if (ImmediateFlag() != 0) Put(s.line, 69, "R", 1);
        s.records = -1;
    }
    s.details = s.sales = s.credits = 0;
    s.gross = s.saleTotal = s.creditTotal = 0;
    WriteLine(s, s.line);
    ++s.records;
}

void AddressRecords(BatchTransferState& s) {
    auto& g = G();
    if (g.RoleFieldIndexB == -1 || g.RoleFieldIndexA == -1) return;
    const Str zip = StrLTrim(StrRTrim(Element(g.RoleFieldIndexA)));
    if (zip.empty()) return;
    const Str& address = Element(g.RoleFieldIndexB);
    Str last = Blank();
    if (g.WorkString == "C6") {
        Put(last, 1, "AC", 2);
        Put(last, 9, address, 20);
        last = StrLeft(last, 28) + zip;
    } else {
        Str first = Blank();
        Put(first, 1, "A1", 2);
        Put(first, 3, FieldByCode("CMN", ""), 30);
        Put(first, 63, FieldByCode("CMn", ""), 14);
        WriteLine(s, first);
        ++s.records;
        Put(last, 1, "A2", 2);
        Put(last, 3, address, 30);
        Put(last, 33, FieldByCode("CMi", ""), 19);
        Put(last, 52, FieldByCode("CMe", ""), 2);
        Put(last, 54, zip, 9);
        const Str phone = FieldByCode("CMn", "");
        const std::int32_t blank = StrFindFromText(8, phone, " ");
        if (blank != 0) Put(last, 63, StrMidFrom(phone, StrFindText(phone, " ") + 1), 14);
    }
    last.resize(kRecord, ' ');
    WriteLine(s, last);
    ++s.records;
}

// Looks the detail record's codes up again only when the form's code list changed.
void KnowCodes(BatchTransferState& s) {
    const Str& list = G().FieldCodeList;
    if (s.codesKnown && list == s.codeList) return;
    s.codeList = list;
    s.productAt = CodeListIndex("Prd");
    s.countAt = CodeListIndex("INX");
    s.numberAt = CodeListIndex("INS");
    s.extraAt = CodeListIndex("CME");
    s.codesKnown = true;
}

void DetailRecord(BatchTransferState& s) {
    auto& g = G();
    if (!FormatD() && !LetterL()) return;
    const bool formatD = FormatD();
    // The records of an instalment run are instalments.
    const bool installment = InstalmentRun();
    const Str& approval = Element(g.ResponseFieldIndex);
    Str& r = s.line;
    std::int32_t kindColumn = 0;
    Str kind = "A";
    if (formatD) {
        KnowCodes(s);
        r.assign(kRecord, ' ');
        r[0] = 'C';
        Put(r, 3, Element(0), 16);
        Put(r, 19, s.slotPart, 6);
        if (g.AccountFieldIndex != -1) {
            Put(r, 25, "C", 1);
            Put(r, 26, Element(g.AccountFieldIndex), 16);
        }
        if (g.ExpiryFieldIndex != -1) {
            // MMYY turned into YYMM; a short expiry gives what it has.
            const std::string_view expiry = Element(g.ExpiryFieldIndex);
            const std::string_view year = expiry.size() > 2 ? expiry.substr(2, 2) : "";
            const std::string_view month =
                expiry.substr(0, std::min<std::size_t>(2, expiry.size()));
            char turned[4];
            std::memcpy(turned, year.data(), year.size());
            std::memcpy(turned + year.size(), month.data(), month.size());
            Put(r, 49, std::string_view(turned, year.size() + month.size()), 4);
        }
        std::int32_t approvalColumn = 53;
        // A code the form lacks reads as empty.
        const auto field = [](std::int32_t at) { return at >= 0 ? FieldAtIndex(at, "") : Str(); };
        const Str number = field(s.numberAt);
        if (installment) {
            Put(r, 1, "IM", 2);
            Put(r, 53, DateToKey(number.empty() ? g.TodayText : number), 6);
            Put(r, 59, StrZeroPadSigned(AmountToCents(field(s.extraAt)), 6), 6);
            approvalColumn = 73;
        } else {
            Put(r, 73, field(s.productAt), 3);
            const Str count = field(s.countAt);
            if (!count.empty()) Put(r, 69, StrZeroPad(count, 2), 2);
            kindColumn = 65;
        }
        if (g.ResponseFieldIndex != -1) Put(r, approvalColumn, approval, 6);
        if (!number.empty()) Put(r, 71, StrZeroPad(number, 2), 2);
    }
    s.amount.clear();
    std::int32_t cents = 0;
    if (g.AmountFieldIndex != -1) {
        s.amount = AmountToCents(Element(g.AmountFieldIndex));
        // The cents come as a plain whole number; anything else is read as the runtime reads it.
        const char* end = s.amount.data() + s.amount.size();
        const auto read = std::from_chars(s.amount.data(), end, cents);
        const std::size_t lead = !s.amount.empty() && s.amount[0] == '-' ? 1 : 0;
        const bool plain = read.ec == std::errc() && read.ptr == end &&
                           (s.amount.size() == lead + 1 || s.amount[lead] != '0');
        if (!plain) cents = StrValInt(s.amount);
        if (formatD) Put(r, 42, plain ? StrZeroPadInt(cents, 7) : StrZeroPadSigned(s.amount, 7), 7);
        AddCents(s.gross, cents);
    }
    const std::int32_t cls = g.FormKind;
    if (cls == 4 || cls == 5) {
        AddCents(s.creditTotal, cents);
        ++s.credits;
        kind = "R";
    } else if (cls == 2 || cls == 7) {
        kind = " ";
        if (formatD && kindColumn != 0) Put(r, 68, "A", 1);
    } else {
        AddCents(s.saleTotal, cents);
        ++s.sales;
        if (g.WorkString == "CO" || cls == 3) {
            kind = "D";
            const Str& text = g.WorkString == "CO" ? Element(g.FormFieldTotal) : approval;
            if (!text.empty() && formatD) {
                Put(r, 53, text, 6);
                Put(r, 59, DateToKey(g.TodayText), 6);
            }
        }
    }
    if (formatD) {
        if (kindColumn != 0) Put(r, kindColumn, kind, 1);
        WriteLine(s, r);
    }
    ++s.records;
    ++s.details;
    if (formatD) AddressRecords(s);
}

void EndTransfer(BatchTransferState& s) {
    auto& g = G();
    if (s.details == 0 || s.failed != 0 || s.file == 0) {
        // Nothing to send, or a file that does not hold the whole batch.
        Close(s);
        if (s.failed != 0) Status(MsgText(kMsgError));
        return;
    }
    if (FormatD()) {
        Str r = Blank();
        Put(r, 1, "B", 1);
        Str counterLine;
        std::int32_t slot = 4, operation = 0;
        Put(r, 3, SequenceCounter(counterLine, slot, operation), 5);
        Put(r, 8, StrZeroPadInt(s.records, 6), 6);
        Put(r, 14, StrZeroPadInt(s.records, 5), 5);
        Put(r, 19, StrZeroPadInt(s.details, 5), 5);
        Put(r, 24, StrZeroPadInt(s.sales + s.credits, 5), 5);
        Put(r, 29, StrZeroPadSigned(StrFromIntPlain(s.gross), 9), 9);
        Str net = StrZeroPadSigned(
            StrDiffInt(StrFromIntPlain(s.saleTotal), StrFromIntPlain(s.creditTotal)), 10);
        if (!net.empty() && net[0] != '-') net[0] = '+';
        Put(r, 38, StrRight(net, 9), 9);
        Put(r, 47, StrLeft(net, 1), 1);
        WriteLine(s, r);
        ++s.records;
    }
    WriteLine(s, s.trailer);
    ++s.records;
    const bool written = FileSyncClose(s.file) && s.failed == 0;
    s.file = 0;
    const Str name = g.SetBasePath + "LIT";
    if (!written || !FileReplace(s.workName, name)) {
        Status(MsgText(kMsgError));
        return;
    }
    s.file = OpenOwnerOnly(name, kOpenRead);
    if (s.file == 0) {
        Status(MsgText(kMsgError));
        return;
    }
    ReadNext(s);
}

void AfterLine(BatchTransferState& s) {
    const auto& g = G();
    if (g.HostLinkUp == 0 || g.ExtensionValue3Length != 0) {
        Close(s);
        return;
    }
    ReadNext(s);
}

void AfterLastLine(BatchTransferState& s) {
    auto& g = G();
    RtWaitTicks(kSilenceTicks);
    if (g.ExtensionValue3Length == 0) {
        if (g.HostLinkUp != 0) {
            Status("OK");
            g.ExchangeFlag = -1;
        } else {
            Status(MsgText(kMsgNoAnswer));
        }
    }
    Close(s);
}

void FetchReplies(BatchTransferState& s) {
    auto& g = G();
    s.reportMode = 0;
    Close(s);
    s.file = OpenOwnerOnly(g.SetBasePath + "RCV", kOpenAppend);
    if (s.file == 0) {
        Status(MsgText(kMsgError));
        return;
    }
    if (ImmediateFlag() != 0) {
        Send(s, '6');
        return;
    }
    s.line = LetterL() ? Str() : Header();
    if (FormatD()) Put(s.line, 43, "R", 1);
    Send(s, '5');
}

void FetchReport(BatchTransferState& s) {
    auto& g = G();
    s.reportMode = -1;
    Close(s);
    std::int32_t status = 0;
    RenameFileReplace(g.SetBaseName + "RPT", g.SetBaseName + "RPO", status);
    s.file = OpenOwnerOnly(g.SetBaseName + "RPT", kOpenWrite);
    if (s.file == 0) {
        Status(MsgText(kMsgError));
        return;
    }
    s.line = LetterL() ? Str() : Header();
    Put(s.line, 43, "RP", 2);
    Send(s, '5');
}

void ReplyLine(BatchTransferState& s) {
    auto& g = G();
    ImmediateFlag() = 0;
    std::int32_t status = -1;
    CheckSpecialReply(status);
    Str reply = StrLeft(g.ExtensionValue3, g.ExtensionValue3Length);
    // The CR that ended the host's line reaches here as the session's "~": not part of the line.
    if (!reply.empty() && reply.back() == '~') reply.pop_back();
    if (StrFindText(StrUpper(reply), "NO DATA") != 0 || g.HostLinkUp == 0 || status != 0) {
        g.HostLinkUp = 0;
        Status(StrRTrim(reply));
        Close(s);
        return;
    }
    // An exchange that brought no line files nothing, in report mode too.
    if (StrLen(reply) > 5 || (s.reportMode != 0 && !reply.empty())) WriteLine(s, reply);
    if (s.reportMode == 0) {
        const bool end = (StrMid(reply, 41, 3) == "END" && StrLeft(reply, 3) == "PID") ||
                         StrLeft(reply, 3) == "EOF" || StrLeft(reply, 2) == "B ";
        if (end) {
            Status("OK");
            g.ExchangeFlag = -1;
            Close(s);
            return;
        }
    }
    s.line.clear();
    // A report goes on line by line until the host says it has no more; a reply fetch is
    // driven by the program that queued it.
    if (s.reportMode != 0) Send(s, '6');
}

}  // namespace

void BatchFileTransfer() {
    auto& g = G();
    BatchTransferState& s = State();
    switch (static_cast<char>(g.ChainSubCode)) {
        case '0':
            StartTransfer(s);
            break;
        case '1':
            if (s.file != 0) DetailRecord(s);
            break;
        case '2':
            EndTransfer(s);
            break;
        case '3':
            AfterLine(s);
            break;
        case '9':
            AfterLastLine(s);
            break;
        case '4':
            FetchReplies(s);
            break;
        case '5':
            if (FormatD()) s.line = EndOfTransmission();
            Send(s, '6');
            break;
        case '6':
            ReplyLine(s);
            break;
        case 'R':
            FetchReport(s);
            break;
        default:
            break;
    }
}

}  // namespace zov
