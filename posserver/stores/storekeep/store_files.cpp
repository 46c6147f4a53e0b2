#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "storekeep/storekeep.h"
#include "win32/file_names.h"

namespace storekeep {
namespace {

namespace fs = std::filesystem;

void CreateFailure(const std::string& folder) {
    ShowStoreError("Unable to create the directory",
                   "Please make sure that you have sufficient permissions");
    LogStoreError(0x50218, "Unable to create the directory: " + folder);
}

}  // namespace

bool CopyDirectoryTree(const std::string& source, const std::string& destination, bool create,
                       bool recurse) {
    if (source.empty() || destination.empty()) return false;
    const std::string from = win32::map_file_name(source), to = win32::map_file_name(destination);
    std::error_code error;
    if (!fs::is_directory(from, error) || fs::is_empty(from, error)) return true;
    // A store's folders are made anew: one that is there already belongs to another store.
    if (create && ::mkdir(to.c_str(), 0700) != 0) {
        CreateFailure(destination);
        return false;
    }
    for (const auto& entry : fs::directory_iterator(from, error)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_directory(error)) {
            if (recurse &&
                !CopyDirectoryTree(source + "\\" + name, destination + "\\" + name, create, true)) {
                LogStoreError(0x50218, "Unable to create the directory: " + destination + "\\" + name);
                return false;
            }
            continue;
        }
        if (!entry.is_regular_file(error)) continue;
        const fs::path target = fs::path(to) / name;
        const auto options = create ? fs::copy_options::none : fs::copy_options::overwrite_existing;
        bool copied = fs::copy_file(entry.path(), target, options, error);
        if (!copied && !create && fs::exists(target, error)) {
            // A read-only copy from an earlier staging is made writable and tried once more.
            fs::permissions(target, fs::perms::owner_write, fs::perm_options::add, error);
            copied = fs::copy_file(entry.path(), target, options, error);
        }
        if (!copied) {
            LogStoreError(0x50218, "Unable to create/overwrite the file: " + destination + "\\" + name);
            return false;
        }
    }
    return true;
}

bool StageStoreFiles(const std::string& main_dir, const std::string& store, bool create) {
    auto made = [&](const std::string& folder) {
        ::mkdir(win32::map_file_name(main_dir + folder).c_str(), 0700);
    };
    made("template");
    made("template\\termint");
    const std::string templates = main_dir + "template\\termint\\" + store;
    if (create && ::mkdir(win32::map_file_name(templates).c_str(), 0700) != 0) {
        CreateFailure(templates);
        return false;
    }
    made("htdocs");
    made("htdocs\\termint");
    const std::string pack = main_dir + "ActivationPack\\";
    return CopyDirectoryTree(pack + "htdocs\\Termint", main_dir + "htdocs\\termint\\" + store,
                             create, false) &&
           CopyDirectoryTree(pack + "templates\\Termint\\Request", templates + "\\Request", create,
                             false) &&
           CopyDirectoryTree(pack + "templates\\Termint\\Response", templates + "\\Response",
                             create, false);
}

bool StoreFoldersFit(const std::string& main_dir, const std::string& store) {
    const long name_limit = ::pathconf(win32::map_file_name(main_dir).c_str(), _PC_NAME_MAX);
    if (store.size() > static_cast<std::size_t>(name_limit > 0 ? name_limit : NAME_MAX))
        return false;
    for (const std::string& folder :
         {"stores\\" + store + "\\SQLScripts\\SQLSvr", "template\\termint\\" + store + "\\Response",
          "htdocs\\termint\\" + store}) {
        if (win32::map_file_name(main_dir + folder).size() >= PATH_MAX) return false;
    }
    return true;
}

bool DeleteStoreFiles(const std::string& main_dir, const std::string& store) {
    const bool templates = DeleteDirectoryTree(main_dir + "template\\termint\\" + store);
    const bool pages = DeleteDirectoryTree(main_dir + "htdocs\\termint\\" + store);
    return templates && pages;
}

}  // namespace storekeep
