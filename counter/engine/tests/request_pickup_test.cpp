// The request files of a multi-user master as the dispatcher's intake takes them from a
// temporary request directory: run at once, handed to the idle loop, and answered.
#include "dispatch/request_pickup.h"

#include "config/station_requests.h"
#include "dispatch_test_support.h"

namespace zov::testing {
namespace {

struct PickupTest : DispatchTest {
    void SetUp() override {
        DispatchTest::SetUp();
        MasterPoll();
    }
    // The state of a master's poll: no request in hand, the request directory driven.
    static void MasterPoll() {
        LibraryRequest("");
        G().SwitchGPos = 4;
        G().WorkString.clear();
    }
    // A master's dispatcher pass: the host session's end entry ("CE") comes back at "1E".
    static void Poll() {
        auto& g = G();
        Dispatch();
        if (g.ProgramChain == "CE1E") {
            g.ProgramChain.clear();
            Dispatch('E');
        }
    }
};

TEST_F(PickupTest, CodesRunAtOnceOnlyFromOneLineFiles) {
    const struct {
        const char* code;
        std::int32_t moreLines;
        bool atOnce;
    } cases[] = {
        {"C1", 0, true},   {"DR", 0, true},  {"GV", 0, true},  {"K8", 0, true},
        {"C1", -1, false}, {"K9", 0, false}, {"X1", 0, false}, {"C", 0, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.atOnce, RunsAtOnce(c.code, c.moreLines)) << c.code << " " << c.moreLines;
}

TEST_F(PickupTest, OneLineRequestIsDeletedRunAndAnsweredInItsAnswerFile) {
    auto& g = G();
    Write("req/VANDR002.REQ", "\"C1\",\"4111111111111111\",\"1225\",\"5.00\"\r\n");
    Poll();
    EXPECT_FALSE(Exists("req/VANDR002.REQ"));
    EXPECT_EQ("", g.RequestPath);
    EXPECT_EQ(root + "req/VANDR002.ANS", g.AnswerFileName);
    EXPECT_EQ("5.00", g.FieldValueArray[2]);
    g.KeyboardField0Mode = 2;  // the set file asks for answer files
    HostAnswered(true, "APPROVED 000777");
    EXPECT_EQ("Y", g.AnswerText.substr(0, 1));
    const std::string answer = Read("req/VANDR002.ANS");
    // The record as the completion left it: the expiry date as YYMM.
    EXPECT_EQ(0u, answer.find("\"C1\",\"4111111111111111\",\"2512\",\"5.00\"")) << answer;
    EXPECT_NE(std::string::npos, answer.find("APPROVED 000777")) << answer;  // the second line
}

TEST_F(PickupTest, OtherRequestFilesAreHandedToTheIdleLoop) {
    const struct {
        const char* content;
        std::int32_t moreLines;
    } cases[] = {
        {"\"C1\",\"4111111111111111\"\r\n\"XX\"\r\n", -1},
        {"\"K9\",\"1\"\r\n", 0},
        {"\"X1\",\"1\"\r\n", 0},
    };
    for (const auto& c : cases) {
        auto& g = G();
        MasterPoll();
        Write("req/VANDR003.REQ", c.content);
        Poll();
        EXPECT_EQ("mA", g.ProgramChain) << c.content;
        EXPECT_EQ(root + "req/VANDR003.REQ", g.WorkString) << c.content;
        EXPECT_EQ(root + "req/VANDR003.REQ", g.RequestPath) << c.content;
        EXPECT_EQ(root + "req/VANDR003.ANS", g.AnswerFileName) << c.content;
        EXPECT_EQ(c.moreLines, g.MoreLines) << c.content;
        EXPECT_TRUE(Exists("req/VANDR003.REQ")) << c.content;
        std::filesystem::remove(root + "req/VANDR003.REQ");
    }
}

TEST_F(PickupTest, AnswerFileOfThePreviousRequestIsDeletedExceptForM0) {
    const struct {
        const char* code;
        std::int32_t displayLevel, exchangeKind, driveMode;
        bool kept;
    } cases[] = {
        {"C1", -1, 0, 2, false}, {"M0", -1, 0, 2, true}, {"C1", 3, 0, 2, true},
        {"C1", -1, 9, 2, true},  {"C1", -1, 0, 0, true},
    };
    for (const auto& c : cases) {
        auto& g = G();
        Write("VANDR001.ANS", "old answer\r\n");
        g.WorkString = c.code;
        g.KeyboardField0Mode = c.displayLevel;
        g.ExchangeKind = c.exchangeKind;
        g.SwitchGPos = c.driveMode;
        RequestFilePickup();
        if (c.exchangeKind == 0) {
            EXPECT_EQ(root + "VANDR001.ANS", g.AnswerFileName);
        }
        EXPECT_EQ(c.kept, Exists("VANDR001.ANS")) << c.code << c.displayLevel << c.exchangeKind;
    }
}

TEST_F(PickupTest, LinksAndOversizedFilesAreDeletedUnread) {
    const std::string oneLine = "\"C1\",\"4111111111111111\",\"1225\",\"5.00\"\r\n";
    Write("outside.req", oneLine);
    const struct {
        const char* what;
        bool link;
        std::size_t size;
    } cases[] = {{"link", true, 0}, {"oversized", false, kMaxRequestFileBytes + 1}};
    for (const auto& c : cases) {
        auto& g = G();
        MasterPoll();
        if (c.link)
            std::filesystem::create_symlink(root + "outside.req", root + "req/VANDR006.REQ");
        else
            Write("req/VANDR006.REQ", oneLine + std::string(c.size - oneLine.size(), 'x'));
        EXPECT_EQ(PickupNext::MenuCode, RequestFilePickup()) << c.what;
        EXPECT_EQ("", g.WorkString) << c.what;
        EXPECT_EQ("", g.RequestPath) << c.what;
        EXPECT_FALSE(std::filesystem::is_symlink(root + "req/VANDR006.REQ")) << c.what;
        EXPECT_FALSE(Exists("req/VANDR006.REQ")) << c.what;
        EXPECT_EQ(oneLine, Read("outside.req")) << c.what;
    }
}

TEST_F(PickupTest, LibraryRequestInHandIsNotLookedFor) {
    Write("req/VANDR004.REQ", "\"C1\",\"4111111111111111\",\"1225\",\"5.00\"\r\n");
    G().WorkString = "R1";
    EXPECT_EQ(PickupNext::CodeCheck, RequestFilePickup());
    EXPECT_TRUE(Exists("req/VANDR004.REQ"));
}

TEST_F(PickupTest, LowerCaseRequestFileGetsALowerCaseAnswerFile) {
    Write("req/vandr005.req", "\"C1\",\"4111111111111111\"\r\n\"XX\"\r\n");
    EXPECT_EQ(PickupNext::HandOver, RequestFilePickup());
    EXPECT_EQ(root + "req/vandr005.ans", G().AnswerFileName);
    EXPECT_EQ("xx", G().WorkString);
}

TEST_F(PickupTest, NoRequestFileLetsTheMenuGiveTheCode) {
    auto& g = G();
    Poll();
    EXPECT_EQ("D1", g.WorkString);  // menu 1, item 1
    EXPECT_EQ("U ", g.ProgramChain);
    EXPECT_EQ("NREQUEST REFUSED", g.AnswerText);
}

}  // namespace
}  // namespace zov::testing
