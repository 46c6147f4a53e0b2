// Typed date and time texts: the parsers and every key step take any text, and a step always
// leaves a well-formed text with the selection inside it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/date_time_edit.h"

namespace {

template <typename Edit>
void Check(const Edit& edit) {
    if (edit.selStart < 0 || edit.selEnd < edit.selStart ||
        edit.selEnd > static_cast<int>(edit.text.size()))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte is the key, the rest the text it is typed into.
    const int key = data[0];
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    fwd::DateParts date;
    fwd::ParseDateText(text, date);
    fwd::ParseDateDefaulted(text);
    fwd::IsValidDateText(text);
    fwd::TimeParts time;
    fwd::ParseTimeText(text, time);
    fwd::IsValidTimeText(text);

    fwd::CDateEdit dateEdit;
    dateEdit.text = text;
    dateEdit.SetSel(key % 16, key % 16);
    dateEdit.OnChar(key);
    Check(dateEdit);
    dateEdit.OnKeyDown(static_cast<fwd::ArrowKey>(key % 5));
    Check(dateEdit);

    fwd::CTimeEdit timeEdit;
    timeEdit.text = text;
    timeEdit.SetSel(key % 16, key % 16);
    timeEdit.OnChar(key);
    Check(timeEdit);
    timeEdit.OnKeyDown(static_cast<fwd::ArrowKey>(key % 5));
    Check(timeEdit);
    return 0;
}
