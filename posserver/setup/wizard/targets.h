#pragma once
// The install profile's program items ("targets") and the menu entries made for them: one
// desktop entry "<title>.desktop" per target in the programs folder's group folder.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace setup {

struct CTarget {
    std::string key;
    std::int16_t icon = 0, flag = 0;
    std::int32_t minimized = 0;
    std::string title, arguments, working_folder, path;
};

class CShellLinks {
  public:
    // folder: the programs folder (the setting of platform/win32's special folders by default).
    explicit CShellLinks(std::string folder = {});
    virtual ~CShellLinks() = default;
    virtual bool CreateItem(const std::string& group, const std::string& path,
                            const std::string& arguments, const std::string& title,
                            const std::string& working_folder, int show);
    virtual bool DeleteItem(const std::string& group, const std::string& title);
    // Only an empty group folder goes.
    virtual bool DeleteGroup(const std::string& group);
    std::string ItemPath(const std::string& group, const std::string& title) const;

  private:
    std::string m_folder;
};

// The program items of this system's shell: Program Manager's groups on a system of major
// version 3 or lower, desktop entries otherwise.
std::unique_ptr<CShellLinks> MakeProgramLinks();

class CTargets {
  public:
    void Load(const std::string& profile);
    bool Save(const std::string& log) const;
    // The target of an installed file's name (compared in upper case), null when none.
    CTarget* Find(const std::string& file_name);
    // Items for the targets that have a path; working folders below the main folder.
    int CreateItems(CShellLinks& links, const std::string& group, const std::string& main_folder);
    void RemoveItems(CShellLinks& links, const std::string& group);
    const std::map<std::string, CTarget>& All() const { return m_targets; }

  private:
    std::map<std::string, CTarget> m_targets;  // by upper-case key
};

}  // namespace setup
