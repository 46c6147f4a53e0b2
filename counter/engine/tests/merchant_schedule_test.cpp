// The merchant schedule: its order, the update of an existing line and the walk to the next name.
#include "hostmsg/merchant_schedule.h"

#include <sys/stat.h>

#include "files_test_support.h"
#include "runtime/fatal.h"

namespace zov::testing {
namespace {

struct MerchantScheduleTest : FilesTest {
    void SetUp() override {
        FilesTest::SetUp();
        SetMessage(kMsgScheduleFile, "SCH");
        SetMessage(kMsgScheduleWorkFile, "SWK");
        auto& g = G();
        g.SettleHour = 2;
        g.OptionsField2Mode = -1;
    }
    static constexpr const char* kSchedule = "VANDRELL.SCH";  // SetBasePath + message 546
    void Update(const std::string& name) {
        std::int32_t mode = kScheduleUpdate, a = 0, b = 0, c = 0;
        Str n = name;
        MerchantScheduleFile(mode, n, a, b, c);
    }
    struct Next {
        std::int32_t mode, hour, written, day;
        std::string name;
    };
    Next Ask(std::int32_t mode, const std::string& after) {
        Next r{mode, 0, 0, 0, after};
        MerchantScheduleFile(r.mode, r.name, r.hour, r.written, r.day);
        return r;
    }
};

TEST_F(MerchantScheduleTest, UpdateKeepsNameOrderAndAnExistingLineKeepsItsLastPart) {
    Write(kSchedule,
          "0301"
          "0925"
          "beta.SET\n"
          "short\n"
          "0301"
          "0925"
          "DELTA.SET\n");
    Update("Charlie.SET");  // clock 10:00 on the 26th
    Update("ALPHA.SET");
    G().SettleHour = -1;
    G().OptionsField2Mode = 1;
    Update("BETA.SET");
    EXPECT_EQ(
        "02-1"
        "1026"
        "ALPHA.SET\n"
        "-101"
        "0925"
        "beta.SET\n"  // the name as it was written, hour and day kept
        "02-1"
        "1026"
        "Charlie.SET\n"
        "0301"
        "0925"
        "DELTA.SET\n",
        Read(kSchedule));
    EXPECT_FALSE(Exists("VANDRELL.SWK"));
}

TEST_F(MerchantScheduleTest, NextNameWalksInOrderAndDeleteDropsTheEntry) {
    Write(kSchedule,
          "0201"
          "2226"
          "A.SET\n"
          "-101"
          "0325"
          "B.SET\n"
          "0700"
          "0926"
          "C.SET\n");
    const Next first = Ask(kScheduleNext, "");
    EXPECT_EQ("A.SET", first.name);
    EXPECT_EQ(2, first.mode);
    EXPECT_EQ(1, first.hour);
    EXPECT_EQ(22, first.written);
    EXPECT_EQ(26, first.day);
    EXPECT_EQ("B.SET", Ask(kScheduleNext, "a.set").name);  // compared in upper case
    EXPECT_EQ(-1, Ask(kScheduleNext, "A.SET").mode);
    const Next last = Ask(kScheduleNext, "C.SET");
    EXPECT_EQ("", last.name);
    EXPECT_EQ(0, last.mode);

    EXPECT_EQ("C.SET", Ask(kScheduleDelete, "B.SET").name);
    EXPECT_EQ(
        "0201"
        "2226"
        "A.SET\n"
        "0700"
        "0926"
        "C.SET\n",
        Read(kSchedule));

    std::int32_t mode = kScheduleEmpty, a = 0, b = 0, c = 0;
    Str n;
    MerchantScheduleFile(mode, n, a, b, c);
    EXPECT_EQ("", Read(kSchedule));
    EXPECT_EQ("", Ask(kScheduleNext, "").name);
}

TEST_F(MerchantScheduleTest, AScheduleThatCannotBeRewrittenStaysAsItWas) {
    const std::string before =
        "0201"
        "2226"
        "A.SET\n";
    Write(kSchedule, before);
    std::filesystem::create_directories(root + "VANDRELL.SWK");  // the work file cannot open
    EXPECT_THROW(Update("B.SET"),
                 EngineFatalEnd);  // a file that cannot be written ends the request
    EXPECT_EQ(before, Read(kSchedule));
}

}  // namespace
}  // namespace zov::testing
