#include "installation.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>

namespace migrwiz {
namespace {

struct Marks {
    bool dosRemover = false, station = false, engine = false, dosVersion = false,
         windowsVersion = false, setFile = false;
    std::string dosVersionName, windowsVersionName;
};

bool EqualNoCase(const char* a, const char* b) { return ::strcasecmp(a, b) == 0; }

bool EndsSet(const char* name) {
    const std::size_t n = std::strlen(name);
    return n > 4 && EqualNoCase(name + n - 4, ".set");
}

void Note(Marks& m, const char* name) {
    if (EqualNoCase(name, "zqremove.com"))
        m.dosRemover = true;
    else if (EqualNoCase(name, "zovgui32.exe") || EqualNoCase(name, "ZOVGUI32"))
        m.station = true;
    else if (EqualNoCase(name, "vandrell.dll") || EqualNoCase(name, "libzovdll32.so"))
        m.engine = true;
    else if (EqualNoCase(name, "vandrell.ver"))
        m.dosVersion = true, m.dosVersionName = name;
    else if (EqualNoCase(name, "vr.txm"))
        m.windowsVersion = true, m.windowsVersionName = name;
    if (EndsSet(name)) m.setFile = true;
}

bool Installation(const Marks& m) {
    return (m.dosRemover && m.dosVersion) || (m.station && m.windowsVersion) ||
           (m.engine && m.windowsVersion);
}

int KindOf(const Marks& m) {
    return (m.setFile ? kHasSetFiles : 0) | (m.engine    ? kEngineLibrary
                                             : m.station ? kStationProgram
                                                         : kDosOnly);
}

// The regular files of one folder (no walk).
bool MarksOf(const std::string& folder, Marks& m) {
    DIR* d = ::opendir(folder.c_str());
    if (!d) return false;
    const int fd = ::dirfd(d);
    while (dirent* e = ::readdir(d)) {
        struct stat st {};
        if (::fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
            Note(m, e->d_name);
    }
    ::closedir(d);
    return true;
}

std::optional<std::string> FirstLine(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string line;
    std::getline(in, line);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

// One folder, opened relative to its parent without following a link.
void Scan(int dirFd, const std::string& path, dev_t device, int depth,
          std::vector<FoundInstallation>& found) {
    DIR* d = ::fdopendir(dirFd);
    if (!d) {
        ::close(dirFd);
        return;
    }
    Marks m;
    std::vector<std::string> folders;
    while (dirent* e = ::readdir(d)) {
        const char* name = e->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
        unsigned char type = e->d_type;
        if (type == DT_UNKNOWN) {
            struct stat st {};
            if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
            type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_LNK;
        }
        if (type == DT_DIR)
            folders.emplace_back(name);
        else if (type == DT_REG)
            Note(m, name);
    }
    if (m.setFile && Installation(m)) found.push_back({path, KindOf(m)});
    if (depth < kMaxScanDepth) {
        for (const auto& name : folders) {
            const int fd =
                ::openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (fd < 0) continue;
            struct stat st {};
            if (::fstat(fd, &st) != 0 || st.st_dev != device) {
                ::close(fd);
                continue;
            }
            Scan(fd, path == "/" ? "/" + name : path + "/" + name, device, depth + 1, found);
        }
    }
    ::closedir(d);
}

}  // namespace

bool IsInstallationDir(const std::string& folder) {
    Marks m;
    return MarksOf(folder, m) && Installation(m);
}

std::optional<CInstallationInfo> GetInstallationInfo(const std::string& folder) {
    Marks m;
    if (!MarksOf(folder, m) || !Installation(m)) return std::nullopt;
    CInstallationInfo info;
    info.folder = folder;
    info.platform = m.dosRemover ? "DOS" : "Windows";
    const std::string& file = m.dosRemover ? m.dosVersionName : m.windowsVersionName;
    if (!file.empty()) info.version = FirstLine(folder + "/" + file);
    return info;
}

void ScanDirectory(const std::string& folder, std::vector<FoundInstallation>& found) {
    std::string path = folder;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return;
    }
    Scan(fd, path, st.st_dev, 0, found);
}

std::vector<std::string> SearchRoots(bool includeNetwork) {
    std::vector<std::string> roots;
    if (const char* drives = std::getenv("ZOV_UPGRADE_DRIVES"); drives && *drives) {
        std::string all = drives;
        for (std::size_t at = 0; at <= all.size();) {
            const std::size_t colon = std::min(all.find(':', at), all.size());
            if (colon > at) roots.push_back(all.substr(at, colon - at));
            at = colon + 1;
        }
        return roots;
    }
    const auto text = [](const char* path) {
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    };
    return MountRoots(text("/proc/self/mounts"), text("/proc/filesystems"), includeNetwork);
}

std::vector<std::string> MountRoots(const std::string& mounts, const std::string& filesystems,
                                    bool includeNetwork) {
    static const std::set<std::string> kVirtual = {
        "proc",        "sysfs",      "devtmpfs", "devpts",     "tmpfs",      "cgroup",
        "cgroup2",     "securityfs", "debugfs",  "tracefs",    "pstore",     "bpf",
        "mqueue",      "hugetlbfs",  "configfs", "fusectl",    "autofs",     "binfmt_misc",
        "nsfs",        "efivarfs",   "ramfs",    "rpc_pipefs", "fuse.lxcfs", "fuse.gvfsd-fuse",
        "fuse.portal", "selinuxfs"};
    static const std::set<std::string> kNetwork = {
        "nfs",       "nfs4",           "cifs",   "smb3",
        "smbfs",     "fuse.sshfs",     "sshfs",  "9p",
        "afs",       "ceph",           "davfs",  "fuse.davfs2",
        "glusterfs", "fuse.glusterfs", "lustre", "fuse.rclone",
        "fuse.s3fs", "ncpfs",          "coda"};
    // File systems without a device that still hold files of their own.
    static const std::set<std::string> kFilesWithoutDevice = {"overlay", "zfs", "fuse"};
    std::set<std::string> noDevice;
    {
        std::istringstream lines(filesystems);
        std::string line;
        while (std::getline(lines, line)) {
            std::istringstream words(line);
            std::string mark, type;
            if (words >> mark >> type && mark == "nodev" && !kFilesWithoutDevice.count(type))
                noDevice.insert(type);
        }
    }
    // The table writes a blank, a tab, a line end and a backslash in a path as an octal escape.
    const auto unescape = [](const std::string& field) {
        std::string out;
        for (std::size_t i = 0; i < field.size(); ++i) {
            if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' &&
                field[i + 1] <= '3' && field[i + 2] >= '0' && field[i + 2] <= '7' &&
                field[i + 3] >= '0' && field[i + 3] <= '7') {
                out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                         (field[i + 3] - '0'));
                i += 3;
            } else {
                out += field[i];
            }
        }
        return out;
    };
    const auto inSystemTree = [](const std::string& point) {
        for (const char* top : {"/proc", "/sys", "/dev", "/run"})
            if (point == top || point.rfind(std::string(top) + "/", 0) == 0) return true;
        return false;
    };
    std::vector<std::string> roots;
    std::set<std::string> seen;
    std::istringstream lines(mounts);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string device, field, type;
        if (!(words >> device >> field >> type)) continue;
        const std::string point = unescape(field);
        if (point.empty() || point[0] != '/' || inSystemTree(point)) continue;
        const bool network = kNetwork.count(type) != 0;
        if (network ? !includeNetwork : kVirtual.count(type) || noDevice.count(type)) continue;
        if (seen.insert(point).second) roots.push_back(point);
    }
    return roots;
}

void SearchDrives(std::vector<FoundInstallation>& found, bool includeNetwork) {
    for (const auto& root : SearchRoots(includeNetwork)) ScanDirectory(root, found);
}

}  // namespace migrwiz
