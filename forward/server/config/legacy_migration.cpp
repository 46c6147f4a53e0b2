#include "config/legacy_migration.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "common/frame.h"
#include "common/posport_map.h"
#include "common/registry_access.h"

namespace fwd {

namespace {

// Widths of the older values, in bytes.
constexpr std::size_t kShortWidth = 4;
constexpr std::size_t kSequenceWidth = 12;
constexpr std::size_t kNameWidth = 511;
constexpr std::size_t kFolderWidth = 259;
constexpr std::size_t kPasswordWidth = 29;
constexpr std::size_t kMerchantWidth = 99;
constexpr std::size_t kPosportWidth = 1023;
constexpr std::size_t kNumberWidth = 9;

CRegistryAccess Legacy() {
    // Wide enough for any value the older tree holds; each value is then cut to its width.
    CRegistryAccess access(4096);
    access.SetBaseKey(kLegacyRootPath);
    return access;
}

std::string Within(std::string text, std::size_t width) {
    if (text.size() > width) text.resize(width);
    return text;
}

// A value of the key, or none when the value is not there at all.
bool ValueExists(std::string_view key, std::string_view name) {
    return registry::read_value(registry::Hive::LocalMachine,
                                std::string(kLegacyRootPath) + std::string(key), name)
        .has_value();
}

std::int32_t Number(const std::string& text) {
    return static_cast<std::int32_t>(std::atol(Within(text, kNumberWidth).c_str()));
}

std::int32_t Flag(const std::string& text) { return Within(text, kNumberWidth) == "TRUE" ? 1 : 0; }

}  // namespace

bool LegacyConfigurationExists() { return Legacy().KeyExists("Merchants") != 0; }

std::string ReadLegacyMerchantValue(long n, std::string_view name) {
    return Within(Legacy().GetString("Merchants\\Merchant" + std::to_string(n), name),
                  kMerchantWidth);
}

std::string ReadLegacyPosportValue(long n, std::string_view name) {
    return Within(Legacy().GetString("Posports\\Posport" + std::to_string(n), name), kPosportWidth);
}

std::string ConvertLegacyPosportMap(std::string_view legacy) {
    CPosportMapList merchants, stores;
    merchants.Parse(legacy);
    std::int32_t merchant = 0;
    std::string index;
    for (std::size_t i = 0; merchants.GetEntry(i, merchant, index); ++i)
        stores.AddEntry(merchant == INT32_MIN ? merchant : merchant - 1, index);
    return stores.Format();
}

std::string UnscrambleLegacyPassword(std::string_view stored) {
    Bytes bytes(stored.begin(), stored.begin() + static_cast<std::ptrdiff_t>(
                                                     std::min(stored.size(), kPasswordWidth)));
    bytes.push_back(0);
    Bytes plain = UnscrambleBuffer(bytes);
    plain.back() = 0;
    return std::string(reinterpret_cast<const char*>(plain.data()));
}

void MigrateLegacyConfiguration(CServerConfiguration& config) {
    CRegistryAccess legacy = Legacy();
    const auto setup = [&](std::string_view name, std::size_t width) {
        return Within(legacy.GetString("Setup", name), width);
    };
    config.SetTessaroID(setup("TessaroID", kShortWidth));
    config.SetTransactionPort(std::atoi(setup("SocketNumber", kShortWidth).c_str()));
    config.SetTraceValue(std::atoi(setup("TraceValue", kShortWidth).c_str()));
    config.SetStartupClean(std::atoi(setup("StartupClean", kShortWidth).c_str()));
    // Without a sequence number the first start would also write the demonstration store.
    std::string sequence =
        Within(legacy.GetString("SequenceNumber", "SequenceNumber"), kSequenceWidth);
    if (sequence.empty()) sequence = "000000000";
    config.SetSequenceNumber(sequence);
    config.SetDatasourceName(ValueExists("Setup", "DSN") ? setup("DSN", kNameWidth)
                                                         : std::string("TessaroDB"));
    config.SetDatabaseUsername(ValueExists("Setup", "DBUserName") ? setup("DBUserName", kNameWidth)
                                                                  : std::string("tessaro"));
    if (ValueExists("Setup", "Opapopa"))
        config.SetDatabasePassword(UnscrambleLegacyPassword(legacy.GetString("Setup", "Opapopa")));
    config.SetExportDefaultDirectory(setup("ExportDefaultDirectory", kFolderWidth));
    config.SetUtilizeAge(legacy.GetDWord("Setup", "UtilizeAge"));
    config.SetUtilizeVolume(legacy.GetDWord("Setup", "UtilizeVolume"));
    config.SetAgeWarn(legacy.GetDWord("Setup", "AgeWarn"));
    config.SetAgePurge(legacy.GetDWord("Setup", "AgePurge"));
    config.SetVolumeWarn(legacy.GetDWord("Setup", "VolumeWarn"));
    config.SetVolumePurge(legacy.GetDWord("Setup", "VolumePurge"));
    config.SetSecurity(0);

    for (long n = 1;; ++n) {
        const auto value = [n](std::string_view name) { return ReadLegacyMerchantValue(n, name); };
        const std::string name = value("MerchantName");
        if (name.empty()) break;
        const long store = config.AddStore();
        config.SetStoreText(store, "StoreName", name);
        config.SetStoreText(store, "MerchantNumber", value("MerchantNumber"));
        config.SetStoreText(store, "StoreNumber", value("StoreNumber"));
        config.SetStoreNumber(store, "TotalDollarAmount", Number(value("TotalDollarAmount")));
        config.SetStoreNumber(store, "TotalDollarEnabled", Flag(value("TotalDollarAmountEnabled")));
        config.SetStoreNumber(store, "SettleTimeHour", Number(value("SettleTimeHour")));
        config.SetStoreNumber(store, "SettleTimeMinute", Number(value("SettleTimeMin")));
        config.SetStoreNumber(store, "SettleTimeAMPM", Number(value("SettleTimeAMPM")));
        config.SetStoreNumber(store, "SettleTimeEnabled", Flag(value("SettleTimeEnabled")));
        config.SetStoreNumber(store, "TotalDrafts", Number(value("TotalDrafts")));
        config.SetStoreNumber(store, "TotalDraftsEnabled", Flag(value("TotalDraftsEnabled")));
        config.SetStoreNumber(store, "TotalTimeUnits", Number(value("TimeSettleNumber")));
        config.SetStoreNumber(store, "TotalTimeType", Number(value("TotalTimeUnits")));
        config.SetStoreNumber(store, "TotalTimeEnabled", Flag(value("TotalTimeEnabled")));
        config.SetStoreNumber(store, "ValidStore", Flag(value("ValidMerchant")));
    }

    for (long n = 1;; ++n) {
        const auto value = [n](std::string_view name) { return ReadLegacyPosportValue(n, name); };
        const std::string name = value("PosportName");
        if (name.empty()) break;
        const long posport = config.AddPosport();
        config.SetPosportText(posport, "PosportName", name);
        config.SetPosportNumber(posport, "ComPort", Number(value("COMPort")));
        config.SetPosportNumber(posport, "BatchId", Number(value("BatchID")));
        config.SetPosportNumber(posport, "DraftId", Number(value("DraftID")));
        config.SetPosportNumber(posport, "GroupId", Number(value("GroupID")));
        config.SetPosportNumber(posport, "ValidPosport", Flag(value("ValidPosport")));
        config.SetPosportText(posport, "PosportMap", ConvertLegacyPosportMap(value("PosportMap")));
    }
}

}  // namespace fwd
