#include "hostmsg/stored_answer_walk.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <array>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "config/account_check.h"
#include "config/entry_form.h"
#include "hostmsg/capture_check.h"
#include "hostmsg/processor_p.h"
#include "hostmsg/reply_interpret.h"
#include "record/amounts_dates.h"
#include "record/field_values.h"
#include "record/record_line.h"
#include "record/status.h"
#include "runtime/numbered_files.h"
#include "runtime/str_runtime.h"

namespace zov {

struct StoredAnswerWalkState {
    std::int32_t file = 0;
    Str pending, held;
    Str line;  // the record being read ahead, kept for its room
    Str account;             // the copy of the record's account that the check may rewrite
    Str code;                // the record's code while its form is set up
    bool skip = false;
    bool openedByStep = false;
    // Each record is set up twice (read ahead, then handed out) and a batch holds few codes: the
    // form of a code is built once a walk.
    EntryFormMemo form;
    // The held record's answer is interpreted again right after the next record's.
    ReplyInterpretMemo reply;
    // The amounts and host code of the records read ahead in this call, left for its end (see
    // Accepted), in the order they were read; count of them in use.
    struct Owed {
        bool amountField = false, vat = false, thirdField = false;
        Str amount, vatAmount, third;  // the field texts the cents are taken from
        std::int32_t slot = 0;
        Str code;
    };
    std::vector<Owed> owed;
    std::size_t owedCount = 0;
    bool defer = true;
    bool formAfterCheck = true;  // see StoredAnswerWalkSetsFormsAfterChecks
    // The place of the VAT field in the code list vatList (kept while records of one form follow).
    bool vatKnown = false;
    Str vatList;
    std::int32_t vatIndex = -1;
    std::uint64_t vatForm = 0;  // the form memo id it was found for, whose code list it names
    // The host codes the code tables gave (each record is looked up at least once, and a batch
    // holds few codes): kept while the tables' count stays where it was.
    struct HostCode {
        bool used = false, named = false;
        std::uint64_t tables = 0;
        std::int32_t slot = 0, pair = 0;
        Str code, hostCode;
    };
    std::array<HostCode, 4> hostCodes;
    std::size_t nextHostCode = 0;
    // What the reads of the line read ahead, of the pending line and of the held one left for a
    // read of the same bytes (see ReadJoinedRecord): the held line is read again.
    std::uint64_t lineCut = 0, pendingCut = 0, heldCut = 0;
    bool reuseCuts = true;  // see StoredAnswerWalkReusesCuts
    // What the card check and the answer's interpretation of a record read ahead found, kept for
    // the same record handed out in the next call (see Accepted): two rooms, one for the record
    // pending, one for the record held; -1 for none.
    struct HeldCheck {
        // The form the record's read set up (its memo's id), and what else the check reads that
        // its line does not bring.
        std::uint64_t form = 0, tables = 0, settings = 0;
        // What the check wrote.
        Str normalized, typeName, typeCode, letter;
        // The interpretation's answer, as the memo entry that gave it holds it while its stamp
        // stands.
        const ReplyInterpretMemo::Entry* answer = nullptr;
        std::uint64_t answerStamp = 0;
        std::int32_t fPrefix = 0, length = 0, digitOk = 0, slot = 0, purchase = 0, range = 0,
                     processor = 0;
        // The processor before the check, which stands when the card's slot names none.
        bool slotProcessor = false;
        std::int32_t processorBefore = 0;
    };
    std::array<HeldCheck, 2> checks;
    std::int32_t pendingCheck = -1, heldCheck = -1;
    std::uint64_t lineForm = 0;  // the form memo's id after the line's read (0: no memo form)
    // The scalar settings the checks read (CheckSettings), taken at the start of a call (nothing
    // the walk runs writes them), and a count stepped whenever a call finds them changed; 0
    // while a separator is one CheckSettings cannot tell apart.
    std::array<std::int32_t, 11> settings{};
    std::uint64_t settingsCount = 0, settingsSeen = 1;
    bool reuseChecks = true;     // see StoredAnswerWalkReusesChecks
};

namespace {

constexpr std::int32_t kLongestLine = 65536;

StoredAnswerWalkState& State() {
    auto& module = G().StoredAnswerWalkModule;
    if (!module) module = std::make_shared<StoredAnswerWalkState>();
    return *module;
}

Str WalkFileName() {
    const EngineGlobals& g = G();
    return g.StoredAnswerFile.empty() ? g.DataFileBase + "G" + g.PointZeros : g.StoredAnswerFile;
}

// One line onto the end of line, without its line end: a record's two lines are read into one
// text. The comma put between them keeps the second's strip off the first.
bool ReadLineOnto(std::int32_t file, Str& line) {
    std::FILE* stream = FileStream(file);
    if (!stream || FileReadLineOnto(line, kLongestLine, stream) == 0) return false;
    StrStripEol(line);
    return true;
}

// Parses the record line into the current record and sets up its request type. A line no
// longer needed (take) is handed over rather than copied. afterCheck: the walk's last form call
// was the record read just before, followed by nothing but its checks. cut: what a read of the
// same bytes left, and takes what this one leaves.
void Parse(StoredAnswerWalkState& w, Str& recordLine, std::uint64_t& cut, bool take = false,
           bool afterCheck = false) {
    EngineGlobals& g = G();
    if (take)
        g.WorkString.swap(recordLine);
    else
        g.WorkString = recordLine;
    if (!w.reuseCuts) cut = 0;
    ReadJoinedRecord(cut);
    g.FormKindC = -1;
    StrAssign(w.code, g.WorkString);  // kept in room of its own, from record to record
    const std::int32_t keyboard = g.EntryScreenFlag;
    g.EntryScreenFlag = 0;
    if (afterCheck)
        EntryFormRunByCodeAfterCheck(w.form);
    else
        EntryFormRunByCode(w.form);
    g.EntryScreenFlag = keyboard;
    if (w.form.recordChanged) StrAssign(g.WorkString, w.code);  // else the code stands
    w.lineForm = w.form.held ? w.form.id : 0;
}

bool IsPRecord(const EngineGlobals& g) { return !g.WorkString.empty() && g.WorkString[0] == 'P'; }

// Asked for every record read: the letters are tested in line, not searched for.
char StatusLetter(const EngineGlobals& g) {
    const Str& status = g.ExtensionValue4;
    const char c = status.empty() ? 'A' : status[0];
    return c == 'R' || c == 'D' || c == 'C' || c == 'V' ? c : 'A';
}

struct Outputs {
    Str& status;
    std::int32_t& resultClass;
    Str& answerText;
    std::int32_t voidAllowance, groupOneAllowance;
    Str& ps2000;
    Str& amount;
    Str& secondAmount;
    Str& cardNumber;
    std::int32_t codeTable;
    StoredAnswerWalkState& walk;
    EngineGlobals& g;    // G() of the call
    bool plain = false;  // MayOwe: no message routine of processors P and Q is reached
};

// The cents of a field into a kept text (empty without the field).
void FieldCentsInto(const EngineGlobals& g, std::int32_t index, Str& out) {
    if (index >= 0 && index <= 20)
        AmountToCentsInto(g.FieldValueArray[static_cast<std::size_t>(index)], out);
    else
        out.clear();
}

// CodeListIndex of the VAT codes, which reads nothing but the form's code list.
[[gnu::noinline]] std::int32_t VatIndexOfList(StoredAnswerWalkState& w) {
    const Str& list = G().FieldCodeList;
    if (!w.vatKnown || w.vatList != list) {
        static const Str vatCodes = "VATVTT";
        w.vatIndex = CodeListIndex(vatCodes);
        w.vatList.assign(list);
        w.vatKnown = true;
    }
    w.vatForm = w.lineForm;
    return w.vatIndex;
}

// Asked twice a record: the form's own place taken in line.
[[gnu::always_inline]] inline std::int32_t VatIndex(StoredAnswerWalkState& w) {
    return w.vatForm != 0 && w.vatForm == w.lineForm ? w.vatIndex : VatIndexOfList(w);
}

const Str kZeroAmount = "0";

// What the checks of the record in hand put into the amounts and HostTxnCode.
void TakeAmounts(Outputs& out) {
    const EngineGlobals& g = out.g;
    FieldCentsInto(g, g.AmountFieldIndex, out.amount);
    if (g.OptionsField11Value == 0) {
        const std::int32_t vat = VatIndex(out.walk);
        if (vat >= 0)
            out.amount = StrSumInt(out.amount, AmountToCents(FieldAtIndex(vat, kZeroAmount)));
    }
    if (g.ThirdAmountFieldIndex == -1)
        out.secondAmount.clear();
    else
        FieldCentsInto(g, g.ThirdAmountFieldIndex, out.secondAmount);
}

// Transaction codes are mostly two characters: compared in line, not through the library.
[[gnu::always_inline]] inline bool SameCode(const Str& a, const Str& b) {
    const std::size_t n = a.size();
    if (n != b.size()) return false;
    const char *p = a.data(), *q = b.data();
    if (n <= 2) return n == 0 || (p[0] == q[0] && p[n - 1] == q[n - 1]);
    return std::memcmp(p, q, n) == 0;
}

// The host code of the code in WorkString for the slot; true when it named one (and
// HostTxnCode took it). The lookup reads nothing but the code tables and WorkString.
[[gnu::noinline]] bool LookUpHostCode(StoredAnswerWalkState& w, std::int32_t slot,
                                      std::int32_t pair) {
    EngineGlobals& g = G();
    StoredAnswerWalkState::HostCode& k = w.hostCodes[w.nextHostCode];
    w.nextHostCode = (w.nextHostCode + 1) % w.hostCodes.size();
    k.used = true;
    k.tables = g.WalkTablesCount;
    k.slot = slot;
    k.pair = pair;
    k.code.assign(g.WorkString);
    const Str hostCode = CodeValueLookup(slot, pair);
    const std::size_t first = hostCode.find('~');
    k.named = first != Str::npos;
    if (!k.named) return false;
    const std::size_t second = hostCode.find('~', first + 1);
    k.hostCode.assign(hostCode, first + 1, second == Str::npos ? Str::npos : second - first - 1);
    g.HostTxnCode.assign(k.hostCode);
    return true;
}

// Asked for every record: a code the ring holds is taken in line.
[[gnu::always_inline]] inline bool TakeHostCode(EngineGlobals& g, StoredAnswerWalkState& w,
                                                std::int32_t slot, std::int32_t codeTable) {
    const std::int32_t pair = codeTable != 0 ? 1 : 0;
    for (const StoredAnswerWalkState::HostCode& k : w.hostCodes) {
        if (k.used && k.tables == g.WalkTablesCount && k.slot == slot && k.pair == pair &&
            SameCode(k.code, g.WorkString)) {
            if (k.named) g.HostTxnCode.assign(k.hostCode);
            return k.named;
        }
    }
    return LookUpHostCode(w, slot, pair);
}

// The amounts and host code of the record in hand left for later: what they are read from is
// kept (the configuration they also read stays as it is until the walk returns).
void Owe(const EngineGlobals& g, StoredAnswerWalkState& w) {
    if (w.owedCount == w.owed.size()) w.owed.emplace_back();
    StoredAnswerWalkState::Owed& o = w.owed[w.owedCount++];
    auto field = [&g](std::int32_t index, Str& text) {
        if (index < 0 || index > 20) return false;
        StrAssign(text, g.FieldValueArray[static_cast<std::size_t>(index)]);
        return true;
    };
    o.amountField = field(g.AmountFieldIndex, o.amount);
    o.vat = false;
    if (g.OptionsField11Value == 0) {
        const std::int32_t vat = VatIndex(w);
        if (vat >= 0) {
            o.vat = true;
            o.vatAmount = FieldAtIndex(vat, kZeroAmount);
        }
    }
    o.thirdField = g.ThirdAmountFieldIndex != -1 && field(g.ThirdAmountFieldIndex, o.third);
    o.slot = g.CardTypeSlot;
    StrAssign(o.code, g.WorkString);
}

// What the owed records would have left, had their checks run whole where they were read: the
// last one's amounts unless later checks set them (amountsTaken), and the last host code any of
// them named unless later checks set it (hostCodeTaken). heldSlot/heldCode: the key of a later
// lookup that named no host code (a slot of -1 when there was none), whose answer the same key
// gives again.
[[gnu::noinline]] void PayOwedWhole(Outputs& out, bool amountsTaken, bool hostCodeTaken,
                                    std::int32_t heldSlot, const Str* heldCode) {
    StoredAnswerWalkState& w = out.walk;
    const std::size_t count = w.owedCount;
    w.owedCount = 0;
    if (!amountsTaken) {
        const StoredAnswerWalkState::Owed& o = w.owed[count - 1];
        if (o.amountField)
            AmountToCentsInto(o.amount, out.amount);
        else
            out.amount.clear();
        if (o.vat) out.amount = StrSumInt(out.amount, AmountToCents(o.vatAmount));
        if (o.thirdField)
            AmountToCentsInto(o.third, out.secondAmount);
        else
            out.secondAmount.clear();
    }
    if (hostCodeTaken) return;
    EngineGlobals& g = out.g;
    for (std::size_t i = count; i-- > 0;) {
        const StoredAnswerWalkState::Owed& o = w.owed[i];
        if (heldCode != nullptr && o.slot == heldSlot && SameCode(o.code, *heldCode)) continue;
        // The lookup reads the code from WorkString, which keeps its own value.
        g.WorkString.swap(w.owed[i].code);
        const bool named = TakeHostCode(g, w, o.slot, out.codeTable);
        g.WorkString.swap(w.owed[i].code);
        if (named) return;
    }
}

// Twice a call, mostly with nothing owed, or with one record of the held record's code and slot
// owed after the held record took its amounts: those are settled in line.
[[gnu::always_inline]] inline void PayOwed(Outputs& out, bool amountsTaken, bool hostCodeTaken,
                                           std::int32_t heldSlot, const Str* heldCode) {
    StoredAnswerWalkState& w = out.walk;
    if (w.owedCount == 0) return;
    if (amountsTaken &&
        (hostCodeTaken || (w.owedCount == 1 && heldCode != nullptr && w.owed[0].slot == heldSlot &&
                           SameCode(w.owed[0].code, *heldCode)))) {
        w.owedCount = 0;
        return;
    }
    PayOwedWhole(out, amountsTaken, hostCodeTaken, heldSlot, heldCode);
}

// Asked at every call: the twelve slots are tested together, four at a time.
[[gnu::always_inline]] inline bool AnySlotNamesPOrQ(const std::array<std::int32_t, 12>& letters) {
#if defined(__SSE2__)
    const __m128i p = _mm_set1_epi32('P'), q = _mm_set1_epi32('Q');
    __m128i any = _mm_setzero_si128();
    for (std::size_t i = 0; i < letters.size(); i += 4) {
        const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&letters[i]));
        any = _mm_or_si128(any, _mm_or_si128(_mm_cmpeq_epi32(four, p), _mm_cmpeq_epi32(four, q)));
    }
    return _mm_movemask_epi8(any) != 0;
#else
    bool any = false;
    for (const std::int32_t letter : letters) any |= (letter == 'P') | (letter == 'Q');
    return any;
#endif
}

// Whether the records read ahead in this call may leave their amounts and host code for its end.
// What those read (the separators, the code tables) is stored only by loading the configuration
// and by the message routines of processors P and Q (a processor code the walk takes from
// AuthProcessorLetters), which also the account check of a gas merchant of processor Q reaches.
// The amounts must be set last only in texts of their own.
bool MayOwe(const Outputs& out) {
    const EngineGlobals& g = out.g;
    const auto open = [](std::int32_t letter) { return letter == 'P' || letter == 'Q'; };
    if (open(g.CurrentProcessorCode) || (g.IndustryGasKind != 0 && g.ProcessorLetter1 == 'Q'))
        return false;
    if (AnySlotNamesPOrQ(g.AuthProcessorLetters)) return false;
    const auto apart = [&out](const Str& t) {
        return &t != &out.status && &t != &out.answerText && &t != &out.ps2000 &&
               &t != &out.cardNumber;
    };
    return &out.amount != &out.secondAmount && apart(out.amount) && apart(out.secondAmount);
}

using HeldCheck = StoredAnswerWalkState::HeldCheck;

// A separator text of one character or none as a number; -1 for a longer one.
std::int32_t ShortText(const Str& t) {
    return t.size() > 1 ? -1 : t.empty() ? 256 : static_cast<unsigned char>(t[0]);
}

// What the card check and the interpretation read besides the record and its form (which the
// same line and the same form memo give again), the processor before the check and the tables
// and messages (WalkTablesCount).
[[gnu::always_inline]] inline std::array<std::int32_t, 11> CheckSettings(const EngineGlobals& g) {
    return {g.IndustryGasKind,   g.ProcessorLetter1, g.HoldRecordsOption,      g.PurchaseCardLevel3,
            g.OptionWFlag,       g.IndustryFoodOrBar, g.DeviceType,            g.TrainingMode,
            g.BatchRequest,      ShortText(g.SpaceText), ShortText(g.ColonText)};
}

// Whether the check kept for the held record holds for it now: its read set up the same form
// memo's form as its read ahead did, and nothing else the check reads has changed.
bool HeldCheckHolds(const Outputs& out) {
    const StoredAnswerWalkState& w = out.walk;
    if (w.heldCheck < 0 || !out.plain || !StatusLineSilent()) return false;
    const HeldCheck& c = w.checks[static_cast<std::size_t>(w.heldCheck)];
    const EngineGlobals& g = out.g;
    return c.form == w.lineForm && c.tables == g.WalkTablesCount &&
           c.answer->stamp == c.answerStamp &&
           (c.slotProcessor || c.processorBefore == g.CurrentProcessorCode) &&
           c.settings == w.settingsCount;
}

// The card check's and the interpretation's outputs, kept for the record's next check.
[[gnu::flatten]] void KeepCheck(HeldCheck& c, const Outputs& out) {
    const EngineGlobals& g = out.g;
    StrAssign(c.typeName, g.CardTypeName);
    StrAssign(c.typeCode, g.CardTypeCode);
    c.purchase = g.PurchaseCardMatch;
    c.fPrefix = g.AccountFPrefix;
    c.length = g.AccountLength;
    StrAssign(c.normalized, g.NormalizedAccount);
    c.digitOk = g.CheckDigitOk;
    c.slot = g.CardTypeSlot;
    StrAssign(c.letter, g.ProcessorLetter);
    c.range = g.CardRangeFlag;
    c.processor = g.CurrentProcessorCode;
    c.answer = out.walk.reply.last;
    c.answerStamp = c.answer->stamp;
}

// What the card check kept for the held record wrote, and the processor it led to.
[[gnu::flatten]] void TakeCheck(const HeldCheck& c, Outputs& out) {
    EngineGlobals& g = out.g;
    StrAssign(g.CardTypeName, c.typeName);
    StrAssign(g.CardTypeCode, c.typeCode);
    g.PurchaseCardMatch = c.purchase;
    g.AccountFPrefix = c.fPrefix;
    g.AccountLength = c.length;
    StrAssign(g.NormalizedAccount, c.normalized);
    g.CheckDigitOk = c.digitOk;
    g.CardTypeSlot = c.slot;
    StrAssign(g.ProcessorLetter, c.letter);
    g.CardRangeFlag = c.range;
    StrAssign(out.cardNumber, c.normalized);
    g.CurrentProcessorCode = c.processor;
}

// The checks of a record that is not a "P" record; true when it is to be settled. A record
// read ahead (owe) leaves its amounts and host code for later when they do not decide: the held
// record's checks set them again before the walk returns, or PayOwed works them out.
// keep: the room the card check and the interpretation of a record read ahead are kept in, when
// they read nothing but the record, its form and what HeldCheckHolds compares; the held record
// takes them from there when they still hold (reuse).
bool Accepted(Outputs& out, bool owe = false, HeldCheck* keep = nullptr, bool reuse = false) {
    EngineGlobals& g = out.g;
    const char s = StatusLetter(g);
    if (out.status.size() == 1)  // the last record's letter, in its room
        out.status[0] = s;
    else
        out.status.assign(1, s);
    const char b = static_cast<char>(g.BatchProcessorCode);
    const std::int32_t group = g.FormKind;
    const Str& code = g.WorkString;
    if (((b == 'h' || b == 'L' || b == 'n' || b == 'f') && (s == 'V' || code == "C7")) ||
        s == 'R' || s == 'D' || group == 0 || group == 6)
        return false;
    if ((group == 2 || group == 7) && (g.ArchiveCaSwitch == 0 || g.IndustryFoodOrBar == 0))
        return false;
    if ((s != 'V' && out.groupOneAllowance == 0 && b == 'r' && group == 1) ||
        (group == 5 && b != 'k'))
        return false;
    if (g.AccountFieldIndex == -1) {
        if (g.FormKindD == 0) return false;
        g.AccountFieldIndex = g.FormFieldTotal + 1;  // a debit entry keeps its account there
    }
    const HeldCheck* held = nullptr;
    if (reuse && g.AccountFieldIndex >= 0 && g.AccountFieldIndex <= 20 && HeldCheckHolds(out))
        held = &out.walk.checks[static_cast<std::size_t>(out.walk.heldCheck)];
    if (held != nullptr) {
        TakeCheck(*held, out);  // the processor's capture rule passed it
    } else {
        // Kept only for an account the check works on in memory, with nothing shown.
        if (keep != nullptr) keep->form = out.plain && StatusLineSilent() ? out.walk.lineForm : 0;
        bool inMemory = false;
        if (g.AccountFieldIndex >= 0 && g.AccountFieldIndex <= 20) {
            Str& account = out.walk.account;  // its room kept from record to record
            StrAssign(account, g.FieldValueArray[static_cast<std::size_t>(g.AccountFieldIndex)]);
            if (keep != nullptr && keep->form != 0 && !account.empty()) {
                keep->tables = g.WalkTablesCount;
                keep->settings = out.walk.settingsCount;
                keep->processorBefore = g.CurrentProcessorCode;
                AccountNumberCheck(account, inMemory);
                if (keep->settings == 0) inMemory = false;
            } else {
                AccountNumberCheck(account);
            }
        }
        if (keep != nullptr && !inMemory) keep->form = 0;
        StrAssign(out.cardNumber, g.NormalizedAccount);
        const bool slotProcessor =
            g.CardTypeSlot >= 0 && g.CardTypeSlot < 12 &&
            g.AuthProcessorLetters[static_cast<std::size_t>(g.CardTypeSlot)] != 0;
        if (slotProcessor)
            g.CurrentProcessorCode =
                g.AuthProcessorLetters[static_cast<std::size_t>(g.CardTypeSlot)];
        if (keep != nullptr) keep->slotProcessor = slotProcessor;
        std::int32_t uncaptured = 0;
        ReplyNotCaptured(uncaptured);
        if (uncaptured != 0) return false;
    }
    // A group-8 record's amounts decide; a record that is no group-8 one owes them.
    if (owe && group != 8) {
        Owe(g, out.walk);
    } else {
        TakeAmounts(out);
        const bool named = TakeHostCode(g, out.walk, g.CardTypeSlot, out.codeTable);
        PayOwed(out, true, named, g.CardTypeSlot, &g.WorkString);  // those read before it
    }
    if (held != nullptr) {
        StrAssign(out.answerText, held->answer->replyText);
        StrAssign(out.ps2000, held->answer->extraData);
        out.resultClass = held->answer->resultClass;
    } else {
        out.resultClass = -2;
        if (&out.ps2000 != &out.answerText) {
            // Straight into the caller's text, whose room serves from record to record.
            out.ps2000.clear();
            InterpretHostResponse(out.answerText, out.resultClass, out.ps2000, out.walk.reply,
                                  out.walk.settingsCount);
        } else {
            Str extra;
            InterpretHostResponse(out.answerText, out.resultClass, extra, out.walk.reply,
                                  out.walk.settingsCount);
            out.ps2000 = std::move(extra);
        }
        if (keep != nullptr && keep->form != 0) {
            // Kept when the interpretation's memo gave the answer (what it reads is what the
            // memo keys on; its entry holds the answer) into texts of their own.
            if (out.walk.reply.last == nullptr || &out.ps2000 == &out.answerText ||
                &out.cardNumber == &out.answerText || &out.cardNumber == &out.ps2000 ||
                &out.status == &out.answerText || &out.status == &out.ps2000 ||
                &out.status == &out.cardNumber) {
                keep->form = 0;
            } else {
                KeepCheck(*keep, out);
            }
        }
    }
    if (out.resultClass == 0) return false;
    if (s == 'V') return b == 'k' || (out.voidAllowance != 0 && b == 'r' && group == 1);
    return !(group == 8 && StrValInt(out.amount) == 0 && StrValInt(out.secondAmount) == 0);
}

}  // namespace

void StoredAnswerWalk(std::int32_t& mode, Str& firstItem, std::int32_t& /*requestType*/,
                      std::int32_t& endFlag, Str& status, std::int32_t& pFlag,
                      std::int32_t& resultClass, Str& answerText, std::int32_t& voidAllowance,
                      Str& ps2000, Str& amount, Str& secondAmount, Str& cardNumber,
                      std::int32_t& codeTable, std::int32_t& groupOneAllowance) {
    EngineGlobals& g = G();
    StoredAnswerWalkState& w = State();
    if (mode == kWalkOpen) {
        w.pending.clear();
        w.held.clear();
        w.skip = false;
        w.form = EntryFormMemo();
        w.reply = ReplyInterpretMemo();
        w.owedCount = 0;
        w.vatKnown = false;
        w.vatForm = 0;
        w.hostCodes = {};  // a new walk looks its codes up afresh
        w.lineCut = w.pendingCut = w.heldCut = 0;
        w.pendingCheck = w.heldCheck = -1;
        g.WorkString.clear();
        g.ExtensionValue3.clear();
        g.ExtensionValue3Length = 0;
        if (w.file != 0) FileClose(w.file);
        Str name = WalkFileName();
        std::int32_t open = kOpenRead, status0 = 0;
        w.file = 0;
        FileOpen(name, open, w.file, status0);
        if (status0 != 0) {
            w.file = 0;
            mode = kWalkFailed;
            return;
        }
        std::int32_t item = 1;
        firstItem.clear();
        if (FileEof(w.file) == 0) FileReadItem(w.file, firstItem, item);
        if (firstItem.size() >= 2 && firstItem.front() == '"' && firstItem.back() == '"')
            firstItem = firstItem.substr(1, firstItem.size() - 2);
        return;
    }
    if (mode == kWalkClose) {
        if (w.file != 0) FileClose(w.file);
        w.file = 0;
        return;
    }
    Outputs out{status,
                resultClass,
                answerText,
                voidAllowance,
                groupOneAllowance,
                ps2000,
                amount,
                secondAmount,
                cardNumber,
                codeTable,
                w,
                g};
    // Without the message routines of processors P and Q, a record's checks write nothing of its
    // form but the slot, the processor letter and the account's place.
    const bool plain = MayOwe(out);
    out.plain = plain;
    if (const auto settings = CheckSettings(g); settings != w.settings) {
        w.settings = settings;
        ++w.settingsSeen;
    }
    // Longer separators than CheckSettings tells apart.
    w.settingsCount = w.settings[10] < 0 || w.settings[11] < 0 ? 0 : w.settingsSeen;
    const bool owe = w.defer && plain;
    bool afterCheck = false;  // the last form set up was a record's read ahead, then its checks
    for (;;) {
        w.held.swap(w.pending);  // step 1
        w.pending.clear();
        w.heldCut = w.pendingCut;
        w.pendingCut = 0;
        w.heldCheck = w.pendingCheck;
        w.pendingCheck = -1;
        for (;;) {  // steps 2 to 5: the next record to hand out after the held one
            w.line.clear();
            if (w.file == 0 || !ReadLineOnto(w.file, w.line)) break;
            w.line.push_back(',');
            const std::size_t second = w.line.size();
            if (!ReadLineOnto(w.file, w.line) || w.line.size() == second) break;
            w.lineCut = 0;  // other bytes
            Parse(w, w.line, w.lineCut);
            afterCheck = plain && w.formAfterCheck;
            if (IsPRecord(g)) {
                if (w.skip) continue;
                w.pending.swap(w.line);
                w.pendingCut = w.lineCut;
                break;
            }
            const std::int32_t room = w.heldCheck == 0 ? 1 : 0;  // not the held record's
            HeldCheck* keep = w.reuseChecks ? &w.checks[static_cast<std::size_t>(room)] : nullptr;
            if (!Accepted(out, owe, keep)) {
                w.skip = true;
                continue;
            }
            w.skip = false;
            w.pending.swap(w.line);
            w.pendingCut = w.lineCut;
            w.pendingCheck = keep != nullptr && keep->form != 0 ? room : -1;
            break;
        }
        endFlag = w.pending.empty() ? -1 : 0;
        if (w.held.empty()) {
            if (!w.pending.empty()) continue;  // the first call: read one record ahead
            PayOwed(out, false, false, -1, nullptr);
            g.WorkString.clear();
            return;
        }
        Parse(w, w.held, w.heldCut, true, afterCheck);  // the held line is handed over
        pFlag = IsPRecord(g) ? -1 : 0;
        if (pFlag == 0) Accepted(out, false, nullptr, w.reuseChecks);
        PayOwed(out, false, false, -1, nullptr);  // when the held record's checks stopped early
        return;
    }
}

void StoredAnswerWalkDefersChecks(bool on) { State().defer = on; }

void StoredAnswerWalkSetsFormsAfterChecks(bool on) { State().formAfterCheck = on; }

void StoredAnswerWalkReusesCuts(bool on) { State().reuseCuts = on; }

void StoredAnswerWalkReusesChecks(bool on) { State().reuseChecks = on; }

void StoredAnswerStepOfWalk(std::int32_t mode) {
    StoredAnswerWalkState& w = State();
    std::int32_t walk = kWalkOpen, type = 0, end = 0, p = 0, cls = 0, voids = 0, table = 0,
                 groupOne = 0;
    Str first, status, answer, unused, amount, second, card;
    if (mode == kWalkNext) {
        if (w.file == 0) {
            StoredAnswerWalk(walk, first, type, end, status, p, cls, answer, voids, unused, amount,
                             second, card, table, groupOne);
            if (walk == kWalkFailed) return;
            w.openedByStep = true;
        }
        walk = kWalkNext;
        answer = G().ExtensionValue3;
        StoredAnswerWalk(walk, first, type, end, status, p, cls, answer, voids, unused, amount,
                         second, card, table, groupOne);
        return;
    }
    // Back to the start of the walk (closed again when the step opened it).
    if (w.file == 0) return;
    walk = w.openedByStep ? kWalkClose : kWalkOpen;
    w.openedByStep = false;
    StoredAnswerWalk(walk, first, type, end, status, p, cls, answer, voids, unused, amount, second,
                     card, table, groupOne);
}

namespace {

// Processor P's settlement header reads the stored answers through the walk's step.
[[maybe_unused]] const bool g_stepInPlace = (SetStoredAnswerStep(StoredAnswerStepOfWalk), true);

}  // namespace

}  // namespace zov
