// The transaction handed to an outside program through the station's request file and the
// answer file; the outside program is played from the engine's waits.
#include "hostmsg/interface_files.h"

#include <filesystem>
#include <functional>

#include "files_test_support.h"
#include "program/chain_step_a.h"
#include "runtime/timer.h"
#include "win32/clock.h"

namespace zov::testing {
namespace {

struct InterfaceFiles : FilesTest {
    std::string request;                  // what the outside program found in the request file
    std::function<std::string()> answer;  // what it answers; unset: it never takes the request
    std::filesystem::perms requestPerms = std::filesystem::perms::unknown;

    void SetUp() override {
        FilesTest::SetUp();
        auto& g = G();
        std::filesystem::create_directories(root + "req");
        g.StationRequestDirectory = root + "req/";
        g.StationId = "001";
        g.AnswerFileName = root + "req/VANDR001.ANS";
        SetMessage(532, "REQ");
        SetMessage(124, "GIVE UP");
        g.WorkString = "C1";
        g.FieldValueArray[1] = "10.00";
        g.FieldValueArray[2] = "4111111111111111";
        g.AccountFieldIndex = 2;
        g.ExchangeKind = -1;
        win32::clock::set_manual_wait_hook([this] { OutsideProgram(); });
    }
    void TearDown() override {
        win32::clock::set_manual_wait_hook({});
        FilesTest::TearDown();
    }
    void OutsideProgram() {
        if (!answer || !Exists("req/VANDR001.REQ")) return;
        request = Read("req/VANDR001.REQ");
        requestPerms = std::filesystem::status(root + "req/VANDR001.REQ").permissions();
        std::filesystem::remove(root + "req/VANDR001.REQ");
        Write("req/VANDR001.ANS", answer());
    }
    std::int32_t Exchange(std::int32_t& result) {
        std::int32_t status = 9;
        ExchangeThroughInterfaceFiles(result, status);
        return status;
    }
};

TEST_F(InterfaceFiles, LineAnswerRefusesWithItsCodeAndTheFlaggedAccountCarriesF) {
    G().AccountFPrefix = -1;
    answer = [] { return std::string("N05\r\n"); };
    std::int32_t result = -1;
    EXPECT_EQ(0, Exchange(result));
    EXPECT_EQ(0, result);
    EXPECT_NE(std::string::npos, request.find("\"F4111111111111111\""));
    EXPECT_EQ("05", G().ExtensionValue3);
    EXPECT_EQ(2, G().ExtensionValue3Length);
    EXPECT_EQ('N', G().ExtensionValue4[0]);
    EXPECT_FALSE(Exists("req/VANDR001.ANS"));
    EXPECT_EQ(std::filesystem::perms::none, requestPerms & std::filesystem::perms::others_all);
    EXPECT_FALSE(Exists("req/VANDR001.REQ~"));
}

TEST_F(InterfaceFiles, LineAnswerAfterAnEchoedCodeApproves) {
    answer = [] { return std::string("\"C1\",\"10.00\"\r\nA123456\r\n"); };
    std::int32_t result = 0;
    EXPECT_EQ(0, Exchange(result));
    EXPECT_EQ(-1, result);
    EXPECT_EQ("123456", G().ExtensionValue3);
    EXPECT_EQ(1, G().ExchangeKind);
    EXPECT_EQ('A', G().ExtensionValue4[0]);
}

TEST_F(InterfaceFiles, WholeRecordOkApprovesOnlyWhenItAnswersThisRequest) {
    G().ExchangeKind = 0;
    answer = [this] {
        const std::string main = request.substr(0, request.find('\n') + 1);
        return main + "\"12-26-2026\",\"10:00:00\",\"OK\",\"\",\"\",\"\"\r\n";
    };
    std::int32_t result = 0;
    EXPECT_EQ(0, Exchange(result));
    EXPECT_EQ(-1, result);
    EXPECT_EQ("OK", G().ExtensionValue3);

    // The same answer for another card is no answer to this request.
    answer = [this] {
        std::string main = request.substr(0, request.find('\n') + 1);
        main.replace(main.find("4111111111111111"), 16, "5500000000000004");
        return main + "\"12-26-2026\",\"10:00:00\",\"OK\",\"\",\"\",\"\"\r\n";
    };
    G().ExtensionValue3.clear();
    G().FieldValueArray[2] = "4111111111111111";
    result = -1;
    EXPECT_EQ(-1, Exchange(result));
    EXPECT_EQ(0, result);
    EXPECT_EQ("", G().ExtensionValue3);
    EXPECT_EQ("4111111111111111", G().FieldValueArray[2]);
}

TEST_F(InterfaceFiles, UnansweredWaitAsksAfterTwoThousandTicksAndGivesUpWhenTimedOut) {
    for (std::int32_t phase : {0, -1}) {
        G().SettlementPhase = phase;
        G().RtMessageText.clear();
        std::int64_t start = RtTimerTicks(), askedAfter = -1;
        win32::clock::set_manual_wait_hook([&] {
            if (askedAfter < 0 && G().RtMessageText == "GIVE UP")
                askedAfter = RtTimerTicks() - start;
        });
        std::int32_t result = -1;
        EXPECT_EQ(-1, Exchange(result));
        const std::int64_t ended = RtTimerTicks() - start;
        const std::int64_t ask = phase == 0 ? 2000 : 7000;
        EXPECT_GT(askedAfter, ask) << phase;
        EXPECT_LT(askedAfter, ask + 400) << phase;
        EXPECT_GT(ended, ask + 5000) << phase;
        EXPECT_LT(ended, ask + 5400) << phase;
        EXPECT_EQ(0, result);
        EXPECT_FALSE(Exists("req/VANDR001.REQ"));
    }
}

TEST_F(InterfaceFiles, AnEmptyAnswerFileFails) {
    answer = [] { return std::string(); };
    std::int32_t result = -1;
    EXPECT_EQ(-1, Exchange(result));
    EXPECT_EQ(0, result);
}

// Chain step A of a station hands its transaction over this way: a failed exchange skips the
// receipt and the device session, an approval has the receipt built.
TEST_F(InterfaceFiles, ChainStepAOfAStationUsesTheInterfaceFiles) {
    ResetChainProgramAServices();
    int receipts = 0;
    auto& services = ChainProgramAServicesInUse();
    services.buildReceipt = [&](Str&, Str&, Str&) { ++receipts; };
    services.deviceSession = [](Str&, std::int32_t&, std::int32_t&) {};
    auto& g = G();
    g.StationMode = -1;
    g.ChainSubCode = ' ';
    g.DeviceType = 1;
    g.FormKindC = -1;
    g.ReplyStatusWord = 0;
    ChainProgramA();  // nobody takes the request
    EXPECT_EQ(0, receipts);
    EXPECT_EQ(0, g.ReplyStatusWord);

    answer = [] { return std::string("A123456\r\n"); };
    g.ExchangeKind = -1;
    ChainProgramA();
    EXPECT_EQ(1, receipts);
    EXPECT_EQ(-1, g.ReplyStatusWord);
    ResetChainProgramAServices();
}

}  // namespace
}  // namespace zov::testing
