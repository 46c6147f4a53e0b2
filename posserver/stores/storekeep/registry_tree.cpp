#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstdio>
#include <optional>

#include "com/com.h"
#include "dstoreU/dstoreU.h"
#include "protect/protect.h"
#include "registry/registry.h"
#include "storekeep/storekeep.h"
#include "win32/message_box.h"
#include "win32/profile_file.h"

namespace storekeep {
namespace {

using registry::Hive;

constexpr EStatus kRegistryOpen = 0x41021, kRegistryRead = 0x41022, kKeyCreate = 0x41024,
                  kRegistryWrite = 0x41025, kKeyDelete = 0x41026, kOutOfMemory = 0x41011;
constexpr const char* kPermissions =
    "Please make sure that you have necessary registry access permissions";

std::string StoreKey(const std::string& store) { return std::string(kStoresKey) + "\\" + store; }

bool ValidStore(const std::string& store) { return IsStoreName(com::ToUtf16(store)); }

EStatus OpenFailure(EStatus status, const std::string& text) {
    ShowStoreError("Unable to open the registry", kPermissions);
    LogStoreError(status, text);
    return status;
}
EStatus WriteFailure(EStatus status, const std::string& text) {
    ShowStoreError("Unable to write to the registry", kPermissions);
    LogStoreError(status, text);
    return status;
}

bool Exists(const std::string& key) { return registry::key_exists(Hive::LocalMachine, key); }

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (lower(text[i]) != lower(prefix[i])) return false;
    }
    return true;
}

// "dword:" and up to eight hexadecimal digits; the digits after the eighth are ignored.
std::optional<std::uint32_t> DwordValue(std::string_view text) {
    if (!text.starts_with("dword:")) return std::nullopt;
    text.remove_prefix(6);
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    std::uint32_t value = 0;
    std::size_t digits = 0;
    for (char c : text) {
        int d = c >= '0' && c <= '9' ? c - '0'
                : c >= 'a' && c <= 'f' ? c - 'a' + 10
                : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                       : -1;
        if (d < 0 || digits == 8) break;
        value = value * 16 + static_cast<std::uint32_t>(d);
        ++digits;
    }
    if (digits == 0) return std::nullopt;
    return value;
}

int ApplySections(const std::string& base_key, const std::string& file, const std::string& store,
                  const std::vector<std::string>* prefixes) {
    const std::string list = win32::get_private_profile_section_names(10000, file);
    if (list.size() >= 9998) return 1000;
    for (const std::string& section : win32::split_zero_separated(list)) {
        if (prefixes &&
            std::none_of(prefixes->begin(), prefixes->end(),
                         [&](const std::string& p) { return StartsWithNoCase(section, p); })) {
            continue;
        }
        const std::string path =
            section.starts_with("@store@") ? store + section.substr(7) : section;
        std::string key = base_key + "\\" + path;
        while (key.ends_with("\\")) key.pop_back();
        registry::create_key(Hive::LocalMachine, key, "");
        const std::string keys = win32::get_private_profile_keys(section, "", 10000, file);
        for (const std::string& entry : win32::split_zero_separated(keys)) {
            const std::string name = entry == "\"\"" ? "" : entry;
            if (registry::read_value(Hive::LocalMachine, key, name, 4096)) continue;
            const std::string text = win32::get_private_profile_string(section, entry, "", 2048, file);
            if (auto number = DwordValue(text)) {
                registry::write_integer(Hive::LocalMachine, key, name, *number);
            } else {
                registry::write_string(Hive::LocalMachine, key, name, text);
            }
        }
    }
    return 0;
}

std::optional<std::string> LocalHostName() {
    addrinfo hints{};
    hints.ai_flags = AI_CANONNAME;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* answer = nullptr;
    if (getaddrinfo("localhost", nullptr, &hints, &answer) != 0 || !answer) {
        LogStoreError(0x50210, "Unable to obtain the host name");
        return std::nullopt;
    }
    std::optional<std::string> name;
    if (answer->ai_canonname) name = answer->ai_canonname;
    freeaddrinfo(answer);
    return name;
}

}  // namespace

void ShowStoreError(const std::string& problem, const std::string& solution) {
    std::string text = problem;
    if (!solution.empty()) {
        text += "\n";
        if (solution.find_first_not_of(' ') != std::string::npos) text += "Solution: " + solution;
    }
    win32::message_box(0, text, "Error", win32::kMbOk);
}

void LogStoreError(long code, const std::string& text) {
    ErrorLog(com::ToUtf16("C" + std::to_string(code) + ": " + text).c_str());
}

EStatus DeleteRegistryTree(const std::string& key) {
    if (!Exists(key)) {
        ShowStoreError("Unable to open the registry", kPermissions);
        LogStoreError(kKeyDelete, "Unable to delete the key" + key);
        return kKeyDelete;
    }
    for (const std::string& sub : registry::subkeys(Hive::LocalMachine, key)) {
        if (EStatus status = DeleteRegistryTree(key + "\\" + sub); status != 0) return status;
    }
    if (!registry::delete_key(Hive::LocalMachine, key) && Exists(key)) return kKeyDelete;
    return 0;
}

int ApplyRegistryTemplate(const std::string& base_key, const std::string& file,
                          const std::string& store) {
    return ApplySections(base_key, file, store, nullptr);
}

int ReapplyRegistryTemplate(const std::string& base_key, const std::string& file,
                            const std::string& store, const std::vector<std::string>& prefixes) {
    return ApplySections(base_key, file, store, &prefixes);
}

EStatus CreateStoreRegistry(const std::string& file, const std::string& store,
                            const std::string& dsn, const std::string& uid,
                            const std::string& pwd, const std::string& db) {
    for (auto [bad, text] : {std::pair{!ValidStore(store), "Invalid store name"},
                             std::pair{dsn.empty(), "Invalid DSN"},
                             std::pair{uid.empty(), "Invalid UID"}}) {
        if (bad) {
            LogStoreError(kStatusInvalidArgument, text);
            return kStatusInvalidArgument;
        }
    }
    if (!registry::create_key(Hive::LocalMachine, kStoresKey, "")) {
        return WriteFailure(kKeyCreate, "Unable to write to the registry: HKEY_LOCAL_MACHINE\\" +
                                            std::string(kStoresKey));
    }
    const std::string key = StoreKey(store);
    if (ApplyRegistryTemplate(kStoresKey, file, store) == 1000) {
        if (Exists(key)) DeleteRegistryTree(key);
        return kRegistryWrite;
    }
    const std::string full = "HKEY_LOCAL_MACHINE\\" + std::string(kStoresKey) + "\\<store>";
    auto undo = [&](EStatus status, const std::string& text, bool open) {
        if (open) {
            ShowStoreError("Unable to open the registry", kPermissions);
        } else {
            ShowStoreError("Unable to write to the registry", kPermissions);
        }
        if (Exists(key)) DeleteRegistryTree(key);
        LogStoreError(status, text);
        return status;
    };
    const std::string mct = key + "\\API\\MCT";
    if (!Exists(mct)) return undo(kRegistryOpen, "Unable to open the registry: " + full + "\\API\\MCT", true);
    if (!registry::write_string(Hive::LocalMachine, mct, "MerchName", store)) {
        return undo(kRegistryWrite, "Unable to write the registry value MerchName", false);
    }
    if (Exists(key + "\\API\\ADT\\LocalTest")) {
        const std::string pdt = key + "\\API\\ADT\\LocalTest\\PDT\\0";
        if (!Exists(pdt)) {
            return undo(kRegistryOpen,
                        "Unable to open the registry: " + full + "\\API\\ADT\\Localtest\\PDT\\0", true);
        }
        if (auto host = LocalHostName();
            host && !registry::write_string(Hive::LocalMachine, pdt, "AcquirerAddress", *host)) {
            return undo(kRegistryWrite, "Unable to write the registry value: AcquirerAddress", false);
        }
    }
    const std::string db_key = key + "\\API\\DB";
    if (!Exists(db_key)) return undo(kRegistryOpen, "Unable to open the registry: " + full + "\\API\\DB", true);
    const std::optional<std::string> sealed = protect::SealText(pwd);
    if (!sealed) return undo(kRegistryWrite, "Unable to write the registry value: PWD", false);
    for (auto [name, value] : {std::pair{"DSN", &dsn}, std::pair{"UID", &uid},
                               std::pair{"PWD", &*sealed}, std::pair{"DB", &db}}) {
        if (!registry::write_string(Hive::LocalMachine, db_key, name, *value)) {
            return undo(kRegistryWrite, std::string("Unable to write the registry value: ") + name, false);
        }
    }
    return kStatusSuccess;
}

EStatus GetTemplateAcquirers(const std::string& file, std::vector<std::string>& acquirers) {
    acquirers.clear();
    const std::string list = win32::get_private_profile_section_names(20240, file);
    if (list.size() >= 20238) {
        LogStoreError(kOutOfMemory, "Not enough memory for getting all section names");
        return kOutOfMemory;
    }
    constexpr std::string_view kPrefix = "@store@\\API\\ADT\\";
    for (const std::string& section : win32::split_zero_separated(list)) {
        if (section.size() > kPrefix.size() && StartsWithNoCase(section, kPrefix) &&
            section.find("\\PDT") == std::string::npos) {
            acquirers.push_back(section.substr(kPrefix.size()));
        }
    }
    return kStatusSuccess;
}

EStatus CConfig::GetCards(const std::string& store, std::vector<std::string>& cards) {
    if (!ValidStore(store)) return kStatusInvalidArgument;
    if (!Exists(StoreKey(store))) return OpenFailure(kRegistryOpen, "Unable to open the stores\\<store> key");
    cards = registry::subkeys(Hive::LocalMachine, StoreKey(store) + "\\API\\CDT");
    return kStatusSuccess;
}

EStatus CConfig::SetCards(const std::string& store, const std::vector<std::string>& labels) {
    if (!ValidStore(store)) return kStatusInvalidArgument;
    if (!Exists(StoreKey(store))) return OpenFailure(kRegistryOpen, "Unable to open the stores\\<store> key");
    const std::string cdt = StoreKey(store) + "\\API\\CDT";
    if (!Exists(cdt)) return kStatusSuccess;
    std::int64_t kept = 0;
    for (const std::string& card : registry::subkeys(Hive::LocalMachine, cdt)) {
        const auto label = registry::read_string(Hive::LocalMachine, cdt + "\\" + card, "CardLabel");
        if (label && std::find(labels.begin(), labels.end(), label->substr(0, 511)) != labels.end()) {
            ++kept;
        } else if (EStatus status = DeleteRegistryTree(cdt + "\\" + card); status != 0) {
            return status;
        }
    }
    registry::write_integer(Hive::LocalMachine, cdt, "NoOfRows", kept);
    return kStatusSuccess;
}

EStatus CConfig::GetStoreType(const std::string& store, int* type) {
    if (!ValidStore(store)) return kStatusInvalidArgument;
    if (!Exists(StoreKey(store))) return OpenFailure(kRegistryOpen, "Unable to open the stores\\<store> key");
    if (type) {
        *type = static_cast<int>(
            registry::read_integer(Hive::LocalMachine, StoreKey(store), "StoreType").value_or(0));
    }
    return kStatusSuccess;
}

EStatus CConfig::GetStoreMode(const std::string& store, int* mode) {
    if (!ValidStore(store)) return kStatusInvalidArgument;
    if (!Exists(StoreKey(store))) return OpenFailure(kRegistryOpen, "Unable to open the stores\\<store> key");
    auto value = registry::read_integer(Hive::LocalMachine, StoreKey(store), "StoreMode");
    if (!value) return kStatusInvalidArgument;
    if (mode) *mode = static_cast<int>(*value);
    return kStatusSuccess;
}

namespace {
EStatus SetStoreDword(const std::string& store, const char* name, int value) {
    if (!ValidStore(store)) return kStatusInvalidArgument;
    if (!Exists(StoreKey(store))) return OpenFailure(kRegistryOpen, "Unable to open the stores\\<store> key");
    if (!registry::write_integer(Hive::LocalMachine, StoreKey(store), name, value)) {
        return WriteFailure(kRegistryWrite, "Unable to write to the registry");
    }
    return kStatusSuccess;
}
}  // namespace

EStatus CConfig::SetStoreType(const std::string& store, int type) {
    return SetStoreDword(store, "StoreType", type);
}

EStatus CConfig::SetStoreMode(const std::string& store, int mode) {
    return SetStoreDword(store, "StoreMode", mode);
}

EStatus CConfig::GetDSNInfo(const std::string& store, std::string& dsn, std::string& uid,
                            std::string& pwd) {
    if (!ValidStore(store)) return kStatusInvalidArgument;
    const std::string key = StoreKey(store) + "\\API\\DB";
    if (!Exists(key)) return OpenFailure(kRegistryOpen, "Unable to open the stores\\<store>\\API\\DB key");
    dsn = registry::read_string(Hive::LocalMachine, key, "DSN").value_or("");
    uid = registry::read_string(Hive::LocalMachine, key, "UID").value_or("");
    pwd = registry::read_string(Hive::LocalMachine, key, "PWD").value_or("");
    if (protect::IsSealedText(pwd)) {
        auto clear = protect::OpenText(pwd);
        if (!clear) {
            ShowStoreError("Unable to read from the registry", kPermissions);
            LogStoreError(kRegistryRead, "Unable to read from the registry: PWD");
            return kRegistryRead;
        }
        pwd = *clear;
    }
    return kStatusSuccess;
}

EStatus CConfig::SetDSNInfo(const std::string& store, const std::string& dsn,
                            const std::string& uid, const std::string& pwd) {
    if (!ValidStore(store)) return kStatusInvalidArgument;
    const std::string key = StoreKey(store) + "\\API\\DB";
    if (!Exists(key)) return OpenFailure(kRegistryOpen, "Unable to open the stores\\<store>\\API\\DB key");
    const auto sealed = protect::SealText(pwd);
    if (!sealed || !registry::write_string(Hive::LocalMachine, key, "DSN", dsn) ||
        !registry::write_string(Hive::LocalMachine, key, "UID", uid) ||
        !registry::write_string(Hive::LocalMachine, key, "PWD", *sealed)) {
        return WriteFailure(kRegistryWrite, "Unable to write to the registry");
    }
    return kStatusSuccess;
}

namespace {
EStatus SetAcquirerValue(const std::string& store, const std::string& acquirer, const char* name,
                         const std::string& value) {
    if (!ValidStore(store)) return kStatusInvalidArgument;
    const std::string key = StoreKey(store) + "\\API\\ADT\\" + acquirer;
    if (acquirer.empty() || acquirer.find('\\') != std::string::npos || !Exists(key)) {
        return OpenFailure(kRegistryOpen, "Unable to open the ADT key");
    }
    if (!registry::write_string(Hive::LocalMachine, key, name, value)) {
        return WriteFailure(kRegistryWrite, std::string("Unable to write the ") + name + " registry value");
    }
    return kStatusSuccess;
}
}  // namespace

EStatus CConfig::SetMID(const std::string& store, const std::string& acquirer,
                        const std::string& mid) {
    return SetAcquirerValue(store, acquirer, "MerchID", mid);
}

EStatus CConfig::SetMBIN(const std::string& store, const std::string& acquirer,
                         const std::string& bin) {
    return SetAcquirerValue(store, acquirer, "MerchBIN", bin);
}

EStatus CConfig::SetAdministrator(const std::string& store, const std::string& name) {
    if (!ValidStore(store)) return kStatusInvalidArgument;
    if (!Exists(StoreKey(store))) return OpenFailure(kRegistryOpen, "Unable to open the stores\\<store> key");
    if (!registry::write_string(Hive::LocalMachine, StoreKey(store) + "\\AdminUsers", "", name)) {
        return WriteFailure(kRegistryOpen, "Unable to write the AdminUsers value");
    }
    return kStatusSuccess;
}

std::string CConfig::GetMainDir() {
    return registry::read_string(Hive::LocalMachine, kProductKey, "MainDir").value_or("");
}

int CConfig::UpdateRegistry(const std::string& store, const std::string& file) {
    std::vector<std::string> cards;
    if (GetCards(store, cards) != kStatusSuccess) return 0;
    for (const char* part : {"\\API\\ADT", "\\API\\CDT", "\\API\\MCT"}) {
        DeleteRegistryTree(StoreKey(store) + part);
    }
    std::vector<std::string> prefixes = {"@store@\\API\\ADT", "@store@\\API\\CDT",
                                         "@store@\\API\\MCT"};
    for (const std::string& card : cards) prefixes.push_back("@store@\\API\\CDT\\" + card);
    if (!Exists(kStoresKey)) {
        OpenFailure(kRegistryOpen, "Unable to open the registry: mTIL\\stores");
        return 0;
    }
    ReapplyRegistryTemplate(kStoresKey, file, store, prefixes);
    return 1;
}

}  // namespace storekeep
