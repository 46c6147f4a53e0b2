#include "targets.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>

#include "install_profile.h"
#include "path.h"
#include "setup_strings.h"
#include "text_utilities.h"
#include "win32/durable_file.h"
#include "win32/profile_file.h"
#include "win32/special_folders.h"

namespace setup {

namespace {

std::string Upper(std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// A file name from a title: no folder separators.
std::string FileTitle(std::string title) {
    for (char& c : title)
        if (c == '/' || c == '\\') c = '_';
    return title;
}

// Quoted for a desktop entry's Exec key.
std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

}  // namespace

CShellLinks::CShellLinks(std::string folder)
    : m_folder(folder.empty() ? win32::programs_directory() : std::move(folder)) {}

std::string CShellLinks::ItemPath(const std::string& group, const std::string& title) const {
    return m_folder + "/" + FileTitle(group) + "/" + FileTitle(title) + ".desktop";
}

bool CShellLinks::CreateItem(const std::string& group, const std::string& path,
                             const std::string& arguments, const std::string& title,
                             const std::string& working_folder, int) {
    if (!CXPath(m_folder + "/" + FileTitle(group) + "/").CreateDirectoryTree(true)) return false;
    std::string text =
        "[Desktop Entry]\nType=Application\nName=" + title + "\nExec=" + Quoted(path);
    if (!arguments.empty()) text += " " + arguments;
    text += "\n";
    if (!working_folder.empty()) text += "Path=" + working_folder + "\n";
    return win32::replace_file_durably(ItemPath(group, title), text, 0644);
}

bool CShellLinks::DeleteItem(const std::string& group, const std::string& title) {
    return ::unlink(ItemPath(group, title).c_str()) == 0;
}

bool CShellLinks::DeleteGroup(const std::string& group) {
    return ::rmdir((m_folder + "/" + FileTitle(group)).c_str()) == 0;
}

void CTargets::Load(const std::string& profile) {
    for (const std::string& key : ProfileKeys(profile, "targets")) {
        const std::string value = ProfileValue(profile, "targets", key);
        CTarget t;
        t.key = key;
        GetField(value, 0, '|', t.icon);
        GetField(value, 1, '|', t.flag);
        GetField(value, 2, '|', t.minimized);
        GetField(value, 3, '|', t.title);
        GetField(value, 4, '|', t.arguments);
        GetField(value, 5, '|', t.working_folder);
        GetField(value, 6, '|', t.path);
        m_targets[Upper(key)] = t;
    }
}

bool CTargets::Save(const std::string& log) const {
    bool ok = true;
    for (const auto& [upper, t] : m_targets) {
        if (t.path.empty()) continue;
        ok = win32::write_private_profile_string(
                 "targets", t.key,
                 FormatText("%d|%d|%d|%s|%s|%s|%s", t.icon, t.flag, t.minimized, t.title.c_str(),
                            t.arguments.c_str(), t.working_folder.c_str(), t.path.c_str()),
                 log) &&
             ok;
    }
    return ok;
}

CTarget* CTargets::Find(const std::string& file_name) {
    const auto found = m_targets.find(Upper(file_name));
    return found == m_targets.end() ? nullptr : &found->second;
}

int CTargets::CreateItems(CShellLinks& links, const std::string& group,
                          const std::string& main_folder) {
    int made = 0;
    for (const auto& [upper, t] : m_targets) {
        if (t.path.empty()) continue;
        std::string working;
        if (!t.working_folder.empty()) {
            CXPath folder(main_folder);
            folder.AppendDirectory(t.working_folder);
            working = folder.GetDirectory();
        }
        if (links.CreateItem(group, t.path, t.arguments, t.title, working, t.minimized ? 2 : 5))
            ++made;
    }
    return made;
}

void CTargets::RemoveItems(CShellLinks& links, const std::string& group) {
    for (const auto& [upper, t] : m_targets)
        if (!t.path.empty()) links.DeleteItem(group, t.title);
    links.DeleteGroup(group);
}

}  // namespace setup
