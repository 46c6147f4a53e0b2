#include "record/file_date_fields.h"

#include <gtest/gtest.h>

#include "files_test_support.h"
#include "record/amounts_dates.h"

namespace zov {
namespace {

struct FileDateFields : testing::FilesTest {};

TEST_F(FileDateFields, DayNumbersOfTheLastCenturyAreThoseAlreadyStored) {
    struct Case {
        const char* date;
        std::int32_t day, number;
    } cases[] = {
        {"01-01-99", 1, 7305},   // 20 x 365 + 4 + 1
        {"03-01-96", 61, 6270},  // a leap year
        {"03-01-97", 60, 6634}, {"12-31-99", 365, 7669}, {"01-01-80", 1, 366},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date);
        std::int32_t day = 0, number = 0;
        DateToDayNumber(c.date, day, number);
        EXPECT_EQ(day, c.day);
        EXPECT_EQ(number, c.number);
    }
}

TEST_F(FileDateFields, DayNumbersFrom2000OnFollowTheCalendar) {
    struct Case {
        const char* date;
        std::int32_t day, number;
    } cases[] = {
        {"01-01-00", 1, 7670},  // the day after 31 December 1999
        {"03-01-00", 61, 7730},
        {"01-01-2026", 1, 7670 + 9497},  // 26 years and 7 leap days later
        {"12-26-26", 360, 7670 + 9497 + 359},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date);
        std::int32_t day = 0, number = 0;
        DateToDayNumber(c.date, day, number);
        EXPECT_EQ(day, c.day);
        EXPECT_EQ(number, c.number);
    }
    // Day after day the number grows by one, across 1999/2000 and every new year and leap day.
    Str mmddyy = "12-20-99";
    std::int32_t day = 0, previous = 0;
    DateToDayNumber(mmddyy, day, previous);
    mmddyy = "122099";
    for (int i = 0; i < 3700; ++i) {
        mmddyy = DateAddDays(mmddyy, 1);
        std::int32_t number = 0;
        DateToDayNumber(DateFromMMDDYY(mmddyy), day, number);
        ASSERT_EQ(number, previous + 1) << mmddyy;
        previous = number;
    }
}

TEST_F(FileDateFields, TheMonthIsTakenFromItsPlaceInEitherDateOrder) {
    struct Case {
        const char* order;
        const char* date;
    } cases[] = {{"0", "12-25-99"}, {"1", "25-12-99"}, {"2", "1999-12-25"}, {"1", "25-12-1999"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date);
        G().FormatSettings[30] = c.order;
        std::int32_t day = 0, number = 0;
        DateToDayNumber(c.date, day, number);
        EXPECT_EQ(day, 359);
        EXPECT_EQ(number, 7300 + 4 + 359);
    }
}

TEST_F(FileDateFields, DeleteFileRetryDeletesFilesOnly) {
    auto& g = G();
    g.TraceLevel = 2;
    g.TraceBaseName = root + "T";
    SetMessage(665, "Delete:");
    FileMakeDir((root + "sub").c_str());
    Write("sub/old.txt", "x");
    DeleteFileRetry(root + "sub/old.txt");
    EXPECT_FALSE(Exists("sub/old.txt"));
    EXPECT_NE(Read("TDBG").find("Delete:" + root + "sub/old.txt 0"), Str::npos);

    DeleteFileRetry(root + "sub/");  // a directory name is left alone
    DeleteFileRetry("");
    DeleteFileRetry(root + "sub/never.txt");
    EXPECT_TRUE(Exists("sub"));
    EXPECT_EQ(Read("TDBG").find("never.txt 0"), Str::npos);  // nothing to delete, no attempt
}

TEST_F(FileDateFields, FindTableFilePrefersTheMerchantsOwnTable) {
    auto& g = G();
    g.FileDirectory = "VANDRELL.";
    Write("data/VANDATAB.CAR", "d");
    Str name = "CAR";
    std::int32_t kind = 9;
    FindTableFile(name, kind);
    EXPECT_EQ(name, root + "data/VANDATAB.CAR");
    EXPECT_EQ(kind, kDownloadedTableFile);

    Write("data/VANTABLE.CAR", "t");
    name = "CAR";
    FindTableFile(name, kind);
    EXPECT_EQ(name, root + "data/VANTABLE.CAR");
    EXPECT_EQ(kind, kTableFile);

    name = "XYZ";
    FindTableFile(name, kind);
    EXPECT_EQ(name, root + "data/VANDATAB.XYZ");  // where a table list would create it
    EXPECT_EQ(kind, kNoTableFile);
}

TEST_F(FileDateFields, NextCardTypeSlotSkipsSlotsWithoutAProcessor) {
    G().DataFileLetters = "WWWW WW  WWW";  // positions 8 and 9 blank
    std::int32_t flag = 0, slot = 0, position = 4;
    NextCardTypeSlot(flag, slot, position);
    EXPECT_EQ(flag, -1);
    EXPECT_EQ(position, 10);
    EXPECT_EQ(slot, 9);

    G().DataFileLetters = "WWWWWWWWWWWW";
    std::vector<std::int32_t> walk;
    for (position = 0; walk.size() < 12;) {
        NextCardTypeSlot(flag, slot, position);
        walk.push_back(position);
        if (position == 5) break;
    }
    EXPECT_EQ(walk, (std::vector<std::int32_t>{1, 2, 3, 4, 8, 9, 10, 11, 12, 5}));
    position = 40;  // past the table: ends at 5 too
    NextCardTypeSlot(flag, slot, position);
    EXPECT_EQ(position, 5);
}

TEST_F(FileDateFields, StoreFieldByCodeStoresOnlyKnownCodes) {
    auto& g = G();
    g.FieldCodeList = "ACC|EXP|AMT|";
    g.ColonText = ":";
    g.CardholderName = " ACC:4111";
    g.FieldValueArray[2] = "old";
    std::int32_t stored = -1, highest = 1;
    StoreFieldByCode("1234", stored, highest, "AMT");
    EXPECT_EQ(stored, -1);
    EXPECT_EQ(g.FieldValueArray[2], "1234");
    EXPECT_EQ(g.CurrentField, 2);
    EXPECT_EQ(highest, 2);
    EXPECT_EQ(g.CardholderName, " AMT:1234 ACC:4111");  // the newest field first

    stored = 0;
    StoreFieldByCode("9999", stored, highest, "EXP");
    EXPECT_EQ(g.FieldValueArray[1], "9999");
    EXPECT_EQ(highest, 2);
    EXPECT_EQ(g.CardholderName, " AMT:1234 ACC:4111");  // not asked for

    const auto before = g.FieldValueArray;
    stored = 0;
    StoreFieldByCode("x", stored, highest, "ZZZ");
    EXPECT_EQ(stored, 0);
    EXPECT_EQ(g.CurrentField, 0);
    EXPECT_EQ(g.FieldValueArray, before);
}

}  // namespace
}  // namespace zov
