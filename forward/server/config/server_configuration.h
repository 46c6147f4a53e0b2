#pragma once
// The server's whole configuration, kept in the registry under one product key: server values,
// stores, posports and user groups. Nothing is cached: every get reads the registry and every
// set writes it, so any number of these objects (one per admin session, short-lived ones at
// start-up) see the same state. Reads never fail loudly: a missing text is empty, a missing
// number or flag -1. Sets return 1, or 0 when the key could not be created.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "common/registry_access.h"
#include "common/socket_window.h"
#include "events/event_table.h"

namespace fwd {

inline constexpr std::string_view kServerRootPath = "SOFTWARE\\Tessaro\\Server\\2.5\\";
inline constexpr std::string_view kServerStoresPath = "SOFTWARE\\Tessaro\\Server\\2.5\\Stores\\";
inline constexpr std::string_view kServerPosportsPath =
    "SOFTWARE\\Tessaro\\Server\\2.5\\Posports\\";
inline constexpr std::string_view kServerGroupsPath = "SOFTWARE\\Tessaro\\Server\\2.5\\Groups\\";

// The life cycle's intervals in milliseconds, under the root's "Intervals" key; a missing or
// non-positive value keeps the default. Only tests shorten them.
inline constexpr std::int64_t kSettleInquiryMs = 30000;
inline constexpr std::int64_t kSettlementStepMs = 5000;
inline constexpr std::int64_t kReleaseSettledMs = 7500;
inline constexpr std::int64_t kControllerFirstStepMs = 1000;
inline constexpr std::int64_t kControllerStepMs = 2500;
inline constexpr std::int64_t kPipeCheckStepMs = 2000;
inline constexpr std::int64_t kStartStepMs = 5000;
inline constexpr std::int64_t kStepMs = 1000;
inline constexpr std::int64_t kStartDevicesPauseMs = 3000;
// How long a till's request may take to arrive, from its connection or its last answered request
// on, and how long an administrator's hello: a silent or trickling client frees its slot then.
inline constexpr std::int64_t kRequestReadTimeoutMs = 10000;
inline constexpr std::int64_t kPreLogonTimeoutMs = 10000;

struct ServerIntervals {
    std::int64_t settle_inquiry_ms = kSettleInquiryMs;
    std::int64_t settlement_step_ms = kSettlementStepMs;
    std::int64_t release_settled_ms = kReleaseSettledMs;
    std::int64_t controller_first_step_ms = kControllerFirstStepMs;
    std::int64_t controller_step_ms = kControllerStepMs;
    std::int64_t pipe_check_step_ms = kPipeCheckStepMs;
    std::int64_t start_step_ms = kStartStepMs;
    std::int64_t step_ms = kStepMs;
    std::int64_t start_devices_pause_ms = kStartDevicesPauseMs;
    std::int64_t request_read_timeout_ms = kRequestReadTimeoutMs;
    std::int64_t pre_logon_timeout_ms = kPreLogonTimeoutMs;
};

// The database password written when none is set: an installation setting of the build.
std::string_view DefaultDatabasePassword();

// One stored value of a store, posport or group: its name and its "new" default.
struct ConfigValue {
    std::string_view name;
    bool text;
    std::string_view text_default;
    std::int32_t number_default;
};

// A store's or posport's values, copied out to move it to another index.
struct StoreSettings {
    long index = -1;
    std::map<std::string, std::string> texts;
    std::map<std::string, std::int32_t> numbers;
};
using PosportSettings = StoreSettings;

class CServerConfiguration {
  public:
    CServerConfiguration();
    // Where refusals are reported; none by default.
    void SetEventSink(EventSink sink) { sink_ = std::move(sink); }

    // Server values.
    std::int32_t GetTransactionPort() { return Root("TransactionPort"); }
    int SetTransactionPort(std::int32_t v) { return SetRoot("TransactionPort", v); }
    std::int32_t GetTraceValue() { return Root("TraceValue"); }
    int SetTraceValue(std::int32_t v) { return SetRoot("TraceValue", v); }
    std::int32_t GetStartupClean() { return Root("StartupClean"); }
    int SetStartupClean(std::int32_t v) { return SetRoot("StartupClean", v); }
    std::string GetTessaroID() { return RootText("TessaroID"); }
    int SetTessaroID(std::string_view v) { return SetRootText("TessaroID", v); }
    std::string GetComments() { return RootText("Comments"); }
    int SetComments(std::string_view v) { return SetRootText("Comments", v); }
    std::string GetDatasourceName() { return RootText("DatasourceName"); }
    int SetDatasourceName(std::string_view v) { return SetRootText("DatasourceName", v); }
    std::string GetDatabaseUsername() { return RootText("DatabaseUsername"); }
    int SetDatabaseUsername(std::string_view v) { return SetRootText("DatabaseUsername", v); }
    // Kept scrambled. A password whose scrambled form holds a zero byte before its end is
    // refused (0, error event): stored, it would read back cut short.
    const std::string& GetDatabasePassword();
    int SetDatabasePassword(std::string_view password);
    std::string GetExportDefaultDirectory() { return RootText("ExportDefaultDirectory"); }
    int SetExportDefaultDirectory(std::string_view v) {
        return SetRootText("ExportDefaultDirectory", v);
    }
    std::int32_t GetUtilizeAge() { return Root("UtilizeAge"); }
    int SetUtilizeAge(std::int32_t v) { return SetRoot("UtilizeAge", v); }
    std::int32_t GetUtilizeVolume() { return Root("UtilizeVolume"); }
    int SetUtilizeVolume(std::int32_t v) { return SetRoot("UtilizeVolume", v); }
    std::int32_t GetAgeWarn() { return Root("AgeWarn"); }
    int SetAgeWarn(std::int32_t v) { return SetRoot("AgeWarn", v); }
    std::int32_t GetAgePurge() { return Root("AgePurge"); }
    int SetAgePurge(std::int32_t v) { return SetRoot("AgePurge", v); }
    std::int32_t GetVolumeWarn() { return Root("VolumeWarn"); }
    int SetVolumeWarn(std::int32_t v) { return SetRoot("VolumeWarn", v); }
    std::int32_t GetVolumePurge() { return Root("VolumePurge"); }
    int SetVolumePurge(std::int32_t v) { return SetRoot("VolumePurge", v); }
    std::int32_t GetMode() { return Root("Mode"); }
    int SetMode(std::int32_t v) { return SetRoot("Mode", v); }
    std::int32_t GetPaymentPipesSupported() { return root_.GetDWord("Payment Pipes", "Supported"); }
    int SetPaymentPipesSupported(std::int32_t v) {
        return root_.SetDWord("Payment Pipes", "Supported", v);
    }
    std::int32_t GetPaymentPipesCurrent() { return root_.GetDWord("Payment Pipes", "Current"); }
    int SetPaymentPipesCurrent(std::int32_t v) {
        return root_.SetDWord("Payment Pipes", "Current", v);
    }
    std::int32_t GetSecurity() { return Root("Security"); }
    int SetSecurity(std::int32_t v) { return SetRoot("Security", v); }
    std::int32_t GetAdminPort() { return Root("AdminPort"); }
    int SetAdminPort(std::int32_t v) { return SetRoot("AdminPort", v); }
    std::string GetSequenceNumber() { return root_.GetString("SequenceNumber", "SequenceNumber"); }
    int SetSequenceNumber(std::string_view v) {
        return root_.SetString("SequenceNumber", "SequenceNumber", v);
    }
    bool HasSequenceNumber() { return !GetSequenceNumber().empty(); }
    ServerIntervals GetIntervals();
    // The transaction port's listen queue: "ListenBacklog" when set above zero, else
    // kListenBacklog.
    std::int32_t GetListenBacklog();
    int SetListenBacklog(std::int32_t v) { return SetRoot("ListenBacklog", v); }
    // A server value by its key under the root ("" for the root itself) and its name.
    std::int32_t GetServerNumber(std::string_view key, std::string_view name) {
        return root_.GetDWord(key, name);
    }
    int SetServerNumber(std::string_view key, std::string_view name, std::int32_t v) {
        return root_.SetDWord(key, name, v);
    }
    std::string GetServerText(std::string_view key, std::string_view name) {
        return root_.GetString(key, name);
    }
    int SetServerText(std::string_view key, std::string_view name, std::string_view v) {
        return root_.SetString(key, name, v);
    }
    // One interval by its value name ("SettleInquiry", "StartStep", ...).
    int SetInterval(std::string_view name, std::int32_t ms) {
        return root_.SetDWord("Intervals", name, ms);
    }

    // Store, posport and group values by name (the names of the tables below).
    std::string GetStoreText(long index, std::string_view name);
    std::int32_t GetStoreNumber(long index, std::string_view name);
    int SetStoreText(long index, std::string_view name, std::string_view v);
    int SetStoreNumber(long index, std::string_view name, std::int32_t v);
    std::string GetPosportText(long index, std::string_view name);
    std::int32_t GetPosportNumber(long index, std::string_view name);
    int SetPosportText(long index, std::string_view name, std::string_view v);
    int SetPosportNumber(long index, std::string_view name, std::int32_t v);
    std::string GetGroupText(long index, std::string_view name);
    std::int32_t GetGroupNumber(long index, std::string_view name);
    int SetGroupText(long index, std::string_view name, std::string_view v);
    int SetGroupNumber(long index, std::string_view name, std::int32_t v);

    std::string GetStoreName(long i) { return GetStoreText(i, "StoreName"); }
    std::string GetMerchantNumber(long i) { return GetStoreText(i, "MerchantNumber"); }
    std::string GetStoreNumberText(long i) { return GetStoreText(i, "StoreNumber"); }
    std::int32_t GetValidStore(long i) { return GetStoreNumber(i, "ValidStore"); }
    std::string GetPosportName(long i) { return GetPosportText(i, "PosportName"); }
    std::int32_t GetComPort(long i) { return GetPosportNumber(i, "ComPort"); }
    std::string GetPosportMap(long i) { return GetPosportText(i, "PosportMap"); }
    int SetPosportMap(long i, std::string_view v) { return SetPosportText(i, "PosportMap", v); }
    std::int32_t GetValidPosport(long i) { return GetPosportNumber(i, "ValidPosport"); }
    std::int32_t GetDraftId(long i) { return GetPosportNumber(i, "DraftId"); }
    int SetDraftId(long i, std::int32_t v) { return SetPosportNumber(i, "DraftId", v); }
    std::int32_t GetBatchId(long i) { return GetPosportNumber(i, "BatchId"); }
    int SetBatchId(long i, std::int32_t v) { return SetPosportNumber(i, "BatchId", v); }
    std::int32_t GetGroupId(long i) { return GetPosportNumber(i, "GroupId"); }
    int SetGroupId(long i, std::int32_t v) { return SetPosportNumber(i, "GroupId", v); }
    std::string GetGroupName(long i) { return GetGroupText(i, "GroupName"); }
    std::string GetGroupStores(long i) { return GetGroupText(i, "GroupStores"); }
    int SetGroupStores(long i, std::string_view v) { return SetGroupText(i, "GroupStores", v); }
    std::int32_t GetValidGroup(long i) { return GetGroupNumber(i, "ValidGroup"); }

    // Writes the demonstration configuration on a first start and the defaults every start.
    void EnsureDefaults();

    long GetStoreCount() { return static_cast<long>(stores_.GetSubKeyCount("")); }
    long GetPosportCount() { return static_cast<long>(posports_.GetSubKeyCount("")); }
    long GetGroupCount() { return static_cast<long>(groups_.GetSubKeyCount("")); }
    long GetValidStoreCount();
    long GetValidPosportCount();
    // The index of the n-th (from 0) valid entry; -1 when there are not that many.
    long GetValidStoreIndex(long n);
    long GetValidPosportIndex(long n);
    // The new index (the previous count), its "new" values written.
    long AddStore();
    long AddPosport();
    long AddGroup();
    bool StoreExists(long i) { return stores_.KeyExists(StoreKey(i)) != 0; }
    bool PosportExists(long i) { return posports_.KeyExists(PosportKey(i)) != 0; }
    bool GroupExists(long i) { return groups_.KeyExists(GroupKey(i)) != 0; }
    void InvalidateStore(long i) { SetStoreNumber(i, "ValidStore", 0); }
    void InvalidatePosport(long i) { SetPosportNumber(i, "ValidPosport", 0); }
    void InvalidateGroup(long i) { SetGroupNumber(i, "ValidGroup", 0); }
    bool DeleteStoreKey(long i) { return stores_.DeleteKey(StoreKey(i)) != 0; }
    bool DeletePosportKey(long i) { return posports_.DeleteKey(PosportKey(i)) != 0; }

    // Start-up: removes invalid posports and stores, moving the valid ones down in their order.
    // Store indices change, so every posport map and every group's stores follow the move.
    void CompactPosports();
    void CompactStores();
    void RemapPosportMaps(const std::map<long, long>& old_to_new);
    void RemapGroupStores(const std::map<long, long>& old_to_new);

    static std::string StoreKey(long i) { return "Store" + std::to_string(i); }
    static std::string PosportKey(long i) { return "Posport" + std::to_string(i); }
    static std::string GroupKey(long i) { return "Group" + std::to_string(i); }

  private:
    std::int32_t Root(std::string_view name) { return root_.GetDWord("", name); }
    int SetRoot(std::string_view name, std::int32_t v) { return root_.SetDWord("", name, v); }
    std::string RootText(std::string_view name) { return root_.GetString("", name); }
    int SetRootText(std::string_view name, std::string_view v) {
        return root_.SetString("", name, v);
    }

    CRegistryAccess root_, stores_, posports_, groups_;
    std::string password_;
    EventSink sink_;
};

}  // namespace fwd
