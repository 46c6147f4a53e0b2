#pragma once
// The package's packing list (setup.ini beside the installer) read into tables, and the setup log
// (mtilsetup.log in the Windows folder) that records what was installed. Both are profile files
// of "|"-separated fields.
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "multi_file.h"

namespace setup {

struct CDestination {
    std::int16_t id = 0;
    std::string relative;
    std::int16_t parent = -1;
    std::string resolved;
};

class CDestinationTable {
  public:
    static constexpr std::int16_t kMain = 0, kWindows = -2, kSystem = -3, kTemporary = -4;
    // With the built-in folders (Windows, system, temporary) in place.
    CDestinationTable();

    void SetDestination(std::int16_t id, std::string relative, std::int16_t parent);
    void SetResolvedPath(std::int16_t id, std::string path);
    std::string ResolvedPath(std::int16_t id) const;
    bool Has(std::int16_t id) const { return m_entries.count(id) != 0; }
    // Every entry's full path from its parent's; throws CInstallProfileException cause 1 when
    // some cannot be resolved (a missing or circular parent).
    void ResolveDestinations();
    const std::map<std::int16_t, CDestination>& Entries() const { return m_entries; }

  private:
    std::map<std::int16_t, CDestination> m_entries;
};

struct CInstallGroup {
    std::string id, name, description;
    bool selected = false, minimum = false, typical = false, custom = false;
};

enum class SetupKind { Minimum, Typical };

class CInstallItem;

// What an install item asks of the installer while it is read.
class InstallItemHost {
  public:
    virtual ~InstallItemHost() = default;
    // True when the file can be read from SourceFolder() afterwards.
    virtual bool LocateSourceFile(const std::string& name, int diskette) = 0;
    virtual std::string SourceFolder() const = 0;
    virtual void ReportProgress() = 0;
    virtual bool Succeeding() const = 0;
    virtual void Fail() = 0;
};

// One package file of a group: a plain file or an archive whose members are installed.
class CInstallItem : public CMultiFileArchive {
  public:
    std::string m_name;
    std::int16_t m_kind = 0;  // 0 plain file, 1 archive
    std::uint32_t m_size = 0;
    std::int16_t m_files = 0;
    std::int16_t m_diskette = 0;
    bool m_lastOnDiskette = false;
    std::int16_t m_destination = -1;
    std::string m_text;
    std::string m_group;
    InstallItemHost* m_host = nullptr;

    // Disk space for a cluster size.
    std::uint64_t Space(std::uint32_t cluster) const;

    void BlockTick() override;
    // Follows an entry that continues onto the next diskette.
    int EndOfVolume() override;
    using CMultiFileArchive::m_blockSize;
};

// The diskette labels by number.
struct CDiskette {
    std::string label, second;
};

class CInstallProfile {
  public:
    CDestinationTable m_destinations;
    std::vector<CDiskette> m_diskettes;
    std::vector<CInstallGroup> m_groups;  // in the order of [groups]
    std::list<std::unique_ptr<CInstallItem>> m_items;
    std::string m_setupLogPath;

    // Throws CInstallProfileException cause 0 when [destinations] has no entry.
    void ReadDestinations(const std::string& profile);
    void ReadDiskettes(const std::string& profile);
    void ReadGroups(const std::string& profile);
    void ReadItemSections(const std::string& profile);
    // All four, in order.
    void Read(const std::string& profile);

    CInstallGroup* FindGroup(const std::string& id);
    void SelectGroups(SetupKind kind);
    std::uint64_t TotalItemSpace(std::uint32_t cluster, bool all_items) const;

    bool WriteDestinations(const std::string& file) const;
    bool WriteGroups(const std::string& file) const;
    // One record of the setup log for a file installed from the item's group.
    bool LogInstalledFile(const CInstallItem& item, const std::string& destination_path,
                          std::int16_t destination, bool put_in_place, bool existed) const;

  private:
    void Insert(std::unique_ptr<CInstallItem> item);
};

// The keys of a profile section, in the file's order.
std::vector<std::string> ProfileKeys(const std::string& profile, const std::string& section);
std::string ProfileValue(const std::string& profile, const std::string& section,
                         const std::string& key);

}  // namespace setup
