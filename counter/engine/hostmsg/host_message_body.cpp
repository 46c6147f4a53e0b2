// The host message body: the field loop over the layout, each field in its processor's form
// (account and track, expiry, amount through the processor message builder, dates and fixed
// widths, check and address fields) and the tail rules that every field passes.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

#include "hostmsg/fixed_fields.h"
#include "hostmsg/host_message_rules.h"
#include "hostmsg/host_message_state.h"
#include "record/amounts_dates.h"
#include "record/field_values.h"
#include "runtime/keyboard.h"
#include "runtime/messages.h"
#include "runtime/number_strings.h"
#include "runtime/str_runtime.h"

namespace zov {

namespace {

constexpr char kFs = kFieldSeparator;

const Str kFsText(1, kFs);

const Str kNone;

const Str& CodeAt(const EngineGlobals& g, std::int32_t index) {
    if (index < 0 || index >= 21) return kNone;
    return g.FieldCodes[static_cast<std::size_t>(index)][0];
}

// The transaction codes the loop tests, taken once a message.
enum class Txn { Other, Ct, CrCsCu, Ci, SbSo, DateCode };

Txn TxnOf(const Str& code) {
    if (code.size() != 2) return Txn::Other;
    const char a = code[0], b = code[1];
    if (a == 'C' && b == 't') return Txn::Ct;
    if (a == 'C' && (b == 'r' || b == 's' || b == 'u')) return Txn::CrCsCu;
    if (a == 'C' && b == 'i') return Txn::Ci;
    if (a == 'S' && (b == 'B' || b == 'O')) return Txn::SbSo;
    if (a == 'D' && (b == 'i' || b == 't')) return Txn::DateCode;
    return Txn::Other;
}

// The codes whose date field ends processor "G"'s body (tested only for "G").
bool GDateCode(const Str& code) {
    const Txn txn = TxnOf(code);
    return txn == Txn::Ci || txn == Txn::Ct || txn == Txn::DateCode;
}

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

std::int32_t KindAt(const EngineGlobals& g, std::int32_t index) {
    if (index < 0 || index >= 21) return 0;
    return g.FieldTypes[static_cast<std::size_t>(index)];
}

std::int32_t WidthAt(const EngineGlobals& g, std::int32_t index) {
    if (index < 0 || index >= 21) return 0;
    return g.FieldMaxLengths[static_cast<std::size_t>(index)];
}

// The text padded with blanks on the right and cut to the width (nothing for a width below 1).
Str Padded(const Str& text, std::int32_t width) {
    if (width < 1) return "";
    Str out = StrLeft(text, width);
    out.resize(static_cast<std::size_t>(width), ' ');
    return out;
}

// Padded, in place.
void Pad(Str& text, std::int32_t width) {
    if (width < 1)
        text.clear();
    else
        text.resize(static_cast<std::size_t>(width), ' ');
}

// A one-letter text (most often it is that letter already).
void SetText(Str& text, char c) {
    if (text.size() == 1 && text[0] == c) return;
    text.clear();
    text += c;
}

// text appended; a one-letter text (the separator) as a character.
void Append(Str& to, const Str& text) {
    if (text.size() == 1)
        to += text[0];
    else
        to += text;
}

bool Contains(const Str& text, char c) { return text.find(c) != Str::npos; }

// What the field rules leave: the field goes to the common tail, is not sent, or is the amount
// field that the processor message builder takes.
enum class Field { Tail, Skip, Builder };

// The field under the cursor, and the values every rule reads.
struct Cursor {
    EngineGlobals& g;
    HostMessageModuleState& s;
    ProcessorFieldArgs& a;
    char p;
    bool credit, debit, check, swiped;
    std::int32_t at;        // the field's number
    std::string_view code;  // its layout code (the form's codes stay as they are in the loop)
    std::int32_t width;
};

// ---- account and expiry fields

// The account field of a swiped card: the track texts with each processor's sentinels.
void SwipedAccount(Cursor& f) {
    ProcessorFieldArgs& a = f.a;
    const char p = f.p;
    a.FieldText = a.Track2Data;
    if (f.g.ExpiryFieldIndex == a.FieldCursor + 1) ++a.FieldCursor;
    const bool track1 = f.g.Track1Present != 0;
    if (track1 && f.credit && Contains(MsgText(356), p) && StrLeft(a.Track1Data, 1) == "B") {
        a.FieldText = a.Track1Data;
        if (!Contains(MsgText(357), p) && f.g.CardTypeSlot == 3) {
            const std::size_t caret = a.FieldText.find('^');
            if (caret != Str::npos) {
                Str head = a.FieldText.substr(0, caret + 1);
                head.erase(std::remove(head.begin(), head.end(), ' '), head.end());
                a.FieldText = head + a.FieldText.substr(caret + 1);
            }
        }
        if (p == 'C') {
            a.Track1Data = Padded(a.FieldText + "?", 77);
            a.FieldText = Str(37, ' ');
        } else if (p == 'K') {
            if (!a.Track2Data.empty()) a.FieldText += "?;" + a.Track2Data;
        } else if (p == 'H' || p == 'G' || p == '0') {
            std::replace(a.FieldText.begin(), a.FieldText.end(), '^', '\x1f');
        } else if (p == 'Y') {
            a.FieldText = "%" + a.FieldText + "?";
        } else if (p == 'f') {
            a.FieldText = kFsText + "1" + kFsText + a.FieldText;
        } else if ((p == '*' || p == 'o') && f.credit) {
            a.FieldText = "x;" + a.FieldText + "?";
        }
    }
    if (f.g.HostTxnCode == "62" && p == 'P') {
        a.FieldText = Padded(a.FieldText, 37) + "C";
    } else if (p == 'G') {
        a.FieldText = "4A" + a.FieldText;
    } else if (p == 'I') {
        a.FieldText = "c" + a.FieldText + kFsText + "fC";
    } else if (p == 'n' || p == 'h') {
        a.FieldText = kFsText + (track1 ? "1" : "2") + kFsText + a.FieldText;
    } else if (!track1) {
        if (p == 'Y')
            a.FieldText = ";" + a.FieldText + "?";
        else if (p == 'C')
            Pad(a.FieldText, 37);
        else if ((p == '*' || p == 'o') && f.credit)
            a.FieldText = "q;" + a.FieldText + "?";
    }
}

// Prefixes of a keyed account number and of the reference; false when none applies.
bool KeyedPrefix(Cursor& f) {
    ProcessorFieldArgs& a = f.a;
    const char p = f.p;
    const bool starO = (p == '*' || p == 'o') && f.credit;
    if (f.at == f.g.RoleFieldIndexC) {
        if (starO)
            a.FieldText = "F" + a.FieldText;
        else if (p == 'I')
            a.FieldText = "u" + a.FieldText;
        else if (p == 'G')
            a.FieldText = "K" + a.FieldText;
        else
            return false;
        return true;
    }
    if (f.at != f.g.AccountFieldIndex) return false;
    if (starO)
        a.FieldText = "qM" + a.FieldText;
    else if (p == 'G')
        a.FieldText = "4@" + a.FieldText;
    else if (p == 'I')
        a.FieldText = "c" + a.FieldText;
    else if (p == 'p' && f.g.CardTypeSlot > 6 && StrLen(a.FieldText) == 9)
        a.FieldText = "589409" + a.FieldText;
    else
        return false;
    return true;
}

// Processor "Q"'s keyed account numbers by card type.
void ProcessorQAccount(Cursor& f) {
    Str& text = f.a.FieldText;
    const Str& type = f.g.CardTypeCode;
    if (type == "TE") {
        if (StrLen(text) == 19 && StrLeft(text, 4) == "7070") text = StrMidFrom(text, 5);
        if (StrLen(text) == 15) text += "0000";
    } else if ((type == "WE" || type == "QU") && StrLen(text) == 13) {
        text = "690046" + text;
    }
}

// The expiry zero-padded or cut to four characters into x, "1111" and "2222" taken out (four
// blanks for "C"), month and year changed places where the processor's rules say so; gives the
// characters written, 4 or 0.
std::size_t ExpiryDigits(std::string_view value, char p, bool credit, std::int32_t order, char* x) {
    if (value.size() >= 4) {
        std::copy_n(value.data(), 4, x);
    } else {
        const std::size_t zeros = 4 - value.size();
        std::fill_n(x, zeros, '0');
        std::copy(value.begin(), value.end(), x + zeros);
    }
    if ((x[0] == '1' || x[0] == '2') && x[1] == x[0] && x[2] == x[0] && x[3] == x[0]) {
        if (p != 'C') return 0;
        std::fill_n(x, 4, ' ');
    }
    if (order == 0) {
        // Whether two characters compare above "12" as texts (bytes unsigned, as they compare).
        const auto above12 = [](const char* t) {
            const auto a = static_cast<unsigned char>(t[0]), b = static_cast<unsigned char>(t[1]);
            return a > '1' || (a == '1' && b > '2');
        };
        const bool firstAbove = above12(x), lastAbove = above12(x + 2);
        if ((ProcessorHas(p, HostRule::ExpirySwapCredit) && credit && (firstAbove || !lastAbove)) ||
            (ProcessorHas(p, HostRule::ExpirySwapAny) && lastAbove))
            std::rotate(x, x + 2, x + 4);
    }
    return 4;
}

Field ExpiryField(Cursor& f) {
    ProcessorFieldArgs& a = f.a;
    EngineGlobals& g = f.g;
    const char p = f.p;
    if (p == 'c') return Field::Skip;
    char x[4];
    a.FieldText.assign(x, ExpiryDigits(a.FieldText, p, f.credit, g.CardTableXXFlag, x));
    const Str& type = g.CardTypeCode;
    if (p == 'A') {
    } else if (p == 'C') {
        a.FieldText += "  ";
    } else if (p == 'I') {
        a.FieldText += kFsText + "fC";
    } else if (ProcessorHas(p, HostRule::ExpiryEqualsPrefix) && f.credit) {
        if (type == "MO" || p != 'U') a.FieldPrefix = "=";
        if (p == 'P') {
            const std::int32_t missing = 33 - StrLen(a.MessageText);
            if (missing > 0) a.FieldText += Str(static_cast<std::size_t>(missing), 'M');
            if (g.HostTxnCode == "62") a.FieldText += "C";
        } else if (p == '*' || p == 'o') {
            a.FieldText += "?";
        }
    } else if (p == 'Q' && (type == "WE" || type == "QU")) {
        a.FieldText += "101" + StrLeft(FieldByCode("cmi", "") + "00000", 5);
    } else if ((p == 'T' && type == "BE") || std::string_view(type) == "PL") {
        return Field::Skip;
    } else if (p == 'p' && g.CardTypeSlot > 6) {
        return Field::Skip;
    } else if (p == 'k') {
        if (g.FormKind == 5) a.FieldText = "9912";
    } else if (p == 's' || p == 'v') {
        a.FieldText += kFsText;
    }
    return Field::Tail;
}

// ---- amount, date and fixed-width fields

void AdditionalDateField(Cursor& f) {
    ProcessorFieldArgs& a = f.a;
    const Str date = DateToMMDDYY(a.FieldText);
    a.FieldText = date;
    if (f.g.WorkString == "Ct" && f.p == 'I') {
        a.FieldText = "t" + StrMidFrom(a.MessageText, 2) + kFsText + "i" + StrLeft(a.SlotSetup, 4) +
                      kFsText + "z" + StrMid(a.SlotSetup, 5, 5) + kFsText + "l" + date;
        a.MessageText.clear();
    } else if (f.p == 'Q' || f.p == 'q' || f.p == 'b' || f.p == 'l') {
        a.FieldPrefix.clear();
    }
}

void ProcessorUAmount(Cursor& f) {
    ProcessorFieldArgs& a = f.a;
    EngineGlobals& g = f.g;
    if (g.CardTypeSlot == 3) {
        a.FieldText = AmountToCents(a.FieldText);
    } else if (g.CardTypeCode == "OC" || g.CardTypeCode == "PL") {
        const Str amount = a.FieldText;
        ++a.FieldCursor;
        a.FieldText = FieldAt(g, a.FieldCursor) + kFsText + amount;
        if (g.CardTypeCode == "OC") a.FieldText += kFsText + "000";
        g.HostTxnCode.clear();
    }
}

bool HandedToBuilder(const Cursor& f) {
    return (f.check && ProcessorHas(f.p, HostRule::BuilderCheck)) ||
           (f.debit && ProcessorHas(f.p, HostRule::BuilderDebit)) ||
           (f.credit && ProcessorHas(f.p, HostRule::BuilderCredit));
}

void ProcessorCFixedWidth(Cursor& f) {
    ProcessorFieldArgs& a = f.a;
    if (KindAt(f.g, f.at) == 2)
        a.FieldText = DateToMMDDYY(a.FieldText);
    else
        Pad(a.FieldText, f.at == f.g.AccountFieldIndex ? 30 : f.width);
}

// Processor "P"'s fields behind the amount and account fields (and its check fields).
Field ProcessorPField(Cursor& f) {
    ProcessorFieldArgs& a = f.a;
    EngineGlobals& g = f.g;
    if (f.credit && g.CardTypeSlot < 7 && g.AmountFieldIndex >= 0 && f.at != g.RoleFieldIndexC)
        return Field::Skip;
    if (f.at == g.CashBackFieldIndex) {
        a.FieldText = StrZeroPadSigned(a.CashBackCents, f.width - 1);
        return Field::Tail;
    }
    const bool numeric = (KindAt(g, f.at) == 0 && !f.check) || f.code == "CKN";
    const bool carries = (!a.FieldText.empty() && a.FieldText != "00000") || f.code != "CRP";
    if (numeric && carries)
        a.FieldText = f.width < 1 ? Str()
                                  : StrRight(Str(static_cast<std::size_t>(f.width), '0') + a.FieldText,
                                             f.width);
    else
        Pad(a.FieldText, f.width);
    return Field::Tail;
}

// ---- check fields

Field CheckField(Cursor& f) {
    ProcessorFieldArgs& a = f.a;
    EngineGlobals& g = f.g;
    const char p = f.p;
    if (p == 'E') {
        if (f.code == "CKN")
            a.FieldPrefix = "#";
        else if (f.code == "CHM" && f.at > g.AmountFieldIndex)
            a.FieldText = "?" + kFsText + "041002" + a.FieldText + "*";
    } else if (p == 'H' || p == 'B' || p == 'f') {
        const std::int32_t lineField = CodeListIndex("CHM");
        if (f.code == "Ckn" && lineField >= 0) {
            Str line = FieldAt(g, lineField);
            std::int32_t at = StrFindText(line, "A");
            if (at == 0) {
                at = StrLen(line) + 1;
                line += "A" + a.FieldText;
            }
            a.FieldText = StrMidFrom(line, at + 1) + kFsText + "98" + kFsText + StrLeft(line, at);
            // The cursor never goes back: a line field before this one is left where it is.
            if (lineField > a.FieldCursor) a.FieldCursor = lineField;
        }
    } else if (p == 'v') {
        if (f.code == "CHM") {
            a.FieldText = "     " + kFsText + kFsText + "09" + a.FieldText + "|";
            a.FieldPrefix.clear();
        } else if (f.code == "CKN") {
            return Field::Skip;
        }
    }
    return Field::Tail;
}

// ---- tail rules

// The first group of tail rules; false skips the field.
bool TailFirstGroup(Cursor& f) {
    ProcessorFieldArgs& a = f.a;
    EngineGlobals& g = f.g;
    if (f.p == 'x') {
        if (f.at == g.AccountFieldIndex || (f.at == g.ExpiryFieldIndex && f.swiped))
            a.FieldPrefix.clear();
        return true;
    }
    if (f.p != 'G' || !f.check) return true;
    if (a.FieldText.empty()) return false;
    const Str upper = StrUpper(Str(f.code));
    if (f.code == "CHK" || f.code == "CHo") {
        a.FieldText = "R" + a.FieldText;
    } else if (upper == "DLN") {
        const Str state = FieldByCode(CodeListIndex("STe") >= 0 ? "STe" : "STE", "");
        a.FieldText = "4@" + Padded(state, 2) + a.FieldText;
    } else if (upper == "STE") {
        return false;
    } else if (f.code == "CKT") {
        if (a.FieldText == "C") return false;
        a.FieldText = "K" + a.FieldText;
        g.HostTxnCode = "0200";
    }
    return true;
}

bool ProcessorZCheckTags(Cursor& f) {
    ProcessorFieldArgs& a = f.a;
    EngineGlobals& g = f.g;
    if (f.code == "CKt") {
        if (FieldByCode("CHm", "").empty())
            a.FieldText = "5";
        else
            a.FieldText = a.FieldText == "P" ? "9" : "7";
    } else if (StrIsBlank(a.FieldText)) {
        return false;
    }
    if (f.code == "STe") {
        if (StrIsBlank(FieldAt(g, a.FieldCursor + 1))) return false;
        a.FieldText = "D" + a.FieldText;
    } else if (f.code == "DLn") {
        a.FieldPrefix = "-";
        Str& m = a.MessageText;
        if (StrMid(m, 7, 1) == "5") {
            m = StrLeft(m, 8) + StrRight(m, 3) + "-" + a.FieldText + StrMid(m, 8, StrLen(m) - 11);
            return false;
        }
    } else if (f.code == "CHm") {
        a.FieldText = (Contains(a.FieldText, 'T') ? "CR:" : "KB:") + a.FieldText;
    } else if (f.code == "CKn") {
        a.FieldText = "N" + a.FieldText;
    } else if (f.code == "AMT") {
        a.FieldText = "A" + a.FieldText;
    } else if (f.code == "AMP") {
        if (StrSignOfAmount(AmountToCents(a.FieldText)) == 0) return false;
    }
    return true;
}

bool ProcessorTCheck(Cursor& f) {
    ProcessorFieldArgs& a = f.a;
    EngineGlobals& g = f.g;
    if (StrLeft(g.SettlementHeaderText, 1) == "I") {
        if (f.at == CodeListIndex("STE")) {
            a.FieldText = "00" + a.FieldText;
        } else if (a.MessageText.empty()) {
            Str date;
            RtDateText(date);  // MM-DD-YYYY
            a.FieldText += kFsText + StrLeft(date, 2) + StrRight(date, 2);
        }
        return true;
    }
    return f.code != "CKN";
}

bool Processor7CheckTags(Cursor& f) {
    ProcessorFieldArgs& a = f.a;
    if (a.FieldText.empty() || f.code == "CKT") return false;
    Str tag;
    if (f.code == "DLn")
        tag = "D";
    else if (f.code == "STe")
        tag = "S";
    else if (f.code == "ABA")
        tag = "T";
    else if (f.code == "CHm")
        tag = Contains(a.FieldText, 't') ? "R1" : "A";
    else if (f.code == "CKn")
        tag = "C";
    else if (f.code == "AMT")
        tag = FieldByCode("CKT", "") != "C" ? "J" : "V";
    a.FieldText = tag + a.FieldText;
    return true;
}

// The second group of tail rules; false skips the field.
bool TailSecondGroup(Cursor& f) {
    ProcessorFieldArgs& a = f.a;
    EngineGlobals& g = f.g;
    if (f.p == 'Z' && f.check && !ProcessorZCheckTags(f)) return false;
    if (f.p == 'T' && f.check && !ProcessorTCheck(f)) return false;
    if (f.p == '7' && f.check && !Processor7CheckTags(f)) return false;
    if (f.p == 'Z' && f.credit && f.at == g.AccountFieldIndex && !f.swiped &&
        StrLeft(a.FieldText, 1) == "3")
        a.FieldText = "69" + StrLeft(a.SlotSetup, 4) + StrLeft(a.FieldText, 4) + "00" +
                      StrRight(a.FieldText, 7);
    if (f.p == 'M' && f.s.duplicateOverride != 0 &&
        (f.at == g.AccountFieldIndex || (f.at == g.ExpiryFieldIndex && f.swiped)))
        a.FieldText = "F" + a.FieldText;
    return true;
}

// Processor "H"'s check-field routine takes no field of its own: the field goes on as it is.
void ProcessorHCheckField(std::int32_t& complete) { complete = 0; }

// The common tail; false skips the field. Its processors are the TailRules letters.
bool CommonTail(Cursor& f) {
    ProcessorFieldArgs& a = f.a;
    EngineGlobals& g = f.g;
    const char p = f.p;
    if (p == 'U' && g.CardTypeSlot == 0 && f.code == "PR7") {
        StrMidAssign(g.SettlementHeaderText, 17, 2, StrRight("00" + StrLTrim(a.FieldText), 2));
        return false;
    }
    if (p == 'u' && f.check && f.code == "ABA") {
        ++a.FieldCursor;
        a.FieldText = FieldAt(g, a.FieldCursor) + Str(1, '\x1d') + a.FieldText;
    } else if ((p == '8' || p == 'R') && f.code == "CH2" && f.check) {
        a.FieldPrefix.clear();
    } else if (p == 'R' && !f.check) {
        a.FieldPrefix.clear();
    } else if (p == 'p' && f.check) {
        if (a.MessageText.empty()) {
            if (StrLeft(a.FieldText, 1) != "S")
                a.FieldText = (Contains(a.FieldText, 'T') ? "S" : "M") + a.FieldText;
        } else {
            const Str upper = StrUpper(Str(f.code));
            if (StrLeft(a.MessageText, 2) == kFsText + "S" && upper == "CKN") return false;
            if ((upper == "STE" || upper == "DLN") && StrLeft(g.SettlementHeaderText, 2) == "29")
                return false;
        }
    } else if ((p == 'x' || (p == 'G' && f.check)) && !TailFirstGroup(f)) {
        // The first group has rules for these two alone.
        return false;
    }
    if (p == 'H' && f.check) {
        ProcessorHCheckField(a.MessageComplete);
        if (a.MessageComplete != 0) return false;
    }
    if (p == 'Z' && f.check) a.FieldPrefix = ":";
    // The second group has rules for these four alone.
    return (p != 'Z' && p != 'T' && p != '7' && p != 'M') || TailSecondGroup(f);
}

// An address field: upper case, the widths of the processors that pad it, the fields that are
// not sent, then the processor's form.
bool AddressField(Cursor& f) {
    ProcessorFieldArgs& a = f.a;
    EngineGlobals& g = f.g;
    const char p = f.p;
    const bool zip = f.at == g.RoleFieldIndexA;
    a.FieldText = StrUpper(a.FieldText);
    if (ProcessorHas(p, HostRule::AvsPadded)) {
        Pad(a.FieldText, f.width);
        if ((p == 'm' || p == 'M') && zip && g.RoleFieldIndexB == f.at + 1 &&
            (g.CardTypeSlot > 1 || a.HasAvsData == 0)) {
            if (StrMid(a.MessageText, 2, 2) == "09") StrMidAssign(a.MessageText, 3, 1, "8");
            ++a.FieldCursor;
            a.MessageText += a.FieldPrefix;
            return false;
        }
    }
    // A check of processor "E" sends its address fields with no separator, data or not.
    const bool eCheck = p == 'E' && f.check;
    if (eCheck) a.FieldPrefix.clear();
    if (!eCheck && ((p == 'M' && g.FormKind != 2) || ProcessorHas(p, HostRule::AvsNotSent) ||
                    a.FieldText.empty() || a.HasAvsData == 0))
        return false;
    return AddressFieldForm(g, f.s);
}

// ---- one field

// The character that goes in front of a field that is sent (0: none).
char FieldPrefixChar(const EngineGlobals& g, const HostMessageModuleState& s, std::int32_t at) {
    const char p = s.processor;
    if (p == 'P' || p == '@' || (p == 'Y' && s.slotOptionX != 0)) return 0;
    if (p == 'C') return at == g.AccountFieldIndex && g.CardTypeSlot > 6 ? 'Y' : ' ';
    return kFs;
}

// The prefix text of a field that is sent.
void SetPrefixText(Str& prefix, char c) {
    if (c == 0)
        prefix.clear();
    else
        SetText(prefix, c);
}

// What goes in front of a field that is sent.
inline void SetFieldPrefix(const EngineGlobals& g, HostMessageModuleState& s, std::int32_t at) {
    SetPrefixText(s.a.FieldPrefix, FieldPrefixChar(g, s, at));
}

// The cursor on the next field; false where the layout ends, or where only empty fields that
// need not be sent are left.
bool NextField(const EngineGlobals& g, HostMessageModuleState& s, std::int32_t last) {
    const char p = s.processor;
    const std::int32_t n = ++s.a.FieldCursor;
    if (n >= last) return false;
    const bool pastStreet = !(p == 'm' || p == 'M') || n > g.RoleFieldIndexB;
    return !(pastStreet && FieldAt(g, n).empty() && KindAt(g, n) != 9 && n > g.TipFieldIndex &&
             n > s.lastFilledField && n > g.AmountFieldIndex && n > g.AccountFieldIndex &&
             n != g.RoleFieldIndexB && std::string_view(CodeAt(g, n)) != "BAT" &&
             g.CardTypeSlot < 7);
}

// The field rules in their order; the first that applies decides.
Field FieldRules(Cursor& f) {
    ProcessorFieldArgs& a = f.a;
    EngineGlobals& g = f.g;
    const char p = f.p;
    const std::int32_t at = f.at;
    const bool account = at == g.AccountFieldIndex;
    const bool reference = at == g.RoleFieldIndexC;
    const bool expiry = at == g.ExpiryFieldIndex;
    const bool amount = at == g.AmountFieldIndex;
    if (account && f.swiped) {
        SwipedAccount(f);
        return Field::Tail;
    }
    if ((account || reference) && KeyedPrefix(f)) return Field::Tail;
    if (account && p == 'Q') {
        ProcessorQAccount(f);
        return Field::Tail;
    }
    if (at == g.CashBackFieldIndex && p == '4') return Field::Skip;
    if ((reference || expiry) && p == '@') return Field::Skip;
    if (expiry) return ExpiryField(f);
    if (p == 'G' && GDateCode(g.WorkString)) {
        a.FieldText = "7" + StrLeft(DateToMMDDYY(a.FieldText), 4) + kFsText;
        a.FieldCursor = f.s.loopLastField;
        return Field::Tail;
    }
    if (at == g.AdditionalDateFieldIndex) {
        AdditionalDateField(f);
        return Field::Tail;
    }
    if (!f.code.empty() && f.code[0] >= 'a') return Field::Skip;
    if (at == g.RoleFieldIndexA || at == g.RoleFieldIndexB)
        return AddressField(f) ? Field::Tail : Field::Skip;
    if (at == g.TipFieldIndex && ProcessorHas(p, HostRule::TipNotSent)) return Field::Skip;
    if (amount && p == 'U') {
        ProcessorUAmount(f);
        return Field::Tail;
    }
    if (amount && p == 'i' && f.credit) {
        a.FieldText += kFsText + (f.swiped ? "2" : "1");
        return Field::Tail;
    }
    if (amount && HandedToBuilder(f)) return Field::Builder;
    if ((reference || amount) && ProcessorHas(p, HostRule::TipFollowsInField) &&
        g.TipFieldIndex >= 0 && g.TipFieldIndex == at + 1) {
        ++a.FieldCursor;
        return Field::Tail;
    }
    if (p == 'C') {
        ProcessorCFixedWidth(f);
        return Field::Tail;
    }
    if (p == 'P' && f.code == "BAT") {
        const Str kept = StrRight(StrRTrim(a.FieldText), 2);
        a.FieldText = StrLen(kept) < 2 ? "-1" : kept;
        return Field::Tail;
    }
    const bool pBehind =
        p == 'P' && f.credit && at > g.AmountFieldIndex && at > g.AccountFieldIndex;
    if (!pBehind && !f.check) return Field::Tail;
    if (amount && p == 'F' && g.AmountFieldIndex == 0) a.FieldText = kFsText + a.FieldText;
    if (p == 'P') return ProcessorPField(f);
    return CheckField(f);
}

// ---- fields written straight into the message

// The form a field of one processor takes when its rules (the special codes aside, which rule a
// whole message) can only leave it as it stands or change it in a way known beforehand: as it
// is, blank-padded and cut to its width (or to 30), or as the expiry's four characters (with two
// blanks behind for "C"). The loop writes such a field straight into the message. Rules: the
// field goes through the field rules and the common tail.
enum class Direct : std::uint8_t { Rules, AsIs, Width, Width30, Expiry, ExpiryBlanks };

// The fields a plan row is for: a field of no role, the keyed account, the expiry, the amount
// (a field with any other role, or with two, goes through the rules).
enum class PlanField : std::uint8_t { Plain, Account, Expiry, Amount, Count };

struct DirectPlanRow {
    PlanField field;
    Direct form;
    const char* letters;  // the processor codes the row is for; a code no row names takes Rules
};

// Taken from the rules: the processors whose field rules or common tail change a plain field
// (C pads it; P, G, e, u, R and the common tail's letters have rules of their own), whose keyed
// prefixes or card-type forms change the account (*, o, I, G, p, Q), and whose expiry forms add
// to it, skip it or change its separator (c, I, the "=" processors, Q, T, p, k, s, v, @). The
// amount's row is the plain one but for "i", whose credit amount takes the entry mode behind it.
constexpr DirectPlanRow kDirectPlan[] = {
    {PlanField::Plain, Direct::AsIs, "01234569@*ABDEFIJKLNOQSVWXYabcdfghijklmnoqrstvwyz"},
    {PlanField::Plain, Direct::Width, "C"},
    {PlanField::Account, Direct::AsIs, "01234569@ABDEFJKLNOSVWXYabcdfghijklmnqrstvwyz"},
    {PlanField::Account, Direct::Width30, "C"},
    {PlanField::Expiry, Direct::Expiry, "01234569ABDFJKLNSVWXYabdfghjlmnqrtwz"},
    {PlanField::Expiry, Direct::ExpiryBlanks, "C"},
    {PlanField::Amount, Direct::AsIs, "01234569@*ABDEFIJKLNOQSVWXYabcdfghjklmnoqrstvwyz"},
};

// The processors whose check rules change a plain field or the account of a check transaction.
constexpr const char* kCheckFieldRules = "EHBfvP";

constexpr auto kDirectTable = [] {
    std::array<std::array<Direct, static_cast<std::size_t>(PlanField::Count)>, 128> table{};
    for (const DirectPlanRow& row : kDirectPlan)
        for (const char* c = row.letters; *c != 0; ++c)
            table[static_cast<std::size_t>(*c) & 127u][static_cast<std::size_t>(row.field)] =
                row.form;
    return table;
}();

constexpr auto kCheckRuled = [] {
    std::array<bool, 128> in{};
    for (const char* c = kCheckFieldRules; *c != 0; ++c) in[static_cast<std::size_t>(*c)] = true;
    return in;
}();

// The fields (as bits, field 0 the lowest) that hold a role other than the account's, the
// expiry's and the amount's, or hold two of those: the rules take them. So does the amount
// that a processor message builder takes or a tip follows ("F" sends a check's first amount
// behind a separator of its own).
std::uint32_t RuledRoleFields(const EngineGlobals& g, char p, bool credit, bool debit, bool check) {
    std::uint32_t bits = 0;
    for (const std::int32_t at :
         {g.RoleFieldIndexC, g.CashBackFieldIndex, g.TipFieldIndex, g.AdditionalDateFieldIndex,
          g.RoleFieldIndexA, g.RoleFieldIndexB})
        if (at >= 0 && at < 32) bits |= 1u << static_cast<unsigned>(at);
    const std::int32_t account = g.AccountFieldIndex, amount = g.AmountFieldIndex;
    if (account >= 0 && account < 32 && account == g.ExpiryFieldIndex)
        bits |= 1u << static_cast<unsigned>(account);
    if (amount >= 0 && amount < 32 &&
        (amount == account || amount == g.ExpiryFieldIndex ||
         (check && ProcessorHas(p, HostRule::BuilderCheck)) ||
         (debit && ProcessorHas(p, HostRule::BuilderDebit)) ||
         (credit && ProcessorHas(p, HostRule::BuilderCredit)) || (check && p == 'F') ||
         (ProcessorHas(p, HostRule::TipFollowsInField) && g.TipFieldIndex == amount + 1)))
        bits |= 1u << static_cast<unsigned>(amount);
    return bits;
}

// The form the field under the cursor takes, or Rules; the message's special codes are tested
// before, and ruled holds RuledRoleFields. The conditions beside the table are the rules every
// processor shares.
Direct DirectFormOf(const EngineGlobals& g, const HostMessageModuleState& s, char p, bool check,
                    std::uint32_t ruled, std::int32_t at, std::string_view code) {
    const auto c = static_cast<unsigned char>(p);
    if (c == 0 || c >= 128 || at < 0 || at >= 32 || (ruled >> static_cast<unsigned>(at) & 1u) != 0)
        return Direct::Rules;
    const bool account = at == g.AccountFieldIndex, expiry = at == g.ExpiryFieldIndex;
    const auto& forms = kDirectTable[c];
    if (expiry)
        return std::string_view(g.CardTypeCode) == "PL"
                   ? Direct::Rules
                   : forms[static_cast<std::size_t>(PlanField::Expiry)];
    // A code in lower case is not sent; a kind-2 field of "C" is a date.
    if ((!code.empty() && code[0] >= 'a') || (check && kCheckRuled[c])) return Direct::Rules;
    if (at == g.AmountFieldIndex) return forms[static_cast<std::size_t>(PlanField::Amount)];
    Direct form = forms[static_cast<std::size_t>(PlanField::Plain)];
    if (account)
        form = g.CardSwiped != 0 || s.duplicateOverride != 0
                   ? Direct::Rules
                   : forms[static_cast<std::size_t>(PlanField::Account)];
    if ((form == Direct::Width || form == Direct::Width30) && KindAt(g, at) == 2)
        return Direct::Rules;
    return form;
}

// The field's text in its form, appended to the message.
void WriteDirect(Str& message, const Str& text, Direct form, char p, bool credit,
                 const EngineGlobals& g, std::int32_t at) {
    switch (form) {
        case Direct::AsIs:
            message += text;
            break;
        case Direct::Width:
        case Direct::Width30: {
            const std::int32_t width = form == Direct::Width30 ? 30 : WidthAt(g, at);
            if (width < 1) break;
            const auto w = static_cast<std::size_t>(width);
            const std::size_t n = std::min(text.size(), w);
            message.append(text, 0, n);
            message.append(w - n, ' ');
            break;
        }
        case Direct::Expiry:
        case Direct::ExpiryBlanks: {
            char x[4];
            message.append(x, ExpiryDigits(text, p, credit, g.CardTableXXFlag, x));
            if (form == Direct::ExpiryBlanks) message.append(2, ' ');
            break;
        }
        case Direct::Rules:
            break;
    }
}

// A field that has a form sent as the loop sends it; false (nothing changed) for a field the
// loop's own tests hold back, which the rules then take.
bool SentDirect(const EngineGlobals& g, HostMessageModuleState& s, Direct form, bool credit,
                std::int32_t at, std::size_t& writtenAt) {
    const char p = s.processor;
    const std::string_view c = CodeAt(g, at);
    if (c.size() >= 2 &&
        ((Upper(c[0]) == 'C' && Upper(c[1]) == 'M') || (p == 'v' && c[0] == 'E' && c[1] < 'A')))
        return false;
    const Str* text = &FieldAt(g, at);
    if (KindAt(g, at) == 9 && StrIsBlank(*text))
        text = &g.FieldLabels[static_cast<std::size_t>(at)];
    ProcessorFieldArgs& a = s.a;
    // The prefix written as the character it is.
    const char prefix = FieldPrefixChar(g, s, at);
    SetPrefixText(a.FieldPrefix, prefix);
    a.MessageComplete = 0;
    if (prefix != 0) a.MessageText += prefix;
    writtenAt = a.MessageText.size();
    WriteDirect(a.MessageText, *text, form, p, credit, g, at);
    return true;
}

// A field through the special codes, the loop's own tests, the field rules and the common tail
// (out of line: the loop's fields written straight into the message need none of it); false
// when an amount did not fit.
[[gnu::noinline]] bool RuledField(EngineGlobals& g, HostMessageModuleState& s, Txn txn,
                                  std::int32_t at) {
    ProcessorFieldArgs& a = s.a;
    const char p = s.processor;
    const bool credit = g.FormKindC != 0, debit = g.FormKindD != 0, check = g.FormKindG != 0;
    Cursor f{g, s, a, p, credit, debit, check, g.CardSwiped != 0, at, CodeAt(g, at), 0};
    a.FieldText = FieldAt(g, f.at);
    bool send = true;
    bool ruled = false;  // the special codes decided the field's text
    if (txn == Txn::Ct || (p == 'Q' && txn == Txn::CrCsCu)) {
        if (p == 'Q') {
            std::int32_t mode = 8, zero1 = 0, zero2 = 0;
            Str empty1, empty2;
            ProcessorFieldCheckComposer(mode, s.composerStep, a.FieldCursor, zero1, zero2,
                                        empty1, empty2, a.SlotSetup, a.MessageText);
            g.BatchSendFlag1 = -1;
            send = false;
        } else if (p == 'u') {
            a.FieldText = StrZeroPad(a.SequenceText, 6) + Str(11, '0') + ".00" + kFsText +
                          "VANDREL941001" + Str(10, '0') + kFsText;
        }
        ruled = true;
    } else if (p == 'R' && (g.WorkString == "Cr" || txn == Txn::Ci)) {
        a.FieldText = " " + Str(12, '0');
        if (txn == Txn::Ci) {
            g.BatchSendFlag1 = -1;
            g.BatchSendFlag2 = 0;
        }
        ruled = true;
    } else if (txn == Txn::SbSo) {
        a.FieldText = a.SequenceText;
        ruled = true;
    }
    if (!ruled) {
        const std::string_view c = f.code;
        if (c.size() >= 2 && Upper(c[0]) == 'C' && Upper(c[1]) == 'M') send = false;
        if (send && p == 'v' && c.size() >= 2 && c[0] == 'E' && c[1] < 'A') send = false;
    }
    if (send && ProcessorHas(p, HostRule::SkipsReference) && f.at == g.RoleFieldIndexC)
        send = false;
    if (send) {
        if (KindAt(g, f.at) == 9 && StrIsBlank(a.FieldText))
            a.FieldText = g.FieldLabels[static_cast<std::size_t>(f.at)];
        SetFieldPrefix(g, s, f.at);
        if (p == 'P' && a.MessageText.empty()) a.MessageText = " ";
        if (f.at == g.AccountFieldIndex && s.duplicateOverride != 0 &&
            StrLeft(a.FieldText, 1) == "F")
            a.FieldText.erase(0, 1);
        a.MessageComplete = 0;
        f.width = WidthAt(g, f.at);

        bool toTail = false;
        if (credit && g.FormKind == 5 && p == 'u') {
            a.FieldText = kFsText + FieldAt(g, g.FormFieldTotal) + kFsText +
                          FieldAt(g, g.AccountFieldIndex) + kFsText + kFsText;
            a.FieldCursor = g.FormFieldTotal;
            toTail = true;
        } else if (credit && p == 'e') {
            std::int32_t kind = KindAt(g, f.at), width = f.width;
            Str code(f.code);
            PlaceFixedRecordField(a.FieldCursor, kind, width, g.SettlementHeaderText,
                                  g.ExtensionValue6, a.MessageText, code, a.FieldText);
            send = false;
        } else if (credit && p == 'R' && f.at == g.AccountFieldIndex) {
            ++a.FieldCursor;
            toTail = true;
        }
        if (send) {
            Field rule = toTail ? Field::Tail : FieldRules(f);
            if (rule == Field::Builder) {
                BuildProcessorField(a);
                // Nothing cut to a width is ever sent.
                if (g.FieldOverflowMark != 0) return false;
                rule = a.MessageComplete != 0 ? Field::Skip : Field::Tail;
            }
            send = rule == Field::Tail &&
                   (!ProcessorHas(p, HostRule::TailRules) || CommonTail(f));
        }
    }
    if (send) {
        Append(a.MessageText, a.FieldPrefix);
        a.MessageText += a.FieldText;
    }
    return true;
}

}  // namespace

bool AddressFieldForm(EngineGlobals& g, HostMessageModuleState& s) {
    ProcessorFieldArgs& a = s.a;
    const char p = s.processor;
    const std::int32_t at = a.FieldCursor;
    const bool zip = at == g.RoleFieldIndexA;
    const std::int32_t street = g.RoleFieldIndexB;
    switch (p) {
        case 'C':
            if (zip) {
                a.FieldText = "V1 " + a.FieldText + (street >= 0 && street < at ? a.AvsStreet : "");
                a.FieldPrefix = kFsText;
            } else if (at > g.RoleFieldIndexA) {
                a.FieldPrefix.clear();
            } else {
                a.AvsStreet = a.FieldText;
                return false;
            }
            break;
        case 'i':
            if (!zip) a.FieldPrefix.clear();
            break;
        case 'T':
            if (!zip) return false;
            a.FieldText = "A" + Str(60, ' ');
            StrMidAssign(a.FieldText, 18, std::min(StrLen(a.AvsStreet), 44), a.AvsStreet);
            StrMidAssign(a.FieldText, 53, std::min(StrLen(a.AvsZip), 9), a.AvsZip);
            break;
        case '4':
        case 'u':
            if (zip) {
                a.FieldText = Padded(a.FieldText + Str(9, '0'), 9);
                if (p == 'u' && g.PurchaseCardMode == 0 && g.IndustryMailOrder == 0)
                    a.FieldText = Str(4, kFs) + a.FieldText;
            } else if (p == '4') {
                a.FieldText = StrLeft(a.FieldText, 20);
                a.FieldPrefix.clear();
            }
            break;
        case 'b':
        case 'N':
            a.FieldPrefix = "#";
            break;
        case 'I':
            a.FieldText = (zip ? "j" : "k") + a.FieldText;
            break;
        default:
            break;
    }
    return true;
}

bool MessageBody(EngineGlobals& g, HostMessageModuleState& s, bool resume) {
    ProcessorFieldArgs& a = s.a;
    const char p = s.processor;
    const bool credit = g.FormKindC != 0, debit = g.FormKindD != 0, check = g.FormKindG != 0;
    // Resumed, the loop goes on from the cursor with the message, end and composer step it had.
    if (!resume) {
        const bool leaveOut = (check && ProcessorHas(p, HostRule::NoCodeCheck)) ||
                              (debit && ProcessorHas(p, HostRule::NoCodeDebit)) ||
                              (credit && ProcessorHas(p, HostRule::NoCodeCredit)) ||
                              (StrIsBlank(a.FieldText) && p != 'C');
        if (!leaveOut) {
            a.MessageText.clear();  // the message keeps its room
            Append(a.MessageText, a.FieldPrefix);
            a.MessageText += a.FieldText;
        }
        s.loopLastField = g.FormFieldTotal;
        if (g.FormKind == 7 || g.FormKind == 8) {
            const std::int32_t old = g.RoleFieldIndexC;
            g.RoleFieldIndexC = CodeListIndex("APV");
            if (g.RoleFieldIndexC < 0 && old == s.loopLastField - 1) --s.loopLastField;
        }
        if (p == 'x' && g.FormKind == 5) return true;
        s.composerStep = 0;
    }
    const std::int32_t last = s.loopLastField;
    const Txn txn = TxnOf(g.WorkString);
    // The special codes rule every field of the message.
    const bool direct = s.writeFieldsDirectly &&
                        !(txn == Txn::Ct || (p == 'Q' && txn == Txn::CrCsCu) || txn == Txn::SbSo);
    // Where the text of a field written straight into the message starts: the field text is
    // taken from there when the loop ends with that field (npos: the field text stands).
    std::size_t writtenAt = Str::npos;
    // Taken again after a field the rules took: only they call out of the loop.
    std::uint32_t ruled = 0;
    bool ruledTaken = false;

    while (a.FieldCursor < last) {
        const std::int32_t at = a.FieldCursor;
        if (direct) {
            if (!ruledTaken) {
                ruled = RuledRoleFields(g, p, credit, debit, check);
                ruledTaken = true;
            }
            const Direct form = DirectFormOf(g, s, p, check, ruled, at, CodeAt(g, at));
            if (form != Direct::Rules && SentDirect(g, s, form, credit, at, writtenAt)) {
                if (!NextField(g, s, last)) break;
                continue;
            }
        }
        writtenAt = Str::npos;
        ruledTaken = false;
        if (!RuledField(g, s, txn, at)) return false;
        if (!NextField(g, s, last)) break;
    }
    if (writtenAt != Str::npos) {
        // Two texts: an append, which need not allow for the one being part of the other.
        a.FieldText.clear();
        a.FieldText.append(a.MessageText, writtenAt);
    }
    return true;
}

}  // namespace zov
