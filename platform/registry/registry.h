#pragma once
// The registry: one SQLite database file per hive under a root folder, so that several processes
// read and write the same keys safely. Key paths use "\" between their parts; key and value names
// compare without regard to case, as Windows does.
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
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

// Tests make keys refuse access as a key without the caller's permissions does: the key and
// every key below it read as missing, and writes, creation and deletion fail. An empty list
// refuses nothing.
void set_refused_keys(Hive hive, std::vector<std::string> keys);

// The database file of a hive under the root.
std::string hive_file(Hive hive);

// Values read and written through one key path. A value another process wrote is seen at the
// next call; failures read as a missing value and write false.
std::optional<std::string> read_string(Hive hive, std::string_view key, std::string_view name);
std::optional<std::int64_t> read_integer(Hive hive, std::string_view key, std::string_view name);
bool write_string(Hive hive, std::string_view key, std::string_view name, std::string_view value);
bool write_integer(Hive hive, std::string_view key, std::string_view name, std::int64_t value);
// Writes this thread makes to the hive while a Batch stands are seen by others all at once, when
// it ends, or not at all when the hive cannot be written then: a record of several values is
// never read half-written. Batches do not nest; another writer waits for the end.
class Batch {
  public:
    explicit Batch(Hive hive);
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;
    ~Batch();
    // Ends the batch at once; false when its writes could not be kept.
    bool commit();

  private:
    Hive hive_;
    bool open_ = false;
};

// The names of the key's direct subkeys (keys holding a value, or holding subkeys that do), in
// the order of their names without regard to case.
std::vector<std::string> subkeys(Hive hive, std::string_view key);
// Removes one value; true when nothing of that name is left.
bool delete_value(Hive hive, std::string_view key, std::string_view name);

// Value types, with the registry's own numbers.
enum class Type : std::uint32_t { String = 1, Binary = 3, DWord = 4, QWord = 11 };
struct Value {
    Type type;
    std::vector<std::uint8_t> bytes;
};
// A value's bytes as a program's buffer receives them: a string with its terminating NUL, a
// number in 4 little-endian bytes (8 when it does not fit 32 bits), binary data as written. A
// value longer than max_size is refused whole: no value, as a read into too small a buffer.
std::optional<Value> read_value(Hive hive, std::string_view key, std::string_view name,
                                std::size_t max_size = std::numeric_limits<std::size_t>::max());
bool write_binary(Hive hive, std::string_view key, std::string_view name,
                  std::span<const std::uint8_t> bytes);
// The names of the key's values, in the order of their names without regard to case.
std::vector<std::string> value_names(Hive hive, std::string_view key);

// Creates the key and the keys above it that are missing; a key made here keeps key_class,
// one that exists keeps its own. False only when the hive cannot be written.
bool create_key(Hive hive, std::string_view key, std::string_view key_class);
// A key exists once created, while it holds a value, or while a key below it exists.
bool key_exists(Hive hive, std::string_view key);
// The class a key was created with; empty for one that was never created with one, none for a
// missing key.
std::optional<std::string> key_class(Hive hive, std::string_view key);
// Deletes a key with its values. False when it is missing or still has subkeys.
bool delete_key(Hive hive, std::string_view key);
// The index-th name of subkeys(), or none past the last.
std::optional<std::string> subkey_at(Hive hive, std::string_view key, std::size_t index);

}  // namespace registry
