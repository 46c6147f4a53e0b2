#include <gtest/gtest.h>
#include <pthread.h>
#include <stdlib.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "jw_log.h"
#include "jw_service.h"
#include "registry/registry.h"
#include "win32/clock.h"

namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class Worker : public JwService {
  public:
    explicit Worker(JwLog* log) : JwService(log, 10000, 7, 5000) {}
    bool bPreRun() override { return prepared; }
    bool bDoWork() override {
        trace += "work;";
        pthread_kill(main, SIGTERM);
        while (!bShouldStop()) win32::wait_for_one(StopEvent(), 1000);
        return true;
    }
    bool bPostRun() override {
        trace += "post;";
        return true;
    }
    using JwService::bInitStatusUpdate;
    bool prepared = true;
    std::string trace;
    pthread_t main = pthread_self();
};

class ServiceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "jwservice-XXXXXX").string();
        ASSERT_NE(nullptr, mkdtemp(pattern.data()));
        folder_ = pattern;
        ::setenv("ZOV_EVENTLOG_FILE", (folder_ / "events").c_str(), 1);
        ::setenv("ZOV_SYSTEMD_UNIT_DIR", folder_.c_str(), 1);
        registry::set_root((folder_ / "registry").string());
    }
    void TearDown() override {
        ::unsetenv("ZOV_EVENTLOG_FILE");
        ::unsetenv("ZOV_SYSTEMD_UNIT_DIR");
        registry::set_root("");
        win32::clock::use_real();
        fs::remove_all(folder_);
    }
    // The ids of the records since the last call.
    std::vector<int> Ids() {
        std::ifstream in(folder_ / "events");
        std::vector<int> ids;
        for (std::string line; std::getline(in, line);)
            ids.push_back(static_cast<int>(std::stoul(line.substr(2, 10), nullptr, 16)));
        fs::remove(folder_ / "events");
        return ids;
    }
    fs::path folder_;
};

TEST_F(ServiceTest, TheConsoleEntryInstallsRemovesAndIgnoresOtherWords) {
    JwLog log("JwTest", 0, nullptr, 0, 0, JwLog::kEventLog);
    Worker service(&log);
    char program[] = "JLT", install[] = "INSTALL", display[] = "JLT Socket Service",
         remove[] = "remove", other[] = "status";
    char* with_display[] = {program, install, display};
    EXPECT_TRUE(service.bRunwithoutSCM(3, with_display, "JLT", nullptr));
    const std::string unit = Slurp(folder_ / "jlt.service");
    EXPECT_NE(unit.find("Description=JLT Socket Service\n"), std::string::npos);
    EXPECT_NE(unit.find("ExecStart=/"), std::string::npos);
    char* removing[] = {program, remove};
    EXPECT_TRUE(service.bRunwithoutSCM(2, removing, "JLT", nullptr));
    EXPECT_FALSE(fs::exists(folder_ / "jlt.service"));
    testing::internal::CaptureStdout();
    EXPECT_FALSE(service.bRunwithoutSCM(2, removing, "JLT", nullptr));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Removing failed, please see Application Log for details\n");
    char* unknown[] = {program, other};
    EXPECT_TRUE(service.bRunwithoutSCM(2, unknown, "JLT", nullptr));
    EXPECT_EQ(Ids(), std::vector<int>({507, 509, 510}));
}

TEST_F(ServiceTest, RunWorksInTheConsoleUntilAStopSignal) {
    JwLog log("JwTest", 0, nullptr, 0, 0, JwLog::kEventLog);
    log.eSetLogGroup(JwLog::kGroupInfo);
    Worker service(&log);
    char program[] = "JLT", run[] = "run";
    char* running[] = {program, run};
    EXPECT_TRUE(service.bRunwithoutSCM(2, running, "JLT", nullptr));
    EXPECT_EQ(service.trace, "work;post;");
    EXPECT_TRUE(service.bServiceThreadExitSuccess());

    Worker unprepared(&log);
    unprepared.prepared = false;
    EXPECT_FALSE(unprepared.bRunwithoutSCM(2, running, "JLT", nullptr));
    EXPECT_EQ(unprepared.trace, "");
    EXPECT_EQ(Ids(), std::vector<int>({500, 503, 501}));
}

TEST_F(ServiceTest, TheTaskStatusIsWrittenOncePerPeriodWhileTheStateStays) {
    win32::clock::use_manual({2026, 1, 2, 9, 0, 0, 5});
    const std::string key = "SOFTWARE\\Vostrane\\Gateway\\JLT\\CurrentVersion";
    ASSERT_TRUE(registry::create_key(registry::Hive::LocalMachine, key, ""));
    registry::write_integer(registry::Hive::LocalMachine, key, "UIUpdateFreq", 5);
    JwLog log("JwTest", 0, nullptr, 0, 0, JwLog::kEventLog);
    Worker service(&log);
    ASSERT_TRUE(service.bInitStatusUpdate("JLT", "Gateway"));
    auto status = [&] {
        return registry::read_string(registry::Hive::LocalMachine, key, "UIStatusString")
            .value_or("");
    };
    EXPECT_EQ(status(), "0 Days 00 Hours 00 Mins. 00 Secs.  ");
    JwTaskStatus task("Gateway", "JLT", &log);
    win32::clock::advance_ms(7000);
    EXPECT_TRUE(task.bUpdateTaskStatus(0, "Running"));
    EXPECT_EQ(status(), "0 Days 00 Hours 00 Mins. 00 Secs.  ");
    win32::clock::advance_ms(3000);
    EXPECT_TRUE(task.bUpdateTaskStatus(0, "Running"));
    EXPECT_EQ(status(), "0 Days 00 Hours 00 Mins. 10 Secs.  Running");
    win32::clock::advance_ms((90065 - 10) * 1000);
    EXPECT_TRUE(task.bUpdateTaskStatus(0, "Stopped"));
    EXPECT_EQ(status(), "1 Days 01 Hours 01 Mins. 05 Secs.  Stopped");
    EXPECT_TRUE(task.bUpdateTaskStatus(2, "Paused"));  // a new state is written at once
    EXPECT_EQ(registry::read_integer(registry::Hive::LocalMachine, key, "UIStatusIcon"), 2);

    registry::write_integer(registry::Hive::LocalMachine, key, "UIUpdateFreq", 0);
    JwTaskStatus disabled("Gateway", "JLT", &log);
    win32::clock::advance_ms(5000);
    EXPECT_TRUE(disabled.bUpdateTaskStatus(4, "never"));
    EXPECT_EQ(registry::read_integer(registry::Hive::LocalMachine, key, "UIStatusIcon"), 2);
    JwTaskStatus missing("Gateway", "Nothing", &log);
    EXPECT_FALSE(missing.bUpdateTaskStatus(1, "x"));
    EXPECT_EQ(Ids(), std::vector<int>({611, 611, 610}));
}

TEST_F(ServiceTest, ProgressIsPublishedInStepsOfTheRefreshPercent) {
    const char* key = "SOFTWARE\\Vostrane\\Gateway\\Capture";
    auto progress = [&] {
        return registry::read_integer(registry::Hive::LocalMachine, key, "Progress").value_or(-1);
    };
    auto ui = [&] {
        return registry::read_string(registry::Hive::LocalMachine, key, "UICurrentStatus")
            .value_or("");
    };
    JwStatusIndicator indicator(key, 0, 200);  // steps of 10 %: 20 values
    EXPECT_EQ(progress(), 0);
    indicator.vUpdateStatus(15);
    EXPECT_EQ(progress(), 0);
    indicator.vUpdateStatus(21);
    EXPECT_EQ(progress(), 10);
    indicator.vUpdateUICurrentStatus(50);
    EXPECT_EQ(ui(), "RUNNING - 25% complete");
    indicator.vUpdateStatus(200);
    EXPECT_EQ(progress(), 100);
    indicator.vUpdateUICurrentStatus(200);
    EXPECT_EQ(ui(), "COMPLETE");
    indicator.vUpdateStatusMsg("capturing");
    EXPECT_EQ(registry::read_string(registry::Hive::LocalMachine, key, "StatusMsg"), "capturing");
}

}  // namespace
