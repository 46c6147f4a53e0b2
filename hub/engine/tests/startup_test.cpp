// The engine's start in the hub and in the client, the automatic close's schedule, and the
// small records start-up fills.
#include "startup/startup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/diag_log.h"
#include "base/engine_state.h"
#include "base/platform.h"
#include "batch/batch_list.h"
#include "batch/open_batches.h"
#include "host.h"
#include "line/connection.h"
#include "plugin_builder/plugin_builder.h"
#include "plugin_builder/sample.h"
#include "setup/records.h"
#include "setup/setup_file.h"
#include "shared/plugin_file.h"
#include "startup/pin_pad.h"
#include "tests/base_fixture.h"
#include "win32/clock.h"

namespace orlen::testing {
namespace {

namespace b = orlen::builder;

class LogHost : public Host {
  public:
    void AppendLogLine(const Byte* text) override { lines.push_back(S(text)); }
    bool DiagnosticsConfigured() override { return diagnostics; }
    CConnection* MakeLine() override { return made ? new CConnection : nullptr; }
    bool Logged(const std::string& text) const {
        for (const std::string& line : lines)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> lines;
    bool diagnostics = false;
    bool made = true;
};

class StartupTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        win32::clock::use_manual({1997, 12, 17, 2, 0, 0, 0});
        SetHost(&host);
    }
    void TearDown() override {
        CDiagLog::Close();
        CloseAllOpenBatches();
        SetupFile().Close();
        FreePluginResources();
        EngineTest::TearDown();
    }
    // Setup.orl with the sample's primary agency and the hub administration record's automatic
    // mode and time.
    void WriteSetup(int mode = 0, int hour = 0, int minute = 0) {
        ASSERT_EQ(SetupFile().Open(SetupFilePath()), 0);
        ASSERT_TRUE(LoadGlobalOptions());
        SetWord(GlobalOptions(), 14, b::kSampleAgency);
        SetupFile().PutResource(GlobalOptions(), "Opts", kGlobalOptionsId, kGlobalOptionsSize,
                                "Global");
        LoadServerSettings();
        Byte* record = ServerSettings();
        SetWord(record, kHubAdminAutoMode, mode);
        SetWord(record, kHubAdminAutoHour, hour);
        SetWord(record, kHubAdminAutoMinute, minute);
        SetupFile().PutResource(record, "Opts", kServerSettingsId, kServerSettingsSize, "Server");
        SetupFile().Close();
    }

    LogHost host;
};

constexpr const char* kReady = "<HUB READY> <HUB READY> <HUB READY> <HUB READY> <HUB READY>";

TEST_F(StartupTest, TheHubLogsReadinessAndTheNextCloseUnlessTheHubProgramWritesThem) {
    PluginResources().LoadBytes(b::SamplePlugin());
    WriteSetup(kAutoModeClose, 2, 0);
    ASSERT_TRUE(EngineStartup(kEngineModeHub));
    EXPECT_TRUE(host.Logged("Next automatic batch close scheduled for 12/18/97  02:00:00"));
    EXPECT_TRUE(host.Logged(kReady));
    EXPECT_FALSE(host.Logged("Transactions Folder"));
    EXPECT_FALSE(host.Logged("Diagnostics"));
    ASSERT_NE(BatchList(), nullptr);
    EXPECT_TRUE(BatchList()->IsOpen());
    EXPECT_EQ(E().engineMode, kEngineModeHub);

    EXPECT_TRUE(CDiagLog::IsOpen());
    EXPECT_FALSE(CDiagLog::Verbose());
    CDiagLog::Close();
    CloseAllOpenBatches();
    SetupFile().Close();
    ResetEngineState();
    E().programFolder = folder;
    SetHost(&host);
    host.lines.clear();
    host.diagnostics = true;
    ASSERT_TRUE(EngineStartup(kEngineModeHub, kStartupHubWritesReadyLines));
    EXPECT_FALSE(host.Logged(kReady));
    EXPECT_FALSE(host.Logged("Next automatic"));
    EXPECT_TRUE(host.Logged("Diagnostics started"));
    EXPECT_TRUE(CDiagLog::IsOpen());
    EXPECT_TRUE(CDiagLog::Verbose());
    EXPECT_TRUE(std::filesystem::exists(Path("$$DIAG.TXT")));
    // The hub program writes them once it listens.
    WriteHubReadyLines();
    EXPECT_TRUE(host.Logged(kReady));
    EXPECT_TRUE(host.Logged("Next automatic batch close scheduled for 12/18/97  02:00:00"));
}

TEST_F(StartupTest, AFileWhereTheTransactionsFolderBelongsIsLogged) {
    PluginResources().LoadBytes(b::SamplePlugin());
    WriteSetup();
    std::ofstream(Path("Transact")) << "not a folder";
    ASSERT_TRUE(EngineStartup(kEngineModeHub));
    EXPECT_TRUE(host.Logged("Unable to create or find Transactions Folder"));
    EXPECT_TRUE(host.Logged(kReady));
}

TEST_F(StartupTest, TheClientWorksForAgencyFifty) {
    b::PluginFile file;
    file.Add("AgcY", 7, "North", b::AgencyEntry().bytes())
        .Add("AgcY", 50, "Client", b::AgencyEntry().bytes());
    PluginResources().LoadBytes(file.bytes());
    WriteSetup();
    ASSERT_TRUE(EngineStartup(kEngineModeClient));
    EXPECT_EQ(E().primaryAgencyNumber, 50);
    EXPECT_EQ(E().engineMode, kEngineModeClient);
    EXPECT_TRUE(host.lines.empty());
}

TEST_F(StartupTest, TheScheduleTakesTodayOnlyWhileItsTimeIsAhead) {
    struct Case {
        int mode, hour, minute;
        const char* line;  // null: nothing scheduled
    };
    const Case cases[] = {
        {0, 3, 0, nullptr},
        {1, 3, 0, nullptr},
        {kAutoModeClose, 2, 0, "Next automatic batch close scheduled for 12/18/97  02:00:00"},
        {kAutoModeClose, 1, 59, "Next automatic batch close scheduled for 12/18/97  01:59:00"},
        {kAutoModeSettle, 2, 1, "Next automatic batch settle scheduled for 12/17/97  02:01:00"},
        {kAutoModeSettle, 23, 30, "Next automatic batch settle scheduled for 12/17/97  23:30:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hour * 100 + c.minute);
        ResetEngineState();
        SetHost(&host);
        host.lines.clear();
        Byte record[kServerSettingsSize] = {};
        SetWord(record, kHubAdminAutoMode, c.mode);
        SetWord(record, kHubAdminAutoHour, c.hour);
        SetWord(record, kHubAdminAutoMinute, c.minute);
        ScheduleAutomaticBatchClose(record);
        std::tm next{};
        if (c.line == nullptr) {
            EXPECT_TRUE(host.lines.empty());
            EXPECT_FALSE(NextAutomaticBatchClose(&next));
            continue;
        }
        ASSERT_EQ(host.lines.size(), 1u);
        EXPECT_NE(host.lines[0].find(c.line), std::string::npos) << host.lines[0];
        ASSERT_TRUE(NextAutomaticBatchClose(&next));
        EXPECT_EQ(next.tm_hour, c.hour);
        EXPECT_EQ(next.tm_min, c.minute);
    }
}

TEST_F(StartupTest, LimitsAndFindCriteriaStartWide) {
    InitEngineLimits();
    const Byte* limits = EngineLimits();
    double low = 0, high = 0;
    std::memcpy(&low, limits + 16, 8);
    std::memcpy(&high, limits + 24, 8);
    EXPECT_DOUBLE_EQ(low, -999999.99);
    EXPECT_DOUBLE_EQ(high, 999999.99);
    EXPECT_EQ(std::uint32_t(Long(limits, 32)), 0x80000000u);
    EXPECT_EQ(Word(limits, 36), 9999);

    Byte criteria[kFindCriteriaSize];
    std::memset(criteria, 0xAA, sizeof criteria);
    InitFindCriteria(criteria);
    std::memcpy(&high, criteria + kFindHighAmount, 8);
    EXPECT_DOUBLE_EQ(high, 99999.99);
    EXPECT_EQ(std::uint32_t(Long(criteria, kFindDate)), TimeNow());
    EXPECT_EQ(criteria[kFindAccount], 0);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(criteria[kFindSelections + i], 1) << i;
    EXPECT_EQ(Word(criteria, kFindSelectionWord), 1);
}

TEST_F(StartupTest, APinPadModelsScriptRunsOnlyOnALineThatOpened) {
    b::Bytes models;
    models.I16(0).I16(64).I16(0).I16(42).PadTo(kPinPadModelSize);
    b::Script script;
    script.Exit();
    b::PluginFile file;
    file.Add("PINp", 800, "Models", models.str()).Add("ScrP", 42, "Test", script.bytes());
    PluginResources().LoadBytes(file.bytes());
    CPinPad& pad = PinPad();
    EXPECT_EQ(pad.line.baudIndex, 3);
    EXPECT_EQ(pad.line.dataBits, 0x0C00);
    EXPECT_EQ(pad.initialised, 0);
    EXPECT_EQ(pad.LoadModels(), 0);
    EXPECT_EQ(pad.modelCount, 1);
    EXPECT_EQ(pad.initialised, 1);
    // The base line opens and runs the model's script 42.
    EXPECT_EQ(pad.Test(), 0);
    host.made = false;
    EXPECT_EQ(pad.Test(), 1);
}

}  // namespace
}  // namespace orlen::testing
