#pragma once
// User sessions while "Security" is on: the configured user groups, the sessions clients opened
// with a system account, and the checks the intake applies to every request of a session. A
// session's rights are the union of its account's groups' rights per store, fixed at its logon.
// The table's mutex guards both the groups and the session map, so admin threads and the
// service thread may use it at once.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "auth/logon.h"
#include "common/group_stores.h"
#include "common/wire_message.h"
#include "config/server_configuration.h"

namespace fwd {

// Statuses of the session checks.
inline constexpr std::int32_t kSessionNoPrivilege = 1000;
inline constexpr std::int32_t kSessionBadLogon = 1001;
inline constexpr std::int32_t kSessionInvalidId = 1002;
inline constexpr std::int32_t kSessionTimedOut = 1003;
inline constexpr std::int32_t kSessionOtherAddress = 1004;
inline constexpr std::int32_t kSessionNoStore = 1005;
inline constexpr std::int32_t kSessionAccessDenied = 1006;
inline constexpr std::int32_t kSessionNotCreated = 1007;
inline constexpr std::int32_t kSessionAmountTooHigh = 1008;
inline constexpr std::int32_t kSessionReturnTooHigh = 1009;

// Bits of a group's "Supported Transactions".
inline constexpr int kRightAdministration = 10;

enum class LimitKind { kNone, kAmount, kReturnAmount };
struct TransactionRight {
    int right;
    LimitKind limit;
};
// The right a transaction code needs; none for a code outside the rights table.
std::optional<TransactionRight> RightOfCode(std::int32_t code);

struct CUserGroup {
    std::string name;
    std::vector<long> stores;
    std::uint32_t rights = 0;
    std::int32_t timeout_limit = 0;
    std::int32_t amount_limit = 0;
    std::int32_t return_amount_limit = 0;
    bool timeout_enabled = false;
    bool amount_enabled = false;
    bool return_amount_enabled = false;
};

// A limit that none of the store's groups enables is not applied.
struct CStoreRights {
    long store = -1;
    std::int32_t amount_limit = 0;
    std::int32_t return_amount_limit = 0;
    bool amount_unlimited = false;
    bool return_amount_unlimited = false;
    std::uint32_t rights = 0;
};

class CSessionTable;

class CUserSession {
  public:
    CUserSession(CSessionTable& table, std::int32_t id) : table_(table), id_(id) {}

    // Logs the account on and takes its groups' rights; the status of the logon.
    auth::LogonStatus Logon(const std::string& user, const std::string& password);
    // Whether the session has not timed out; either way its activity is now.
    bool IsActive();
    bool HasRight(long store, int right) const;
    // -1 when the session has no rights for the store; INT32_MAX when the limit is not applied.
    std::int32_t AmountLimit(long store) const;
    std::int32_t ReturnAmountLimit(long store) const;

    std::int32_t id() const { return id_; }
    bool administrator() const { return administrator_; }
    std::int32_t timeout() const { return timeout_; }
    std::string client_address;

  private:
    CSessionTable& table_;
    std::int32_t id_;
    std::int32_t timeout_ = 0;  // minutes; 0 never
    std::int64_t last_activity_ms_ = 0;
    bool administrator_ = false;
    std::map<long, CStoreRights> rights_;
};

class CSessionTable {
  public:
    // The store index for a merchant and store number; -1 when none.
    using StoreFinder = std::function<long(std::string_view merchant, std::string_view store)>;

    // Every valid group of the configuration, in its order.
    void ReloadGroups(CServerConfiguration& config);
    // A new session under a random id no other session holds; null when every id is taken.
    CUserSession* CreateSession();
    void RemoveSession(std::int32_t id);
    void ClearSessions();
    bool HasSession(std::int32_t id);
    std::size_t SessionCount();

    // The checks, by transaction code 11000, 11001 and every other code of a session's request.
    std::int32_t BeginSession(CTransactionMessage& message, const std::string& address);
    std::int32_t EndSession(CTransactionMessage& message, const std::string& address);
    std::int32_t CheckSession(CTransactionMessage& message, const std::string& address);
    std::int32_t CheckRequest(CTransactionMessage& message, const std::string& address,
                              const StoreFinder& find_store);

    // The admin port's hello: 0 for an administrator, 14 refused, 15 no privilege to log users
    // on, 19 logged on but no administrator.
    std::int32_t AdministratorLogon(const std::string& user, const std::string& password);

  private:
    friend class CUserSession;
    // Under the mutex.
    std::int32_t CheckLocked(std::int32_t id, const std::string& address);

    std::mutex mutex_;
    std::vector<CUserGroup> groups_;
    std::unordered_map<std::int32_t, std::unique_ptr<CUserSession>> sessions_;
};

// The process's one table.
CSessionTable& SessionTable();

// The machine's local groups, as the admin port offers them.
class CLocalGroupList {
  public:
    // Takes the groups now on the machine; their number.
    std::int32_t Enumerate();
    // The n-th of the last enumeration; none outside it.
    std::optional<std::string> Name(std::int32_t n) const;

  private:
    std::vector<std::string> names_;
};

}  // namespace fwd
