#include "intake/session_table.h"

#include <sys/random.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "auth/groups.h"
#include "win32/clock.h"

namespace fwd {

namespace {

constexpr std::int32_t kIdRange = 32768;

std::int32_t RandomId() {
    std::uint16_t value = 0;
    while (::getrandom(&value, sizeof value, 0) != static_cast<ssize_t>(sizeof value)) {
    }
    return static_cast<std::int32_t>(value % kIdRange);
}

// Cents as decimal digits, in whole units rounded up.
std::int64_t WholeUnits(const std::string& cents_text) {
    const long long cents = std::strtoll(cents_text.c_str(), nullptr, 10);
    return cents / 100 + (cents % 100 > 0 ? 1 : 0);
}

}  // namespace

std::optional<TransactionRight> RightOfCode(std::int32_t code) {
    static constexpr struct {
        std::int32_t code;
        TransactionRight right;
    } kRights[] = {
        {10, {0, LimitKind::kAmount}},  {13, {1, LimitKind::kAmount}},
        {20, {2, LimitKind::kAmount}},  {23, {3, LimitKind::kAmount}},
        {25, {4, LimitKind::kAmount}},  {26, {5, LimitKind::kReturnAmount}},
        {45, {6, LimitKind::kAmount}},  {86, {7, LimitKind::kNone}},
        {10000, {8, LimitKind::kNone}}, {10001, {9, LimitKind::kNone}},
    };
    for (const auto& entry : kRights)
        if (entry.code == code) return entry.right;
    return std::nullopt;
}

auth::LogonStatus CUserSession::Logon(const std::string& user, const std::string& password) {
    const auth::LogonResult logon = auth::Authentication().LogOn(user, password);
    if (logon.status != auth::LogonStatus::kLoggedOn) return logon.status;
    const auto member = [&](const std::string& group) {
        return std::any_of(logon.groups.begin(), logon.groups.end(),
                           [&](const std::string& g) { return auth::SameGroupName(g, group); });
    };
    {
        std::lock_guard lock(table_.mutex_);
        bool never_expires = false;
        for (const CUserGroup& group : table_.groups_) {
            if (!member(group.name)) continue;
            for (long store : group.stores) {
                CStoreRights& entry = rights_[store];
                entry.store = store;
                entry.rights |= group.rights;
                if (group.rights & (1u << kRightAdministration)) administrator_ = true;
                if (!group.amount_enabled) entry.amount_unlimited = true;
                entry.amount_limit = std::max(entry.amount_limit, group.amount_limit);
                if (!group.return_amount_enabled) entry.return_amount_unlimited = true;
                entry.return_amount_limit =
                    std::max(entry.return_amount_limit, group.return_amount_limit);
            }
            if (!group.timeout_enabled || group.timeout_limit <= 0) never_expires = true;
            timeout_ = std::max(timeout_, group.timeout_limit);
        }
        if (never_expires) timeout_ = 0;
    }
    if (!administrator_ && member(auth::AdministratorsGroup())) administrator_ = true;
    last_activity_ms_ = win32::clock::elapsed_ms();
    return auth::LogonStatus::kLoggedOn;
}

bool CUserSession::IsActive() {
    const std::int64_t now = win32::clock::elapsed_ms();
    const std::int64_t minutes = (now - last_activity_ms_) / 60000;
    last_activity_ms_ = now;
    return timeout_ == 0 || minutes < timeout_;
}

bool CUserSession::HasRight(long store, int right) const {
    const auto found = rights_.find(store);
    return found != rights_.end() && (found->second.rights & (1u << right)) != 0;
}

std::int32_t CUserSession::AmountLimit(long store) const {
    const auto found = rights_.find(store);
    if (found == rights_.end()) return -1;
    return found->second.amount_unlimited ? INT32_MAX : found->second.amount_limit;
}

std::int32_t CUserSession::ReturnAmountLimit(long store) const {
    const auto found = rights_.find(store);
    if (found == rights_.end()) return -1;
    return found->second.return_amount_unlimited ? INT32_MAX : found->second.return_amount_limit;
}

void CSessionTable::ReloadGroups(CServerConfiguration& config) {
    std::vector<CUserGroup> groups;
    const long count = config.GetGroupCount();
    for (long i = 0; i < count; ++i) {
        if (config.GetValidGroup(i) == 0) continue;
        CUserGroup group;
        group.name = config.GetGroupName(i);
        group.stores = ParseGroupStores(config.GetGroupStores(i));
        group.rights =
            static_cast<std::uint32_t>(config.GetGroupNumber(i, "Supported Transactions"));
        group.timeout_limit = config.GetGroupNumber(i, "Timeout Limit");
        group.amount_limit = config.GetGroupNumber(i, "Amount Limit");
        group.return_amount_limit = config.GetGroupNumber(i, "Return Amount Limit");
        group.timeout_enabled = config.GetGroupNumber(i, "Timeout Limit Enabled") != 0;
        group.amount_enabled = config.GetGroupNumber(i, "Amount Limit Enabled") != 0;
        group.return_amount_enabled = config.GetGroupNumber(i, "Return Amount Limit Enabled") != 0;
        groups.push_back(std::move(group));
    }
    std::lock_guard lock(mutex_);
    groups_ = std::move(groups);
}

CUserSession* CSessionTable::CreateSession() {
    std::lock_guard lock(mutex_);
    if (sessions_.size() >= static_cast<std::size_t>(kIdRange)) return nullptr;
    std::int32_t id = RandomId();
    while (sessions_.count(id)) id = RandomId();
    auto& slot = sessions_[id];
    slot = std::make_unique<CUserSession>(*this, id);
    return slot.get();
}

void CSessionTable::RemoveSession(std::int32_t id) {
    std::lock_guard lock(mutex_);
    sessions_.erase(id);
}

void CSessionTable::ClearSessions() {
    std::lock_guard lock(mutex_);
    sessions_.clear();
}

bool CSessionTable::HasSession(std::int32_t id) {
    std::lock_guard lock(mutex_);
    const auto found = sessions_.find(id);
    return found != sessions_.end() && found->second;
}

std::size_t CSessionTable::SessionCount() {
    std::lock_guard lock(mutex_);
    return sessions_.size();
}

std::int32_t CSessionTable::BeginSession(CTransactionMessage& message, const std::string& address) {
    // The id is held by an empty entry while the account logs on, so that no check meets a
    // session half made.
    std::int32_t id = 0;
    {
        std::lock_guard lock(mutex_);
        if (sessions_.size() >= static_cast<std::size_t>(kIdRange)) return kSessionNotCreated;
        id = RandomId();
        while (sessions_.count(id)) id = RandomId();
        sessions_[id] = nullptr;
    }
    auto session = std::make_unique<CUserSession>(*this, id);
    session->client_address = address;
    const auth::LogonStatus status =
        session->Logon(message.GetSessionUsername(), message.GetSessionPassword());
    std::lock_guard lock(mutex_);
    if (status != auth::LogonStatus::kLoggedOn) {
        sessions_.erase(id);
        return status == auth::LogonStatus::kPrivilegeNotHeld ? kSessionNoPrivilege
                                                              : kSessionBadLogon;
    }
    sessions_[id] = std::move(session);
    message.SetSessionId(id);
    return 0;
}

std::int32_t CSessionTable::CheckLocked(std::int32_t id, const std::string& address) {
    const auto found = sessions_.find(id);
    if (found == sessions_.end() || !found->second) return kSessionInvalidId;
    if (!found->second->IsActive()) {
        sessions_.erase(found);
        return kSessionTimedOut;
    }
    if (found->second->client_address != address) return kSessionOtherAddress;
    return 0;
}

std::int32_t CSessionTable::CheckSession(CTransactionMessage& message, const std::string& address) {
    std::lock_guard lock(mutex_);
    return CheckLocked(message.GetSessionId(), address);
}

std::int32_t CSessionTable::EndSession(CTransactionMessage& message, const std::string& address) {
    std::lock_guard lock(mutex_);
    const std::int32_t status = CheckLocked(message.GetSessionId(), address);
    if (status == 0) sessions_.erase(message.GetSessionId());
    return status;
}

std::int32_t CSessionTable::CheckRequest(CTransactionMessage& message, const std::string& address,
                                         const StoreFinder& find_store) {
    const auto right = RightOfCode(message.GetTransactionCode());
    if (!right) return 0;
    const long store = find_store(message.GetMerchantNumber(), message.GetStoreNumber());
    if (store == -1) return kSessionNoStore;
    std::lock_guard lock(mutex_);
    if (const std::int32_t status = CheckLocked(message.GetSessionId(), address)) return status;
    const CUserSession& session = *sessions_.at(message.GetSessionId());
    if (!session.HasRight(store, right->right)) return kSessionAccessDenied;
    const std::int64_t units = WholeUnits(message.Text(WireField::kPurchaseAmount));
    if (right->limit == LimitKind::kAmount && session.AmountLimit(store) < units)
        return kSessionAmountTooHigh;
    if (right->limit == LimitKind::kReturnAmount && session.ReturnAmountLimit(store) < units)
        return kSessionReturnTooHigh;
    return 0;
}

std::int32_t CSessionTable::AdministratorLogon(const std::string& user,
                                               const std::string& password) {
    // Never entered in the map: it lives only for the hello.
    CUserSession session(*this, -1);
    switch (session.Logon(user, password)) {
        case auth::LogonStatus::kLoggedOn:
            return session.administrator() ? 0 : 19;
        case auth::LogonStatus::kPrivilegeNotHeld:
            return 15;
        case auth::LogonStatus::kRefused:
            break;
    }
    return 14;
}

CSessionTable& SessionTable() {
    static CSessionTable table;
    return table;
}

std::int32_t CLocalGroupList::Enumerate() {
    names_ = auth::Groups().LocalGroups();
    return static_cast<std::int32_t>(names_.size());
}

std::optional<std::string> CLocalGroupList::Name(std::int32_t n) const {
    if (n < 0 || static_cast<std::size_t>(n) >= names_.size()) return std::nullopt;
    return names_[static_cast<std::size_t>(n)];
}

}  // namespace fwd
