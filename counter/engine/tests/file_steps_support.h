#pragma once
// The steps of the durable rewrites (write, sync, rename, sync folder) as the engine makes them
// on files whose path holds a text, and one of those steps made to fail, while it lives.
#include <string>
#include <string_view>
#include <vector>

#include "win32/durable_file.h"

namespace zov::testing {

struct FileSteps : win32::durable_file_calls {
    std::string watched;               // a step counts only on a path holding this
    std::string failing;               // the step that fails ("" none)
    std::vector<std::string> steps;    // the steps counted, in order
    std::vector<std::string> folders;  // the folders of the folder syncs counted

    explicit FileSteps(std::string pathPart) : watched(std::move(pathPart)) {
        win32::set_durable_file_calls(this);
    }
    ~FileSteps() override { win32::set_durable_file_calls(nullptr); }
    FileSteps(const FileSteps&) = delete;
    FileSteps& operator=(const FileSteps&) = delete;

    int open(const std::string& path, int flags, mode_t mode) override {
        const int fd = durable_file_calls::open(path, flags, mode);
        if (path.find(watched) != std::string::npos)
            watchedFd = fd;
        else if (fd == watchedFd)
            watchedFd = -2;
        return fd;
    }
    bool write(int fd, std::string_view bytes) override {
        return Step(fd == watchedFd, "write") && durable_file_calls::write(fd, bytes);
    }
    bool sync(int fd) override {
        return Step(fd == watchedFd, "sync") && durable_file_calls::sync(fd);
    }
    bool rename(const std::string& from, const std::string& to) override {
        watchedRename = to.find(watched) != std::string::npos;
        return Step(watchedRename, "rename") && durable_file_calls::rename(from, to);
    }
    // The sync of the folder right after a watched rename.
    bool sync_folder(const std::string& folder) override {
        const bool counted = watchedRename;
        watchedRename = false;
        if (counted) folders.push_back(folder);
        return Step(counted, "sync folder") && durable_file_calls::sync_folder(folder);
    }

  private:
    int watchedFd = -2;
    bool watchedRename = false;
    bool Step(bool counted, const char* name) {
        if (!counted) return true;
        steps.push_back(name);
        return failing != name;
    }
};

}  // namespace zov::testing
