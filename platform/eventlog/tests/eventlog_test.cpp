#include "eventlog/eventlog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

const eventlog::MessageTable kTable{
    {0xA00003EB,
     "A transaction was received with an invalid merchant/store number.%nMerchant Number: "
     "%1%nStore Number:%2%nSource IP Address: %3\n"},
    {0xE0001392, "Database SQL Execute error.  Please see tessaro.log\n"},
    {0x40000001, "100%% done, %2 missing\r\n"},
};

TEST(EventLog, FormatsInsertionStringsAndLineBreaks) {
    const std::vector<std::string> three{"999999999911", "0011", "127.0.0.1"};
    EXPECT_EQ(kTable.Format(0xA00003EB, three),
              "A transaction was received with an invalid merchant/store number.\nMerchant "
              "Number: 999999999911\nStore Number:0011\nSource IP Address: 127.0.0.1");
    EXPECT_EQ(kTable.Format(0x40000001, {}), "100% done,  missing");
    EXPECT_EQ(kTable.Format(0x12, std::vector<std::string>{"a", "b"}), "Event 0x00000012 a b");
}

TEST(EventLog, EachEventIsOneLineOfTheFileNamedByTheSetting) {
    const auto path = std::filesystem::temp_directory_path() /
                      ("eventlog_test_" + std::to_string(::getpid()) + ".log");
    std::filesystem::remove(path);
    ::setenv("ZOV_EVENTLOG_FILE", path.c_str(), 1);
    eventlog::EventSource source("Tessaro Server", kTable);
    const std::vector<std::string> three{"1", "2", "3"};
    source.Report(eventlog::Type::kError, 0xE0001392);
    source.Report(eventlog::Type::kWarning, 0xA00003EB, three);
    source.Report(eventlog::Type::kInformation, 0x40000001);
    const std::vector<std::string> inserts{"a\tb", "line\nbreak"};
    const std::uint8_t raw[] = {0x00, 0xAB, 0x7F};
    source.ReportEvent(16, 3, 0x40000001, inserts, raw);
    source.ReportEvent(8, 0, 0x12, {});
    ::unsetenv("ZOV_EVENTLOG_FILE");
    source.Report(eventlog::Type::kError, 0xE0001392);  // syslog only now

    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    EXPECT_EQ(lines, std::vector<std::string>(
                         {"E 0xE0001392 Database SQL Execute error.  Please see tessaro.log",
                          "W 0xA00003EB A transaction was received with an invalid "
                          "merchant/store number.\\nMerchant Number: 1\\nStore Number:2\\nSource "
                          "IP Address: 3",
                          "I 0x40000001 100% done,  missing",
                          "E 0x40000001 100% done, line\\nbreak missing\t16\tTessaro "
                          "Server\t3\ta\\tb\tline\\nbreak\t00AB7F",
                          "I 0x00000012 Event 0x00000012\t8\tTessaro Server\t0\t"}));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::filesystem::remove(path);
}

}  // namespace
