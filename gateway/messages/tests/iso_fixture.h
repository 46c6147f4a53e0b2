#pragma once
// A log whose records land in an event file of the test's own, read back as message ids, and
// profile files written into a folder of the test's own.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "jw_log.h"

class IsoTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  ("jwiso-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder_);
        ::setenv("ZOV_EVENTLOG_FILE", (folder_ / "events").c_str(), 1);
        log_ = std::make_unique<JwLog>("JwIsoTest", 0, nullptr, 0, 0, JwLog::kEventLog);
    }
    void TearDown() override {
        log_.reset();
        ::unsetenv("ZOV_EVENTLOG_FILE");
        std::filesystem::remove_all(folder_);
    }
    // The ids of the records since the last call.
    std::vector<int> Ids() {
        std::ifstream in(folder_ / "events");
        std::vector<int> ids;
        for (std::string line; std::getline(in, line);)
            if (line.size() > 12) ids.push_back(static_cast<int>(std::stoul(line.substr(2, 10), nullptr, 16)));
        std::filesystem::remove(folder_ / "events");
        return ids;
    }
    std::string Profile(const std::string& text) {
        const auto path = folder_ / ("p" + std::to_string(++profiles_) + ".ini");
        std::ofstream(path) << text;
        return path.string();
    }
    static std::string Fixture(const char* name) { return std::string(ZOV_ISO_PROFILES) + "/" + name; }

    std::filesystem::path folder_;
    std::unique_ptr<JwLog> log_;
    int profiles_ = 0;
};

inline std::string Hex(const unsigned char* bytes, int length) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (int i = 0; i < length; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}
