#include "config/server_configuration.h"

#include <cstdlib>
#include <span>
#include <vector>

#include "common/frame.h"
#include "common/posport_map.h"

#ifndef TESSARO_DEFAULT_DB_PASSWORD
#define TESSARO_DEFAULT_DB_PASSWORD "wendaro"
#endif

namespace fwd {

namespace {

// Each table in the order "new" entries are written.
constexpr ConfigValue kStoreValues[] = {
    {"StoreName", true, "New Store", 0},  {"MerchantNumber", true, "000000000000", 0},
    {"StoreNumber", true, "0000", 0},     {"TotalDollarAmount", false, "", 10000},
    {"TotalDollarEnabled", false, "", 0}, {"SettleTimeHour", false, "", 6},
    {"SettleTimeMinute", false, "", 0},   {"SettleTimeAMPM", false, "", 1},
    {"SettleTimeEnabled", false, "", 1},  {"TotalDrafts", false, "", 100},
    {"TotalDraftsEnabled", false, "", 0}, {"TotalTimeUnits", false, "", 1},
    {"TotalTimeType", false, "", 2},      {"TotalTimeEnabled", false, "", 0},
    {"ValidStore", false, "", 1},
};

constexpr ConfigValue kPosportValues[] = {
    {"PosportName", true, "New Posport", 0},
    {"ComPort", false, "", 0},
    {"ValidPosport", false, "", 1},
    {"PosportMap", true, "", 0},
    {"DraftId", false, "", 1},
    {"BatchId", false, "", 1000},
    {"GroupId", false, "", 1000},
};

constexpr ConfigValue kGroupValues[] = {
    {"GroupName", true, "New Group", 0},
    {"GroupStores", true, "", 0},
    {"Supported Transactions", false, "", 0},
    {"Timeout Limit", false, "", 60},
    {"Amount Limit", false, "", 1000},
    {"Return Amount Limit", false, "", 1000},
    {"Timeout Limit Enabled", false, "", 0},
    {"Amount Limit Enabled", false, "", 0},
    {"Return Amount Limit Enabled", false, "", 0},
    {"ValidGroup", false, "", 1},
};

void AddEntry(CRegistryAccess& access, const std::string& key,
              std::span<const ConfigValue> values) {
    for (const ConfigValue& v : values) {
        if (v.text)
            access.SetString(key, v.name, v.text_default);
        else
            access.SetDWord(key, v.name, v.number_default);
    }
}

StoreSettings CopyOut(CRegistryAccess& access, const std::string& key, long index,
                      std::span<const ConfigValue> values) {
    StoreSettings s;
    s.index = index;
    for (const ConfigValue& v : values) {
        if (v.text)
            s.texts[std::string(v.name)] = access.GetString(key, v.name);
        else
            s.numbers[std::string(v.name)] = access.GetDWord(key, v.name);
    }
    return s;
}

void CopyIn(CRegistryAccess& access, const std::string& key, const StoreSettings& s,
            std::span<const ConfigValue> values) {
    for (const ConfigValue& v : values) {
        if (v.text)
            access.SetString(key, v.name, s.texts.at(std::string(v.name)));
        else
            access.SetDWord(key, v.name, s.numbers.at(std::string(v.name)));
    }
}

// Moves the valid entries down over the invalid ones, keeping their order; the map tells where
// each kept entry went.
std::map<long, long> Compact(CRegistryAccess& access, std::string (*key)(long),
                             std::string_view valid, std::span<const ConfigValue> values) {
    std::map<long, long> moved;
    const long count = static_cast<long>(access.GetSubKeyCount(""));
    long next = 0;
    for (long i = 0; i < count; ++i) {
        const bool is_valid = access.GetDWord(key(i), valid) != 0;
        if (is_valid && i == next) {
            moved[i] = next++;
            continue;
        }
        const StoreSettings copy = CopyOut(access, key(i), i, values);
        access.DeleteKey(key(i));
        if (is_valid) {
            moved[i] = next;
            CopyIn(access, key(next++), copy, values);
        }
    }
    return moved;
}

long ValidCount(CRegistryAccess& access, std::string (*key)(long), std::string_view valid) {
    const long count = static_cast<long>(access.GetSubKeyCount(""));
    long n = 0;
    for (long i = 0; i < count; ++i)
        if (access.GetDWord(key(i), valid) != 0) ++n;
    return n;
}

long ValidIndex(CRegistryAccess& access, std::string (*key)(long), std::string_view valid, long n) {
    const long count = static_cast<long>(access.GetSubKeyCount(""));
    for (long i = 0; i < count; ++i)
        if (access.GetDWord(key(i), valid) != 0 && n-- == 0) return i;
    return -1;
}

}  // namespace

std::string_view DefaultDatabasePassword() { return TESSARO_DEFAULT_DB_PASSWORD; }

CServerConfiguration::CServerConfiguration() {
    root_.SetBaseKey(kServerRootPath);
    stores_.SetBaseKey(kServerStoresPath);
    posports_.SetBaseKey(kServerPosportsPath);
    groups_.SetBaseKey(kServerGroupsPath);
}

const std::string& CServerConfiguration::GetDatabasePassword() {
    const std::string& stored = root_.GetString("", "DatabasePassword");
    Bytes bytes(stored.begin(), stored.end());
    bytes.push_back(0);
    Bytes clear = UnscrambleBuffer(bytes);
    clear.back() = 0;
    password_.assign(reinterpret_cast<const char*>(clear.data()));
    return password_;
}

int CServerConfiguration::SetDatabasePassword(std::string_view password) {
    Bytes bytes(password.begin(), password.end());
    bytes.push_back(0);
    Bytes scrambled = ScrambleBuffer(bytes);
    scrambled.pop_back();  // the terminator the string write adds
    for (std::uint8_t b : scrambled) {
        if (b == 0) {
            if (sink_)
                sink_({kEventPasswordNotStored,
                       kEventError,
                       "[CServerConfiguration:SetDatabasePassword]",
                       {}});
            return 0;
        }
    }
    return root_.SetString("", "DatabasePassword", std::string(scrambled.begin(), scrambled.end()));
}

std::string CServerConfiguration::GetStoreText(long i, std::string_view name) {
    return stores_.GetString(StoreKey(i), name);
}
std::int32_t CServerConfiguration::GetStoreNumber(long i, std::string_view name) {
    return stores_.GetDWord(StoreKey(i), name);
}
int CServerConfiguration::SetStoreText(long i, std::string_view name, std::string_view v) {
    return stores_.SetString(StoreKey(i), name, v);
}
int CServerConfiguration::SetStoreNumber(long i, std::string_view name, std::int32_t v) {
    return stores_.SetDWord(StoreKey(i), name, v);
}
std::string CServerConfiguration::GetPosportText(long i, std::string_view name) {
    return posports_.GetString(PosportKey(i), name);
}
std::int32_t CServerConfiguration::GetPosportNumber(long i, std::string_view name) {
    return posports_.GetDWord(PosportKey(i), name);
}
int CServerConfiguration::SetPosportText(long i, std::string_view name, std::string_view v) {
    return posports_.SetString(PosportKey(i), name, v);
}
int CServerConfiguration::SetPosportNumber(long i, std::string_view name, std::int32_t v) {
    return posports_.SetDWord(PosportKey(i), name, v);
}
std::string CServerConfiguration::GetGroupText(long i, std::string_view name) {
    return groups_.GetString(GroupKey(i), name);
}
std::int32_t CServerConfiguration::GetGroupNumber(long i, std::string_view name) {
    return groups_.GetDWord(GroupKey(i), name);
}
int CServerConfiguration::SetGroupText(long i, std::string_view name, std::string_view v) {
    return groups_.SetString(GroupKey(i), name, v);
}
int CServerConfiguration::SetGroupNumber(long i, std::string_view name, std::int32_t v) {
    return groups_.SetDWord(GroupKey(i), name, v);
}

void CServerConfiguration::EnsureDefaults() {
    if (!HasSequenceNumber()) {
        SetSequenceNumber("000000010");
        SetTessaroID("001");
        SetTransactionPort(1530);
        SetTraceValue(0);
        SetStartupClean(1);
        SetUtilizeAge(0);
        SetAgeWarn(60);
        SetAgePurge(90);
        SetUtilizeVolume(0);
        SetVolumeWarn(40000);
        SetVolumePurge(50000);
        const long store = AddStore();
        SetStoreText(store, "StoreName", "Demonstration Store");
        SetStoreText(store, "MerchantNumber", "999999999911");
        SetStoreText(store, "StoreNumber", "0011");
        const long posport = AddPosport();
        SetPosportText(posport, "PosportName", "Demonstration Posport");
        SetPosportMap(posport, "0-000/");
        SetSecurity(0);
    }
    if (GetDatabasePassword().empty()) SetDatabasePassword(DefaultDatabasePassword());
    if (GetDatabaseUsername().empty()) SetDatabaseUsername("tessaro");
    if (GetDatasourceName().empty()) SetDatasourceName("TessaroDB");
    SetPaymentPipesSupported(1);
    if (GetPaymentPipesCurrent() == -1) SetPaymentPipesCurrent(1);
    if (GetMode() == -1) SetMode(1);
    if (GetAdminPort() == -1) SetAdminPort(28882);
}

long CServerConfiguration::GetValidStoreCount() {
    return ValidCount(stores_, &StoreKey, "ValidStore");
}
long CServerConfiguration::GetValidPosportCount() {
    return ValidCount(posports_, &PosportKey, "ValidPosport");
}
long CServerConfiguration::GetValidStoreIndex(long n) {
    return ValidIndex(stores_, &StoreKey, "ValidStore", n);
}
long CServerConfiguration::GetValidPosportIndex(long n) {
    return ValidIndex(posports_, &PosportKey, "ValidPosport", n);
}

long CServerConfiguration::AddStore() {
    const long i = GetStoreCount();
    AddEntry(stores_, StoreKey(i), kStoreValues);
    return i;
}
long CServerConfiguration::AddPosport() {
    const long i = GetPosportCount();
    AddEntry(posports_, PosportKey(i), kPosportValues);
    return i;
}
long CServerConfiguration::AddGroup() {
    const long i = GetGroupCount();
    AddEntry(groups_, GroupKey(i), kGroupValues);
    return i;
}

void CServerConfiguration::CompactPosports() {
    Compact(posports_, &PosportKey, "ValidPosport", kPosportValues);
}

void CServerConfiguration::CompactStores() {
    const std::map<long, long> moved = Compact(stores_, &StoreKey, "ValidStore", kStoreValues);
    RemapPosportMaps(moved);
    RemapGroupStores(moved);
}

void CServerConfiguration::RemapPosportMaps(const std::map<long, long>& old_to_new) {
    const long count = GetPosportCount();
    for (long p = 0; p < count; ++p) {
        CPosportMapList old_map;
        old_map.Parse(GetPosportMap(p));  // a fault keeps the pairs before it
        CPosportMapList new_map;
        std::int32_t store = 0;
        std::string index;
        for (std::size_t n = 0; old_map.GetEntry(n, store, index); ++n) {
            auto it = old_to_new.find(store);
            if (it != old_to_new.end())
                new_map.AddEntry(static_cast<std::int32_t>(it->second), index);
        }
        SetPosportMap(p, new_map.Format());
    }
}

void CServerConfiguration::RemapGroupStores(const std::map<long, long>& old_to_new) {
    const long count = GetGroupCount();
    for (long g = 0; g < count; ++g) {
        const std::string stores = GetGroupStores(g);
        std::string remapped;
        std::size_t start = 0;
        while (start < stores.size()) {
            std::size_t end = stores.find(':', start);
            if (end == std::string::npos) end = stores.size();
            const std::string token = stores.substr(start, end - start);
            start = end + 1;
            if (token.empty()) continue;
            auto it = old_to_new.find(std::atol(token.c_str()));
            if (it != old_to_new.end()) remapped += std::to_string(it->second) + ":";
        }
        if (remapped != stores) SetGroupStores(g, remapped);
    }
}

ServerIntervals CServerConfiguration::GetIntervals() {
    ServerIntervals out;
    const auto read = [this](std::string_view name, std::int64_t& value) {
        const std::int32_t ms = root_.GetDWord("Intervals", name);
        if (ms > 0) value = ms;
    };
    read("SettleInquiry", out.settle_inquiry_ms);
    read("SettlementStep", out.settlement_step_ms);
    read("ReleaseSettled", out.release_settled_ms);
    read("ControllerFirstStep", out.controller_first_step_ms);
    read("ControllerStep", out.controller_step_ms);
    read("PipeCheckStep", out.pipe_check_step_ms);
    read("StartStep", out.start_step_ms);
    read("Step", out.step_ms);
    read("StartDevicesPause", out.start_devices_pause_ms);
    read("RequestReadTimeout", out.request_read_timeout_ms);
    read("PreLogonTimeout", out.pre_logon_timeout_ms);
    return out;
}

std::int32_t CServerConfiguration::GetListenBacklog() {
    const std::int32_t backlog = Root("ListenBacklog");
    return backlog > 0 ? backlog : kListenBacklog;
}

}  // namespace fwd
