#include "devices/pin_pad_link.h"
#include "program/completion_step.h"

#include <filesystem>

#include "files_test_support.h"
#include "menu_fixture.h"
#include "program/completion_codes.h"
#include "program/main_program.h"
#include "record/amounts_dates.h"
#include "record/field_values.h"
#include "runtime/str_runtime.h"
#include "win32/clock.h"

namespace zov::testing {
namespace {

struct DeviceCall {
    Str text;
    std::int32_t mode;
};
std::vector<DeviceCall>* g_device;

void RecordDevice(Str& text, std::int32_t& mode) { g_device->push_back({text, mode}); }

struct CompletionStepTest : FilesTest {
    std::vector<DeviceCall> device;

    void SetUp() override {
        FilesTest::SetUp();
        const std::pair<std::int32_t, const char*> messages[] = {{1, "INVALID"},
                                                                 {5, "ERROR"},
                                                                 {34, "NOT APPROVED"},
                                                                 {35, "APPROVED"},
                                                                 {43, "BATCH MODE ON"},
                                                                 {73, "PRESS ANY KEY"},
                                                                 {80, "NOT AVAILABLE"},
                                                                 {131, "CANNOT OPEN FILE"},
                                                                 {146, "ERROR"},
                                                                 {182, "PRACTICE OK"},
                                                                 {183, "DEBIT APPROVED"},
                                                                 {523, "VANDRELL.MSG"},
                                                                 {529, "HLD"},
                                                                 {530, "ASG"},
                                                                 {537, "TMP"},
                                                                 {521, "BTW"},
                                                                 {549, "BRW"},
                                                                 {682, "OK"},
                                                                 {722, "VMDAXEGHIJKL"}};
        for (const auto& [n, text] : messages) SetMessage(n, text);
        auto& g = G();
        g.YesLetter = "Y";
        g.NoLetter = "N";
        // A library request, as the request entry leaves the run state.
        g.SwitchGPos = 2;
        g.KeyboardMode = 'B';
        g.KeyboardField0Mode = -1;
        g.EntryScreenFlag = 0;
        g.CurrentProcessorCode = 'x';
        g.RoleFieldIndexA = g.RoleFieldIndexB = -1;  // no address fields: no verification letter
        std::filesystem::create_directories(root + "data");
        g.DataFileBase = root + "data/VAND";
        g.DataFileLetters = "VMDAXEGHIJKL";
        g.InboundFileName = root + "data/VAND.INB";
        g.StrStore5x12Tables[0][0] = "VISA";
        g_device = &device;
        CompletionDeviceExchange() = &RecordDevice;
    }
    void TearDown() override {
        CompletionDeviceExchange() = &PinPadExchange;
        g_device = nullptr;
        FilesTest::TearDown();
    }

    // One call of program "2" for a request with these field codes and values.
    static void Step(const Str& code, const std::vector<Str>& fields = {}, const Str& codes = "",
                     char entry = ' ') {
        auto& g = G();
        g.WorkString = code;
        g.FieldCodeList = codes;
        for (std::size_t i = 0; i < g.FieldValueArray.size(); ++i)
            g.FieldValueArray[i] = i < fields.size() ? fields[i] : Str();
        g.ChainSubCode = static_cast<unsigned char>(entry);
        CompletionStep();
    }
    // The request from program "2" to its end, through the dispatcher's finish.
    static Str Chain(const Str& code, const std::vector<Str>& fields = {}) {
        auto& g = G();
        g.WorkString = code;
        for (std::size_t i = 0; i < g.FieldValueArray.size(); ++i)
            g.FieldValueArray[i] = i < fields.size() ? fields[i] : Str();
        g.OptionsField5Mode = 1;  // the run ends without a line check
        g.RequestRun = 1;
        g.ProgramChain = "2 ";
        std::int32_t count = 1;
        Str text;
        EngineMain(count, text);
        return g.AnswerText;
    }
    static void Reply(std::int32_t resultClass, const Str& text) {
        auto& g = G();
        g.ReplyStatusWord = resultClass;
        g.ExtensionValue3 = text;
        g.ExtensionValue3Length = StrLen(text);
    }
};

TEST(CompletionCodes, MembershipIsASubstringSearchWithCase) {
    const struct {
        const char* code;
        const char* set;
        bool in;
    } cases[] = {
        {"bD", kNoReceiptReplies, true},  // across two neighbouring codes
        {"Bt", kBatchTypeCodes, true},   {"BT", kBatchTypeCodes, true},
        {"bt", kBatchTypeCodes, false},  {"SX", kBatchCloseCodes, true},
        {"SX", kSettlementCodes, true},  {"IO", kReportCodes, true},
        {"D B", kReportCodes, true},  // across a separator
        {"Ct", kPrintedReplies, true},   {"CT", kPrintedReplies, false},
        {"", kReportCodes, false},
    };
    for (const auto& c : cases) EXPECT_EQ(c.in, CodeInSet(c.code, c.set)) << c.code << " " << c.set;
}

TEST_F(CompletionStepTest, CompletionAnswersFromTheResultClassAndTheReply) {
    const struct {
        std::int32_t resultClass;
        const char* reply;
        const char* chainAfter;
        const char* answer;
        std::int32_t approved;
    } cases[] = {
        {-1, "", "", "YOK", -1},
        {0, "", "", "NERROR", 0},
        {80, "", "", "NNOT AVAILABLE", 0},
        {-1, "AUTH 1234", "", "YAUTH 1234", -1},
        {-1, "AUTH 1234", "T ", "AUTH 1234", -1},  // program "T" next: the reply alone
    };
    for (const auto& c : cases) {
        auto& g = G();
        Reply(c.resultClass, c.reply);
        g.ProgramChain = c.chainAfter;
        Step("C1", {}, "", 'R');
        EXPECT_EQ(c.answer, g.AnswerText) << c.resultClass << c.reply;
        EXPECT_EQ(c.approved, g.ApprovedFlag) << c.resultClass << c.reply;
        EXPECT_EQ(Str(c.chainAfter).empty() ? "1T" : c.chainAfter, g.ProgramChain);
    }
}

TEST_F(CompletionStepTest, AFailureIsShownWithABarOnlyOutsideARequestRun) {
    auto& g = G();
    g.EntryScreenFlag = -1;
    g.DrawingFlag = -1;  // message lines go to standard output
    for (const std::int32_t runMode : {2, 0}) {
        g.SwitchGPos = runMode;
        Reply(0, "");
        ::testing::internal::CaptureStdout();
        Step("C1", {}, "", 'R');
        const std::string shown = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ("NERROR", g.AnswerText);
        EXPECT_EQ(runMode == 0 ? "ERROR| PRESS ANY KEY\n" : "", shown) << runMode;
    }
}

TEST_F(CompletionStepTest, DefaultEntryRoutesByCode) {
    const struct {
        const char* code;
        std::int32_t exchangeKind;
        const char* chain;   // ProgramChain afterwards
        const char* answer;  // AnswerText afterwards ("-" unchanged)
    } cases[] = {
        {"IO", -1, "1T", "NNOT AVAILABLE"},
        {"HB", 0, "I ", "-"},
        {"SX", 0, "S ", ""},
        {"ST", 0, "S ", ""},
        {"Bt", 0, "T ", ""},
        {"BT", 0, "T ", ""},
        {"RR", 0, "LR", ""},
        {"FT", 0, "M ", ""},
        {"C1", 0, "A 2A", ""},  // an authorization goes to the host
        {"UC", 0, "CE2R", ""},
    };
    for (const auto& c : cases) {
        auto& g = G();
        g.ProgramChain.clear();
        g.AnswerText = "-";
        g.ExchangeKind = c.exchangeKind;
        g.BatchCloseFlag = 0;
        Step(c.code);
        EXPECT_EQ(c.chain, g.ProgramChain) << c.code;
        EXPECT_EQ(c.answer, g.AnswerText) << c.code;
        EXPECT_EQ(Str(c.code) == "SX" ? -1 : 0, g.BatchCloseFlag) << c.code;
    }
}

TEST_F(CompletionStepTest, BatchModeFollowsTheYesLetterAndTheBatchRunFile) {
    const struct {
        const char* letter;
        const char* file;  // nullptr: no batch-run file
        const char* answer;
        std::int32_t flag;
    } cases[] = {
        {"Y", "\"C1\",\"4111\"\n", "NERROR", 5},  // a run is waiting: refused, flag unchanged
        {"Y", "", "YBATCH MODE ON", -1},
        {"Y", nullptr, "YBATCH MODE ON", -1},
        {"N", "", "YOK", 0},
    };
    for (const auto& c : cases) {
        auto& g = G();
        std::filesystem::remove(root + "data/VANDRELL.BRW");
        if (c.file) Write("data/VANDRELL.BRW", c.file);
        g.BatchModeFlag = 5;
        g.ProgramChain.clear();
        Step("BB", {c.letter});
        EXPECT_EQ(c.answer, g.AnswerText) << c.letter << (c.file ? c.file : "none");
        EXPECT_EQ(c.flag, g.BatchModeFlag) << c.letter << (c.file ? c.file : "none");
    }
}

TEST_F(CompletionStepTest, SettlementProcessorRunsItsProgramOrAnswersInPracticeMode) {
    auto& g = G();
    g.SettlementProcessorLetter = 'Q';
    g.AuthProcessorLetters[3] = 'Q';
    Step("SD");
    EXPECT_EQ("B 2Q", g.ProgramChain);
    EXPECT_EQ(3, g.CardTypeSlot);

    g.AuthProcessorLetters[3] = 'V';
    g.ProgramChain.clear();
    Step("SD");
    EXPECT_EQ(12, g.CardTypeSlot);  // no slot has the processor

    g.TrainingMode = 1;
    g.ProgramChain.clear();
    const std::int64_t before = win32::clock::ticks();
    Step("SD");
    EXPECT_GE(win32::clock::ticks() - before, 36);
    EXPECT_EQ("YPRACTICE OK", g.AnswerText);
    EXPECT_EQ(-1, g.ApprovedFlag);
}

TEST_F(CompletionStepTest, FinishWithDeviceLEndsTheRequestWithOk) {
    auto& g = G();
    g.AuxDeviceMode = 1;
    g.ProgramChain = "1 X ";
    Reply(-1, "");
    Step("C1", {}, "", 'T');
    EXPECT_EQ("U ", g.ProgramChain);
    EXPECT_EQ("YOK", g.AnswerText);
}

TEST_F(CompletionStepTest, SettingFifteenIsStoredAndWrittenToItsFile) {
    auto& g = G();
    Step("MO", {"ABC 12"});
    EXPECT_EQ("ABC 12", FormatSetting(15));
    EXPECT_EQ("\"ABC 12\"\n", Read("VANDRELL.BTW"));
    EXPECT_EQ("1T", g.ProgramChain);
    EXPECT_EQ(-1, g.ApprovedFlag);  // answered "Y" by the dispatcher's finish
}

// A capture record ("ct") kept without the host.
struct CompletionStoreTest : CompletionStepTest {
    void SetUp() override {
        CompletionStepTest::SetUp();
        G().BatchModeFlag = -1;
    }
};

TEST_F(CompletionStoreTest, RecordIsWrittenWithAnUpperCaseInitialAndTheRequestKeepsItsCode) {
    auto& g = G();
    g.ExtraLinesOption = -1;
    Write("data/VANDRELL.HLD", "\"HEAD\"\nLINE ONE\n\nLINE TWO\n");
    Step("ct", {"4111111111111111", "1227", "1.00"});
    const std::string data = Read("data/VAND.INB");
    EXPECT_EQ(0u, data.find("\"Ct\",\"4111111111111111\",\"1227\",\"1.00\",")) << data;
    EXPECT_EQ(data.size() - 22, data.find("\r\nLINE ONE\r\nLINE TWO\r\n")) << data;
    EXPECT_EQ("ct", g.WorkString);
    EXPECT_EQ("1T", g.ProgramChain);
}

TEST_F(CompletionStoreTest, StoreOptionLAnswersOkWithATemporaryBatch) {
    auto& g = G();
    g.MerchantField12Mode = 2;  // L
    EXPECT_EQ("YOK", Chain("ct", {"4111111111111111", "1227", "1.00"}));
    EXPECT_EQ("TEMP", g.BatchNumberText);
    g.MerchantField12Mode = 0;  // the no letter: stored, no "OK" of its own
    g.BatchNumberText.clear();
    Chain("ct", {"4111111111111111", "1227", "1.00"});
    EXPECT_EQ("", g.BatchNumberText);
}

TEST_F(CompletionStoreTest, AStoreConfirmedWithYesHandsTheRecordToProgramT) {
    auto& g = G();
    g.SwitchGPos = 3;
    g.ProgramChain = "1T";
    Step("ct", {"4111111111111111"});
    EXPECT_EQ("T ", g.ProgramChain);
    EXPECT_EQ("BT", g.WorkString);
    EXPECT_EQ(0, g.SwitchGPos);
}

TEST_F(CompletionStoreTest, ATargetThatCannotBeOpenedIsRefused) {
    auto& g = G();
    g.InboundFileName = root + "missing/VAND.INB";
    g.MerchantField12Mode = 2;
    EXPECT_EQ("NCANNOT OPEN FILE", Chain("ct", {"4111111111111111"}));
    EXPECT_EQ("", g.BatchNumberText);  // no receipt
}

TEST_F(CompletionStepTest, UtilityRequestsAnswerTheirSettings) {
    auto& g = G();
    g.WorkString = "3.1";
    FormatSetting(-21);
    g.WorkString = "217-555-0100";
    FormatSetting(-4);
    g.StrStore5x12Tables[1][0] = "SETUP V";
    const struct {
        const char* code;
        std::vector<Str> fields;
        const char* answer;
    } cases[] = {
        {"UI", {"0"}, "Y3.1"},
        {"UI", {"4"}, "Y217-555-0100"},
        {"UI", {"50"}, "NINVALID"},
        {"UI", {"51", "V"}, "YVISA"},     // table 1 of the batch type's slot
        {"UI", {"51", "Z"}, "NINVALID"},  // no such batch type
        {"UI", {"22", "V"}, "YSETUP V"},  // the slot's setup text, never key material
        {"UI", {"22", "VM"}, "YVM"},      // two letters: no slot, no error
        {"UI", {"24", "VM"}, "YVM"},
        {"UI", {"51", "VM"}, "YVM"},
        {"U1", {"", "VM"}, "YOK"},
        {"UX", {"7"}, "YOK"},
        {"UX", {"5"}, "NINVALID"},
        {"US", {"12345"}, "NINVALID"},
        {"US", {"1x"}, "NINVALID"},
        {"UH", {}, "NINVALID"},      // no host capture
        {"UF", {"data"}, "NERROR"},  // a folder is not printed
        {"UQ", {}, "YOK"},
    };
    for (const auto& c : cases) {
        Step(c.code, c.fields, "SNO|BTP|RPL|");
        EXPECT_EQ(c.answer, g.AnswerText) << c.code << " " << c.fields[0];
    }
    EXPECT_EQ(7, g.AlertFlags);
}

TEST_F(CompletionStepTest, ModeAndSettingRequests) {
    auto& g = G();
    g.StationRequestDirectory = root + "STATIONS/";
    Step("M0", {"", ""}, "REQ|LOC|");  // the station's hourly pass keeps its directories
    EXPECT_EQ(root + "STATIONS/", g.StationRequestDirectory);
    g.ProgramChain.clear();
    Step("M0", {"REQS", "SHOP"}, "REQ|LOC|");
    EXPECT_EQ("m ", g.ProgramChain);
    EXPECT_EQ(root + "REQS/", g.RequestDirectory);  // request files are looked for in it
    EXPECT_EQ(root + "REQS/", g.StationRequestDirectory);
    EXPECT_EQ(-1, g.MultiUserFlag);
    EXPECT_EQ(4, g.SwitchGPos);

    g.SwitchGPos = 2;
    Step("UN", {"SHOP", "1 MAIN ST", "TOWN, IL 62701", "555-0100"});
    EXPECT_EQ("YOK", g.AnswerText);
    EXPECT_EQ("SHOP", FormatSetting(1));
    EXPECT_EQ("555-0100", FormatSetting(4));

    Step("UD", {"Y"}, "YNO|");
    EXPECT_EQ(1, g.TrainingMode);
    Step("UD", {"N"}, "YNO|");
    EXPECT_EQ(0, g.TrainingMode);

    g.ProgramChain = "1T";
    Step("UU");
    EXPECT_EQ("YOK", g.AnswerText);
    EXPECT_EQ("U ", g.ProgramChain);
}

TEST_F(CompletionStepTest, TextFileIsPrintedInPiecesOfTheLineWidth) {
    auto& g = G();
    g.PrinterSetting = root + "out.prn";
    Write("notes.txt", std::string(100, 'A') + "\nSHORT\n");
    g.AlertFlags = 3;
    Step("UF", {root + "notes.txt"});
    EXPECT_EQ("YOK", g.AnswerText);
    EXPECT_EQ(std::string(79, 'A') + "\r\n" + std::string(21, 'A') + "\r\nSHORT\r\n\f",
              Read("out.prn"));
    EXPECT_EQ(3, g.AlertFlags);
}

TEST_F(CompletionStepTest, MessageUpdateReplacesOneLineInOrderOrNothing) {
    auto& g = G();
    const std::string file =
        "1,\"INVALID\"\r\n199,\"APPROVE\"\r\n201,\"OLD\"\r\n300,\"DEVICE\"\r\n";
    Write("VANDRELL.MSG", file);
    const struct {
        const char* number;
        const char* text;
        const char* answer;
    } refused[] = {{"0", "A", "NINVALID"},
                   {"851", "A", "NINVALID"},  // beyond the message table: the file would not load
                   {"1000", "A", "NINVALID"},
                   {"2x", "A", "NINVALID"},
                   {"201", "A\"B", "NINVALID"},
                   {"201", "A\rB", "NINVALID"}};
    for (const auto& c : refused) {
        Step("U4", {c.number, c.text}, "MNM|MES|");
        EXPECT_EQ(c.answer, g.AnswerText) << c.number << c.text;
    }
    EXPECT_EQ(file, Read("VANDRELL.MSG"));

    Step("U4", {"201", "abc "}, "MNM|MES|");
    EXPECT_EQ("YOK", g.AnswerText);
    EXPECT_EQ("1,\"INVALID\"\r\n199,\"APPROVE\"\r\n201,\"ABC\"\r\n300,\"DEVICE\"\r\n",
              Read("VANDRELL.MSG"));
    Step("UP", {"250", "new"}, "MNM|MES|");
    EXPECT_EQ(
        "1,\"INVALID\"\r\n199,\"APPROVE\"\r\n201,\"ABC\"\r\n250,\"NEW\"\r\n300,\"DEVICE\"\r\n",
        Read("VANDRELL.MSG"));
    EXPECT_FALSE(Exists("VANDRELL.TMP"));

    // Without a work file the message file is not touched.
    const std::string kept = Read("VANDRELL.MSG");
    g.SetBasePath = root + "missing/VANDRELL.";
    Step("U4", {"201", "lost"}, "MNM|MES|");
    EXPECT_EQ("NCANNOT OPEN FILE", g.AnswerText);
    EXPECT_EQ(kept, Read("VANDRELL.MSG"));
}

TEST_F(CompletionStepTest, MenuAssignmentKeepsTheOtherItemsRecordedMessages) {
    auto& g = G();
    LoadMenus({{"A|X|"}, {"B|X|"}, {"C|X|"}}, {});
    std::int32_t mode = -5;
    MenuItemText(mode, 2, 3);  // message 5 recorded earlier for menu 2, item 3
    Step("U5", {"1", "2", "200"});
    EXPECT_EQ("YOK", g.AnswerText);
    const std::string line = Read("VANDRELL.ASG");
    EXPECT_NE(std::string::npos, line.find("1102C8"));  // menu 1 item 2: message 200
    EXPECT_NE(std::string::npos, line.find("120305"));  // menu 2 item 3 keeps message 5
    EXPECT_NE(std::string::npos, line.find("100001"));  // nothing recorded: "01"
}

TEST_F(CompletionStepTest, ClearingABatchLeavesTodaysDateLine) {
    auto& g = G();
    Write("data/VANDV.000", "\"01-01-2026\"\n\"C1\",\"4111111111111111\"\n");
    Step("U3", {"V"}, "BTP|");
    EXPECT_EQ("YOK", g.AnswerText);
    EXPECT_EQ("\"" + DateTextLocal() + "\"\n", Read("data/VANDV.000"));
    EXPECT_FALSE(Exists("data/VANDV.000.TMP"));
}

TEST_F(CompletionStepTest, ApprovedLibraryReplyIsCapturedWithItsSecondLine) {
    auto& g = G();
    g.DeviceType = 1;  // capture option 1
    g.FormKindC = -1;
    g.FormKind = 1;
    g.BatchDataFileName = root + "data/VANDV.000";
    Write("data/VANDV.000", "\"12-26-2026\"\n");
    CompletionState().requestInitial = 'C';
    Reply(-1, "AUTH 123456");
    ::testing::internal::CaptureStdout();
    Step("CT", {"4111111111111111", "2712", "1.00"}, "ACT|EXP|AMT|", 'N');
    EXPECT_EQ("", ::testing::internal::GetCapturedStdout());
    const std::string data = Read("data/VANDV.000");
    EXPECT_EQ(0u, data.find("\"12-26-2026\"\n\"CT\",\"4111111111111111\",\"2712\",\"1.00\""));
    EXPECT_EQ(3, std::count(data.begin(), data.end(), '\n'));  // the record and its second line
    EXPECT_EQ(-1, g.ApprovedFlag);
    EXPECT_EQ("1T", g.ProgramChain);
}

TEST_F(CompletionStepTest, AFailedCaptureKeepsTheApprovalAndTheRecord) {
    auto& g = G();
    g.DeviceType = 1;
    g.FormKindC = -1;
    g.FormKind = 1;
    g.BatchDataFileName = root + "missing/VANDV.000";
    CompletionState().requestInitial = 'C';
    Reply(-1, "AUTH 123456");
    Step("CT", {"4111111111111111", "2712", "1.00"}, "ACT|EXP|AMT|", 'N');
    EXPECT_EQ(-1, g.ApprovedFlag);
    EXPECT_NE(std::string::npos, Read("data/VANDRELL.ERR").find("\"CT\",\"4111111111111111\""));
}

TEST_F(CompletionStepTest, OnlyThisRequestsWorkFileTakesTheDataFilesPlace) {
    auto& g = G();
    g.DeviceType = 1;
    g.FormKindC = -1;
    g.FormKind = 1;
    g.EditCodeNumber = 1;  // an edit of a stored transaction
    g.BatchDataFileName = root + "data/VANDV.000";
    const std::string stale = "\"12-25-2026\"\n\"C1\",\"OLD\"\n";
    for (const bool written : {false, true}) {
        Write("data/VANDV.000", "\"12-26-2026\"\n");
        Write("data/VANDRELL.TMP", stale);
        g.UnplacedWorkFile = written ? root + "data/VANDRELL.TMP" : "";
        CompletionState().requestInitial = 'C';
        Reply(-1, "AUTH 123456");
        Step("CT", {"4111111111111111"}, "ACT|", 'N');
        const std::string data = Read("data/VANDV.000");
        EXPECT_EQ(0u, data.find(written ? stale : "\"12-26-2026\"\n\"CT\"")) << data;
        EXPECT_NE(std::string::npos, data.find("\"CT\",\"4111111111111111\"")) << data;
        EXPECT_EQ("", g.UnplacedWorkFile);
    }
}

TEST_F(CompletionStepTest, DebitReplyGoesToTheDeviceDisplay) {
    CompletionState().requestInitial = 'D';
    Reply(-1, "AUTH 777");
    Step("Db", {}, "", 'N');
    ASSERT_GE(device.size(), 2u);
    EXPECT_EQ(1, device[0].mode);
    EXPECT_EQ(3, device[1].mode);
    EXPECT_EQ(
        "Z2\x1a"
        "AUTH 777",
        device[1].text);
    EXPECT_EQ("DEBIT APPROVED", CompletionState().workText);
}

TEST_F(CompletionStepTest, NoReplyEndsTheRequestWithoutApproval) {
    auto& g = G();
    Reply(0, "");
    Step("C1", {}, "", 'N');
    EXPECT_EQ(0, g.ApprovedFlag);
    EXPECT_EQ("1T", g.ProgramChain);
}

}  // namespace
}  // namespace zov::testing
