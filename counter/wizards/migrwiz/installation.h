#pragma once
// Recognising an installation of the counter-top station in a folder, and finding the folders
// that hold one with set files.
#include <optional>
#include <string>
#include <vector>

namespace migrwiz {

struct CInstallationInfo {
    std::string folder;
    std::string product = "Vandrell";
    std::string platform;  // "DOS" or "Windows"
    std::optional<std::string> version;
};

struct FoundInstallation {
    std::string folder;
    int kind = 0;  // 1: set files; 8 engine library, else 4 station program, else 2 DOS remover
};

inline constexpr int kHasSetFiles = 1, kDosOnly = 2, kStationProgram = 4, kEngineLibrary = 8;
inline constexpr int kMaxScanDepth = 32;

// Whether the folder holds the product files of an installation (names compare without case;
// regular files only).
bool IsInstallationDir(const std::string& folder);
// The installation's description; nullopt for a folder that is none.
std::optional<CInstallationInfo> GetInstallationInfo(const std::string& folder);

// Appends every installation with set files found in the folder and below it, depth first.
// Symbolic links are not followed, the walk stays on the folder's file system and stops at
// kMaxScanDepth levels below it.
void ScanDirectory(const std::string& folder, std::vector<FoundInstallation>& found);

// The roots a search walks: ZOV_UPGRADE_DRIVES (folders separated by ":") when set, else the
// mount points of local file systems (virtual ones never; network ones when asked).
std::vector<std::string> SearchRoots(bool includeNetwork);
// The mount points of a mount table (the text of /proc/self/mounts) that hold files on a disk,
// or on a network when asked: never one of a virtual file system (also one the kernel's list of
// file systems, `filesystems`, marks "nodev") nor one in /proc, /sys, /dev or /run.
std::vector<std::string> MountRoots(const std::string& mounts, const std::string& filesystems,
                                    bool includeNetwork);
void SearchDrives(std::vector<FoundInstallation>& found, bool includeNetwork);

}  // namespace migrwiz
