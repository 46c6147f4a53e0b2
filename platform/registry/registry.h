#pragma once
// The registry: one SQLite database file per hive under a root folder, so that several processes
// read and write the same keys safely. Key paths use "\" between their parts; key and value names
// compare without regard to case, as Windows does.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace registry {

enum class Hive { CurrentUser, LocalMachine };

// The root folder: the one set_root gave, else $ZOV_REGISTRY_ROOT, else
// $XDG_CONFIG_HOME/zov-registry (~/.config/zov-registry). Created on first write.
std::string root();
// Tests point the registry at their own folder; an empty path goes back to the default.
void set_root(std::string path);

// The database file of a hive under the root.
std::string hive_file(Hive hive);

// Values read and written through one key path. Every call opens the hive's database, so that a
// value another process wrote is seen at once; failures read as a missing value and write false.
std::optional<std::string> read_string(Hive hive, std::string_view key, std::string_view name);
std::optional<std::int64_t> read_integer(Hive hive, std::string_view key, std::string_view name);
bool write_string(Hive hive, std::string_view key, std::string_view name, std::string_view value);
bool write_integer(Hive hive, std::string_view key, std::string_view name, std::int64_t value);
// The names of the key's direct subkeys (keys holding a value, or holding subkeys that do), in
// the order of their names without regard to case.
std::vector<std::string> subkeys(Hive hive, std::string_view key);
// Removes one value; true when nothing of that name is left.
bool delete_value(Hive hive, std::string_view key, std::string_view name);

}  // namespace registry
