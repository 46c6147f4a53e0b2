#pragma once
// The registration form dialog's layout and result, without its window: one label and one
// edit box per field (at most 21), the dialog, group box and buttons sized to the count.
#include <string>
#include <vector>

#include "setkit/desk_kit.h"

namespace certs {

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
};

struct FormLayout {
    int width = 0, height = 0;
    Rect group, ok, cancel;
    std::vector<Rect> labels, edits;
    std::vector<int> edit_ids;
};

inline constexpr int kMaxFormFields = 21;

using FormField = setkit::desk::RegistrationField;

// The layout for `fields` fields (more than 21 are not shown); the edit boxes take the ids
// from `id_base`.
FormLayout LayoutRegistrationForm(int fields, int id_base);
// OK: each shown field takes the text of its edit box as a PrintableString.
void AcceptRegistrationForm(std::vector<FormField>& fields, const std::vector<std::string>& texts);

}  // namespace certs
