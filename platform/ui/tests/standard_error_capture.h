#pragma once
// Standard error's lines written while a capture lives, echoed when it ends, so a window test
// can fail on a toolkit complaint that reaches no assertion of its own.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace ui::testing {

class StandardErrorCapture {
  public:
    StandardErrorCapture() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "zov-stderr-XXXXXX").string();
        const int file = ::mkstemp(pattern.data());
        if (file < 0) return;
        path_ = pattern;
        std::fflush(stderr);
        saved_ = ::dup(2);
        ::dup2(file, 2);
        ::close(file);
    }
    ~StandardErrorCapture() { Stop(); }
    StandardErrorCapture(const StandardErrorCapture&) = delete;
    StandardErrorCapture& operator=(const StandardErrorCapture&) = delete;

    std::vector<std::string> Stop() {
        if (saved_ < 0) return lines_;
        std::fflush(stderr);
        ::dup2(saved_, 2);
        ::close(saved_);
        saved_ = -1;
        std::ifstream in(path_);
        for (std::string line; std::getline(in, line);) {
            std::fprintf(stderr, "%s\n", line.c_str());
            lines_.push_back(line);
        }
        std::remove(path_.c_str());
        return lines_;
    }

    // The lines that a clean run never writes: GTK's and GLib's criticals, wx's debug lines.
    std::vector<std::string> Complaints() {
        std::vector<std::string> found;
        for (const std::string& line : Stop())
            if (line.find("CRITICAL") != std::string::npos ||
                line.find("Debug: ") != std::string::npos)
                found.push_back(line);
        return found;
    }

  private:
    std::string path_;
    int saved_ = -1;
    std::vector<std::string> lines_;
};

}  // namespace ui::testing
