#include "setfile/startup_settings.h"

#include "config/training_modes.h"
#include "files_test_support.h"
#include "record/field_values.h"
#include "runtime/fatal.h"

namespace zov::testing {
namespace {

struct StartupSettingsTest : FilesTest {
    Str station, scratch;
    std::int32_t result = 99;

    void SetUp() override {
        FilesTest::SetUp();
        G().SetBaseName = "SHOP";
        Write("SHOP.MSG",
              "0,\"YNQ\"\r\n40,\"TRAINING\"\r\n148,\"BAD STATION\"\r\n440,\"HEAD#TAIL\"\r\n"
              "506,\"FRM\"\r\n533,\"KEY\"\r\n");
    }
    void Run(const std::string& switches) {
        G().InitArguments = switches;
        StartupSettings(result, station, scratch);
    }
};

TEST_F(StartupSettingsTest, PlatformFollowsTheProgramDirectory) {
    Run("");
    EXPECT_EQ(0, result);
    EXPECT_EQ(0, G().SystemKind);
    EXPECT_EQ("-", G().SwitchChar);
    EXPECT_EQ("/", G().PathSeparator);
    EXPECT_EQ(root, G().ProgramDirectory);
    EXPECT_EQ("SHOP.", G().SetBaseName);
    EXPECT_EQ(root + "SHOP.", G().SetBasePath);
    EXPECT_EQ("001", station);
    EXPECT_EQ("Y", G().YesLetter);
    EXPECT_EQ("N", G().NoLetter);
    EXPECT_EQ("HEAD", G().Msg440Head);
    EXPECT_EQ(3, G().ScreenLeftColumn);
    EXPECT_EQ(2, G().ScreenTopRow);

    ResetEngineGlobals();
    G().ProgramDirectory = "D:\\SHOP\\";
    G().SetBaseName = "SHOP";
    // The platform is chosen before the message file is looked for; there is none in D:\SHOP\.
    EXPECT_THROW(StartupSettings(result, station, scratch), EngineFatalEnd);
    EXPECT_EQ(-2, G().SystemKind);
    EXPECT_EQ("/", G().SwitchChar);
    EXPECT_EQ("\\", G().PathSeparator);
}

TEST_F(StartupSettingsTest, Switches) {
    struct Case {
        const char* switches;
        std::int32_t training, noWrite, trace;
    } cases[] = {
        {"", 0, 0, 0},        {"-D", -1, 0, 0},  {"-DX", 1, 0, 0}, {"-A", -1, -1, 0},
        {"-A1 -D", -1, 1, 0}, {"-A1", 1, 1, 0},  {"-X", 0, 0, 1},  {"-XY", 0, 0, 3},
        {"-Xz", 0, 0, 7},     {"-XW", 0, 0, 11}, {"-XQ", 0, 0, 2}, {"-d -xy", -1, 0, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.switches);
        G().SetBaseName = "SHOP";
        G().ProgramDirectory = root;
        ::testing::internal::CaptureStdout();
        Run(c.switches);
        std::string out = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(0, result);
        EXPECT_EQ(c.training, G().TrainingMode);
        EXPECT_EQ(c.noWrite, G().NoWriteMode);
        EXPECT_EQ(c.trace, G().TraceLevel);
        EXPECT_EQ(c.training != 0, out.find("TRAINING\r\n") != std::string::npos);
    }
}

TEST_F(StartupSettingsTest, SwitchesStartOnlyAtTheFrontOrAfterABlank) {
    Write("my-shop-X/SHOP.MSG", "0,\"YNQ\"\r\n");
    Run("-E" + root + "my-shop-X -XY");
    EXPECT_EQ(root + "my-shop-X/", G().ProgramDirectory);
    EXPECT_EQ(3, G().TraceLevel);  // "-X" inside the path is no switch
}

TEST_F(StartupSettingsTest, VersionAndTerminalFiles) {
    G().WorkString = "VANDRELL";
    FormatSetting(-17);
    Write("SHOP.VER", "4.20 build 7  \r\nsecond\r\n");
    Write("TERMX.TER", "1B,5B,48\r\n");
    Run("-TTERMX");
    EXPECT_EQ("VANDRELL VERSION: 4.20 build 7" + std::string(10, ' '), G().VersionLine);
    EXPECT_EQ("4.20 build 7  ", FormatSetting(21));
    EXPECT_EQ("\x1B[H", FormatSetting(16));
}

TEST_F(StartupSettingsTest, StationNumbers) {
    struct Case {
        const char* switches;
        bool ends;
        const char* station;
    } cases[] = {
        {"-S12", true, ""},  {"-S 12", true, ""},     {"-S1 2", true, ""},
        {"-S-01", true, ""}, {"-SABC", false, "ABC"}, {"-s007", false, "007"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.switches);
        G().SetBaseName = "SHOP";
        G().ProgramDirectory = root;
        station.clear();
        ::testing::internal::CaptureStdout();
        bool ended = false;
        try {
            Run(c.switches);
        } catch (const EngineFatalEnd&) {
            ended = true;
        }
        std::string out = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(c.ends, ended);
        if (c.ends)
            EXPECT_NE(std::string::npos, out.find("BAD STATION\r\n"));
        else
            EXPECT_EQ(c.station, station);
    }
}

TEST_F(StartupSettingsTest, MultiUserDirectories) {
    Run("-S007 req");
    EXPECT_EQ("007", station);
    EXPECT_EQ(-1, G().StationMode);
    EXPECT_EQ(root + "req/", G().StationRequestDirectory);
    EXPECT_TRUE(std::filesystem::is_directory(root + "req"));
    EXPECT_EQ(root + "req", scratch);

    G().SetBaseName = "SHOP";
    G().ProgramDirectory = root;
    G().InboundFileName = "IN.INB";
    Run("-M inq outq");
    EXPECT_EQ(-1, G().MasterMode);
    EXPECT_EQ("", G().InboundFileName);
    EXPECT_EQ(root + "inq/", G().RequestDirectory);
    EXPECT_EQ(root + "outq/", G().StationRequestDirectory);

    G().SetBaseName = "SHOP";
    G().ProgramDirectory = root;
    Run("-S002 a -M b");
    EXPECT_EQ(0, G().MasterMode);
    EXPECT_EQ("002", station);
}

TEST_F(StartupSettingsTest, KeystrokeFileAndAnswerLetters) {
    Write("data/SHOP.KEY", "AB\r");  // a relative name lies in the data directory
    Run("-Y.KEY");
    EXPECT_EQ(0, result);
    EXPECT_EQ(14, G().KeystrokeFile);
    EXPECT_NE(nullptr, FileStream(14));

    G().SetBaseName = "SHOP";
    G().ProgramDirectory = root;
    Run("-YNONE.KEY");
    EXPECT_EQ(-1, result);

    G().SetBaseName = "SHOP";
    G().ProgramDirectory = root;
    Write("SHOP.MSG", "0,\"YN\"\r\n");
    Run("");
    EXPECT_EQ(-1, result);  // fewer than three answer letters
}

struct DataFileNamesTest : FilesTest {
    void SetUp() override {
        FilesTest::SetUp();
        G().TodayText = "12-26-2026";
        G().InboundFileName = "SET.INB";
        G().OutboundFileName = "SET.OTB";
    }
};

TEST_F(DataFileNamesTest, BaseNamesByMode) {
    struct Case {
        const char* setBase;
        std::int32_t mode;
        const char* base;
    } cases[] = {
        {"STORE12.", 0, "STORE12"},  {"STORE12.", 1, "STOTRAI"}, {"STORE12.", -1, "STODEMO"},
        {"MERCHANT.", 0, "MERCHAN"}, {"SHOP.", 0, "SHOP"},       {"ABC.", 0, "ABC"},
        {"AB.", 0, "AB."},           {"AB.", 1, "AB.TRAI"},
    };
    for (const auto& c : cases) {
        G().SetBaseName = c.setBase;
        G().TrainingMode = c.mode;
        SetDataFileNames();
        EXPECT_EQ(c.base, G().DataFileBase) << c.setBase << " " << c.mode;
    }
}

TEST_F(DataFileNamesTest, CreatesTheDataFilesOfTheModeWithTheirDateLine) {
    G().SetBaseName = "STORE12.";
    G().DataFileLetters = "A D";
    Write("data/STORE12D.000", "");  // exists but empty: left untouched
    SetDataFileNames();
    EXPECT_EQ("\"12-26-2026\"\r\n", Read("data/STORE12A.000"));
    EXPECT_FALSE(Exists("data/STORE12 .000"));
    EXPECT_EQ("", Read("data/STORE12D.000"));
    EXPECT_EQ("SET.INB", FormatSetting(13));
    EXPECT_EQ("SET.OTB", FormatSetting(14));
}

TEST_F(DataFileNamesTest, PracticeModesSwitchAndRestoreTheNames) {
    G().SetBaseName = "STORE12.";
    SetDataFileNames();  // leaving a mode never entered changes nothing
    EXPECT_EQ("SET.INB", G().InboundFileName);

    G().TrainingMode = 1;
    SetDataFileNames();
    EXPECT_EQ("STOTRAI.INB", G().InboundFileName);
    EXPECT_EQ("STOTRAI.OTB", FormatSetting(14));
    G().TrainingMode = 0;
    SetDataFileNames();
    EXPECT_EQ("SET.INB", G().InboundFileName);
    EXPECT_EQ("SET.OTB", G().OutboundFileName);

    // Entering training twice saves the training names themselves.
    G().TrainingMode = 1;
    SetDataFileNames();
    SetDataFileNames();
    G().TrainingMode = 0;
    SetDataFileNames();
    EXPECT_EQ("STOTRAI.INB", G().InboundFileName);
}

TEST_F(DataFileNamesTest, SwitchBAndNameHoldKeepTheSetFileNames) {
    G().SetBaseName = "STORE12.";
    G().DataFileLetters = "A";
    G().TrainingMode = 1;
    G().SwitchBPos = 3;
    SetDataFileNames();
    EXPECT_EQ("SET.INB", G().InboundFileName);
    EXPECT_TRUE(Exists("data/STOTRAIA.000"));

    G().SwitchBPos = 0;
    G().FileNameHold = -1;
    SetDataFileNames();
    EXPECT_EQ("SET.INB", G().InboundFileName);
    EXPECT_EQ("STOTRAI", G().DataFileBase);
}

}  // namespace
}  // namespace zov::testing
