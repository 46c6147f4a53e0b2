#include "migr_wizard.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include "upgrade_run.h"
#include "win32/message_box.h"

namespace migrwiz {
namespace {

bool IsFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool HoldsSetFiles(const std::string& folder) {
    bool found = false;
    if (DIR* d = ::opendir(folder.c_str())) {
        while (dirent* e = ::readdir(d)) {
            const std::string n = e->d_name;
            if (n.size() > 4 && strcasecmp(n.c_str() + n.size() - 4, ".set") == 0) found = true;
        }
        ::closedir(d);
    }
    return found;
}

bool SameFolder(const std::string& a, const std::string& b) {
    struct stat x {
    }, y{};
    return ::stat(a.c_str(), &x) == 0 && ::stat(b.c_str(), &y) == 0 && x.st_dev == y.st_dev &&
           x.st_ino == y.st_ino;
}

}  // namespace

void CMigrWizSheet::DropNewFolder(std::vector<FoundInstallation>& found) const {
    std::erase_if(found,
                  [this](const FoundInstallation& f) { return SameFolder(f.folder, newFolder_); });
}

CMigrWizSheet::CMigrWizSheet(std::string newFolder, Search search)
    : newFolder_(std::move(newFolder)), search_(std::move(search)) {}

void CMigrWizSheet::Show(const std::string& text, unsigned style) {
    win32::message_box({}, text, UpgradeString(105), style);
}

bool CMigrWizSheet::Create() {
    if (!IsInstallationDir(newFolder_)) {
        Show(UpgradeString(114), win32::kMbOk | win32::kMbIconError);
        page_ = UpgradePage::kClosed;
        return false;
    }
    Enter(UpgradePage::kWelcome);
    return true;
}

void CMigrWizSheet::Enter(UpgradePage page) {
    const int index = static_cast<int>(page);
    if (lastActive_ < index) backTarget_[index] = lastActive_;
    lastActive_ = index;
    page_ = page;
    if (page == UpgradePage::kSearch) {
        found_.clear();
        if (!searchShown_) {
            searchShown_ = true;
            Choose(SearchChoice::kLocal);
        }
    }
    if (page == UpgradePage::kChoice) {
        choiceList_.clear();
        selected_ = -1;
        for (const auto& f : found_)
            if ((f.kind & kHasSetFiles) && IsInstallationDir(f.folder))
                choiceList_.push_back(f.folder);
    }
}

void CMigrWizSheet::Choose(SearchChoice choice) {
    searchDrives_ = choice == SearchChoice::kLocal;
    network_ = choice == SearchChoice::kLocalAndNetwork;
}

bool CMigrWizSheet::Next() {
    switch (page_) {
        case UpgradePage::kWelcome:
            Enter(UpgradePage::kMultiUser);
            return true;
        case UpgradePage::kMultiUser:
            Enter(UpgradePage::kSearch);
            return true;
        case UpgradePage::kSearch:
            if (searchDrives_ || network_) {
                if (search_) search_(found_, network_);
                DropNewFolder(found_);
                if (found_.size() > 1) {
                    Enter(UpgradePage::kChoice);
                    return true;
                }
                if (found_.size() == 1) {
                    oldFolder_ = found_[0].folder;
                    flags_ = found_[0].kind;
                    Enter(UpgradePage::kSummary);
                    return true;
                }
                Show(UpgradeString(117), win32::kMbOk | win32::kMbIconInformation);
            }
            Enter(UpgradePage::kFolder);
            return true;
        case UpgradePage::kFolder: {
            std::string folder = folderText_;
            while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
            if (folder.empty()) {
                Show(UpgradeString(109), win32::kMbOk | win32::kMbIconError);
                return false;
            }
            if (!IsFolder(folder)) {
                Show(UpgradeString(110), win32::kMbOk | win32::kMbIconError);
                return false;
            }
            std::vector<FoundInstallation> below;
            ScanDirectory(folder, below);
            DropNewFolder(below);
            if (!below.empty()) {
                flags_ = below[0].kind;
            } else if (HoldsSetFiles(folder) && !SameFolder(folder, newFolder_)) {
                flags_ |= kConvertDosInstallments | kConvertWindowsInstallments;
            } else {
                Show(UpgradeString(117), win32::kMbOk | win32::kMbIconError);
                return false;
            }
            oldFolder_ = folder;
            Enter(UpgradePage::kSummary);
            return true;
        }
        case UpgradePage::kChoice:
            if (selected_ < 0 || selected_ >= static_cast<int>(choiceList_.size())) {
                Show(UpgradeString(104), win32::kMbOk | win32::kMbIconError);
                return false;
            }
            oldFolder_ = choiceList_[static_cast<std::size_t>(selected_)];
            for (const auto& f : found_)
                if (f.folder == oldFolder_) flags_ = f.kind;
            Enter(UpgradePage::kSummary);
            return true;
        case UpgradePage::kSummary: {
            UpgradeRun run(oldFolder_, newFolder_, flags_);
            run.Run();
            page_ = UpgradePage::kClosed;
            return true;
        }
        default:
            return false;
    }
}

bool CMigrWizSheet::Back() {
    const int index = static_cast<int>(page_);
    if (index <= 0 || page_ == UpgradePage::kClosed) return false;
    int target = index - 1;
    if ((page_ == UpgradePage::kChoice || page_ == UpgradePage::kSummary) &&
        backTarget_[index] >= 0)
        target = backTarget_[index];
    Enter(static_cast<UpgradePage>(target));
    return true;
}

bool CMigrWizSheet::Cancel() {
    if (win32::message_box({}, UpgradeString(118), UpgradeString(105),
                           win32::kMbYesNo | win32::kMbIconQuestion) != win32::kIdYes)
        return false;
    page_ = UpgradePage::kClosed;
    return true;
}

}  // namespace migrwiz
