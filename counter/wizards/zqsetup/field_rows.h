#pragma once
// How a record's fields are laid out in rows of a label and an edit box, as the wizard's
// processor screens and the editor show them, and the entry rule of a field's type.
#include <string>
#include <vector>

#include "setup_data.h"

namespace zqsetup {

struct FieldRow {
    bool shown = false;  // a row without a field is hidden
    bool blank = false;  // a read-only field without value and label: the row stays empty
    int field = -1;      // position in the record counting every field
    std::string label;
    std::string text;  // the value cut to the maximum length, or the default when empty
    int limit = 0;     // character limit: the maximum length
    int type = 0;
    bool readOnly = false;
    int widthChars = 2;  // the box's width in characters: the maximum, from 2 to 20
};

// The text a field shows.
std::string ShownText(const FieldDefinition& f);
// Fills a row from a field.
FieldRow RowFor(const FieldDefinition& f, int position);

// The text as the field's entry rule lets it in: digits only for types 0, 2 and 9, upper case
// for 1, 3 and 5; cut to the limit.
std::string ApplyEntryRule(int type, int limit, const std::string& typed);

// The field-size message for a value outside the field's lengths, empty when it fits.
std::string FieldSizeMessage(const FieldDefinition& f, const std::string& value);

// A type-9 value padded on the left with "0" to the maximum length.
std::string PadDigits(const FieldDefinition& f, const std::string& value);

}  // namespace zqsetup
