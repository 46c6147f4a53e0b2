#pragma once
// The administrator's side of one admin session: every operation is one request over the row's
// socket, answered by one reply, and nothing of the server's configuration is kept here.
#include <cstdint>
#include <string>
#include <string_view>

#include "common/admin_message.h"

namespace fwd {

// Raised by a request whose send (2) or receive (1) failed: the connection is lost.
struct AdminConnectionLost {
    int code;
};

enum class AdminValueType { kInt, kByte, kText };
enum class AdminScope { kServer, kStore, kPosport, kGroup };

// The fields the client reads and writes: name, id, value type, scope, settable. The typed
// accessors below are made from this one list.
#define ZOV_ADMIN_CLIENT_FIELDS(X)                       \
    X(TransactionPort, 6, kInt, kServer, true)           \
    X(TraceValue, 7, kByte, kServer, true)               \
    X(StartupClean, 8, kByte, kServer, true)             \
    X(TessaroID, 9, kText, kServer, true)                \
    X(Comments, 10, kText, kServer, true)                \
    X(DatasourceName, 11, kText, kServer, true)          \
    X(DatabaseUsername, 12, kText, kServer, true)        \
    X(DatabasePassword, 13, kText, kServer, true)        \
    X(UtilizeAge, 15, kByte, kServer, true)              \
    X(UtilizeVolume, 16, kByte, kServer, true)           \
    X(AgeWarn, 17, kInt, kServer, true)                  \
    X(AgePurge, 18, kInt, kServer, true)                 \
    X(VolumeWarn, 19, kInt, kServer, true)               \
    X(VolumePurge, 20, kInt, kServer, true)              \
    X(ServerState, 40, kInt, kServer, false)             \
    X(Mode, 41, kInt, kServer, true)                     \
    X(SupportedPipes, 42, kInt, kServer, false)          \
    X(CurrentPipe, 43, kInt, kServer, true)              \
    X(RunningMode, 44, kInt, kServer, false)             \
    X(Security, 46, kByte, kServer, true)                \
    X(StoreName, 21, kText, kStore, true)                \
    X(MerchantNumber, 22, kText, kStore, true)           \
    X(StoreNumber, 23, kText, kStore, true)              \
    X(TotalDollarAmount, 24, kInt, kStore, true)         \
    X(TotalDollarEnabled, 25, kByte, kStore, true)       \
    X(SettleTimeHour, 26, kInt, kStore, true)            \
    X(SettleTimeMinute, 27, kInt, kStore, true)          \
    X(SettleTimeAMPM, 28, kByte, kStore, true)           \
    X(SettleTimeEnabled, 29, kByte, kStore, true)        \
    X(TotalDrafts, 30, kInt, kStore, true)               \
    X(TotalDraftsEnabled, 31, kByte, kStore, true)       \
    X(TotalTimeUnits, 32, kInt, kStore, true)            \
    X(TotalTimeType, 33, kInt, kStore, true)             \
    X(TotalTimeEnabled, 34, kByte, kStore, true)         \
    X(ValidStore, 35, kByte, kStore, false)              \
    X(PosportName, 36, kText, kPosport, true)            \
    X(ComPort, 37, kInt, kPosport, true)                 \
    X(PosportMap, 38, kText, kPosport, true)             \
    X(ValidPosport, 39, kByte, kPosport, false)          \
    X(GroupName, 47, kText, kGroup, true)                \
    X(GroupStores, 48, kText, kGroup, true)              \
    X(SupportedTransactions, 49, kInt, kGroup, true)     \
    X(TimeoutLimit, 50, kInt, kGroup, true)              \
    X(AmountLimit, 51, kInt, kGroup, true)               \
    X(ReturnAmountLimit, 52, kInt, kGroup, true)         \
    X(TimeoutLimitEnabled, 53, kByte, kGroup, true)      \
    X(AmountLimitEnabled, 54, kByte, kGroup, true)       \
    X(ReturnAmountLimitEnabled, 55, kByte, kGroup, true) \
    X(ValidGroup, 56, kByte, kGroup, false)

struct AdminClientField {
    std::uint8_t id;
    AdminValueType type;
    AdminScope scope;
    bool settable;
};

// The field of an id the client has an operation for; null for any other.
const AdminClientField* FindAdminClientField(std::uint8_t id);

class CAdminConnection : public CAdminMessage {
  public:
    using CAdminMessage::CAdminMessage;

    // 0 logged on, or the server's refusal.
    int Logon(std::string_view user, std::string_view password);
    int Logoff();

    // One get and one set for every field: the index is that of the store, posport or group
    // (ignored for server fields). A get gives 7 when the reply echoes another id; a non-zero
    // status leaves the out-value untouched. A wrong type for the field gives 7 unsent.
    int GetField(std::uint8_t id, std::int32_t index, std::int32_t& value);
    int GetField(std::uint8_t id, std::int32_t index, std::string& value);
    int SetField(std::uint8_t id, std::int32_t index, std::int32_t value);
    int SetField(std::uint8_t id, std::int32_t index, std::string_view value);

    int GetServerField(std::uint8_t id, std::int32_t& v) { return GetField(id, 0, v); }
    int GetServerField(std::uint8_t id, std::string& v) { return GetField(id, 0, v); }
    int SetServerField(std::uint8_t id, std::int32_t v) { return SetField(id, 0, v); }
    int SetServerField(std::uint8_t id, std::string_view v) { return SetField(id, 0, v); }

#define ZOV_ADMIN_VALUE_kInt std::int32_t
#define ZOV_ADMIN_VALUE_kByte std::int32_t
#define ZOV_ADMIN_VALUE_kText std::string
#define ZOV_ADMIN_ARG_kInt std::int32_t
#define ZOV_ADMIN_ARG_kByte std::int32_t
#define ZOV_ADMIN_ARG_kText std::string_view
#define ZOV_ADMIN_INDEX_kServer
#define ZOV_ADMIN_INDEX_kStore std::int32_t index,
#define ZOV_ADMIN_INDEX_kPosport std::int32_t index,
#define ZOV_ADMIN_INDEX_kGroup std::int32_t index,
#define ZOV_ADMIN_INDEX_VALUE_kServer 0
#define ZOV_ADMIN_INDEX_VALUE_kStore index
#define ZOV_ADMIN_INDEX_VALUE_kPosport index
#define ZOV_ADMIN_INDEX_VALUE_kGroup index
#define ZOV_ADMIN_SETTER_false(name, id, type, scope)
#define ZOV_ADMIN_SETTER_true(name, id, type, scope)                    \
    int Set##name(ZOV_ADMIN_INDEX_##scope ZOV_ADMIN_ARG_##type value) { \
        return SetField(id, ZOV_ADMIN_INDEX_VALUE_##scope, value);      \
    }
#define ZOV_ADMIN_ACCESSORS(name, id, type, scope, settable)               \
    int Get##name(ZOV_ADMIN_INDEX_##scope ZOV_ADMIN_VALUE_##type& value) { \
        return GetField(id, ZOV_ADMIN_INDEX_VALUE_##scope, value);         \
    }                                                                      \
    ZOV_ADMIN_SETTER_##settable(name, id, type, scope)
    ZOV_ADMIN_CLIENT_FIELDS(ZOV_ADMIN_ACCESSORS)
#undef ZOV_ADMIN_ACCESSORS

    int GetStoreCount(std::int32_t& count) { return IntRequest(12, count); }
    int AddStore(std::int32_t& index) { return IntRequest(13, index); }
    int DeleteStore(std::int32_t index) { return IndexRequest(17, index); }
    int GetPosportCount(std::int32_t& count) { return IntRequest(14, count); }
    int AddPosport(std::int32_t& index) { return IntRequest(15, index); }
    int DeletePosport(std::int32_t index) { return IndexRequest(18, index); }
    int GetGroupCount(std::int32_t& count) { return IntRequest(25, count); }
    int AddGroup(std::int32_t& index) { return IntRequest(26, index); }
    int DeleteGroup(std::int32_t index) { return IndexRequest(27, index); }
    int GetLocalGroupCount(std::int32_t& count) { return IntRequest(28, count); }
    int GetLocalGroupName(std::int32_t n, std::string& name);
    int GetDataSourceList(std::string& list);
    int StartAccepting() { return PlainRequest(8); }
    int StopAccepting() { return PlainRequest(9); }
    int SettleNow() { return PlainRequest(10); }
    int SettleLostBatches() { return PlainRequest(11); }
    int RestartServer() { return PlainRequest(22); }
    int ReloadGroups() { return PlainRequest(30); }

    std::int32_t status() const { return status_; }

  private:
    void BeginRequest(std::uint8_t kind);
    // The request's status; a lost connection is raised. A request that does not fit with its
    // closing byte gives 13 unsent.
    int Transact(int put_result);
    int ReadStatus();
    // Reads at the reply cursor; a reply that ends early counts as a failed receive.
    std::int32_t ReadInt();
    std::string ReadText();
    std::uint8_t ReadByte();
    [[noreturn]] void ShortReply();

    int BeginField(const AdminClientField& field, std::int32_t index, bool set);
    int GetFieldValue(std::uint8_t id, std::int32_t index, AdminValueType want, std::int32_t* i,
                      std::string* text);
    int PlainRequest(std::uint8_t kind);
    int IndexRequest(std::uint8_t kind, std::int32_t index);
    int IntRequest(std::uint8_t kind, std::int32_t& value);

    std::int32_t status_ = 0;
    std::size_t cursor_ = 0;
};

}  // namespace fwd
