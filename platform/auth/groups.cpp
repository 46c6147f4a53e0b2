#include "auth/groups.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <grp.h>
#include <pwd.h>
#include <strings.h>
#include <unistd.h>

namespace auth {
namespace {

// getpw*_r and getgr*_r want a buffer; entries with many members need more than the hint.
template <class Entry, class Lookup>
bool LookupEntry(Lookup lookup, Entry& entry, std::vector<char>& buffer) {
    long hint = sysconf(_SC_GETPW_R_SIZE_MAX);
    buffer.resize(hint > 0 ? static_cast<size_t>(hint) : 1024);
    for (;;) {
        Entry* found = nullptr;
        int rc = lookup(&entry, buffer.data(), buffer.size(), &found);
        if (rc == ERANGE && buffer.size() < (1u << 20)) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        return rc == 0 && found != nullptr;
    }
}

std::optional<std::string> GroupName(gid_t gid) {
    group entry{};
    std::vector<char> buffer;
    if (!LookupEntry<group>([gid](group* g, char* b, size_t n, group** r) { return getgrgid_r(gid, g, b, n, r); },
                            entry, buffer))
        return std::nullopt;
    return std::string(entry.gr_name);
}

class SystemGroupDatabase : public GroupDatabase {
public:
    std::optional<std::string> UserName(uid_t uid) override {
        passwd entry{};
        std::vector<char> buffer;
        if (!LookupEntry<passwd>([uid](passwd* p, char* b, size_t n, passwd** r) { return getpwuid_r(uid, p, b, n, r); },
                                 entry, buffer))
            return std::nullopt;
        return std::string(entry.pw_name);
    }

    std::vector<std::string> UserGroups(const std::string& user) override {
        passwd entry{};
        std::vector<char> buffer;
        if (!LookupEntry<passwd>(
                [&user](passwd* p, char* b, size_t n, passwd** r) { return getpwnam_r(user.c_str(), p, b, n, r); },
                entry, buffer))
            return {};
        std::vector<gid_t> gids(32);
        for (;;) {
            int count = static_cast<int>(gids.size());
            if (getgrouplist(user.c_str(), entry.pw_gid, gids.data(), &count) >= 0) {
                gids.resize(static_cast<size_t>(count));
                break;
            }
            gids.resize(static_cast<size_t>(count) > gids.size() ? static_cast<size_t>(count) : gids.size() * 2);
        }
        std::vector<std::string> names;
        for (gid_t gid : gids)
            if (auto name = GroupName(gid); name && std::find(names.begin(), names.end(), *name) == names.end())
                names.push_back(*name);
        return names;
    }

    std::vector<std::string> LocalGroups() override {
        // getgrent walks shared state; one walk at a time.
        static std::mutex walk;
        std::lock_guard lock(walk);
        std::vector<std::string> names;
        setgrent();
        while (group* g = getgrent()) names.emplace_back(g->gr_name);
        endgrent();
        return names;
    }
};

SystemGroupDatabase system_database;
std::atomic<GroupDatabase*> current{nullptr};

}  // namespace

GroupDatabase& Groups() {
    GroupDatabase* set = current.load();
    return set ? *set : system_database;
}

void SetGroupDatabase(GroupDatabase* database) { current.store(database); }

bool SameGroupName(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

bool IsMember(const std::string& user, const std::string& group) {
    if (group.empty()) return false;
    for (const auto& name : Groups().UserGroups(user))
        if (SameGroupName(name, group)) return true;
    return false;
}

bool PeerAllowed(uid_t peer, const std::string& allowed_group) {
    if (peer == geteuid()) return true;
    if (allowed_group.empty()) return false;
    auto name = Groups().UserName(peer);
    return name && IsMember(*name, allowed_group);
}

std::string AdministratorsGroup() {
    const char* set = std::getenv("ZOV_ADMIN_GROUP");
    return set && *set ? set : "Administrators";
}

bool IsAdministrator(const std::string& user) { return IsMember(user, AdministratorsGroup()); }

namespace {
std::mutex check_mutex;
std::function<bool()> process_check;
}  // namespace

bool ProcessIsAdministrator() {
    {
        std::lock_guard lock(check_mutex);
        if (process_check) return process_check();
    }
    if (geteuid() == 0) return true;
    auto name = Groups().UserName(geteuid());
    return name && IsAdministrator(*name);
}

void SetProcessAdministratorCheck(std::function<bool()> check) {
    std::lock_guard lock(check_mutex);
    process_check = std::move(check);
}

void FixedGroupDatabase::AddUser(uid_t uid, std::string name, std::vector<std::string> groups) {
    for (const auto& g : groups) AddGroup(g);
    users_.push_back({uid, std::move(name), std::move(groups)});
}

void FixedGroupDatabase::AddGroup(std::string group) {
    for (const auto& g : groups_)
        if (g == group) return;
    groups_.push_back(std::move(group));
}

std::optional<std::string> FixedGroupDatabase::UserName(uid_t uid) {
    for (const auto& u : users_)
        if (u.uid == uid) return u.name;
    return std::nullopt;
}

std::vector<std::string> FixedGroupDatabase::UserGroups(const std::string& user) {
    for (const auto& u : users_)
        if (u.name == user) return u.groups;
    return {};
}

std::vector<std::string> FixedGroupDatabase::LocalGroups() { return groups_; }

}  // namespace auth
