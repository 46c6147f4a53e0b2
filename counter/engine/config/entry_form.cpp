#include "config/entry_form.h"

#include <array>
#include <atomic>
#include <initializer_list>

#include "config/code_lookup.h"
#include "record/field_values.h"
#include "record/file_names.h"
#include "record/record_line.h"
#include "runtime/messages.h"
#include "runtime/numbered_files.h"
#include "runtime/screen.h"
#include "runtime/str_runtime.h"

namespace zov {
namespace {

constexpr std::int32_t kLengthBias = 80;  // a stored minimum length is the length plus 80
constexpr std::int32_t kTypeYesNo = 3;

Str Letter(std::int32_t code) { return code == 0 ? Str() : Str(1, static_cast<char>(code)); }

// In 64 bits, so that a length near the 32-bit limit plus its bias keeps its low byte.
Str CharOf(std::int64_t value) { return Str(1, static_cast<char>(value & 0xFF)); }

void LoadDefinitions() {
    auto& g = G();
    Str fileName = g.CardTypeFileName;
    for (;;) {
        std::int32_t mode = kReadReplace, status = 0;
        ReadScrambledRecord(fileName, mode, status);
        if (status != 0 || g.WorkString.size() != 3) break;
        Str text = g.WorkString + CharOf(FieldValInt(1)) +
                   CharOf(std::int64_t{FieldValInt(2)} + kLengthBias) + CharOf(FieldValInt(3)) +
                   g.FieldValueArray[0] + "|" + g.FieldValueArray[4];
        TextStoreByKey(text);
    }
    Str commit = "~";
    TextStoreByKey(commit);
    // The definitions may end before the file does; the reader must not stay on it.
    Str none, line;
    std::int32_t status = 0;
    FileReadNextLine(none, status, line);
}

// The role a field code plays: the 1-based place of its first occurrence in message 351 when
// that occurrence starts a place; 0 otherwise.
std::int32_t RolePlace(const Str& roleCodes, const Str& code) {
    const std::int32_t p = StrFind(roleCodes, code);
    if (p == 0 || (p - 1) % 4 != 0) return 0;
    return (p - 1) / 4 + 1;
}

bool PlaceIn(std::int32_t place, std::initializer_list<std::int32_t> places) {
    for (std::int32_t q : places)
        if (q == place) return true;
    return false;
}

void ResetRoles() {
    auto& g = G();
    for (std::int32_t* index :
         {&g.SecondAmountFieldIndex, &g.AmountFieldIndex, &g.ExpiryFieldIndex, &g.AccountFieldIndex,
          &g.ResponseFieldIndex, &g.RoleFieldIndexC, &g.ThirdAmountFieldIndex, &g.RoleFieldIndexB,
          &g.RoleFieldIndexA, &g.PromptFieldIndex, &g.TipFieldIndex, &g.CashBackFieldIndex})
        *index = -1;
}

// Settles the role of entry i and gives its editability.
std::int32_t SettleRole(std::int32_t i, const Str& code, std::int32_t type, std::int32_t editable,
                        const Str& roleCodes, const Str& txnCode) {
    auto& g = G();
    const std::int32_t place = RolePlace(roleCodes, code);
    auto first = [i](std::int32_t& index) {
        if (index == -1) index = i;
    };
    auto last = [i](std::int32_t& index) { index = i; };
    if (PlaceIn(place, {1, 2, 3, 14, 16, 19})) {
        first(g.SecondAmountFieldIndex);
        if (place == 1) first(g.TipFieldIndex);
        if (place == 3) first(g.CashBackFieldIndex);
    } else if (PlaceIn(place, {4, 22, 23, 24})) {
        last(g.AmountFieldIndex);
    } else if (PlaceIn(place, {5, 26})) {
        last(g.ExpiryFieldIndex);
    } else if (PlaceIn(place, {6, 7, 25})) {
        last(g.AccountFieldIndex);
    } else if (PlaceIn(place, {8, 20, 27})) {
        last(g.ResponseFieldIndex);
    } else if (PlaceIn(place, {9, 10})) {
        last(g.RoleFieldIndexC);
    } else if (place == 11) {
        last(g.ThirdAmountFieldIndex);
    } else if (PlaceIn(place, {12, 17, 18})) {
        first(g.RoleFieldIndexB);
        editable = g.MerchantField11Flag;
    } else if (PlaceIn(place, {13, 21})) {
        last(g.RoleFieldIndexA);
        editable = g.MerchantField11Flag;
    } else if (StrUpper(StrLeft(code, 2)) == "CM" && type != kTypeYesNo && editable != 0) {
        first(g.PromptFieldIndex);
        if (StrFindInText("CDG", StrLeft(txnCode, 1)) > 0 && !txnCode.empty() &&
            g.MerchantField7Mode == 0 && i <= 1)
            editable = 0;
    }
    return editable;
}

void DrawEntry(std::int32_t i, std::int32_t displayRow, const Str& fill) {
    auto& g = G();
    const Str& label = g.FieldLabels[static_cast<std::size_t>(i)];
    ScrPrintAt(label + ":" + fill, displayRow + 5, 29 - StrLen(label), g.ScreenColor3);
    const std::int32_t width = g.FieldMaxLengths[static_cast<std::size_t>(i)];
    const Str area =
        width < 1 ? Str()
                  : Str(static_cast<std::size_t>(width), static_cast<char>(g.ScreenFillChar2));
    ScrPrintAt(area, g.ScreenTopRow + displayRow + 5, g.ScreenLeftColumn + 31, g.ScreenColor1);
}

// The values and codes of a copy form, kept for its follow-up form.
struct CopyFormKeep {
    std::array<Str, kFormEntries> values, codes;
    std::int32_t count = 0;
};

// One pass of a build: the form of FormMenu and FormItem. keep is the copy form's when this is
// its follow-up.
void BuildPass(std::int32_t mode, const CopyFormKeep* keep) {
    auto& g = G();
    FormTablesChanged();
    for (std::size_t i = 0; i < kFormEntries; ++i) {
        g.FieldCodes[i][0].clear();
        g.FieldCodes[i][1].clear();
        g.FieldLabels[i].clear();
        g.FieldTypes[i] = g.FieldMinLengths[i] = g.FieldMaxLengths[i] = g.FieldEditable[i] =
            g.FieldRows[i] = 0;
    }
    const Str fill = CharOf(g.ScreenFillChar1);
    // No form (a code not configured): no entries, and the record keeps its code.
    const bool noForm = g.FormMenu == kNoForm;
    std::int32_t itemMode = 9999;
    const Str kind = noForm ? Str() : StrLeft(MenuItemText(itemMode, g.FormMenu, 0), 1);
    Str form = noForm ? Str() : MenuItemText(itemMode, g.FormMenu, g.FormItem);

    g.CopyFormFlag = g.FormKindD = g.FormKindG = g.FormKindC = g.FormKindE = 0;
    if (kind == "X" && StrMid(form, 3, 1) == "K") {
        g.CopyFormFlag = -1;
    } else if (kind == "D") {
        g.FormKindD = -1;
    } else if (kind == "G") {
        g.FormKindG = -1;
    } else if (kind == "C") {
        g.FormKindC = -1;
    } else if (kind == "E") {
        g.FormKindE = -1;
    }
    std::int32_t letter;
    if (g.FormKindG != 0 || g.CopyFormFlag != 0) {
        g.CardTypeSlot = 6;
        letter = g.ProcessorLetter3;
    } else if (g.FormKindD != 0) {
        g.CardTypeSlot = 5;
        letter = g.ProcessorLetter2;
    } else {
        g.CardTypeSlot = 4;
        letter = g.ProcessorLetter1;
    }
    g.ProcessorLetter = Letter(letter);

    std::int32_t displayRow = 0;
    g.FieldCount = 0;
    g.FormFieldTotal = 0;
    g.FieldCodeList.clear();
    const Str txnCode = StrMid(form, 3, 2);
    if (!noForm) g.WorkString = txnCode;
    g.FormKind = 0;
    for (std::int32_t k = 1; k <= 8 && g.FormKind == 0 && !txnCode.empty(); ++k)
        if (StrFind(MsgText(kMsgFormKindBase + k), txnCode) > 0) g.FormKind = k;
    g.FormLetter = StrCharCode(txnCode, 1);

    form = StrMidFrom(form, 6);
    const std::int32_t comma = StrFindText(form, ",");
    g.FormTitle = comma > 0 ? StrLeft(form, comma - 1) : form;
    std::int32_t p = comma > 0 ? comma + 1 : StrLen(form) + 1;
    ResetRoles();
    g.FirstEntryField = -1;
    const Str roleCodes = MsgText(kMsgRoleCodeList);

    // A form text of more entries than the tables hold keeps its first 21.
    while (p < StrLen(form) && g.FormFieldTotal < kFormEntries) {
        const std::int32_t i = g.FormFieldTotal;
        const auto row = static_cast<std::size_t>(i);
        Str code, label, mark;
        std::int32_t type, minLength, maxLength;
        if (StrMid(form, p, 1) != "'") {
            code = StrMid(form, p, 3);
            // Only a whole code is a key: a shorter text would be stored under itself.
            Str key = code;
            const Str definition = key.size() == 3 ? TextStoreByKey(key) : Str();
            type = StrCharCode(definition, 1);
            minLength = StrCharCode(definition, 2) - kLengthBias;
            maxLength = StrCharCode(definition, 3);
            const Str rest = StrMidFrom(definition, 4);
            const std::int32_t bar = StrFindText(rest, "|");
            label = bar > 0 ? StrLeft(rest, bar - 1) : Str();
            mark = bar > 0 ? StrMidFrom(rest, bar + 1) : rest;
            p += 4;
        } else {
            // A label without its closing apostrophe runs to the end of the form text.
            const std::int32_t close = StrFindFromText(p + 1, form, "'");
            label = close > 0 ? StrMid(form, p + 1, close - p - 1) : StrMidFrom(form, p + 1);
            code = "   ";
            type = kFieldTypeLabel;
            minLength = maxLength = StrLen(label);
            mark = "0";
            if (g.FieldValueArray[row].empty()) g.FieldValueArray[row] = label;
            p = close > 0 ? close + 2 : StrLen(form) + 1;
        }
        g.FieldCodes[row][0] = code;
        g.FieldCodes[row][1] = mark;
        g.FieldLabels[row] = label;
        g.FieldTypes[row] = type;
        g.FieldMinLengths[row] = minLength;
        g.FieldMaxLengths[row] = maxLength;
        g.FieldCodeList += code + "|";

        // A label's three blanks are no code: a follow-up label keeps its own text.
        const bool isField = StrLen(code) == 3 && code != "   ";
        if (keep && isField) {
            for (std::int32_t j = 0; j < keep->count; ++j) {
                const Str& kept = keep->codes[static_cast<std::size_t>(j)];
                const bool same = j < 2 ? kept == code : StrLeft(kept, 2) == StrLeft(code, 2);
                if (same) {
                    g.FieldValueArray[row] = keep->values[static_cast<std::size_t>(j)];
                    break;
                }
            }
        }

        std::int32_t editable = type != kFieldTypeLabel ? -1 : 0;
        if (isField) editable = SettleRole(i, code, type, editable, roleCodes, txnCode);
        g.FieldEditable[row] = editable;
        g.FieldRows[row] = displayRow;
        if (editable != 0) {
            if (g.FirstEntryField == -1) g.FirstEntryField = i;
            if (mode != 0) DrawEntry(i, displayRow, fill);
            ++displayRow;
            g.FieldCount = i + 1;
        }
        ++g.FormFieldTotal;
    }
    if (g.FirstEntryField == -1) g.FirstEntryField = 0;
    g.EntryStartField = g.FirstEntryField;
}

// The code is matched as a whole listed code (the G-group texts carry their "|"); a code that is
// not configured gets no form rather than the form of code row 0.
void ChooseByCode() {
    auto& g = G();
    Str code = g.WorkString;
    if (StrRight(code, 1) == "|") code.pop_back();
    const std::int32_t r = TxnCodePlace(code);
    if (r == 0) {
        g.FormMenu = g.FormItem = kNoForm;
        return;
    }
    g.FormMenu = IntTable100x2(1, r, 0);
    g.FormItem = IntTable100x2(1, r, 1);
}

}  // namespace

void FieldNormalise(Str& text) {
    const std::int32_t p = StrFindText(text, "~");
    if (p == 0 || StrMid(text, p + 5, 1) != "~") return;
    text = StrLeft(text, p - 1) + StrMidFrom(text, p + 6);
}

void EntryFormRun(std::int32_t& mode) {
    EntryFormTablesSettle();  // a build may leave entries of the form in force as they are
    auto& g = G();
    if (mode == kFormLoadDefinitions) {
        mode = 0;
        LoadDefinitions();
        mode = 0;
        return;
    }
    std::int32_t current = mode;
    if (current < -2) {
        current += 3;
        ChooseByCode();
    }
    BuildPass(current, nullptr);
    if (g.CopyFormFlag != 0) {
        CopyFormKeep keep;
        keep.count = g.FormFieldTotal;
        for (std::size_t j = 0; j < static_cast<std::size_t>(keep.count); ++j) {
            keep.values[j] = g.FieldValueArray[j];
            keep.codes[j] = g.FieldCodes[j][0];
        }
        for (auto& value : g.FieldValueArray) value.clear();
        g.ExtensionValue4.clear();
        const Str d = StrMid(g.WorkString, 2, 1);
        if (d == "3") {
            g.WorkString = g.Slot6TextD;
        } else if (d == "1") {
            g.WorkString.clear();
        } else {
            g.WorkString = g.Slot6TextB;
        }
        if (g.WorkString.empty()) g.WorkString = g.Slot6TextA;
        // The follow-up form is built once, without drawing, even when it is a copy form too.
        ChooseByCode();
        BuildPass(0, &keep);
    }
    mode = current;
}

namespace {

// The role indices in one order, for a memo to keep and put back; named one by one, as a table
// of their places made at every memo hit costs more than the copies.
template <typename G, typename Fn>
void EachRoleIndex(G& g, Fn&& each) {
    each(0, g.SecondAmountFieldIndex);
    each(1, g.AmountFieldIndex);
    each(2, g.ExpiryFieldIndex);
    each(3, g.AccountFieldIndex);
    each(4, g.ResponseFieldIndex);
    each(5, g.RoleFieldIndexC);
    each(6, g.ThirdAmountFieldIndex);
    each(7, g.RoleFieldIndexB);
    each(8, g.RoleFieldIndexA);
    each(9, g.PromptFieldIndex);
    each(10, g.TipFieldIndex);
    each(11, g.CashBackFieldIndex);
}

// Shared by every engine of the process: a step for one only makes the others copy again.
std::atomic<std::uint64_t>& FormTablesCount() {
    static std::atomic<std::uint64_t> count{0};
    return count;
}

// Most texts of a form are a few characters: compared in line, not through a library call.
bool SameText(const Str& a, const Str& b) {
    const std::size_t n = a.size();
    if (n != b.size()) return false;
    const char *p = a.data(), *q = b.data();
    if (n > 16) return Str::traits_type::compare(p, q, n) == 0;
    for (std::size_t i = 0; i < n; ++i)
        if (p[i] != q[i]) return false;
    return true;
}

// Between two forms most differing texts are entries one form lacks: those are emptied.
void PutText(Str& to, const Str& from) {
    if (from.empty())
        to.clear();
    else
        to = from;
}

// The memo's texts into the form's tables. Over the form of the memo its differences were taken
// from, only they are copied; otherwise every text is compared (most are empty in both forms),
// and those that differ are copied and, when the tables held a known memo's form, noted.
void TakeTexts(EntryFormMemo& m, EngineGlobals& g) {
    const std::uint64_t now = FormTablesCount().load();
    const std::uint64_t over =
        g.FormTablesHolder != 0 && g.FormTablesHolderStamp == now ? g.FormTablesHolder : 0;
    if (over != 0 && m.diffFrom == over) {
        for (std::size_t k = 0; k < m.diffCodeCount; ++k) {
            const std::size_t t = m.diffCodes[k];
            PutText(g.FieldCodes[t / 2][t % 2], m.codes[t / 2][t % 2]);
        }
        for (std::size_t k = 0; k < m.diffLabelCount; ++k)
            PutText(g.FieldLabels[m.diffLabels[k]], m.labels[m.diffLabels[k]]);
        return;
    }
    m.diffCodeCount = m.diffLabelCount = 0;
    for (std::size_t i = 0; i < static_cast<std::size_t>(kFormEntries); ++i) {
        for (std::size_t j = 0; j < 2; ++j)
            if (g.FieldCodes[i][j] != m.codes[i][j]) {
                g.FieldCodes[i][j] = m.codes[i][j];
                m.diffCodes[m.diffCodeCount++] = static_cast<std::uint8_t>(2 * i + j);
            }
        if (g.FieldLabels[i] != m.labels[i]) {
            g.FieldLabels[i] = m.labels[i];
            m.diffLabels[m.diffLabelCount++] = static_cast<std::uint8_t>(i);
        }
    }
    m.diffFrom = over;
}

// Every memo's build a new id, for the whole process.
std::uint64_t NewMemoId() {
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

void PutTables(EntryFormMemo& m, EngineGlobals& g) {
    TakeTexts(m, g);
    g.FieldTypes = m.types;
    g.FieldMinLengths = m.minLengths;
    g.FieldMaxLengths = m.maxLengths;
    g.FieldEditable = m.editable;
    g.FieldRows = m.rows;
    m.tables = FormTablesChanged();
    g.FormTablesHolder = m.id;
    g.FormTablesHolderStamp = m.tables;
}

bool MemoFits(const EntryFormMemo& m, const EngineGlobals& g) {
    return m.held && SameText(m.code, g.WorkString) && m.letters[0] == g.ProcessorLetter1 &&
           m.letters[1] == g.ProcessorLetter2 && m.letters[2] == g.ProcessorLetter3 &&
           m.field11Flag == g.MerchantField11Flag && m.field7Mode == g.MerchantField7Mode &&
           m.msgBytes == g.MsgUsedBytes && m.menuBytes == g.MenuUsedBytes &&
           m.keyedBytes == g.KeyedUsedBytes;
}

}  // namespace

void EntryFormTablesSettle() {
    auto& g = G();
    EntryFormMemo* const held = g.FormTablesHeld;
    if (held == nullptr) return;
    g.FormTablesHeld = nullptr;
    // A memo emptied since (a new pass) has no form to put in.
    if (!held->held) return;
    // Nothing wrote the tables while they were held: the holder and its stamp still tell.
    PutTables(*held, g);
}

namespace {

// Menus still loading store what a build reads: no memo then.
bool MemoUsable(const EngineGlobals& g) { return g.MenuBlock != 0 && g.MenuLoadEnded != 0; }

// The labels of empty values and the form's own code are all a memo's form puts in the record.
// Only for a memo that fits: WorkString is then the memo's code, its form's code when the two
// are the same.
[[gnu::always_inline]] inline void FillLabels(EntryFormMemo& m, EngineGlobals& g) {
    for (std::size_t k = 0; k < m.labelRowCount; ++k) {
        const std::size_t i = m.labelRows[k];
        if (g.FieldValueArray[i].empty()) {
            g.FieldValueArray[i] = m.labels[i];
            m.recordChanged = true;
        }
    }
    if (!m.codeIsTxnCode && !SameText(g.WorkString, m.txnCode)) {
        g.WorkString = m.txnCode;
        m.recordChanged = true;
    }
}

}  // namespace

void EntryFormRunByCodeAfterCheck(EntryFormMemo& m) {
    auto& g = G();
    // What a fitting memo's call would do beyond these: put in tables that no longer hold its
    // form, drop another memo's held form, and set again what the last call set.
    if (!(MemoUsable(g) && m.inPlace && MemoFits(m, g) && m.tables != 0 &&
          m.tables == FormTablesCount().load() && g.FormTablesHeld == nullptr)) {
        EntryFormRunByCode(m);
        return;
    }
    m.recordChanged = false;
    FillLabels(m, g);
    g.FormKindC = m.kindC;
    g.CardTypeSlot = m.slot;
    if (!SameText(g.ProcessorLetter, m.processorLetter)) g.ProcessorLetter = m.processorLetter;
    g.AccountFieldIndex = m.roles[3];  // its place in EachRoleIndex; a debit entry moves it
}

void EntryFormRunByCode(EntryFormMemo& m, bool formInPlace, bool holdTables) {
    auto& g = G();
    const bool usable = MemoUsable(g);
    m.recordChanged = false;
    auto fillLabels = [&] { FillLabels(m, g); };
    const bool fits = usable && MemoFits(m, g);
    if (fits && formInPlace && m.inPlace) {
        fillLabels();
        return;
    }
    m.inPlace = false;
    if (fits) {
        m.inPlace = true;
        // Another memo's held form is dropped: the tables are still as they were before it was
        // held, and this form is either there already or is copied over them whole below.
        if (g.FormTablesHeld != &m) g.FormTablesHeld = nullptr;
        // Tables nothing wrote since they last held this form need not be copied again.
        if (m.tables == 0 || m.tables != FormTablesCount().load()) {
            if (holdTables && !g.FormTablesHoldOff) {
                g.FormTablesHeld = &m;
            } else {
                g.FormTablesHeld = nullptr;
                PutTables(m, g);
            }
        }
        fillLabels();
        g.FormMenu = m.menu;
        g.FormItem = m.item;
        g.CopyFormFlag = 0;
        g.FormKindC = m.kindC;
        g.FormKindD = m.kindD;
        g.FormKindE = m.kindE;
        g.FormKindG = m.kindG;
        g.CardTypeSlot = m.slot;
        // Texts mostly equal to the memo's are compared, not copied again.
        if (!SameText(g.ProcessorLetter, m.processorLetter)) g.ProcessorLetter = m.processorLetter;
        g.FieldCount = m.fieldCount;
        g.FormFieldTotal = m.fieldTotal;
        if (!SameText(g.FieldCodeList, m.codeList)) g.FieldCodeList = m.codeList;
        g.FormKind = m.kind;
        g.FormLetter = m.letter;
        if (!SameText(g.FormTitle, m.title)) g.FormTitle = m.title;
        EachRoleIndex(g, [&m](std::size_t r, std::int32_t& index) { index = m.roles[r]; });
        g.FirstEntryField = m.firstEntry;
        g.EntryStartField = m.entryStart;
        return;
    }
    m.held = false;
    m.recordChanged = true;  // a build fills in what its form says
    const Str code = g.WorkString;
    std::int32_t mode = kFormByCode;
    EntryFormRun(mode);
    if (!usable || g.CopyFormFlag != 0) return;
    m.code = code;
    m.letters[0] = g.ProcessorLetter1;
    m.letters[1] = g.ProcessorLetter2;
    m.letters[2] = g.ProcessorLetter3;
    m.field11Flag = g.MerchantField11Flag;
    m.field7Mode = g.MerchantField7Mode;
    m.msgBytes = g.MsgUsedBytes;
    m.menuBytes = g.MenuUsedBytes;
    m.keyedBytes = g.KeyedUsedBytes;
    m.codes = g.FieldCodes;
    m.labels = g.FieldLabels;
    m.types = g.FieldTypes;
    m.minLengths = g.FieldMinLengths;
    m.maxLengths = g.FieldMaxLengths;
    m.editable = g.FieldEditable;
    m.rows = g.FieldRows;
    m.labelRowCount = 0;
    for (std::size_t i = 0; i < kFormEntries && i < static_cast<std::size_t>(g.FormFieldTotal); ++i)
        if (m.types[i] == kFieldTypeLabel && m.codes[i][0] == "   " && m.codes[i][1] == "0" &&
            m.minLengths[i] == StrLen(m.labels[i]) && m.maxLengths[i] == m.minLengths[i])
            m.labelRows[m.labelRowCount++] = static_cast<std::uint8_t>(i);
    m.menu = g.FormMenu;
    m.item = g.FormItem;
    m.kindC = g.FormKindC;
    m.kindD = g.FormKindD;
    m.kindE = g.FormKindE;
    m.kindG = g.FormKindG;
    m.slot = g.CardTypeSlot;
    m.processorLetter = g.ProcessorLetter;
    m.fieldCount = g.FieldCount;
    m.fieldTotal = g.FormFieldTotal;
    m.codeList = g.FieldCodeList;
    m.txnCode = g.WorkString;
    m.codeIsTxnCode = m.code == m.txnCode;
    m.kind = g.FormKind;
    m.letter = g.FormLetter;
    m.title = g.FormTitle;
    EachRoleIndex(g, [&m](std::size_t r, std::int32_t index) { m.roles[r] = index; });
    m.firstEntry = g.FirstEntryField;
    m.entryStart = g.EntryStartField;
    m.held = true;
    m.inPlace = true;
    m.tables = FormTablesCount().load();
    m.id = NewMemoId();
    m.diffFrom = 0;
    g.FormTablesHolder = m.id;
    g.FormTablesHolderStamp = m.tables;
}

std::uint64_t FormTablesChanged() { return ++FormTablesCount(); }

}  // namespace zov
