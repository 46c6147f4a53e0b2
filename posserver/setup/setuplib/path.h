#pragma once
// Paths as the installer handles them: a folder part (ending in "/"), a file name and an
// extension, each replaced on its own. Names written for Windows are mapped when the path is made.
#include <cstdint>
#include <memory>
#include <string>

namespace setup {

// Free space and cluster size of the file system holding a path; tests replace it.
class DiskSpace {
  public:
    virtual ~DiskSpace() = default;
    virtual std::uint64_t FreeBytes(const std::string& path) const;
    virtual std::uint32_t ClusterSize(const std::string& path) const;
};
// The one in use; null goes back to the system's.
void SetDiskSpace(std::shared_ptr<const DiskSpace> space);
const DiskSpace& CurrentDiskSpace();

class CXPath {
  public:
    enum Location { Current = 0, Windows = 1, System = 2, Program = 3, Temporary = 4 };

    CXPath() = default;
    explicit CXPath(const std::string& text);
    // The folder itself, ending in "/".
    explicit CXPath(Location location);

    const std::string& Text() const { return m_path; }
    bool Empty() const { return m_path.empty(); }

    // Always empty: there are no drives.
    std::string GetDrive() const { return {}; }
    // The folder without its final "/" ("/" itself kept).
    std::string GetDirectory() const;
    std::string GetDriveAndDirectory() const { return GetDirectory(); }
    std::string GetFileName() const { return m_name; }
    std::string GetFileNameAndExtension() const { return m_name + m_extension; }
    std::string GetExtension() const { return m_extension; }

    void SetDirectory(const std::string& directory);
    void SetFileName(const std::string& name);
    void SetExtension(const std::string& extension);
    void SetFileNameAndExtension(const std::string& text);
    void AppendDirectory(const std::string& name);
    bool RemoveLastDirectory(std::string* removed = nullptr);

    // Gives the path a file name of 8 random hex digits (extension and folder kept) and creates
    // that file exclusively, owner-only, so no other program can take the name in between. With
    // retry a name in use is tried again, up to attempts times; false when none was free.
    bool MakeUniqueName(bool retry, int attempts);

    // Checks without following a symbolic link.
    bool Exists() const;
    bool IsExistingDirectory() const;
    bool Delete(bool clear_read_only) const;
    bool MoveTo(const std::string& new_path) const;
    // Makes the folder part (and with recursive the folders above it).
    bool CreateDirectoryTree(bool recursive) const;
    void CreateDirectoryTreeOrThrow(bool recursive) const;
    bool RemoveDirectory() const;
    std::uint64_t GetFreeBytes() const;
    std::uint32_t GetClusterSize() const;

  private:
    void Split(const std::string& text);
    void Join();

    std::string m_path;
    std::string m_directory;  // ends in "/" unless empty
    std::string m_name;
    std::string m_extension;  // with its "."
};

// Removes a folder and everything below it; a symbolic link inside is removed, never followed.
bool DeleteFolderTree(const std::string& folder);

// The first fixed disk: the root of the file system ($ZOV_FIXED_DISK when set).
std::string FindFirstFixed();

}  // namespace setup
