// The master station's scan of the request files in a temporary station request directory.
#include "config/station_requests.h"

#include <string>

#include "files_test_support.h"

namespace zov::testing {
namespace {

constexpr const char* kRequest = "\"C1\",\"4111111111111111\",\"1299\",\"1000\"\r\n";

struct StationRequestsTest : FilesTest {
    void SetUp() override {
        FilesTest::SetUp();
        SetMessage(1, "YES");
        SetMessage(148, "BAD STATION ");
        SetMessage(532, "REQ");
        auto& g = G();
        g.StationRequestDirectory = root + "req/";
        g.StationCount = 3;
        std::filesystem::create_directories(root + "req");
    }
    void Request(const std::string& name, const std::string& bytes = kRequest) {
        Write("req/" + name, bytes);
    }
    std::string Path(const std::string& name) const { return root + "req/" + name; }
    static std::string Scan(std::int32_t& more) {
        Str name;
        more = 7;
        StationRequestScan(name, more);
        return name;
    }
};

TEST_F(StationRequestsTest, EmptyDirectoryHasNothingWaiting) {
    std::int32_t more = 0;
    EXPECT_EQ("", Scan(more));
    EXPECT_EQ(-1, more);
}

TEST_F(StationRequestsTest, StationOutsideTheCountIsDeleted) {
    Request("VANDR002.REQ");
    Request("VANDR007.REQ");
    std::int32_t more = 0;
    EXPECT_EQ(Path("VANDR002.REQ"), Scan(more));
    EXPECT_EQ(-1, more);
    EXPECT_FALSE(Exists("req/VANDR007.REQ"));
    EXPECT_TRUE(Exists("req/VANDR002.REQ"));  // left for the dispatcher
}

TEST_F(StationRequestsTest, BadFilesAreDeletedGoodOnesKept) {
    const struct {
        const char* name;
        std::string bytes;
        std::int32_t netNames;
        bool kept;
    } cases[] = {
        {"VANDR000.REQ", kRequest, 0, true},   {"VANDR003.REQ", kRequest, 0, true},
        {"VANDR004.REQ", kRequest, 0, false},  {"VANDR02A.REQ", kRequest, 0, false},
        {"VANDR 02.REQ", kRequest, 0, false},  {"VANDR-01.REQ", kRequest, 0, false},
        {"VANDRN01.REQ", kRequest, 0, false},  {"VANDRN01.REQ", kRequest, -1, true},
        {"VANDR02A.REQ", kRequest, -1, false}, {"VANDR001.REQ", "abc", 0, false},
        {"VANDR001.REQ", "abcd", 0, true},     {"VANDR001.REQ", "", 0, false},
    };
    for (const auto& c : cases) {
        G().NetStationNames = c.netNames;
        G().StationRequestLookAhead.clear();
        Request(c.name, c.bytes);
        std::int32_t more = 0;
        const std::string found = Scan(more);
        EXPECT_EQ(c.kept ? Path(c.name) : std::string(), found) << c.name << " " << c.bytes;
        EXPECT_EQ(c.kept, Exists(std::string("req/") + c.name)) << c.name;
        std::filesystem::remove(Path(c.name));
    }
}

TEST_F(StationRequestsTest, LinksAndOversizedFilesAreDeletedNotTaken) {
    Write("outside.txt", kRequest);
    std::filesystem::create_symlink(root + "outside.txt", Path("VANDR001.REQ"));
    Request("VANDR002.REQ", std::string(kMaxRequestFileBytes + 1, 'x'));
    Request("VANDR003.REQ", std::string(kMaxRequestFileBytes, 'x'));
    std::int32_t more = 0;
    EXPECT_EQ(Path("VANDR003.REQ"), Scan(more));
    EXPECT_FALSE(std::filesystem::is_symlink(Path("VANDR001.REQ")));
    EXPECT_EQ(kRequest, Read("outside.txt"));  // the link goes, not what it points to
    EXPECT_FALSE(Exists("req/VANDR002.REQ"));
    EXPECT_TRUE(Exists("req/VANDR003.REQ"));
}

TEST_F(StationRequestsTest, RefusedFileIsDeletedWithTheTracedRetry) {
    auto& g = G();
    g.TraceLevel = 2;
    g.TraceBaseName = root + "T";
    SetMessage(665, "Delete:");
    Request("VANDR007.REQ");
    std::int32_t more = 0;
    EXPECT_EQ("", Scan(more));
    EXPECT_FALSE(Exists("req/VANDR007.REQ"));
    EXPECT_NE(std::string::npos, Read("TDBG").find("Delete:" + Path("VANDR007.REQ") + " 0"));
}

TEST_F(StationRequestsTest, TwoValidFilesOneCallAfterTheOther) {
    Request("VANDR001.REQ");
    Request("VANDR002.REQ");
    std::int32_t more = 0;
    EXPECT_EQ(Path("VANDR001.REQ"), Scan(more));
    EXPECT_EQ(0, more);
    EXPECT_EQ(Path("VANDR002.REQ"), G().StationRequestLookAhead);
    std::filesystem::remove(Path("VANDR001.REQ"));  // answered by the dispatcher

    EXPECT_EQ(Path("VANDR002.REQ"), Scan(more));
    EXPECT_EQ(-1, more);
    EXPECT_EQ("", G().StationRequestLookAhead);
    std::filesystem::remove(Path("VANDR002.REQ"));

    EXPECT_EQ("", Scan(more));
    EXPECT_EQ(-1, more);
}

TEST_F(StationRequestsTest, OtherFilesOfTheDirectoryAreNotLookedAt) {
    Request("VANDR001.ANS");
    Request("OTHER001.REQ");
    Request("vandr002.req");  // names are matched without regard to case
    std::int32_t more = 0;
    EXPECT_EQ(Path("vandr002.req"), Scan(more));
    EXPECT_TRUE(Exists("req/VANDR001.ANS"));
    EXPECT_TRUE(Exists("req/OTHER001.REQ"));
}

TEST_F(StationRequestsTest, WithoutRequestFilesTheAnswerFileIsNamed) {
    auto& g = G();
    g.ExchangeKind = 9;
    g.AnswerFileName = "before";
    Request("VANDR001.REQ");
    std::int32_t more = 7;
    EXPECT_EQ("", Scan(more));
    EXPECT_EQ(0, more);
    EXPECT_EQ("", g.AnswerFileName);
    EXPECT_TRUE(Exists("req/VANDR001.REQ"));
}

}  // namespace
}  // namespace zov::testing
