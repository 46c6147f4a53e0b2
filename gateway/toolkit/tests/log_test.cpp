#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "jw_log.h"
#include "registry/registry.h"
#include "win32/clock.h"
#include "win32/resource_module.h"

namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class LogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "jwlog-XXXXXX").string();
        ASSERT_NE(nullptr, mkdtemp(pattern.data()));
        folder_ = pattern;
        win32::clock::use_manual({1998, 7, 14, 16, 5, 0, 2});
        const fs::path module = folder_ / "TestLog.dll";
        std::ofstream(module) << "MESSAGE 107 \"Sub message %1 of %2 refused\"\n";
        ASSERT_TRUE(win32::load_module("TestLog.dll", module.string()));
        ::setenv("ZOV_EVENTLOG_FILE", (folder_ / "events").c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("ZOV_EVENTLOG_FILE");
        win32::free_module("TestLog.dll");
        win32::clock::use_real();
        fs::remove_all(folder_);
    }
    std::string Name() const { return (folder_ / "TestLog").string(); }
    fs::path File() const { return folder_ / "TestLog.19980714"; }

    fs::path folder_;
};

TEST_F(LogTest, AFileLogWritesStampedLinesToTheFileOfItsConstructionDate) {
    win32::clock::use_manual({1998, 7, 14, 23, 59, 0, 2});
    JwLog log(Name().c_str(), 0, nullptr, 0, 0, JwLog::kFileLog);
    win32::clock::advance_ms(60 * 1000);
    EXPECT_EQ(log.eWriteToLog(JwLog::kError, "text\n"), GT_SUCCESS);
    EXPECT_EQ(log.eWrite(JwLog::kError, 2, 107, "3", "40"), GT_SUCCESS);
    // No text for the id: the failure is what gets written.
    EXPECT_EQ(log.eWrite(JwLog::kAuditFailure, 0, 999), GT_FAILURE);
    EXPECT_EQ(log.eWriteToLog(3, "unlisted\n"), GT_SUCCESS);
    EXPECT_EQ(Slurp(File()),
              "15-07-98 00:00:00:  0 :E :text\n"
              "15-07-98 00:00:00:  0 :E :Sub message 3 of 40 refused\n"
              "15-07-98 00:00:00:  0 :AF:JwLog::eWrite FormatMessage failed"
              "15-07-98 00:00:00:  0 :unlisted\n");
    struct stat st {};
    ASSERT_EQ(::stat(File().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(log.eClearLogFile(), GT_SUCCESS);
    EXPECT_EQ(Slurp(File()), "");
}

TEST_F(LogTest, TheLogGroupFiltersBySeverity) {
    {
        JwLog category0(Name().c_str(), 0, nullptr, 0, 0, JwLog::kFileLog);
        EXPECT_EQ(category0.eWriteToLog(JwLog::kError, "text"), GT_SUCCESS);
        EXPECT_EQ(Slurp(File()), "14-07-98 16:05:00:  0 :E :text");
        EXPECT_EQ(category0.eClearLogFile(), GT_SUCCESS);
        fs::remove(File());
    }
    JwLog log(Name().c_str(), 12, nullptr, 0, 0, JwLog::kFileLog);
    EXPECT_EQ(log.eWriteToLog(JwLog::kWarning, "w\n"), GT_NOTHING_DONE);
    EXPECT_EQ(log.eWrite(JwLog::kWarning, 2, 107, "a", "b"), GT_FAILURE);
    EXPECT_FALSE(fs::exists(File()));
    EXPECT_EQ(log.eSetLogGroup(0), GT_FAILURE);
    EXPECT_EQ(log.eSetLogGroup(4), GT_FAILURE);
    EXPECT_EQ(log.GetLogGroup(), JwLog::kGroupEvent);
    EXPECT_EQ(log.eSetLogGroup(2), GT_SUCCESS);
    EXPECT_EQ(log.eWriteToLog(JwLog::kDebug, "d\n"), GT_NOTHING_DONE);
    EXPECT_EQ(log.eWriteToLog(JwLog::kWarning, "w\n"), GT_SUCCESS);
    EXPECT_EQ(log.eSetLogGroup(3), GT_SUCCESS);
    EXPECT_EQ(log.eWriteToLog(JwLog::kDebug, "d\n"), GT_SUCCESS);
    EXPECT_EQ(Slurp(File()), "14-07-98 16:05:00: 12 :W :w\n14-07-98 16:05:00: 12 :D :d\n");

    registry::set_root((folder_ / "registry").string());
    const char* key = "SOFTWARE\\Vostrane\\JLT\\JLTMsg\\CurrentVersion";
    EXPECT_FALSE(log.bSetRegLogGroup(key));
    EXPECT_EQ(log.GetLogGroup(), JwLog::kGroupDebug);
    const std::pair<const char*, JwLog::LogGroup> words[] = {{"LOGEVENT", JwLog::kGroupEvent},
                                                             {"LOGINFO", JwLog::kGroupInfo},
                                                             {"logevent", JwLog::kGroupDebug}};
    for (const auto& [word, group] : words) {
        registry::write_string(registry::Hive::LocalMachine, key, "LogGroup", word);
        EXPECT_TRUE(log.bSetRegLogGroup(key));
        EXPECT_EQ(log.GetLogGroup(), group) << word;
    }
    registry::set_root("");
}

TEST_F(LogTest, AnEventLogReportsTypeCategoryStringsAndRawData) {
    JwLog unnamed(nullptr, 0, nullptr, 0, 0, JwLog::kFileLog);
    EXPECT_EQ(unnamed.csGetResourceName(), "VOSTRANE");
    EXPECT_EQ(unnamed.eWrite(JwLog::kError, 0, 1), GT_SUCCESS);  // an event, not a file

    JwLog log("TestLog", 0x10007, nullptr, 0, 0, JwLog::kEventLog);
    EXPECT_EQ(log.eWrite(JwLog::kInformation, 0, 107), GT_FAILURE);  // group 1 filters it
    EXPECT_EQ(log.eWrite(JwLog::kError, 2, 107, "8", "9"), GT_SUCCESS);
    EXPECT_EQ(log.eWrite(3, 0, 5), GT_SUCCESS);
    log.eSetLogGroup(3);
    const std::uint8_t raw[] = {0x01, 0xFE};
    EXPECT_EQ(log.eWriteBinary(JwLog::kDebug, 1, 107, raw, "x"), GT_SUCCESS);
    EXPECT_EQ(log.eBarf("file.cpp", 42, 107, "oops"), GT_SUCCESS);
    EXPECT_EQ(Slurp(folder_ / "events"),
              "E 0x00000001 Event 0x00000001\t1\tVOSTRANE\t0\t\n"
              "E 0x0000006B Sub message 8 of 9 refused\t1\tTestLog\t7\t8\t9\t\n"
              "I 0x00000005 Event 0x00000005\t3\tTestLog\t7\t\n"
              "I 0x0000006B Sub message x of  refused\t4\tTestLog\t7\tx\t01FE\n"
              "E 0x0000006B Sub message file.cpp of 42 refused\t1\tTestLog\t7\tfile.cpp\t42\t"
              "oops\t\n");
}

TEST_F(LogTest, DumpsShowBytesByModeSpacingAndByteMap) {
    const fs::path map = folder_ / "bytes.map";
    std::ofstream(map) << "02 STX # start of text\n03ETX\n1c fs\n0DCRLFX\n7E TILD\nzz\n";
    JwLog plain(Name().c_str(), 0, nullptr, 0, 0, JwLog::kFileLog);
    JwLog spaced(Name().c_str(), 0, map.c_str(), 1, 0, JwLog::kFileLog);
    JwLog translated(Name().c_str(), 0, nullptr, 0, 1, JwLog::kFileLog);
    EXPECT_EQ(spaced.MapEntryCount(), 3);  // 1c is lower case; 0DCRLFX is seven characters
    const std::uint8_t bytes[] = {'(', 'A', ')', 0x02, 0x0D, 0x7E};
    const std::uint8_t ebcdic[] = {0xC1, 0x4C, 0x05};
    struct Case {
        const JwLog& log;
        int mode;
        const std::uint8_t* data;
        unsigned length;
        std::string dump;
    } cases[] = {
        {plain, 1, bytes, 6, "28 41 29 02 0D 7E "},
        {spaced, 1, bytes, 6, "28 41 29 STX 0D TIL "},
        {plain, 0, bytes, 6, "(28)A(29)(02)(0D)~"},
        {spaced, 0, bytes, 6, "( A ) STX 0D TIL "},
        {plain, 2, ebcdic, 3, "A<(05)"},
        {translated, 2, ebcdic, 3, "A<(09)"},
        {translated, 3, ebcdic, 3, "A%+"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.log.DumpText(c.mode, c.data, c.length), c.dump);

    const std::vector<std::uint8_t> long_run(3001, 'x');
    const std::string dump = plain.DumpText(0, long_run.data(), 3001);
    EXPECT_EQ(dump, "(truncated) " + std::string(3000, 'x'));
}

}  // namespace
