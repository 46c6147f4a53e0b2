#include "field_rows.h"

#include <algorithm>
#include <cctype>

#include "setup_strings.h"

namespace zqsetup {

std::string ShownText(const FieldDefinition& f) {
    std::string v = f.value.empty() ? f.defaultValue : f.value;
    if (f.maxLength >= 0 && v.size() > static_cast<std::size_t>(f.maxLength))
        v.resize(static_cast<std::size_t>(f.maxLength));
    return v;
}

FieldRow RowFor(const FieldDefinition& f, int position) {
    FieldRow row;
    row.shown = true;
    row.field = position;
    row.readOnly = (f.flags & kFlagReadOnly) != 0;
    row.blank = row.readOnly && f.value.empty() && f.label.empty();
    if (row.blank) return row;
    row.label = f.label;
    row.text = ShownText(f);
    row.limit = f.maxLength;
    row.type = f.type;
    row.widthChars = std::clamp(f.maxLength, 2, 20);
    return row;
}

std::string ApplyEntryRule(int type, int limit, const std::string& typed) {
    std::string out;
    for (char c : typed) {
        const unsigned char u = static_cast<unsigned char>(c);
        if ((type == 0 || type == 2 || type == kTypePaddedDigits) && !std::isdigit(u)) continue;
        if (type == 1 || type == 3 || type == 5) c = static_cast<char>(std::toupper(u));
        out += c;
    }
    if (limit > 0 && out.size() > static_cast<std::size_t>(limit))
        out.resize(static_cast<std::size_t>(limit));
    return out;
}

std::string FieldSizeMessage(const FieldDefinition& f, const std::string& value) {
    const std::size_t n = value.size();
    if (n >= static_cast<std::size_t>(f.MinimumSize()) &&
        n <= static_cast<std::size_t>(std::max(f.maxLength, 0)))
        return {};
    return SetupString(4009) + f.label + ":\n\n" + SetupString(4010) +
           std::to_string(f.MinimumSize()) + "\n" + SetupString(4011) + std::to_string(f.maxLength);
}

std::string PadDigits(const FieldDefinition& f, const std::string& value) {
    if (f.type != kTypePaddedDigits || value.size() >= static_cast<std::size_t>(f.maxLength))
        return value;
    return std::string(static_cast<std::size_t>(f.maxLength) - value.size(), '0') + value;
}

}  // namespace zqsetup
