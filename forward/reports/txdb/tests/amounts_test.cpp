#include "txdb/amounts.h"

#include <gtest/gtest.h>

namespace {

TEST(Amounts, CentsToDecimalPutsThePointBeforeTheLastTwoDigits) {
    const struct {
        const char* cents;
        const char* decimal;
    } cases[] = {{"", ""},       {"5", "0.05"},     {"7", "0.07"},       {"25", "0.25"},
                 {"00", "0.00"}, {"1234", "12.34"}, {"12345", "123.45"}, {"100", "1.00"}};
    for (const auto& c : cases) EXPECT_EQ(c.decimal, fwd::CentsToDecimal(c.cents)) << c.cents;
}

TEST(Amounts, DecimalToCentsKeepsTwoFractionDigits) {
    const struct {
        const char* decimal;
        const char* cents;
    } cases[] = {{"12", "1200"},   {"12.5", "1250"}, {"12.", "1200"}, {"12.345", "1234"},
                 {"3.999", "399"}, {".5", "50"},     {"", "00"},      {"0.05", "005"}};
    for (const auto& c : cases) EXPECT_EQ(c.cents, fwd::DecimalToCents(c.decimal)) << c.decimal;
}

}  // namespace
