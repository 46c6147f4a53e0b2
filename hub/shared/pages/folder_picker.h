#pragma once
// Choosing a folder that files can be created in: the program's folder chooser asks the user,
// then CheckFolder makes sure a file can be created there, offering to create a missing folder.
#include <optional>
#include <string>

namespace orlen {

// The dialog that asks for a folder; the wx program installs one, tests their own.
class FolderChooser {
  public:
    virtual ~FolderChooser() = default;
    // The folder chosen, nullopt for Cancel.
    virtual std::optional<std::string> ChooseFolder(const std::string& current) = 0;
};
// Installs the process's chooser (null: none, so nothing is chosen); the previous one.
FolderChooser* SetFolderChooser(FolderChooser* chooser);

// The errors CheckFolder tells apart.
inline constexpr int kErrorFileExists = 80, kErrorPathNotFound = 3;

// The chosen folder, ending in "/", once it passed CheckFolder; nullopt for Cancel or a folder
// that failed (its message was shown).
std::optional<std::string> BrowseForFolder(const std::string& current);

// Creates and deletes the test file "~kvDirCk.tmp" in the folder: a leftover one is deleted; a
// missing folder is created (owner-only) when the user answers Yes. False after the message of
// what failed.
bool CheckFolder(const std::string& folder);
// The system's text for an error number in an information box.
void ShowSystemError(int error);

}  // namespace orlen
