#pragma once
// Who belongs to which group, from the system's group database. Everything that decides on a
// user's groups asks through GroupDatabase, so tests put their own users and groups in place.
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace auth {

class GroupDatabase {
public:
    virtual ~GroupDatabase() = default;
    // The user's name for a uid; none when the system has no such user.
    virtual std::optional<std::string> UserName(uid_t uid) = 0;
    // Every group the user is in, the primary one included, by name. Empty for an unknown user.
    virtual std::vector<std::string> UserGroups(const std::string& user) = 0;
    // Every group the system defines, by name.
    virtual std::vector<std::string> LocalGroups() = 0;
};

// The database in use: the system's unless a test set its own.
GroupDatabase& Groups();
// Tests put a database in place; nullptr goes back to the system's. Not owned.
void SetGroupDatabase(GroupDatabase* database);

// Group names are compared without regard to case, as administrators type them.
bool SameGroupName(const std::string& a, const std::string& b);
bool IsMember(const std::string& user, const std::string& group);
// The peer check of local services: the serving process's own user, or a member of
// allowed_group (none when empty).
bool PeerAllowed(uid_t peer, const std::string& allowed_group);

// The administrators' group: $ZOV_ADMIN_GROUP, else "Administrators".
std::string AdministratorsGroup();
bool IsAdministrator(const std::string& user);
// Whether this process runs as an administrator: root, or its user in the administrators' group.
// Tests that run as root put their own answer in place; an empty function goes back.
bool ProcessIsAdministrator();
void SetProcessAdministratorCheck(std::function<bool()> check);

// A fixed table for tests: users with their uids and groups.
class FixedGroupDatabase : public GroupDatabase {
public:
    struct User {
        uid_t uid;
        std::string name;
        std::vector<std::string> groups;
    };
    void AddUser(uid_t uid, std::string name, std::vector<std::string> groups);
    void AddGroup(std::string group);

    std::optional<std::string> UserName(uid_t uid) override;
    std::vector<std::string> UserGroups(const std::string& user) override;
    std::vector<std::string> LocalGroups() override;

private:
    std::vector<User> users_;
    std::vector<std::string> groups_;
};

}  // namespace auth
