#pragma once
// A client machine of a test's own: a folder holding its registry hives and its Windows directory
// (for ppaddr.ini), pointed at for the test's process while the object lives.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "registry/registry.h"

namespace testing_support {

class ClientFolder {
  public:
    ClientFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "fwd-client-XXXXXX").string();
        if (::mkdtemp(pattern.data())) dir_ = pattern;
        registry::set_root((dir_ / "hives").string());
        // Child processes (a driver, a program under test) find the same machine.
        ::setenv("ZOV_REGISTRY_ROOT", (dir_ / "hives").c_str(), 1);
        ::setenv("ZOV_WINDOWS_DIR", dir_.c_str(), 1);
    }
    ClientFolder(const ClientFolder&) = delete;
    ClientFolder& operator=(const ClientFolder&) = delete;
    ~ClientFolder() {
        registry::set_root({});
        ::unsetenv("ZOV_REGISTRY_ROOT");
        ::unsetenv("ZOV_WINDOWS_DIR");
        std::filesystem::remove_all(dir_);
    }

    const std::filesystem::path& dir() const { return dir_; }
    void WriteIni(std::string_view text) const {
        std::ofstream(dir_ / "ppaddr.ini", std::ios::binary) << text;
    }
    void RemoveIni() const { std::filesystem::remove(dir_ / "ppaddr.ini"); }

  private:
    std::filesystem::path dir_;
};

}  // namespace testing_support
