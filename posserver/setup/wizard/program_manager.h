#pragma once
// Program groups and items kept by Program Manager, driven over DDE (service and topic
// "PROGMAN"). Every transaction waits at most a second; a refused or unanswered one is false.
#include <memory>
#include <string>
#include <vector>

#include "dde/dde.h"
#include "targets.h"

namespace setup {

class CProgramManagerLink : public CShellLinks {
  public:
    CProgramManagerLink() = default;
    ~CProgramManagerLink() override;

    // Connects when not connected; when that fails and starting is allowed, starts the program
    // $ZOV_PROGMAN names (once) and tries again.
    bool Connect(bool start);
    virtual bool AddItem(const std::string& group, const std::string& program,
                         const std::string& arguments, const std::string& name,
                         const std::string& working_folder, int icon, int show, int unused);
    bool DeleteItem(const std::string& group, const std::string& name) override;
    bool DeleteGroup(const std::string& group) override;
    // The group names, split at CR LF.
    virtual bool ListGroups(std::vector<std::string>& groups);

    bool CreateItem(const std::string& group, const std::string& path,
                    const std::string& arguments, const std::string& title,
                    const std::string& working_folder, int show) override {
        return AddItem(group, path, arguments, title, working_folder, 0, show, 0);
    }

  private:
    bool Execute(const std::string& command);
    std::unique_ptr<dde::Conversation> m_conversation;
    bool m_started = false;
};

// The AddItem command for an item (its command line quoted when the program's path holds a
// blank or a tab).
std::string AddItemCommand(const std::string& program, const std::string& arguments,
                           const std::string& name, const std::string& working_folder, int icon,
                           int show);

}  // namespace setup
