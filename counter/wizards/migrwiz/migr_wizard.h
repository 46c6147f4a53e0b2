#pragma once
// The upgrade wizard without its windows: its six pages, the search for the old installation
// and what each page's Next and Back do.
#include <functional>
#include <string>
#include <vector>

#include "installation.h"

namespace migrwiz {

enum class UpgradePage { kWelcome = 0, kMultiUser, kSearch, kFolder, kChoice, kSummary, kClosed };

enum class SearchChoice { kLocal = 1013, kLocalAndNetwork = 1014, kNone = 1015 };

class CMigrWizSheet {
  public:
    using Search = std::function<void(std::vector<FoundInstallation>&, bool includeNetwork)>;
    // newFolder: the new installation. search: the drive search (SearchDrives by default).
    explicit CMigrWizSheet(std::string newFolder, Search search = SearchDrives);

    // False (message 114 shown) when the new folder is not an installation: the program ends.
    bool Create();

    UpgradePage Page() const { return page_; }
    bool Next();  // Finish on the summary page runs the upgrade
    bool Back();
    // Asks message 118; true when the wizard closed.
    bool Cancel();

    void Choose(SearchChoice choice);
    void SetFolderText(const std::string& text) { folderText_ = text; }
    const std::vector<std::string>& ChoiceList() const { return choiceList_; }
    void Select(int index) { selected_ = index; }

    const std::string& OldFolder() const { return oldFolder_; }
    const std::string& NewFolder() const { return newFolder_; }
    int Flags() const { return flags_; }
    const std::vector<FoundInstallation>& Found() const { return found_; }

  private:
    void Enter(UpgradePage page);
    void Show(const std::string& text, unsigned style);
    // The new installation is never a source of its own upgrade.
    void DropNewFolder(std::vector<FoundInstallation>& found) const;

    std::string newFolder_;
    Search search_;
    UpgradePage page_ = UpgradePage::kWelcome;
    int lastActive_ = -1;
    int backTarget_[6] = {-1, -1, -1, -1, -1, -1};
    bool searchShown_ = false;
    bool searchDrives_ = true, network_ = false;
    std::string folderText_;
    std::vector<FoundInstallation> found_;
    std::vector<std::string> choiceList_;
    int selected_ = -1;
    std::string oldFolder_;
    int flags_ = 0x8000;
};

}  // namespace migrwiz
