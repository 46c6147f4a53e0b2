#include "upgrade_run.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "installation.h"
#include "win32/clock.h"
#include "win32/durable_file.h"
#include "win32/file_names.h"
#include "win32/message_box.h"

namespace migrwiz {
namespace {

constexpr int kMaxCopyDepth = 32;

std::string Lower(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string Join(const std::string& folder, const std::string& name) {
    if (folder.empty() || folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

std::string BaseName(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsFolder(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
bool IsFile(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
bool Exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

bool SameFile(const std::string& a, const std::string& b) {
    struct stat x {
    }, y{};
    return ::stat(a.c_str(), &x) == 0 && ::stat(b.c_str(), &y) == 0 && x.st_dev == y.st_dev &&
           x.st_ino == y.st_ino;
}

// The folder's path with every link resolved; empty when it cannot be resolved.
std::string RealPath(const std::string& path) {
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real) return {};
    std::string out = real;
    std::free(real);
    return out;
}

// Whether the resolved path lies in the resolved folder or is that folder.
bool Within(const std::string& path, const std::string& folder) {
    if (path.empty() || folder.empty()) return false;
    if (folder == "/") return true;
    return path == folder || path.rfind(folder + "/", 0) == 0;
}

// The value as the log shows it: a control character (a NUL among them) as "?".
std::string Printable(std::string s) {
    for (auto& c : s)
        if (static_cast<unsigned char>(c) < 0x20) c = '?';
    return s;
}

bool ReadAll(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream s;
    s << in.rdbuf();
    bytes = s.str();
    return true;
}

bool CopyFile(const std::string& from, const std::string& to) {
    std::string bytes;
    return ReadAll(from, bytes) && win32::replace_file_durably(to, bytes, 0600);
}

// The regular files of the folder whose extension is the one given (without case), in the
// folder's order.
std::vector<std::string> FilesWithExtension(const std::string& folder, const std::string& ext) {
    std::vector<std::string> files;
    DIR* d = ::opendir(folder.c_str());
    if (!d) return files;
    while (dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name.size() > ext.size() + 1 &&
            Lower(name.substr(name.size() - ext.size() - 1)) == "." + ext &&
            IsFile(Join(folder, name)))
            files.push_back(Join(folder, name));
    }
    ::closedir(d);
    return files;
}

// "ins" in the case the file's own extension is written in: "SHOP.IIN" becomes "SHOP.INS".
std::string InstallmentExtension(const std::string& file) {
    const std::string ext = file.substr(file.size() - 3);
    std::string out = "ins";
    for (std::size_t i = 0; i < out.size(); ++i)
        if (std::isupper(static_cast<unsigned char>(ext[i])))
            out[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[i])));
    return out;
}

// The files the new version brings itself, which the old installation's never replace.
bool ShippedWithTheProgram(const std::string& name) {
    static const char* const kShipped[] = {"vandrell.msg", "vandrell.frm", "vandrell.mnu",
                                           "vandrell.ver", "vandrell.phn", "vandrell.dll",
                                           "vandrell.exe", "zovgui32.exe", "zqremove.com"};
    const std::string lower = Lower(name);
    for (const char* s : kShipped)
        if (lower == s) return true;
    return false;
}

std::string Extension(const std::string& name) {
    const std::size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? std::string() : Lower(name.substr(dot + 1));
}

std::string Date() {
    const auto t = win32::clock::local_now();
    char s[16];
    std::snprintf(s, sizeof s, "%02d/%02d/%02d", t.month % 100, t.day % 100, t.year % 100);
    return s;
}
std::string Time() {
    const auto t = win32::clock::local_now();
    char s[16];
    std::snprintf(s, sizeof s, "%02d:%02d:%02d", t.hour % 100, t.minute % 100, t.second % 100);
    return s;
}

std::string NumberChange(long from, long to) {
    return "\n\tOld value: " + std::to_string(from) + "\t\tNew value: " + std::to_string(to) + "\n";
}
std::string TextChange(const std::string& from, const std::string& to) {
    return "\n\tOld value: " + from + "\t\tNew value: " + to + "\n";
}
constexpr const char* kNotFound = " [Not Found]\n";
constexpr const char* kNotModified = " [Not Modified]\n";

}  // namespace

std::string UpgradeString(unsigned id) {
    static const std::map<unsigned, std::string> table = {
        {103, "Wizard"},
        {104, "Please make a selection from the list box."},
        {105, "VANDRELL Upgrade Wizard"},
        {106,
         "The upgrade of your configuration and data files is complete. Before you delete "
         "your original files, however, please run the new version of VANDRELL and make "
         "sure that your upgraded configuration and data files are working correctly.\n\nAs "
         "part of the upgrade process, a file called \"upgrade.log\" was created in the "
         "directory where your new copy of VANDRELL has been installed.  This file contains "
         "a record of the steps that were taken as part of the upgrade process. "},
        {108, "Previous Copy of VANDRELL"},
        {109, "Please specify a valid directory."},
        {110, "Directory does not exist. Please specify a valid directory."},
        {114,
         "The Upgrade Wizard program file \"MIGRWIZ\" must be located in the same directory "
         "where you have installed VANDRELL.  Please move this file to that directory, then "
         "launch it again."},
        {117,
         "The Upgrade Wizard did not find any copies of VANDRELL. Please specify the "
         "directory containing the copy that you wish to upgrade.\n\nIf you have already "
         "uninstalled your previous copy of VANDRELL, you must specify the directory that "
         "contains your original configuration and data files."},
        {118,
         "You have chosen to cancel the Upgrade Wizard. \n\nUnless this copy of VANDRELL "
         "will be used as a substation, it is strongly recommended that you run the Upgrade "
         "Wizard, to avoid problems caused by invalid configuration settings or missing data "
         "files.  \n\nTo upgrade later, start the Upgrade Wizard from the folder where "
         "VANDRELL is installed.\n\nAre you sure you want to abort the Upgrade Wizard?"},
    };
    const auto it = table.find(id);
    return it == table.end() ? std::string() : it->second;
}

UpgradeRun::UpgradeRun(std::string oldFolder, std::string newFolder, int flags)
    : old_(std::move(oldFolder)), new_(std::move(newFolder)), flags_(flags) {}

void UpgradeRun::Log(const std::string& text) {
    // Text-mode lines: each line end is CR LF on disk.
    std::string bytes;
    for (char c : text) {
        if (c == '\n') bytes += '\r';
        bytes += c;
    }
    const int fd =
        ::open(Join(new_, kLogName).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return;
    [[maybe_unused]] const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    ::close(fd);
}

const std::string& UpgradeRun::BackupFolder() {
    if (backup_) return *backup_;
    const std::string base = Join(new_, "BACKUP");
    for (int n = 0; n <= 100; ++n) {
        char suffix[8] = "";
        if (n > 0) std::snprintf(suffix, sizeof suffix, ".%03d", n);
        const std::string candidate = base + suffix;
        if (::mkdir(candidate.c_str(), 0700) == 0) {
            Log("Created backup directory: " + candidate + " ...\n");
            backup_ = candidate;
            return *backup_;
        }
    }
    Log("Error creating backup directory ...\n");
    backup_ = std::string();
    return *backup_;
}

bool UpgradeRun::BackUp(const std::string& target) {
    const std::string& folder = BackupFolder();
    if (folder.empty()) {
        // Without a backup nothing that exists is replaced.
        Log("Not replacing " + target + " (no backup directory) ...\n");
        return false;
    }
    Log("Backing up " + target + " to " + folder + " ...\n");
    return CopyFile(target, Join(folder, BaseName(target)));
}

void UpgradeRun::CopyDirectoryTree(const std::string& source, const std::string& target,
                                   int depth) {
    if (depth > kMaxCopyDepth || !IsFolder(source)) return;
    if (!IsFolder(target) && ::mkdir(target.c_str(), 0700) != 0) return;
    // A tree copied into itself would grow with every folder it copies.
    if (depth == 0 && Within(RealPath(target), RealPath(source))) return;
    DIR* d = ::opendir(source.c_str());
    if (!d) return;
    struct stat root {};
    ::stat(source.c_str(), &root);
    while (dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        const std::string from = Join(source, name), to = Join(target, name);
        struct stat st {};
        if (::lstat(from.c_str(), &st) != 0) continue;  // links are not followed
        if (S_ISDIR(st.st_mode)) {
            if (st.st_dev == root.st_dev) CopyDirectoryTree(from, to, depth + 1);
        } else if (S_ISREG(st.st_mode) && !Exists(to)) {
            CopyFile(from, to);
        }
    }
    ::closedir(d);
}

std::string UpgradeRun::FromWindowsPath(const std::string& value) const {
    return win32::map_file_name(value);
}

void UpgradeRun::CheckNumberOfReceipts(CMigrationSetFile& f) {
    Log("Checking Number of Receipts ...");
    const auto v = f.GetField(10, 8);
    if (!v) return Log(kNotFound);
    const long n = std::strtol(v->c_str(), nullptr, 10);
    if (n == 0) return Log(kNotModified);
    Log(NumberChange(n, 0));
    f.SetField(10, 8, "0");
}

void UpgradeRun::CheckEvaluatedResponse(CMigrationSetFile& f) {
    Log("Checking Evaluated Response...");
    const auto v = f.GetField(2, 20);
    if (!v) return Log(kNotFound);
    if (*v != "N") return Log(kNotModified);
    Log(TextChange("N", "Y"));
    f.SetField(2, 20, "Y");
}

void UpgradeRun::CheckSpecialOption1(CMigrationSetFile& f) {
    Log("Checking Special Option 1 ...");
    const auto v = f.GetField(17, 14);
    if (!v) {
        const auto industry = f.GetField(2, 11);
        if (!industry) return Log(" [Value for Industry Not Found]\n");
        return Log(*industry == "F" ? " [Value for Special Option 1 Not Found]\n" : kNotFound);
    }
    if (*v != "N") return Log(kNotModified);
    Log(TextChange("N", "Y"));
    f.SetField(17, 14, "Y");
}

void UpgradeRun::CheckWaitHoldDirectory(CMigrationSetFile& f) {
    Log("Checking Wait Hold Directory ...");
    const auto v = f.GetField(10, 16);
    if (!v) return Log(kNotFound);
    std::istringstream parts(*v);
    std::string first, second;
    parts >> first >> second;
    const std::string a = std::atoi(first.c_str()) != 0 ? first : "3";
    const std::string b = !second.empty() && std::atoi(second.c_str()) != 0 ? second : "20";
    const std::string now = a + " " + b;
    if (now == *v) return Log(kNotModified);
    Log(TextChange(*v, now));
    f.SetField(10, 16, now);
}

void UpgradeRun::CheckPinPadInput(CMigrationSetFile& f) {
    Log("Checking Pin Pad Input...");
    const auto v = f.GetField(10, 12);
    if (!v) return Log(kNotFound);
    if (*v == "N") return Log(kNotModified);
    Log(TextChange(*v, "N"));
    f.SetField(10, 12, "N");
}

std::string UpgradeRun::MigrateDataDirectory(const std::string& value) {
    const auto refuse = [&](const char* why) {
        Log("Not copying datadir: " + Printable(value) + " (" + why + ") ...\n");
        return std::string();
    };
    // A NUL would end the path there, naming a folder that holds the data directory.
    if (std::any_of(value.begin(), value.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x20; }))
        return refuse("not a folder name");
    const bool path = value.find('\\') != std::string::npos;
    std::string cut = path ? FromWindowsPath(value) : Join(old_, value);
    // A folder written with its separator at the end is the folder without it.
    while (cut.size() > 1 && cut.back() == '/') cut.pop_back();
    const std::string component = BaseName(cut);
    if (cut.empty() || cut == "/" || component.empty() || component == "." || component == "..")
        return refuse("no folder named");
    if (!IsFolder(cut)) return {};
    const std::string real = RealPath(cut), oldReal = RealPath(old_), newReal = RealPath(new_);
    if (Within(oldReal, real)) return refuse("the old installation or a folder that holds it");
    if (Within(newReal, real) || Within(real, newReal))
        return refuse("the new installation, a folder in it or a folder that holds it");
    if (!path && !Within(real, oldReal)) return refuse("outside the old installation");
    const std::string target = Join(new_, component);
    if (Exists(target)) {
        const std::string& folder = BackupFolder();
        if (!folder.empty()) {
            Log("Backing up datadir: " + target + " to " + Join(folder, component) + " ...\n");
            CopyDirectoryTree(target, Join(folder, component), 0);
        }
    }
    Log("Copying datadir: " + cut + " to " + target + " ...\n");
    CopyDirectoryTree(cut, target, 0);
    return cut;
}

void UpgradeRun::MigrateInstallmentFiles(const std::string& folder, const std::string& extension,
                                         const std::string& setFileName) {
    Log("Processing installment files (*." + extension + ") in " + folder + " ...\n");
    const auto files = FilesWithExtension(folder, extension);
    if (files.empty()) return;
    std::string version;
    const std::string txm = win32::map_file_name(Join(new_, "Vr.txm"));
    if (!IsFile(txm) || !ReadAll(txm, version) || version.rfind("2.1", 0) != 0) {
        Log("Current version is not 2.1x, installment files are not upgraded ...\n");
        return;
    }
    for (const auto& file : files) {
        Log("Processing " + file + " ... \n");
        CInstallmentFile in;
        in.Load(file);
        std::string base =
            BaseName(extension == "iin" && !setFileName.empty() ? setFileName : file);
        base = base.substr(0, base.find_last_of('.'));
        const std::string target = Join(new_, base + "." + InstallmentExtension(file));
        std::string bytes;
        if (in.GetKind() == CInstallmentFile::Kind::kUnrecognised) {
            Log("Unrecognised installment file, copied unchanged: " + file + " ...\n");
            if (!ReadAll(file, bytes)) continue;
        } else {
            try {
                bytes = CInstallmentFile::Bytes(in.Convert());
            } catch (const std::bad_alloc&) {
                Log("Out of memory converting " + file + ", not saved ...\n");
                continue;
            }
        }
        if (Exists(target) && !BackUp(target)) continue;
        Log("Saving installment file: " + target + " ...\n");
        win32::replace_file_durably(target, bytes, 0600);
    }
}

void UpgradeRun::MigrateEngineFiles(const std::string& setFile) {
    // The engine names every file it keeps after the set file's first three characters: the
    // data files, counters, sequence numbers, locks, schedules and totals of the open batch.
    const std::string prefix = Lower(BaseName(setFile).substr(0, 3));
    if (prefix.size() < 3) return;
    DIR* d = ::opendir(old_.c_str());
    if (!d) return;
    std::vector<std::string> names;
    while (dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        const std::string ext = Extension(name);
        // Set and installment files have their own steps.
        if (Lower(name).rfind(prefix, 0) != 0 || ext == "set" || ext == "ins" || ext == "iin" ||
            ShippedWithTheProgram(name) || !IsFile(Join(old_, name)))
            continue;
        if (engineFiles_.insert(name).second) names.push_back(name);
    }
    ::closedir(d);
    std::sort(names.begin(), names.end());
    for (const auto& name : names) {
        const std::string from = Join(old_, name), to = Join(new_, name);
        if (SameFile(from, to)) continue;
        if (Exists(to) && !BackUp(to)) continue;
        Log("Copying data file: " + from + " to " + to + " ...\n");
        CopyFile(from, to);
    }
}

void UpgradeRun::ProcessSetFile(const std::string& path) {
    Log("\nProcessing setfile: " + path + " ...\n");
    CMigrationSetFile f;
    f.Load(path);
    CheckNumberOfReceipts(f);
    CheckEvaluatedResponse(f);
    CheckSpecialOption1(f);
    CheckWaitHoldDirectory(f);
    CheckPinPadInput(f);

    if (auto value = f.GetField(2, 8); value && !value->empty()) {
        // A folder written with its separator at the end is the folder without it.
        std::string v = *value;
        while (v.size() > 1 && (v.back() == '\\' || v.back() == '/')) v.pop_back();
        if (dataDirectories_.insert(*value).second) {
            Log("Processing data directory: " + Printable(*value) + " \n");
            const std::string folder = MigrateDataDirectory(*value);
            const std::size_t slash = v.rfind('\\');
            if (slash != std::string::npos) f.SetField(2, 8, v.substr(slash));
            if (!folder.empty() && (flags_ & kConvertDosInstallments))
                MigrateInstallmentFiles(folder, "iin", BaseName(path));
        }
    }

    MigrateEngineFiles(path);

    const std::string target = Join(new_, BaseName(path));
    if (SameFile(target, path)) return;
    if (Exists(target) && !BackUp(target)) return;
    if (f.Changed()) {
        Log("Saving setfile: " + target + " ...\n");
        f.Write(target);
    } else {
        Log("Copying setfile: " + path + " to " + target + " ...\n");
        CopyFile(path, target);
    }
}

bool UpgradeRun::Run() {
    ::unlink(Join(new_, kLogName).c_str());
    Log("Upgrade started on " + Date() + " at " + Time() + "\n\n");
    const auto oldInfo = GetInstallationInfo(old_);
    const auto newInfo = GetInstallationInfo(new_);
    auto describe = [](const CInstallationInfo& i) {
        return i.product + " for " + i.platform + " v" + i.version.value_or("Unknown");
    };
    if (!newInfo) {
        Log("Unknown product: " + new_ + "\n");
        win32::message_box({}, UpgradeString(114), UpgradeString(105),
                           win32::kMbOk | win32::kMbIconError);
        Log("\nUpgrade ended on " + Date() + " at " + Time() + "  [Unsuccessful]\n");
        return false;
    }
    if (oldInfo)
        Log("Upgrading from " + describe(*oldInfo) + " to " + describe(*newInfo) + " ...\n\n");
    else
        Log("Upgrading to " + describe(*newInfo) + " ...\n\n");

    Log("Processing setfiles in " + old_ + " ...\n\n");
    for (const auto& file : FilesWithExtension(old_, "set")) ProcessSetFile(file);
    if (flags_ & kConvertWindowsInstallments) MigrateInstallmentFiles(old_, "ins", {});
    Log("\nUpgrade completed on " + Date() + " at " + Time() + "   [Successful]\n");
    win32::message_box({}, UpgradeString(106), UpgradeString(105),
                       win32::kMbOk | win32::kMbIconInformation);
    return true;
}

}  // namespace migrwiz
