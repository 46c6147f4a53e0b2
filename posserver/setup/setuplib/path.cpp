#include "path.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "exceptions.h"
#include "win32/file_names.h"
#include "win32/profile_file.h"
#include "win32/program_folder.h"
#include "win32/special_folders.h"

namespace setup {

namespace {

std::shared_ptr<const DiskSpace>& Space() {
    static std::shared_ptr<const DiskSpace> space = std::make_shared<DiskSpace>();
    return space;
}

std::string WithSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

std::string WithoutSlash(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

bool IsDirectory(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::uint64_t DiskSpace::FreeBytes(const std::string& path) const {
    struct statvfs fs {};
    if (::statvfs(path.c_str(), &fs) != 0) return 0;
    return std::uint64_t(fs.f_bavail) * fs.f_frsize;
}

std::uint32_t DiskSpace::ClusterSize(const std::string& path) const {
    struct statvfs fs {};
    if (::statvfs(path.c_str(), &fs) != 0) return 0;
    return std::uint32_t(fs.f_bsize);
}

void SetDiskSpace(std::shared_ptr<const DiskSpace> space) {
    Space() = space ? std::move(space) : std::make_shared<DiskSpace>();
}

const DiskSpace& CurrentDiskSpace() { return *Space(); }

CXPath::CXPath(const std::string& text) { Split(text.empty() ? text : win32::map_file_name(text)); }

CXPath::CXPath(Location location) {
    std::string folder;
    switch (location) {
        case Current:
            folder = std::filesystem::current_path().string();
            break;
        case Windows:
            folder = win32::windows_directory();
            break;
        case System:
            folder = win32::system_directory();
            break;
        case Program:
            folder = win32::program_folder();
            break;
        case Temporary:
            folder = win32::temporary_directory();
            break;
    }
    Split(WithSlash(folder));
}

void CXPath::Split(const std::string& text) {
    const std::size_t slash = text.rfind('/');
    m_directory = slash == std::string::npos ? std::string() : text.substr(0, slash + 1);
    const std::string file = slash == std::string::npos ? text : text.substr(slash + 1);
    const std::size_t dot = file.rfind('.');
    m_name = dot == std::string::npos ? file : file.substr(0, dot);
    m_extension = dot == std::string::npos ? std::string() : file.substr(dot);
    Join();
}

void CXPath::Join() { m_path = m_directory + m_name + m_extension; }

std::string CXPath::GetDirectory() const { return WithoutSlash(m_directory); }

void CXPath::SetDirectory(const std::string& directory) {
    std::string d = directory;
    if (d.empty() || d.front() != '/') d.insert(d.begin(), '/');
    m_directory = WithSlash(d);
    Join();
}

void CXPath::SetFileName(const std::string& name) {
    m_name = name;
    Join();
}

void CXPath::SetExtension(const std::string& extension) {
    m_extension = extension.empty() || extension.front() == '.' ? extension : "." + extension;
    Join();
}

void CXPath::SetFileNameAndExtension(const std::string& text) {
    const std::size_t dot = text.rfind('.');
    m_name = dot == std::string::npos ? text : text.substr(0, dot);
    m_extension = dot == std::string::npos ? std::string() : text.substr(dot);
    Join();
}

void CXPath::AppendDirectory(const std::string& name) {
    if (name.empty()) return;
    std::string n = name;
    while (!n.empty() && n.front() == '/') n.erase(n.begin());
    m_directory = WithSlash(m_directory) + WithSlash(n);
    Join();
}

bool CXPath::RemoveLastDirectory(std::string* removed) {
    const std::string folder = WithoutSlash(m_directory);
    if (folder.size() <= 1) return false;
    const std::size_t slash = folder.rfind('/');
    if (removed) *removed = folder.substr(slash + 1);
    m_directory = slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
    Join();
    return true;
}

bool CXPath::MakeUniqueName(bool retry, int attempts) {
    static std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<unsigned> number(0, 32767);
    for (int i = 0; i < attempts; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "%.4x%.4x%.4x%.4x%.4x", number(random), number(random),
                      number(random), number(random), number(random));
        SetFileName(std::string(name, 8));
        const int fd = ::open(m_path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return true;
        }
        if (errno != EEXIST || !retry) return false;
    }
    return false;
}

bool CXPath::Exists() const {
    struct stat st {};
    return ::lstat(m_path.c_str(), &st) == 0;
}

bool CXPath::IsExistingDirectory() const { return IsDirectory(WithoutSlash(m_directory)); }

bool CXPath::Delete(bool clear_read_only) const {
    struct stat st {};
    if (clear_read_only && ::lstat(m_path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        ::chmod(m_path.c_str(), st.st_mode | S_IWUSR);
    return ::unlink(m_path.c_str()) == 0;
}

bool CXPath::MoveTo(const std::string& new_path) const {
    return ::rename(m_path.c_str(), new_path.c_str()) == 0;
}

bool CXPath::CreateDirectoryTree(bool recursive) const {
    const std::string folder = WithoutSlash(m_directory);
    if (folder.empty()) return false;
    if (::mkdir(folder.c_str(), 0755) == 0 || IsDirectory(folder)) return true;
    if (!recursive) return false;
    const std::size_t slash = folder.rfind('/');
    if (slash == std::string::npos || slash == 0) return false;
    if (!CXPath(folder.substr(0, slash + 1)).CreateDirectoryTree(true)) return false;
    return ::mkdir(folder.c_str(), 0755) == 0 || IsDirectory(folder);
}

void CXPath::CreateDirectoryTreeOrThrow(bool recursive) const {
    errno = 0;
    if (!CreateDirectoryTree(recursive))
        throw CXFileException::FromErrno(errno ? errno : ENOENT, m_directory);
}

bool CXPath::RemoveDirectory() const { return ::rmdir(GetDirectory().c_str()) == 0; }

std::uint64_t CXPath::GetFreeBytes() const {
    return CurrentDiskSpace().FreeBytes(m_directory.empty() ? "." : m_directory);
}

std::uint32_t CXPath::GetClusterSize() const {
    return CurrentDiskSpace().ClusterSize(m_directory.empty() ? "." : m_directory);
}

bool DeleteFolderTree(const std::string& folder) {
    std::error_code error;
    // remove_all removes a link itself and never the tree it points at.
    std::filesystem::remove_all(folder, error);
    return !error;
}

std::string FindFirstFixed() {
    // The root of the file system; a setting lets a test or a trial run install elsewhere.
    const char* root = std::getenv("ZOV_FIXED_DISK");
    return root && *root ? WithSlash(root) : "/";
}

}  // namespace setup
