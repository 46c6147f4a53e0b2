#include "install_profile.h"

#include <algorithm>
#include <cstdlib>

#include "path.h"
#include "setup_strings.h"
#include "text_utilities.h"
#include "win32/profile_file.h"
#include "win32/special_folders.h"

namespace setup {

namespace {

constexpr ErrorTextEntry kProfile[] = {{-1, 10, 13, 0}};
constexpr std::size_t kListSize = 1 << 20;

std::string Join(const std::string& parent, const std::string& relative) {
    CXPath path(parent.empty() || parent.back() == '/' ? parent : parent + "/");
    path.AppendDirectory(relative);
    return path.Text();
}

}  // namespace

int CInstallProfileException::FindErrorTexts(ErrorTexts& texts) const {
    const int own = CXException::FindErrorTexts(texts, kProfile, std::size(kProfile));
    return own ? own : CXException::FindErrorTexts(texts);
}

std::vector<std::string> ProfileKeys(const std::string& profile, const std::string& section) {
    return win32::split_zero_separated(
        win32::get_private_profile_keys(section, "", kListSize, profile));
}

std::string ProfileValue(const std::string& profile, const std::string& section,
                         const std::string& key) {
    return win32::get_private_profile_string(section, key, "", kListSize, profile);
}

CDestinationTable::CDestinationTable() {
    SetResolvedPath(kWindows, win32::windows_directory());
    SetResolvedPath(kSystem, win32::system_directory());
    SetResolvedPath(kTemporary, win32::temporary_directory());
}

void CDestinationTable::SetDestination(std::int16_t id, std::string relative, std::int16_t parent) {
    CDestination& d = m_entries[id];
    d.id = id;
    d.relative = std::move(relative);
    d.parent = parent;
}

void CDestinationTable::SetResolvedPath(std::int16_t id, std::string path) {
    CDestination& d = m_entries[id];
    d.id = id;
    d.resolved = std::move(path);
}

std::string CDestinationTable::ResolvedPath(std::int16_t id) const {
    const auto found = m_entries.find(id);
    return found == m_entries.end() ? std::string() : found->second.resolved;
}

void CDestinationTable::ResolveDestinations() {
    std::map<std::int16_t, bool> resolved;
    for (std::size_t pass = 0; pass < m_entries.size(); ++pass) {
        bool all = true;
        for (auto& [id, d] : m_entries) {
            if (resolved[id]) continue;
            if (d.parent == -1 || !d.resolved.empty()) {
                resolved[id] = true;
                continue;
            }
            const auto parent = m_entries.find(d.parent);
            if (parent != m_entries.end() && !parent->second.resolved.empty() &&
                parent->first != id) {
                d.resolved = Join(parent->second.resolved, d.relative);
                resolved[id] = true;
                continue;
            }
            all = false;
        }
        if (all) return;
    }
    throw CInstallProfileException(1);
}

std::uint64_t CInstallItem::Space(std::uint32_t cluster) const {
    if (m_files > 1) return std::uint64_t(m_size) + std::uint64_t(cluster) * m_files / 2;
    if (cluster) return (std::uint64_t(m_size) + cluster - 1) / cluster * cluster;
    return m_size;
}

void CInstallItem::BlockTick() {
    if (m_host && m_host->Succeeding()) m_host->ReportProgress();
}

int CInstallItem::EndOfVolume() {
    const std::string current = GetPathName();
    Close();
    if (!m_extracting || !m_entry || !m_entry->m_header.continues) return 1;
    std::string name = CXPath(current).GetFileNameAndExtension();
    if (name.empty() || !m_host) return 1;
    ++name.back();
    ++m_diskette;
    if (!m_host->LocateSourceFile(name, m_diskette)) {
        m_host->Fail();
        throw CXUserException();
    }
    ReopenForRead(m_host->SourceFolder() + name);
    CheckVolumeHeader();
    return 0;
}

void CInstallProfile::ReadDestinations(const std::string& profile) {
    const auto keys = ProfileKeys(profile, "destinations");
    if (keys.empty()) throw CInstallProfileException(0);
    for (const std::string& key : keys) {
        const std::string value = ProfileValue(profile, "destinations", key);
        const auto id = std::int16_t(std::strtol(key.c_str(), nullptr, 10));
        std::string relative, resolved;
        std::int16_t parent = -1;
        GetField(value, 0, '|', relative);
        GetField(value, 1, '|', parent);
        m_destinations.SetDestination(id, relative, parent);
        if (GetField(value, 2, '|', resolved)) m_destinations.SetResolvedPath(id, resolved);
    }
}

void CInstallProfile::ReadDiskettes(const std::string& profile) {
    for (const std::string& key : ProfileKeys(profile, "diskettes")) {
        const long number = std::strtol(key.c_str(), nullptr, 10);
        if (number < 0 || number > 999) continue;
        const std::string value = ProfileValue(profile, "diskettes", key);
        if (m_diskettes.size() <= std::size_t(number)) m_diskettes.resize(std::size_t(number) + 1);
        GetField(value, 0, '|', m_diskettes[std::size_t(number)].label);
        GetField(value, 1, '|', m_diskettes[std::size_t(number)].second);
    }
}

void CInstallProfile::ReadGroups(const std::string& profile) {
    for (const std::string& key : ProfileKeys(profile, "groups")) {
        const std::string value = ProfileValue(profile, "groups", key);
        CInstallGroup* group = FindGroup(key);
        if (!group) {
            m_groups.push_back(CInstallGroup{key, {}, {}});
            group = &m_groups.back();
        }
        GetField(value, 0, '|', group->name);
        GetField(value, 1, '|', group->description);
        GetFlag(value, 2, '|', group->minimum);
        GetFlag(value, 3, '|', group->typical);
        GetFlag(value, 4, '|', group->custom);
    }
}

void CInstallProfile::ReadItemSections(const std::string& profile) {
    for (const CInstallGroup& group : m_groups) {
        for (const std::string& key : ProfileKeys(profile, group.id)) {
            const std::string value = ProfileValue(profile, group.id, key);
            auto item = std::make_unique<CInstallItem>();
            item->m_name = key;
            item->m_group = group.id;
            std::int32_t size = 0;
            GetField(value, 0, '|', size);
            item->m_size = std::uint32_t(size);
            GetField(value, 1, '|', item->m_kind);
            GetField(value, 2, '|', item->m_files);
            GetField(value, 3, '|', item->m_diskette);
            if (item->m_diskette < 0) {
                item->m_diskette = std::int16_t(-item->m_diskette);
                item->m_lastOnDiskette = true;
            }
            GetField(value, 4, '|', item->m_destination);
            GetField(value, 5, '|', item->m_text);
            Insert(std::move(item));
        }
    }
}

void CInstallProfile::Read(const std::string& profile) {
    ReadDestinations(profile);
    ReadDiskettes(profile);
    ReadGroups(profile);
    ReadItemSections(profile);
}

void CInstallProfile::Insert(std::unique_ptr<CInstallItem> item) {
    for (auto at = m_items.begin(); at != m_items.end(); ++at) {
        const CInstallItem& old = **at;
        if (old.m_diskette > item->m_diskette ||
            (old.m_diskette == item->m_diskette && old.m_lastOnDiskette &&
             !item->m_lastOnDiskette)) {
            m_items.insert(at, std::move(item));
            return;
        }
    }
    m_items.push_back(std::move(item));
}

CInstallGroup* CInstallProfile::FindGroup(const std::string& id) {
    for (CInstallGroup& group : m_groups)
        if (group.id == id) return &group;
    return nullptr;
}

void CInstallProfile::SelectGroups(SetupKind kind) {
    for (CInstallGroup& group : m_groups)
        group.selected = kind == SetupKind::Minimum ? group.minimum : group.typical;
}

std::uint64_t CInstallProfile::TotalItemSpace(std::uint32_t cluster, bool all_items) const {
    std::uint64_t total = 0;
    for (const auto& item : m_items) {
        if (!all_items) {
            const auto group = std::find_if(m_groups.begin(), m_groups.end(),
                                            [&](const auto& g) { return g.id == item->m_group; });
            if (group == m_groups.end() || !group->selected) continue;
        }
        total += item->Space(cluster);
    }
    return total;
}

bool CInstallProfile::WriteDestinations(const std::string& file) const {
    bool ok = true;
    for (const auto& [id, d] : m_destinations.Entries()) {
        if (id < 0) continue;
        ok = win32::write_private_profile_string(
                 "destinations", std::to_string(id),
                 FormatText("%s|%d|%s", d.relative.c_str(), d.parent, d.resolved.c_str()), file) &&
             ok;
    }
    return ok;
}

bool CInstallProfile::WriteGroups(const std::string& file) const {
    bool ok = true;
    for (const CInstallGroup& g : m_groups)
        ok = win32::write_private_profile_string(
                 "groups", g.id,
                 FormatText("%s|%s|%d|%d|%d", g.name.c_str(), g.description.c_str(), g.minimum,
                            g.typical, g.custom),
                 file) &&
             ok;
    return ok;
}

bool CInstallProfile::LogInstalledFile(const CInstallItem& item,
                                       const std::string& destination_path,
                                       std::int16_t destination, bool put_in_place,
                                       bool existed) const {
    return win32::write_private_profile_string(
        item.m_group, destination_path,
        FormatText("%d|%d|%d", destination, put_in_place ? 1 : 0, existed ? 1 : 0), m_setupLogPath);
}

}  // namespace setup
