#include "runtime/number_strings.h"

#include "engine_fixture.h"
#include "runtime/messages.h"
#include "runtime/str_runtime.h"

namespace zov::testing {
namespace {

struct NumberStrings : EngineTest {
    void SetUp() override {
        EngineTest::SetUp();
        G().FormatSettings[31] = "..";  // the separator pair of a loaded configuration
    }
};

const std::int32_t kV = 'V', kA = 'A';

TEST_F(NumberStrings, TotalsLineAddsIntoAFifteenCharacterEntry) {
    Str line, amount = "1250";
    TotalsLineUpdate(kTotalsAdd, line, kV, amount);
    EXPECT_EQ("~V~1250        ", line);
    EXPECT_EQ(15u, line.size());
    amount = "750";
    TotalsLineUpdate(kTotalsAdd, line, kV, amount);
    EXPECT_EQ("~V~2000        ", line);
    EXPECT_EQ("750", amount);  // add and subtract leave the amount alone

    amount = "300";
    TotalsLineUpdate(kTotalsSubtract, line, kA, amount);  // a new code goes to the end
    EXPECT_EQ("~V~2000        ~A~-300        ", line);
    amount = "-2500";
    TotalsLineUpdate(kTotalsAdd, line, kV, amount);
    EXPECT_EQ("~V~-500        ~A~-300        ", line);
    amount = "x";
    TotalsLineUpdate(kTotalsRead, line, kA, amount);
    EXPECT_EQ("-300", amount);
    EXPECT_EQ(30u, line.size());
}

TEST_F(NumberStrings, TotalsLineReadsAndIgnoresZeroAmounts) {
    Str line = "~V~1250        ";
    Str amount = "keep";
    TotalsLineUpdate(kTotalsRead, line, kA, amount);  // no entry: emptied, line untouched
    EXPECT_EQ("", amount);
    EXPECT_EQ("~V~1250        ", line);

    for (std::int32_t op : {kTotalsAdd, kTotalsSubtract}) {
        for (const char* zero : {"0", "", "0.00", "abc"}) {
            amount = zero;
            TotalsLineUpdate(op, line, kA, amount);  // no entry is created
            TotalsLineUpdate(op, line, kV, amount);
            EXPECT_EQ("~V~1250        ", line) << op << " " << zero;
        }
    }

    Str blanks = "~V~            ";  // created but never changed
    amount = "keep";
    TotalsLineUpdate(kTotalsRead, blanks, kV, amount);
    EXPECT_EQ("", amount);
}

TEST_F(NumberStrings, TotalsLineSaturatesAtTheLimits) {
    Str line = "~V~2147483600  ~A~7           ";
    Str amount = "100";
    TotalsLineUpdate(kTotalsAdd, line, kV, amount);
    EXPECT_EQ("~V~2147483647  ~A~7           ", line);
    EXPECT_EQ(kRtErrorOverflow, G().RtErrorFlag);
    G().RtErrorFlag = 0;
    amount = "-2147483648";
    TotalsLineUpdate(kTotalsSubtract, line, kA, amount);
    EXPECT_EQ("~V~2147483647  ~A~2147483647  ", line);
    EXPECT_EQ(kRtErrorOverflow, G().RtErrorFlag);
}

TEST_F(NumberStrings, SignOfAmount) {
    struct Case {
        const char* amount;
        std::int32_t sign;
    };
    const Case cases[] = {{"-0.05", -1}, {"0.00", 0}, {"", 0},  {"12.34", 1},
                          {" 7 ", 1},    {"-5", -1},  {"0", 0}, {".01", 1}};
    for (const auto& c : cases) EXPECT_EQ(c.sign, StrSignOfAmount(c.amount)) << c.amount;
}

TEST_F(NumberStrings, DifferenceAndPercent) {
    EXPECT_EQ("-250", StrDiffInt("1000", "1250"));
    EXPECT_EQ("1250", StrDiffInt("1250", ""));
    EXPECT_EQ("0", StrDiffInt("", ""));
    G().AmountPercent = 10;
    EXPECT_EQ("199", StrPercentInt("1999"));
    EXPECT_EQ("-199", StrPercentInt("-1999"));
    EXPECT_EQ("0", StrPercentInt("9"));
    G().AmountPercent = 15;
    EXPECT_EQ("322122547", StrPercentInt("2147483647"));  // no overflow inside the product
    EXPECT_EQ(0, G().RtErrorFlag);

    EXPECT_EQ("2147483647", StrDiffInt("2147483647", "-1"));
    EXPECT_EQ(kRtErrorOverflow, G().RtErrorFlag);
    G().RtErrorFlag = 0;
    EXPECT_EQ("-2147483648", StrDiffInt("-2", "2147483647"));
    EXPECT_EQ(kRtErrorOverflow, G().RtErrorFlag);
}

TEST_F(NumberStrings, SetCharAt) {
    struct Case {
        std::int32_t position, code;
        const char* want;
    };
    const Case cases[] = {{3, 90, "ABZDE"},      {3, 0, "ABDE"},   {1, 0, "BCDE"},
                          {5, 0xE9, "ABCD\xE9"}, {0, 90, "ABCDE"}, {6, 0, "ABCDE"}};
    for (const auto& c : cases) {
        Str s = "ABCDE";
        StrSetCharAt(s, c.position, c.code);
        EXPECT_EQ(c.want, s) << c.position << "," << c.code;
    }
}

TEST_F(NumberStrings, ReportAmountLineRightJustifiesInTheMessageLength) {
    struct Case {
        const char* separators;
        const char* message;
        const char* amount;
        const char* want;
    };
    const Case cases[] = {
        {"..", "Total......", "123456", "    1234.56"},  // the message text itself disappears
        {"..", "Total......", "-5", "      -0.05"},
        {"..", "Sales total", "123456", "       1234"},  // no "." in it: the decimals go
        {"..", "Sales #.......", "1250", "   Sales 12.50"},
        {"..", "#Sales.....", "1250", "      12.50"},  // "#" first keeps nothing of the message
        {"..", "Net.", "123456", "1234"},              // a longer amount keeps its first characters
        {",,", "Net $.    ", "1234", "     12,34"},
        {",,", "Net $     ", "1234", "        12"},
        {".", "Count     ", "1234", "      1234"},  // one separator: whole cents, nothing cut
    };
    std::int32_t n = 700;
    for (const auto& c : cases) {
        G().FormatSettings[31] = c.separators;
        SetMessage(n, c.message);
        ASSERT_EQ(c.message, MsgText(n));
        Str line = ReportAmountLine(c.amount, n);
        EXPECT_EQ(c.want, line) << c.message << " / " << c.amount;
        EXPECT_EQ(Str(c.message).size(), line.size());
        ++n;
    }
}

TEST_F(NumberStrings, HexToOctalTakesTheFirstDigitAloneThenSixBitsAPair) {
    const struct {
        const char* hex;
        const char* octal;
    } cases[] = {{"FFFF", "177777"}, {"ffff", "177777"}, {"A", "12"}, {"FF", "17"}, {"", ""},
                 {"1G2", "0100"}, {"0123456789ABCDEF", "0004432126361152746757"}};
    for (const auto& c : cases) EXPECT_EQ(c.octal, HexToOctalText(c.hex)) << c.hex;
}

}  // namespace
}  // namespace zov::testing
