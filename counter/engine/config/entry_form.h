#pragma once
// The entry form in force: the ordered entries (at most 21) of one transaction, with the
// per-field tables parallel to FieldValueArray and the indices of the fields that play a role.
//
// After a build, for entry i (0 to FormFieldTotal - 1):
//   FieldCodes[i][0]  the three-character field code ("   " for a label)
//   FieldCodes[i][1]  the field's mark ("0" for a label)
//   FieldLabels[i], FieldTypes[i] (9 for a label), FieldMinLengths[i], FieldMaxLengths[i],
//   FieldEditable[i] (-1 the clerk enters it, else 0), FieldRows[i] (display row)
// FieldCodeList holds every entry's code followed by "|", so an entry's index is
// (position - 1) / 4. The role indices are -1 when the form has no such field:
//   AmountFieldIndex, SecondAmountFieldIndex, ThirdAmountFieldIndex, AccountFieldIndex,
//   ExpiryFieldIndex, ResponseFieldIndex, RoleFieldIndexA, RoleFieldIndexB, RoleFieldIndexC,
//   PromptFieldIndex, TipFieldIndex (the first "TIP"), CashBackFieldIndex (the first "CSH").
// Also set: FormMenu, FormItem, FormTitle, FormKind, FormLetter, FormKindC/D/E/G, CopyFormFlag,
// CardTypeSlot, ProcessorLetter, FormFieldTotal, FieldCount, FirstEntryField, EntryStartField,
// and WorkString (the form's transaction code). The build never clears FieldValueArray except
// for a copy form; a label whose value is empty receives the label text.
#include <array>
#include <cstdint>

#include "runtime/engine_globals.h"

namespace zov {

inline constexpr std::int32_t kFormEntries = 21;
inline constexpr std::int32_t kFieldTypeLabel = 9;

// FormMenu and FormItem of no form: the form chosen for a code that is not configured.
inline constexpr std::int32_t kNoForm = -1;

// Modes of EntryFormRun.
inline constexpr std::int32_t kFormLoadDefinitions = 99;  // start-up: read the definition file
inline constexpr std::int32_t kFormByCode = -3;           // choose by WorkString, no drawing
inline constexpr std::int32_t kFormByCodeDrawn = -4;      // choose by WorkString, drawn
inline constexpr std::int32_t kFormRebuild = 0;           // rebuild the form in force, no drawing

// Message numbers: the codes of form kinds 1 to 8 are messages 321 to 328; the role code list.
inline constexpr std::int32_t kMsgFormKindBase = 320, kMsgRoleCodeList = 351;

// Mode 99 loads the field definitions from the file named by CardTypeFileName into the keyed
// text store (a missing file loads none) and gives mode 0; the file is read through the current
// record, which holds its last record read afterwards. Any other mode builds a form: below
// -2, 3 is added and the form of the transaction code in WorkString is chosen (a code not
// configured gets no form: no entries, FormMenu and FormItem kNoForm, WorkString unchanged);
// other modes rebuild the form in force. A mode other than 0 (after that adjustment) draws the
// editable entries. A copy form comes back with the mode of its first pass while the follow-up
// form is in force. Reports nothing.
void EntryFormRun(std::int32_t& mode);

// The form of the last by-code build, kept across the records of one pass over a data file,
// where record after record of the same code would build the same form again. A memo is valid
// only while the configuration stays as it is: a holder keeps it for one pass at most.
struct EntryFormMemo {
    bool held = false;
    bool inPlace = false;        // the last call left the memo's form in force
    bool recordChanged = false;  // the last call may have changed the record's values or code
    // What the build read besides the code; a change of any of them means a new build.
    std::int32_t letters[3]{}, field11Flag = 0, field7Mode = 0, msgBytes = 0, menuBytes = 0,
                               keyedBytes = 0;
    Str code;
    // What the build set.
    std::array<std::array<Str, 2>, kFormEntries> codes;
    std::array<Str, kFormEntries> labels;
    std::array<std::int32_t, kFormEntries> types{}, minLengths{}, maxLengths{}, editable{}, rows{};
    // The entries that give an empty value their label, in order.
    std::array<std::uint8_t, kFormEntries> labelRows{};
    std::size_t labelRowCount = 0;
    std::int32_t menu = 0, item = 0, kind = 0, letter = 0, kindC = 0, kindD = 0, kindE = 0,
                 kindG = 0, slot = 0, fieldTotal = 0, fieldCount = 0, firstEntry = 0,
                 entryStart = 0;
    std::array<std::int32_t, 12> roles{};
    Str codeList, title, processorLetter, txnCode;
    bool codeIsTxnCode = false;  // code and txnCode are the same text
    // The form-table count (FormTablesChanged) when the tables last held the memo's form.
    std::uint64_t tables = 0;
    // A new id at every build. The texts (codes as 2 * entry + column) that differ from the form
    // of the memo with id diffFrom: put back over that form, only they are copied.
    std::uint64_t id = 0, diffFrom = 0;
    std::array<std::uint8_t, 2 * kFormEntries> diffCodes{};
    std::array<std::uint8_t, kFormEntries> diffLabels{};
    std::size_t diffCodeCount = 0, diffLabelCount = 0;
};

// EntryFormRun(kFormByCode) for the record in hand, with the same result: a record of the code
// the memo holds takes the memo's form (its labels filling empty values, as a build does)
// instead of a new build. Copy forms are always built. formInPlace: the caller knows that since
// the last call only the record (its values and code) has changed, so the form tables the last
// call set are still in force and need not be set again.
// holdTables: a memo's form that would be copied into the form tables is noted instead, and its
// tables are put in by the next EntryFormTablesSettle(), EntryFormRun or call with another memo
// (which drops them when it sets the tables whole). Only for a caller that shows no reader of the
// tables runs before one of those; everything else the form sets is set at once.
void EntryFormRunByCode(EntryFormMemo& memo, bool formInPlace = false, bool holdTables = false);

// EntryFormRunByCode(memo) for a caller whose last form call was on the same memo, since which
// only the record, FormKindC and what the account check of a record sets (CardTypeSlot,
// ProcessorLetter, AccountFieldIndex) can have been written: with the memo fitting, these are put
// back and the rest of the form the last call set stands.
void EntryFormRunByCodeAfterCheck(EntryFormMemo& memo);

// Puts in the form tables a memo's call put off (nothing when none is held).
void EntryFormTablesSettle();

// Steps the count that tells a memo whether the form tables (FieldCodes, FieldLabels, FieldTypes,
// FieldMinLengths, FieldMaxLengths, FieldEditable, FieldRows) still hold its form: whatever
// writes them calls it. Gives the new count.
std::uint64_t FormTablesChanged();

// Takes the first "~", the four characters after it and the "~" that must follow them out of
// text; any other text is left as it is.
void FieldNormalise(Str& text);

}  // namespace zov
