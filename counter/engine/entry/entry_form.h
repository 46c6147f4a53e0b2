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

// Takes the first "~", the four characters after it and the "~" that must follow them out of
// text; any other text is left as it is.
void FieldNormalise(Str& text);

}  // namespace zov
