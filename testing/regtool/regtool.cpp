// regtool get|set|list|delete HIVE KEY [NAME [sz|dword|binary VALUE]]
// HIVE is HKLM or HKCU (or their long names); binary values are written and shown in hex. The
// hives are those of $ZOV_REGISTRY_ROOT, as every program of the suite finds them.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "registry/registry.h"

namespace {

using registry::Hive;
using registry::Type;

constexpr char kUsage[] =
    "usage: regtool get|set|list|delete HIVE KEY [NAME [sz|dword|binary VALUE]]\n"
    "  HIVE: HKLM or HKCU; binary VALUE in hex\n";

int Usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

std::string Upper(std::string_view s) {
    std::string out(s);
    for (auto& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

std::optional<Hive> HiveOf(std::string_view name) {
    const std::string n = Upper(name);
    if (n == "HKLM" || n == "HKEY_LOCAL_MACHINE") return Hive::LocalMachine;
    if (n == "HKCU" || n == "HKEY_CURRENT_USER") return Hive::CurrentUser;
    return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> FromHex(std::string_view hex) {
    std::vector<std::uint8_t> out;
    int high = -1;
    for (char c : hex) {
        if (c == ' ' || c == ':') continue;
        int v = -1;
        if (c >= '0' && c <= '9') v = c - '0';
        if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
        if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
        if (v < 0) return std::nullopt;
        if (high < 0) {
            high = v;
        } else {
            out.push_back(static_cast<std::uint8_t>(high << 4 | v));
            high = -1;
        }
    }
    if (high >= 0) return std::nullopt;
    return out;
}

std::string ToHex(const std::vector<std::uint8_t>& bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (auto b : bytes) {
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
    }
    return out;
}

const char* TypeName(Type t) {
    switch (t) {
        case Type::String:
            return "sz";
        case Type::DWord:
            return "dword";
        case Type::QWord:
            return "qword";
        case Type::Binary:
            return "binary";
    }
    return "binary";
}

// The value as `get` prints it: a text up to its NUL, a number in decimal, binary data in hex.
std::string Shown(const registry::Value& v) {
    if (v.type == Type::String) {
        std::string text(v.bytes.begin(), v.bytes.end());
        return text.substr(0, text.find('\0'));
    }
    if (v.type == Type::DWord || v.type == Type::QWord) {
        std::uint64_t n = 0;
        for (std::size_t i = 0; i < v.bytes.size(); ++i) n |= std::uint64_t{v.bytes[i]} << (8 * i);
        return v.type == Type::DWord ? std::to_string(static_cast<std::uint32_t>(n))
                                     : std::to_string(static_cast<std::int64_t>(n));
    }
    return ToHex(v.bytes);
}

int Set(Hive hive, const std::string& key, const std::string& name, std::string_view type,
        const std::string& value) {
    bool ok = false;
    if (type == "sz") {
        ok = registry::create_key(hive, key, "REG_SZ") &&
             registry::write_string(hive, key, name, value);
    } else if (type == "dword") {
        char* end = nullptr;
        const long long n = std::strtoll(value.c_str(), &end, 0);
        if (value.empty() || *end || n < INT32_MIN || n > UINT32_MAX) return Usage();
        // Kept as the 32-bit value a program reads back.
        const auto word = static_cast<std::int32_t>(static_cast<std::uint32_t>(n));
        ok = registry::create_key(hive, key, "REG_DWORD") &&
             registry::write_integer(hive, key, name, word);
    } else if (type == "binary") {
        const auto bytes = FromHex(value);
        if (!bytes) return Usage();
        ok = registry::create_key(hive, key, "REG_BINARY") &&
             registry::write_binary(hive, key, name, *bytes);
    } else {
        return Usage();
    }
    if (!ok) std::fprintf(stderr, "regtool: cannot write %s\\%s\n", key.c_str(), name.c_str());
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) return Usage();
    const std::string_view command = argv[1];
    const auto hive = HiveOf(argv[2]);
    if (!hive) return Usage();
    const std::string key = argv[3];
    if (command == "get" && argc == 5) {
        const auto v = registry::read_value(*hive, key, argv[4]);
        if (!v) {
            std::fprintf(stderr, "regtool: no value %s\\%s\n", key.c_str(), argv[4]);
            return 1;
        }
        std::printf("%s\n", Shown(*v).c_str());
        return 0;
    }
    if (command == "set" && argc == 7) return Set(*hive, key, argv[4], argv[5], argv[6]);
    if (command == "list" && argc == 4) {
        if (!registry::key_exists(*hive, key)) {
            std::fprintf(stderr, "regtool: no key %s\n", key.c_str());
            return 1;
        }
        for (const auto& sub : registry::subkeys(*hive, key)) std::printf("%s\\\n", sub.c_str());
        for (const auto& name : registry::value_names(*hive, key))
            if (const auto v = registry::read_value(*hive, key, name))
                std::printf("%s\t%s\t%s\n", name.c_str(), TypeName(v->type), Shown(*v).c_str());
        return 0;
    }
    if (command == "delete" && (argc == 4 || argc == 5)) {
        bool ok;
        if (argc == 4) {
            ok = registry::delete_key(*hive, key);
        } else {
            ok = registry::read_value(*hive, key, argv[4]) &&
                 registry::delete_value(*hive, key, argv[4]);
        }
        if (!ok)
            std::fprintf(stderr, "regtool: nothing deleted (missing, or a key with subkeys)\n");
        return ok ? 0 : 1;
    }
    return Usage();
}
