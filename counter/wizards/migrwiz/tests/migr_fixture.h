#pragma once
// Two installations in a temporary folder: "old" and "new".
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "win32/clock.h"
#include "win32/message_box.h"

namespace migrwiz::testing {

namespace fs = std::filesystem;

inline std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
inline void WriteFile(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

struct MigrTest : ::testing::Test {
    fs::path dir, oldDir, newDir;
    std::vector<std::string> boxes;
    win32::MessageBoxHandler previous;
    int answer = win32::kIdYes;

    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "migrwiz-XXXXXX").string();
        ASSERT_NE(nullptr, mkdtemp(pattern.data()));
        dir = pattern;
        oldDir = dir / "old";
        newDir = dir / "new";
        MakeInstallation(oldDir, "2.0");
        MakeInstallation(newDir, "2.1.0");
        win32::clock::use_manual({2027, 3, 15, 9, 5, 0, 1});
        previous = win32::set_message_box_handler([this](const win32::MessageBoxRequest& r) {
            boxes.push_back(r.text);
            return answer;
        });
    }
    void TearDown() override {
        win32::set_message_box_handler(previous);
        win32::clock::use_real();
        fs::remove_all(dir);
    }
    static void MakeInstallation(const fs::path& folder, const std::string& version) {
        WriteFile(folder / "ZOVGUI32", "");
        WriteFile(folder / "libzovdll32.so", "");
        WriteFile(folder / "vr.txm", version + "\r\n");
    }
    // A set file of 17 records; record 1 scrambled; the fields given by (record, field) set.
    static std::string SetFile(const std::vector<std::tuple<int, int, std::string>>& values) {
        std::vector<std::vector<std::string>> records(17, std::vector<std::string>(22));
        for (const auto& [r, f, v] : values)
            records[static_cast<std::size_t>(r - 1)][static_cast<std::size_t>(f - 1)] = v;
        std::string out = "8c1b3d0f4e\r\n";
        for (std::size_t r = 1; r < records.size(); ++r) {
            for (std::size_t f = 0; f < records[r].size(); ++f)
                out += (f ? ",\"" : "\"") + records[r][f] + "\"";
            out += "\r\n";
        }
        return out;
    }
};

}  // namespace migrwiz::testing
