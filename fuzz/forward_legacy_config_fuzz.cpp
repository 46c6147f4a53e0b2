// An older installation's configuration values: the input's lines become, in turn, the Setup
// values, one merchant's and one posport's, in a fresh registry, and the first start's
// migration and consistency steps run over them. The map and the password are also taken
// whole.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/registry_access.h"
#include "config/legacy_migration.h"
#include "registry/registry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    fwd::ConvertLegacyPosportMap(input);
    if (fwd::UnscrambleLegacyPassword(input).size() > 29) std::abort();

    static const std::string root = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "fuzz-legacy-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        return pattern;
    }();
    std::filesystem::remove_all(root + "/hives");
    registry::set_root(root + "/hives");

    static const std::vector<std::pair<std::string, std::string>> kValues = {
        {"Setup", "TessaroID"},
        {"Setup", "SocketNumber"},
        {"Setup", "DSN"},
        {"Setup", "Opapopa"},
        {"SequenceNumber", "SequenceNumber"},
        {"Merchants\\Merchant1", "MerchantName"},
        {"Merchants\\Merchant1", "TotalDollarAmount"},
        {"Merchants\\Merchant1", "ValidMerchant"},
        {"Posports\\Posport1", "PosportName"},
        {"Posports\\Posport1", "COMPort"},
        {"Posports\\Posport1", "PosportMap"},
    };
    fwd::CRegistryAccess legacy(4096);
    legacy.SetBaseKey(fwd::kLegacyRootPath);
    legacy.SetString("Merchants", "", "");
    std::size_t at = 0;
    for (const auto& [key, name] : kValues) {
        if (at > input.size()) break;
        std::size_t end = input.find('\n', at);
        if (end == std::string_view::npos) end = input.size();
        legacy.SetString(key, name, input.substr(at, end - at));
        at = end + 1;
    }
    fwd::CServerConfiguration config;
    if (!config.HasSequenceNumber() && fwd::LegacyConfigurationExists())
        fwd::MigrateLegacyConfiguration(config);
    config.EnsureDefaults();
    config.CompactPosports();
    config.CompactStores();
    return 0;
}
