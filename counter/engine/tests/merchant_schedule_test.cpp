// The merchant schedule: its order, the update of an existing line and the walk to the next name.
#include "hostmsg/merchant_schedule.h"

#include <sys/stat.h>

#include "files_test_support.h"
#include "runtime/fatal.h"
#include "win32/clock.h"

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
        "ALPHA.SET\r\n"
        "-101"
        "0925"
        "beta.SET\r\n"  // the name as it was written, hour and day kept
        "02-1"
        "1026"
        "Charlie.SET\r\n"
        "0301"
        "0925"
        "DELTA.SET\r\n",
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
        "A.SET\r\n"
        "0700"
        "0926"
        "C.SET\r\n",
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

// One walk per clock hour: which schedule lines are due at which clock time.
TEST_F(MerchantScheduleTest, RotationFindsTheMerchantsThatAreDue) {
    const struct {
        const char* line;
        int day, hour, minute;
        std::int32_t flag;
    } cases[] = {
        {"02012226A.SET", 27, 2, 0, -1},  // written at 22 with working hour 2: next day from 2
        {"02012226A.SET", 27, 1, 59, 0},
        {"02012226A.SET", 26, 23, 0, 0},
        {"10010826B.SET", 26, 10, 0, -1},  // written at 8 with working hour 10: same day
        {"10010826B.SET", 26, 9, 59, 0},
        {"-1010926C.SET", 27, 23, 0, 0},  // no working hour: never due
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.line) + " " + std::to_string(c.day) + " " +
                     std::to_string(c.hour));
        Write(kSchedule, std::string(c.line) + "\n");
        win32::clock::use_manual({2026, 12, c.day, c.hour, c.minute, 0, 0});
        auto& g = G();
        g.RotationHour = 0;
        g.ScheduledMerchant.clear();
        std::int32_t flag = 1;  // inside a rotation step: nothing is loaded
        MerchantRotation(flag);
        EXPECT_EQ(c.flag, flag);
        EXPECT_EQ(c.flag == -1 ? std::string(c.line).substr(8) : "", g.ScheduledMerchant);
    }
}

// An entry keeps only its day of the month: one of a later day than today's is of last month.
TEST_F(MerchantScheduleTest, AnEntryOfLastMonthIsDueAcrossTheMonthsTurn) {
    const struct {
        const char* line;
        int month, day, hour, minute;
        std::int32_t flag;
    } cases[] = {
        {"02012231A.SET", 1, 1, 2, 0, -1},  // written on the 31st at 22: due on the 1st at 2
        {"02012231A.SET", 1, 1, 1, 59, 0},
        {"02012220B.SET", 1, 5, 10, 0, -1},  // written on the 20th: due long since
        {"02010826C.SET", 12, 26, 1, 0, 0},  // the same month as before: due from hour 2
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.line) + " " + std::to_string(c.day) + " " +
                     std::to_string(c.hour));
        Write(kSchedule, std::string(c.line) + "\n");
        win32::clock::use_manual(
            {c.month == 1 ? 2027 : 2026, c.month, c.day, c.hour, c.minute, 0, 0});
        auto& g = G();
        g.RotationHour = 0;
        g.ScheduledMerchant.clear();
        std::int32_t flag = 1;
        MerchantRotation(flag);
        EXPECT_EQ(c.flag, flag);
    }
}

TEST_F(MerchantScheduleTest, RotationDropsAMerchantThatCannotBeLoadedAndRestsForTheHour) {
    Write(kSchedule, "02012226GONE.SET\n");
    win32::clock::use_manual({2026, 12, 27, 5, 0, 0, 0});
    std::int32_t flag = 0;
    MerchantRotation(flag);
    EXPECT_EQ(1, flag);  // a due merchant was found but its set file failed
    EXPECT_EQ("", Read(kSchedule));
    EXPECT_EQ(6, G().RotationHour);

    Write(kSchedule, "02012226LATER.SET\n");  // due, but this hour's walk is done
    MerchantRotation(flag);
    EXPECT_EQ(0, flag);
    EXPECT_EQ("", G().ScheduledMerchant);
    win32::clock::advance_ms(3600 * 1000);
    flag = 1;
    MerchantRotation(flag);
    EXPECT_EQ(-1, flag);
    EXPECT_EQ("LATER.SET", G().ScheduledMerchant);
}

}  // namespace
}  // namespace zov::testing
