#pragma once
// A program's profile in the registry: sections of named entries under the current user's
// "Software\<profile key>\<program>" key, as a desktop program keeps its settings.
#include <string>
#include <string_view>

namespace registry {

class Profile {
  public:
    Profile(std::string profile_key, std::string program);

    // The key path of a section.
    std::string section_key(std::string_view section) const;

    std::string get_string(std::string_view section, std::string_view entry,
                           std::string_view fallback = {}) const;
    // An entry stored as text is no integer: the fallback.
    int get_int(std::string_view section, std::string_view entry, int fallback) const;
    bool write_string(std::string_view section, std::string_view entry, std::string_view value);
    bool write_int(std::string_view section, std::string_view entry, int value);

  private:
    std::string base_;
};

}  // namespace registry
