#pragma once
// The admin protocol's configuration fields as one table: each id's value type, its scope (which
// selection it reads and writes), its directions and where its value lives.
#include <cstdint>
#include <string_view>

namespace fwd {

enum class FieldType { kInvalid, kInt, kString, kByte, kNotSettable };
enum class FieldScope { kInvalid, kServer, kStore, kPosport, kGroup };
// Values that are not a plain registry value.
enum class FieldSource { kRegistry, kDatabasePassword, kReportedState, kStartupMode, kStartupPipe };

struct AdminField {
    std::uint8_t id;
    FieldType type;
    FieldScope scope;
    bool get, set;
    // For server values the key under the root ("" the root itself); the value's name.
    std::string_view key, name;
    FieldSource source = FieldSource::kRegistry;
};

FieldType GetFieldType(std::uint8_t id);
FieldScope GetFieldScope(std::uint8_t id);
// The field of an id that has a value; null for the reserved, unknown and invalid ids.
const AdminField* FindAdminField(std::uint8_t id);

}  // namespace fwd
