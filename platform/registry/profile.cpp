#include "profile.h"

#include <limits>

#include "registry.h"

namespace registry {

Profile::Profile(std::string profile_key, std::string program)
    : base_("Software\\" + profile_key + "\\" + program) {}

std::string Profile::section_key(std::string_view section) const {
    return base_ + "\\" + std::string(section);
}

std::string Profile::get_string(std::string_view section, std::string_view entry,
                                std::string_view fallback) const {
    auto v = read_string(Hive::CurrentUser, section_key(section), entry);
    return v ? *v : std::string(fallback);
}

int Profile::get_int(std::string_view section, std::string_view entry, int fallback) const {
    auto v = read_integer(Hive::CurrentUser, section_key(section), entry);
    if (!v || *v < std::numeric_limits<int>::min() || *v > std::numeric_limits<int>::max())
        return fallback;
    return static_cast<int>(*v);
}

bool Profile::write_string(std::string_view section, std::string_view entry,
                           std::string_view value) {
    return registry::write_string(Hive::CurrentUser, section_key(section), entry, value);
}

bool Profile::write_int(std::string_view section, std::string_view entry, int value) {
    return registry::write_integer(Hive::CurrentUser, section_key(section), entry, value);
}

}  // namespace registry
