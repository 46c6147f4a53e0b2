#include "record/amounts_dates.h"

#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine_fixture.h"
#include "runtime/messages.h"
#include "runtime/numbered_files.h"
#include "runtime/str_runtime.h"
#include "runtime/str_translate.h"

namespace zov::testing {
namespace {

using AmountsDates = EngineTest;

void UseSeparatorPair(const char* pair) { G().FormatSettings[31] = pair; }
void UseDateOrder(const char* order) { G().FormatSettings[30] = order; }

struct AmountCase {
    const char* pair;
    const char* amount;
    const char* cents;
    const char* display;
};

TEST_F(AmountsDates, AmountsBecomeCentsAndDisplayWithTheConfiguredSeparators) {
    const AmountCase cases[] = {
        {"..", " 12.3 ", "1230", "12.30"},
        {"..", "\t12.345\n", "1234", "12.34"},
        {"..", "12.", "1200", "12.00"},
        {"..", ".5", "50", "0.50"},
        {"..", "12", "12", "0.12"},
        {"..", "0050", "50", "0.50"},
        {"..", "-05", "-5", "-0.05"},
        {"..", "-0.05", "-5", "-0.05"},
        {"..", "5", "5", "0.05"},
        {"..", "-12", "-12", "-0.12"},
        {"..", "1234", "1234", "12.34"},
        {"..", "-123456", "-123456", "-1234.56"},
        {"..", "", "0", "0.00"},
        {",,", "12,34", "1234", "12,34"},
        {",,", "12.34", "12", "0,12"},
        {".", "1234", "1234", "1234"},
        {".", "12.3", "1230", "1230"},
        {",", "12,3", "1230", "1230"},
        // A separator that is a digit ends the units at its first place.
        {"1,", "1131", "13", "0,13"},
        {"1,", "2131", "231", "2,31"},
        // Before any configuration nothing marks decimals.
        {"", "12.3", "12", "12"},
        {"", "0", "0", "0"},
        {"", "999999999", "999999999", "999999999"},
        {"", "99999999999", "2147483647", "2147483647"},
        {"", "12a", "12", "12"},
        {"", "+12", "12", "12"},
    };
    for (const auto& c : cases) {
        UseSeparatorPair(c.pair);
        EXPECT_EQ(c.cents, AmountToCents(c.amount)) << c.pair << " [" << c.amount << "]";
        EXPECT_EQ(c.display, AmountDisplay(c.amount)) << c.pair << " [" << c.amount << "]";
        EXPECT_EQ(StrValInt(c.cents), AmountToCentsValue(c.amount))
            << c.pair << " [" << c.amount << "]";
        // Into a kept text of the cents' length, of another, and of more than a short text's room.
        for (const char* before : {"", "1234", "9999999999", "a kept text longer than its room"}) {
            Str kept = before;
            AmountToCentsInto(c.amount, kept);
            EXPECT_EQ(c.cents, kept) << c.pair << " [" << c.amount << "] " << before;
        }
        for (const std::int32_t width : {0, 3, 8, 12, 16, 20}) {  // the padded cents, appended
            Str out = "kept";
            AppendCentsPadded(out, c.amount, width);
            EXPECT_EQ("kept" + StrZeroPadSigned(AmountToCents(c.amount), width), out)
                << c.pair << " [" << c.amount << "] " << width;
        }
    }
    // The number without the text, where it is read in place and where it is not.
    UseSeparatorPair("..");
    for (const char* amount : {"1234567.89", "12345678.9", "1234567.8", "123456789", "1234567890",
                               "-1.5", "1.x", "x", " 7 ", "0.07", "00.7", "."})
        EXPECT_EQ(StrValInt(AmountToCents(amount)), AmountToCentsValue(amount)) << amount;
    // The text where it is put together in place (nine plain digits at most) and where not.
    const std::pair<const char*, const char*> texts[] = {
        {"0.07", "7"},          {"00.7", "70"},        {"0.00", "0"},   {"1234567.8", "123456780"},
        {"12345678.9", "1234567890"}, {"1.x", "1"},  {"-1.5", "-150"}, {".", "0"},
        {"x", "0"},             {" 7 ", "7"},          {"007", "7"},    {"1 2", "1"},     {" ", "0"},
    };
    for (const auto& [amount, cents] : texts) EXPECT_EQ(cents, AmountToCents(amount)) << amount;
}

TEST_F(AmountsDates, AmountWithSeparatorTakesTheKthCharacterOfThePair) {
    UseSeparatorPair(".,");
    EXPECT_EQ("12.34", AmountWithSeparator("12.34", 1));
    EXPECT_EQ("12,34", AmountWithSeparator("12.34", 2));
    EXPECT_EQ("1234", AmountWithSeparator("12.34", 3));
}

TEST_F(AmountsDates, DisplayedAmountsKeepEveryDigitAndTheSignOfTheirCents) {
    struct Case {
        const char* pair;
        const char* amount;
        std::int32_t k;
        const char* text;
    };
    const Case cases[] = {
        {"..", "-0.00", 2, "0.00"},
        {"..", "-0", 1, "0.00"},
        {"..", "0", 1, "0.00"},
        {"..", "-5", 1, "-0.05"},
        {"..", "-5", 0, "-5"},
        {"..", "-5", 3, "-5"},
        {"..", "-21474836.48", 2, "-21474836.48"},
        {"..", "12345678.91", 2, "12345678.91"},
        {"..", "1234567.891", 2, "1234567.89"},
        {"..", "123456789.1", 2, "21474836.47"},
        {"..", "1234567891", 2, "12345678.91"},
        {"..", "12 .34", 2, "0.12"},
        {"1,", "21", 2, "2,00"},
        {"1,", "5", 2, "0,05"},
        {"1,", "2.1", 2, "0,02"},
        {".", "-123", 1, "-1.23"},
        {",,", "-0.5", 2, "0,00"},
        {",,", "-7.5", 2, "-0,07"},
    };
    for (const auto& c : cases) {
        UseSeparatorPair(c.pair);
        EXPECT_EQ(c.text, AmountWithSeparator(c.amount, c.k)) << c.pair << " [" << c.amount << "]";
        EXPECT_EQ(StrValInt(AmountToCents(c.amount)), AmountToCentsValue(c.amount)) << c.amount;
    }
}

TEST_F(AmountsDates, CompareNumGivesTheSignOfTheDifference) {
    EXPECT_EQ(1, StrCompareNum("500", "100"));
    EXPECT_EQ(-1, StrCompareNum("-5", "3"));
    EXPECT_EQ(0, StrCompareNum("0042", "42"));
    EXPECT_EQ(1, StrCompareNum("2147483647", "-2147483648"));
}

TEST_F(AmountsDates, ZeroPaddingAndOverpunch) {
    struct Case {
        Str got;
        const char* want;
    };
    const Case cases[] = {
        {StrZeroPad("12345", 3), "123"},
        {StrZeroPad("7", 4), "0007"},
        {StrZeroPad("7", 0), ""},
        {StrZeroPadInt(-5, 3), "-05"},
        {StrZeroPadInt(42, 5), "00042"},
        {StrZeroPadInt(7, 2), "07"},
        {StrZeroPadInt(12345, 3), "123"},
        {StrZeroPadInt(-12345, 3), "-23"},
        {StrZeroPadInt(-2147483647 - 1, 12), "-02147483648"},
        {StrZeroPadInt(9, -1), ""},
        {StrZeroPadSigned(" -12 ", 5), "-0012"},
        {StrZeroPadSigned("123", 4), "0123"},
        {AmountOverpunch("-1230", 6), "00123}"},
        {AmountOverpunch("1231", 6), "00123A"},
        {AmountOverpunch("1230", 6), "00123{"},
        {AmountOverpunch("-5", 3), "00N"},
        {AmountOverpunch(" -1239 ", 5), "0123R"},
        {AmountOverpunch("9", 1), "I"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.want, c.got);
}

// Written over a record's room, the signed pad is the text StrZeroPadSigned gives, and the
// characters after its width stay.
TEST_F(AmountsDates, SignedPadWrittenInPlaceIsTheTextsOwn) {
    for (const char* amount : {"", "7", " -12 ", "-", "123456789", "-123456789", "\t55\n"}) {
        for (const std::int32_t width : {1, 3, 8, 12, 20, 31, 33, 45}) {
            Str room(static_cast<std::size_t>(width) + 4, '#');
            WriteZeroPadSigned(room.data() + 2, amount, static_cast<std::size_t>(width));
            const Str want = "##" + StrZeroPadSigned(amount, width) + "##";
            EXPECT_EQ(want, room) << "[" << amount << "] " << width;
        }
    }
}

TEST_F(AmountsDates, DigitsOnlyDropsBlanksAndOneLeadingOne) {
    Str phone = "  1-800-555-0100";
    EXPECT_EQ("8005550100", StrDigitsOnly(phone));
    EXPECT_EQ("-800-555-0100", phone);
    Str plain = "11x2";
    EXPECT_EQ("12", StrDigitsOnly(plain));
    EXPECT_EQ("1x2", plain);
}

TEST_F(AmountsDates, TodayAndFullDatesFollowTheDateOrder) {
    // The fixture's clock stands at 26 December 2026.
    struct Case {
        const char* order;
        const char* today;
        const char* from991231;
        const char* from010105;
        const char* from12312001;
    };
    const Case cases[] = {
        {"", "12-26-2026", "12-31-1999", "01-01-2005", "12-31-2001"},
        {"1", "26-12-2026", "31-12-1999", "01-01-2005", "31-12-2001"},
        {"2", "2026-12-26", "1999-12-31", "2005-01-01", "2001-12-31"},
    };
    for (const auto& c : cases) {
        UseDateOrder(c.order);
        EXPECT_EQ(c.today, DateTextLocal()) << c.order;
        EXPECT_EQ(c.from991231, DateFromMMDDYY("123199")) << c.order;
        EXPECT_EQ(c.from010105, DateFromMMDDYY("010105")) << c.order;
        EXPECT_EQ(c.from12312001, DateFromMMDDYY("12312001")) << c.order;
        // Back to MMDDYY and the key, for both the four-digit and the two-digit year.
        EXPECT_EQ("123199", DateToMMDDYY(c.from991231)) << c.order;
        EXPECT_EQ("991231", DateToKey(c.from991231)) << c.order;
        EXPECT_EQ("122626", DateToMMDDYY(c.today)) << c.order;
    }
    UseDateOrder("1");
    EXPECT_EQ("123199", DateToMMDDYY("31-12-99"));
    UseDateOrder("2");
    EXPECT_EQ("123199", DateToMMDDYY("99-12-31"));
    EXPECT_EQ("991231", DateToKey("99-12-31"));
}

TEST_F(AmountsDates, DateKeysOfShortAndOddTexts) {
    EXPECT_EQ("991231", DateToKey("12-31-1999"));
    EXPECT_EQ("991231", DateToKey("123199"));
    EXPECT_EQ("  1231", DateToKey("1231"));
    EXPECT_EQ("      ", DateToMMDDYY("1231999"));
}

TEST_F(AmountsDates, ClockStampsAreTheDateAndTimeKeysOfOneReading) {
    for (const char* order : {"", "1", "2"}) {
        UseDateOrder(order);
        Str date, time, empty;
        ClockStampTexts(date, time);
        EXPECT_EQ(DateToMMDDYY(DateTextLocal()), date) << order;
        EXPECT_EQ(TimeToKey(empty), time) << order;
    }
    win32::clock::advance_ms(14 * 3600 * 1000 - 1000);  // to 23:59:59, then past midnight
    Str date, time;
    ClockStampTexts(date, time);
    EXPECT_EQ("122626235959", date + time);
    win32::clock::advance_ms(1000);
    ClockStampTexts(date, time);
    EXPECT_EQ("122726000000", date + time);
}

TEST_F(AmountsDates, ClockStampsAreTwoDigitsOfEachClockValue) {
    const win32::clock::LocalDateTime times[] = {
        {2000, 1, 1, 0, 0, 0, 6},        {2009, 9, 9, 9, 9, 9, 3},
        {2010, 10, 10, 10, 10, 10, 0},   {2099, 12, 31, 23, 59, 59, 4},
        {2100, 2, 28, 12, 30, 45, 0},    {1999, 11, 30, 1, 2, 3, 2},
    };
    for (const auto& t : times) {
        win32::clock::use_manual(t);
        char want[16];
        std::snprintf(want, sizeof want, "%02d%02d%02d%02d%02d%02d", t.month, t.day, t.year % 100,
                      t.hour, t.minute, t.second);
        Str date, time, stamp, key;
        ClockStampTexts(date, time);
        ClockStampPair(stamp, key, "12-31-1999");
        EXPECT_EQ(want, date + time) << want;
        EXPECT_EQ(want, stamp) << want;
        EXPECT_EQ(Str("991231") + (want + 6), key) << want;
    }
}

TEST_F(AmountsDates, ClockStampPairIsTheStampsAndTheDateKeyOfOneReading) {
    for (const char* order : {"", "1", "2"})
        for (const char* today :
             {"12-31-1999", "31-12-1999", "1999-12-31", "123199", "", "12-31-99", "12-31-19999"}) {
            UseDateOrder(order);
            Str date, time, stamp, key;
            ClockStampTexts(date, time);
            ClockStampPair(stamp, key, today);
            EXPECT_EQ(date + time, stamp) << order << " " << today;
            EXPECT_EQ(DateToKey(today) + time, key) << order << " " << today;
        }
    UseDateOrder("");
    win32::clock::advance_ms(14 * 3600 * 1000 - 1000);
    Str stamp, key;
    ClockStampPair(stamp, key, "12-26-2026");
    EXPECT_EQ("122626235959", stamp);
    EXPECT_EQ("261226235959", key);
    Str same = "12-26-2026";  // the date passed as the text it fills
    ClockStampPair(stamp, same, same);
    EXPECT_EQ("261226235959", same);
}

TEST_F(AmountsDates, DateKeysOfFullDatesInEachOrderAndOfOtherLengths) {
    struct Case {
        const char* order;
        const char* date;
        const char* key;
    };
    const Case cases[] = {
        {"", "12-26-2026", "261226"},  {"1", "26-12-2026", "261226"},
        {"2", "2026-12-26", "261226"}, {"", "abcdefghij", "ijabde"},
        {"1", "abcdefghij", "ijdeab"}, {"2", "abcdefghij", "cdfgij"},
        {"", "1226-20-26", "26126-"},  {"2", "26-12-26", "261226"},
        {"2", "6-12-26", "6-2-6/"},    {"2", "026-12-26", "02-1-2"},
        {"1", "26-12-26", "261226"},   {"", "12-26-26", "261226"},
        {"2", "12345678901", "124578"},
    };
    for (const auto& c : cases) {
        UseDateOrder(c.order);
        EXPECT_EQ(c.key, DateToKey(c.date)) << c.order << " " << c.date;
    }
}

TEST_F(AmountsDates, TimeKeyFillsAShortVariableWithTheTimeOfDay) {
    Str given = "23:59:58";
    EXPECT_EQ("235958", TimeToKey(given));
    EXPECT_EQ("23:59:58", given);
    Str longer = "23:59:58.75";  // its last two characters, whatever they are
    EXPECT_EQ("235975", TimeToKey(longer));
    Str empty;
    EXPECT_EQ("100000", TimeToKey(empty));
    EXPECT_EQ("10:00:00", empty);
}

// The kept text may hold six characters of its own, fewer, or more than a short text's room.
TEST_F(AmountsDates, KeysIntoAKeptTextAreTheKeysWhateverTheTextHeld) {
    const char* kept[] = {"", "ABCDEF", "AB", "a kept text longer than a short text's room"};
    const char* dates[] = {"12-26-2026", "2026-12-26", "26-12-26", "1231", "1231999", "", "123199"};
    for (const char* order : {"", "1", "2"}) {
        UseDateOrder(order);
        for (const char* date : dates) {
            for (const char* before : kept) {
                Str mmddyy = before, key = before;
                DateToMMDDYYInto(date, mmddyy);
                DateToKeyInto(date, key);
                EXPECT_EQ(DateToMMDDYY(date), mmddyy) << order << " " << date << " " << before;
                EXPECT_EQ(DateToKey(date), key) << order << " " << date << " " << before;
            }
        }
    }
    for (const char* before : kept) {
        Str given = "23:59:58.75", key = before;
        TimeToKeyInto(given, key);
        EXPECT_EQ("235975", key) << before;
        Str empty, emptyKey = before;
        TimeToKeyInto(empty, emptyKey);
        EXPECT_EQ("100000", emptyKey) << before;
        EXPECT_EQ("10:00:00", empty);
    }
}

TEST_F(AmountsDates, DateAddDaysStepsOverMonthsYearsAndCenturies) {
    struct Case {
        const char* date;
        std::int32_t days;
        const char* want;
    };
    const Case cases[] = {
        {"022896", 1, "022996"},   {"022897", 1, "030197"}, {"022900", 1, "030100"},
        {"010100", -1, "123199"},  {"123199", 1, "010100"}, {"030196", -1, "022996"},
        {"030197", -1, "022897"},  {"043098", 1, "050198"}, {"050198", -1, "043098"},
        {"123198", 365, "123199"}, {"061598", 0, "061598"}, {"12-31-1999", 1, "010100"},
        {"011599", -45, "120198"}, {"022896", 2, "030196"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.want, DateAddDays(c.date, c.days)) << c.date << " " << c.days;
}

struct ExpiryCase {
    const char* element;
    std::int32_t mode;
    std::int32_t strict;
    std::int32_t result;
    const char* elementAfter;
};

TEST_F(AmountsDates, ExpiryCheckNormalisesToYymmAndRefusesBadOrOldDates) {
    G().TodayText = "12-26-2026";  // today is 2612
    G().ExpiryFieldIndex = 3;
    const ExpiryCase cases[] = {
        {"2222", 0, -1, 0, "2222"},
        {"2222", 1, -1, 0, "2222"},
        {"1399", 0, 0, kExpiryInvalidMonth, "1399"},  // swapped to 9913
        {"0028", 1, 0, kExpiryInvalidMonth, "0028"},
        {"1228", 1, 0, 0, "2812"},               // MMYY
        {"2812", 0, 0, 0, "2812"},               // YYMM
        {"2812", 1, 0, 0, "2812"},               // other order, recognised by its month part
        {"128", 1, 0, 0, "2801"},                // three digits: 0128
        {"0125", 1, 0, kExpiryExpired, "0125"},  // more than a year ago
        {"1126", 1, 0, 0, "2611"},               // last month is still taken
        {"1126", 1, -1, kExpiryExpired, "1126"},
        {"1226", 1, -1, 0, "2612"},
        {"0149", 1, 0, 0, "4901"},               // 2049
        {"0150", 1, 0, kExpiryExpired, "0150"},  // 1950
        {"1228xyz", 1, 0, 0, "2812xyz"},
    };
    for (const auto& c : cases) {
        G().FieldValueArray[3] = c.element;
        Str field;
        EXPECT_EQ(c.result, ExpiryCheck(field, c.mode, c.strict)) << c.element << " " << c.mode;
        EXPECT_EQ(c.elementAfter, G().FieldValueArray[3]) << c.element << " " << c.mode;
    }
}

TEST_F(AmountsDates, ExpiryCheckPassesTrailingSwipeDataThroughTheTrackParser) {
    G().TodayText = "12-26-2026";
    G().ExpiryFieldIndex = 2;
    G().CardSwiped = 0;
    G().FieldValueArray[2] = "1228;4111111111111111=28121011234567890?";
    Str field;
    EXPECT_EQ(0, ExpiryCheck(field, 1, 0));
    // The parser strips the sentinels of the swiped part; the swipe flag is kept as it was.
    EXPECT_EQ("12284111111111111111=28121011234567890?", field);
    EXPECT_EQ("28124111111111111111=28121011234567890?", G().FieldValueArray[2]);
    EXPECT_EQ(0, G().CardSwiped);
    EXPECT_EQ(-1, G().Track2Present);
}

TEST_F(AmountsDates, ExpiryCheckModeMinusTwoChecksTheVariableOnly) {
    G().TodayText = "12-26-2026";
    G().ExpiryFieldIndex = 0;
    G().FieldValueArray[0] = "untouched";
    Str field = "2701";
    EXPECT_EQ(0, ExpiryCheck(field, -2, -1));
    field = "2513";
    EXPECT_EQ(kExpiryInvalidMonth, ExpiryCheck(field, -2, 0));
    EXPECT_EQ("2513", field);
    EXPECT_EQ("untouched", G().FieldValueArray[0]);
}

TEST_F(AmountsDates, ExpiryCheckWithoutAnExpiryFieldRefusesAndWritesNothing) {
    G().TodayText = "12-26-2026";
    G().ExpiryFieldIndex = -1;
    Str field = "1228";
    EXPECT_EQ(kExpiryInvalidMonth, ExpiryCheck(field, 1, 0));
    EXPECT_EQ("", field);
}

TEST_F(AmountsDates, Crc16Poly8005IsTheUnreflectedCrcWithUnmaskedUpperBits) {
    std::int32_t crc = 0;
    std::int32_t result = StrCrc16Poly8005("123456789", crc);
    EXPECT_EQ(result, crc);
    EXPECT_EQ(0xFEE8, crc & 0xFFFF);

    std::int32_t unchanged = 0x1234;
    EXPECT_EQ(0x1234, StrCrc16Poly8005("", unchanged));

    // The value carries on from call to call, as over the joined text.
    std::int32_t split = 0;
    StrCrc16Poly8005("1234", split);
    StrCrc16Poly8005("56789", split);
    EXPECT_EQ(crc, split);

    // Bytes above 127 count as 128..255.
    std::int32_t high = 0;
    StrCrc16Poly8005("\xFF", high);
    EXPECT_EQ(0x0202, high & 0xFFFF);
}

// The translation tables are the file of message 503 ("TBL") after the set base path.
struct TranslateChars : EngineTest {
    std::filesystem::path dir;

    void SetUp() override {
        EngineTest::SetUp();
        std::string pattern =
            (std::filesystem::temp_directory_path() / "zov-translate-XXXXXX").string();
        ASSERT_NE(nullptr, mkdtemp(pattern.data()));
        dir = pattern;
        EngineGlobals& g = G();
        g.PathSeparator = "/";
        g.SetBasePath = dir.string() + "/";
        g.DataDirectory = g.SetBasePath;
        // The first message stored lies at offset 0, where only message 1 is read.
        g.WorkString = "OK";
        MsgText(-1);
        g.WorkString = "TBL";
        MsgText(-503);
    }
    void TearDown() override {
        // The translation file stays open once read.
        for (std::int32_t n = 1; n <= kMaxFileNumber; ++n) {
            std::int32_t number = n;
            FileClose(number);
        }
        EngineTest::TearDown();
        std::filesystem::remove_all(dir);
    }
    void UseFixture() {
        std::filesystem::copy_file(
            std::filesystem::path(ZOV_ENGINE_TESTDATA_DIR) / "amounts" / "translate.tbl",
            dir / "TBL");
    }
};

TEST_F(TranslateChars, EachDirectionHasItsTable) {
    UseFixture();
    // The first table upper-cases letters and drops "#"; the second turns "?" into "!".
    EXPECT_EQ("ABC 123?", StrTranslateChars("abc 123?", 1));
    EXPECT_EQ("abc 123!", StrTranslateChars("abc 123?", 0));
}

TEST_F(TranslateChars, TheCharacterAfterARemovedOneIsTranslatedToo) {
    UseFixture();
    EXPECT_EQ("ABCD", StrTranslateChars("ab#cd", 1));
    EXPECT_EQ("AB", StrTranslateChars("a##b", 1));
    EXPECT_EQ("!", StrTranslateChars(Str("\0?", 2), 0));
}

TEST_F(TranslateChars, TheTablesAreReadOnce) {
    UseFixture();
    EXPECT_EQ("A", StrTranslateChars("a", 1));
    std::filesystem::remove(dir / "TBL");
    EXPECT_EQ("B", StrTranslateChars("b", 1));
}

TEST_F(TranslateChars, WithoutTheFileEveryCharacterGoes) {
    EXPECT_EQ("", StrTranslateChars("abc", 1));
    EXPECT_EQ("", StrTranslateChars("abcd", 0));
}

}  // namespace
}  // namespace zov::testing
