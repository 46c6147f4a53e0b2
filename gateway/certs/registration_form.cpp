#include "certs/registration_form.h"

#include <algorithm>

namespace certs {

FormLayout LayoutRegistrationForm(int fields, int id_base) {
    const int n = std::clamp(fields, 0, kMaxFormFields);
    FormLayout layout;
    for (int i = 0; i < n; ++i) {
        layout.labels.push_back({40, 40 + 32 * i, 266, 24});
        layout.edits.push_back({340, 40 + 32 * i, 302, 24});
        layout.edit_ids.push_back(id_base + i);
    }
    layout.width = 682;
    layout.height = 32 * n + 130;
    layout.group = {28, 16, 624, 32 * n + 36};
    layout.ok = {226, 32 * (n + 2), 100, 28};
    layout.cancel = {354, 32 * (n + 2), 100, 28};
    return layout;
}

void AcceptRegistrationForm(std::vector<FormField>& fields, const std::vector<std::string>& texts) {
    const std::size_t shown = std::min<std::size_t>(fields.size(), kMaxFormFields);
    for (std::size_t i = 0; i < shown && i < texts.size(); ++i) {
        fields[i].value_type = 19;
        fields[i].value = texts[i];
    }
}

}  // namespace certs
