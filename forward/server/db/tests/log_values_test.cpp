#include "db/log_values.h"

#include <gtest/gtest.h>

namespace {

using Kind = fwd::SqlValue::Kind;

TEST(LogValues, MessageCodesTakeTheTypesLetterAndTheIdsLow28Bits) {
    EXPECT_EQ("E5010", fwd::MessageCode(0xE0001392u, 1));
    EXPECT_EQ("W1004", fwd::MessageCode(0xA00003ECu, 2));
    EXPECT_EQ("T001", fwd::MessageCode(0x40000001u, 4));
    EXPECT_EQ("A005", fwd::MessageCode(0x5u, 3));
}

TEST(LogValues, RecordTimestampsAndAmounts) {
    const struct {
        const char* date;
        const char* time;
        const char* timestamp;  // none: NULL
    } stamps[] = {
        {"051231", "235959", "2005-12-31 23:59:59"},
        {"991230", "000000", "1999-12-30 00:00:00"},
        {"851231", "120000", "2085-12-31 12:00:00"},
        {"05123x", "235959", nullptr},
        {"0512", "235959", nullptr},
        {"051231", "23595", nullptr},
    };
    for (const auto& s : stamps) {
        const fwd::SqlValue v = fwd::RecordTimestamp(s.date, s.time);
        EXPECT_EQ(s.timestamp ? Kind::kTimestamp : Kind::kNull, v.kind) << s.date << s.time;
        if (s.timestamp) {
            EXPECT_EQ(s.timestamp, v.text);
        }
    }
    EXPECT_EQ("2026-01-02 03:04:05", fwd::CurrentTimestamp({2026, 1, 2, 3, 4, 5, 5}).text);

    const struct {
        const char* cents;
        const char* decimal;  // none: NULL
    } amounts[] = {
        {"1234", "12.34"}, {"5", "0.05"}, {"", "0.00"}, {"12a", nullptr}, {"-5", nullptr}};
    for (const auto& a : amounts) {
        const fwd::SqlValue v = fwd::AmountValue(a.cents);
        EXPECT_EQ(a.decimal ? Kind::kNumber : Kind::kNull, v.kind) << a.cents;
        if (a.decimal) {
            EXPECT_EQ(a.decimal, v.text);
        }
    }
}

}  // namespace
