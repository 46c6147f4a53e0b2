#pragma once
// The editor's recently used set files: four entries kept in the program's profile, the latest
// first.
#include <string>
#include <vector>

#include "registry/profile.h"

namespace zqsetup {

inline constexpr int kRecentFiles = 4;

class RecentFiles {
  public:
    explicit RecentFiles(registry::Profile profile) : profile_(std::move(profile)) {}

    std::vector<std::string> List() const;
    // Puts the file first; "Untitled.SET" is never listed.
    void Add(const std::string& path);
    void Remove(const std::string& path);
    // True when the listed file still exists; one that does not is removed from the list.
    bool Check(const std::string& path);

  private:
    void Store(const std::vector<std::string>& list);
    registry::Profile profile_;
};

}  // namespace zqsetup
