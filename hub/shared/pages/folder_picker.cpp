#include "pages/folder_picker.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "win32/message_box.h"

namespace orlen {

namespace {

FolderChooser* g_chooser = nullptr;

constexpr char kTestFile[] = "~kvDirCk.tmp";

// 0 when the file was made and removed, else the error number.
int CreateTestFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_RDONLY | O_CLOEXEC, 0600);
    if (fd < 0) return errno;
    ::close(fd);
    ::unlink(path.c_str());
    return 0;
}

int Classify(int error) {
    if (error == EEXIST) return kErrorFileExists;
    if (error == ENOENT) return kErrorPathNotFound;
    return error;
}

}  // namespace

FolderChooser* SetFolderChooser(FolderChooser* chooser) {
    FolderChooser* previous = g_chooser;
    g_chooser = chooser;
    return previous;
}

std::optional<std::string> BrowseForFolder(const std::string& current) {
    if (g_chooser == nullptr) return std::nullopt;
    std::optional<std::string> folder = g_chooser->ChooseFolder(current);
    if (!folder || folder->empty()) return std::nullopt;
    if (folder->back() != '/') *folder += '/';
    if (!CheckFolder(*folder)) return std::nullopt;
    return folder;
}

bool CheckFolder(const std::string& folder) {
    const std::string path =
        folder + (!folder.empty() && folder.back() == '/' ? "" : "/") + kTestFile;
    const int error = CreateTestFile(path);
    if (error == 0) return true;
    switch (Classify(error)) {
        case kErrorFileExists:
            ::unlink(path.c_str());
            return true;
        case kErrorPathNotFound: {
            const std::string question =
                "Directory '" + folder + "' does not exist.  Would your like to create it?";
            if (win32::message_box({}, question, "", win32::kMbYesNo | win32::kMbIconQuestion) !=
                win32::kIdYes)
                return false;
            // Its files may hold card data.
            int made = ::mkdir(folder.c_str(), 0700) == 0 ? 0 : errno;
            if (made == 0) made = CreateTestFile(path);
            if (made != 0) {
                ShowSystemError(made);
                return false;
            }
            return true;
        }
        default:
            ShowSystemError(error);
            return false;
    }
}

void ShowSystemError(int error) {
    std::string text = std::strerror(error);
    if (text.size() > 256) text.resize(256);
    win32::message_box({}, text, "", win32::kMbOk | win32::kMbIconInformation);
}

}  // namespace orlen
