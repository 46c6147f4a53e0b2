#include "runtime/str_runtime.h"

#include <array>
#include <climits>
#include <cstring>

#include "engine_fixture.h"

namespace zov::testing {
namespace {

using StrRuntime = EngineTest;

struct ExtractCase {
    const char* what;
    Str got;
    const char* want;
};

TEST(StrRuntimeExtract, CutsAtTheEdgesAsTheRulesSay) {
    const Str s = "ABCDE";
    const ExtractCase cases[] = {
        {"mid past the end is cut", StrMid(s, 4, 10), "DE"},
        {"mid from one past the end", StrMid(s, 6, 1), ""},
        {"mid from 0", StrMid(s, 0, 3), ""},
        {"mid of count 0", StrMid(s, 2, 0), ""},
        {"mid of a literal", StrMidText("ABCDE", 2, 3), "BCD"},
        {"mid from 5", StrMidFrom(s, 5), "E"},
        {"mid from 6", StrMidFrom(s, 6), ""},
        {"mid from 0 to the end", StrMidFrom(s, 0), ""},
        {"left 2", StrLeft(s, 2), "AB"},
        {"left 0", StrLeft(s, 0), ""},
        {"left -1", StrLeft(s, -1), ""},
        {"left beyond", StrLeft(s, 9), "ABCDE"},
        {"left of a literal", StrLeftText("XYZ", 1), "X"},
        {"right 2", StrRight(s, 2), "DE"},
        {"right 0", StrRight(s, 0), ""},
        {"right beyond", StrRight(s, 9), "ABCDE"},
        {"ltrim blanks and tabs only", StrLTrim(" \t \t"), ""},
        {"ltrim keeps a carriage return", StrLTrim("\r\n x"), "\r\n x"},
        {"ltrim line feeds", StrLTrim("\n\t x "), "x "},
        {"rtrim keeps a trailing carriage return", StrRTrim("ab\r"), "ab\r"},
        {"rtrim blanks tabs line feeds", StrRTrim(" ab \t\n "), " ab"},
        {"lower touches A-Z only", StrLower("AbZ@[\xC9"), "abz@[\xC9"},
        {"upper touches a-z only", StrUpper("aBz`{\xE9"), "ABZ`{\xE9"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.want, c.got) << c.what;
    EXPECT_EQ(5, StrLen(s));
}

TEST(StrRuntimeExtract, ViewsHoldWhatTheCopiesHold) {
    for (const Str& s : {Str(), Str("A"), Str("ABCDE")}) {
        for (std::int32_t n = -1; n <= 7; ++n) {
            EXPECT_EQ(StrLeft(s, n), StrLeftView(s, n)) << s << " left " << n;
            EXPECT_EQ(StrRight(s, n), StrRightView(s, n)) << s << " right " << n;
            for (std::int32_t start = -1; start <= 7; ++start)
                EXPECT_EQ(StrMid(s, start, n), StrMidView(s, start, n))
                    << s << " mid " << start << "," << n;
        }
    }
}

TEST(StrRuntimeExtract, StripEolRemovesEveryTrailingLineEnd) {
    Str s = "line\r\n\n\r";
    StrStripEol(s);
    EXPECT_EQ("line", s);
    Str inner = "a\r\nb ";
    StrStripEol(inner);
    EXPECT_EQ("a\r\nb ", inner);
}

TEST(StrRuntimeJoin, AppendAllAddsEveryPieceInOrder) {
    Str text = "ab";
    const Str longer(40, 'x');
    StrAppendAll(text, "", '\x1c', std::string_view("cde"), Str(), longer, 'f', "gh");
    EXPECT_EQ("ab\x1c" "cde" + longer + "fgh", text);
    Str empty;
    StrAppendAll(empty, "", std::string_view());
    EXPECT_EQ("", empty);
}

TEST(StrRuntimeJoin, JoinsLeftToRight) {
    EXPECT_EQ("ab", StrConcatStrText("a", "b"));
    EXPECT_EQ("ab", StrConcatTextStr("a", "b"));
    EXPECT_EQ("ab", StrConcatStrStr("a", "b"));
    EXPECT_EQ("abc", StrConcat3("a", "b", "c"));
    EXPECT_EQ("abcdefg", StrConcat7("a", "b", "c", "d", "e", "f", "g"));
    EXPECT_EQ("abcdefghi", StrConcat9("a", "b", "c", "d", "e", "f", "g", "h", "i"));

    Str t = "old";
    StrAssignConcatTextStr(t, "x", t);  // the target may be an operand
    EXPECT_EQ("xold", t);
    StrAssignConcatStrStr(t, t, t);
    EXPECT_EQ("xoldxold", t);
    StrAssignConcat3(t, "1", "2", "3");
    EXPECT_EQ("123", t);
    StrAssignConcat15(t, "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o");
    EXPECT_EQ("abcdefghijklmno", t);
}

TEST(StrRuntimeCompare, UnsignedBytesThenTheShorterFirst) {
    struct Case {
        Str a, b;
        int order;  // -1 a sorts first, 0 equal, 1 a sorts after
    };
    const Case cases[] = {
        {"AB", "A", 1},
        {"A", "AB", -1},
        {"\xE9", "z", 1},
        {"", "", 0},
        {"", "A", -1},
        {"abc", "abc", 0},
        {Str("a\0b", 3), Str("a\0c", 3), -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.a + " vs " + c.b);
        EXPECT_EQ(c.order == 0, StrEqual(c.a, c.b) == 1);
        EXPECT_EQ(c.order != 0, StrNotEqual(c.a, c.b) == 1);
        EXPECT_EQ(c.order > 0, StrGreater(c.a, c.b) == 1);
        EXPECT_EQ(c.order < 0, StrLess(c.a, c.b) == 1);
        EXPECT_EQ(c.order >= 0, StrGreaterEq(c.a, c.b) == 1);
        EXPECT_EQ(c.order <= 0, StrLessEq(c.a, c.b) == 1);
    }
    // True is 1, not -1, and the literal forms agree.
    EXPECT_EQ(1, StrEqualText("VI", "VI"));
    EXPECT_EQ(0, StrEqualText("VI", "MC"));
    EXPECT_EQ(1, StrNotEqualText("VI", "MC"));
    EXPECT_EQ(1, StrGreaterText("AB", "A"));
    EXPECT_EQ(1, StrLessText("A", "AB"));
    EXPECT_EQ(1, StrGreaterEqText("A", "A"));
    EXPECT_EQ(1, StrLessEqText("A", "A"));
}

TEST(StrRuntimeSearch, PositionsCountFromOne) {
    EXPECT_EQ(1, StrFind("", ""));
    EXPECT_EQ(1, StrFind("abc", ""));
    EXPECT_EQ(2, StrFind("abcbc", "bc"));
    EXPECT_EQ(0, StrFind("abc", "x"));
    EXPECT_EQ(4, StrFindText("VI MC", "MC"));
    EXPECT_EQ(1, StrFindText("", ""));
    EXPECT_EQ(0, StrFindText("VI", "VIS"));
    EXPECT_EQ(0, StrFindText("VI MC", "mc"));
    EXPECT_EQ(5, StrFindText(Str("a\0b\0cd", 6), "cd"));  // a zero byte inside the text
    EXPECT_EQ(2, StrFindText(Str("\0~x", 3), "~"));
    EXPECT_EQ(7, StrFindInText("VI MC DS AX CB DC", "DS"));
    EXPECT_EQ(0, StrFindInText("VI MC DS", "mc"));
    EXPECT_EQ(10, StrFindInText("VI MC DC DS", "DS"));  // past a first letter that fails
    EXPECT_EQ(0, StrFindInText("VI MC D", "DS"));       // cut at the end
    EXPECT_EQ(0, StrFindInText("VI", "VIS"));
    EXPECT_EQ(1, StrFindInText("VI", ""));
    EXPECT_EQ(1, StrFindInText("", ""));
    EXPECT_EQ(0, StrFindInText("ST", Str("T\0", 2)));  // the literal ends at its zero byte
    EXPECT_EQ(0, StrFindInText("ST", Str("\0", 1)));
    EXPECT_EQ(4, StrFindFrom(3, "abcbc", "bc"));
    EXPECT_EQ(2, StrFindFrom(2, "abcbc", "bc"));
    EXPECT_EQ(0, StrFindFrom(4, "abc", ""));
    EXPECT_EQ(0, StrFindFrom(0, "abc", "a"));
    EXPECT_EQ(3, StrFindFromText(3, "abc", "c"));
    EXPECT_EQ(3, StrFind(Str("a\0b", 3), "b"));
}

TEST(StrRuntimeAssign, SetStatementsKeepTheTargetLength) {
    Str t = "12345";
    StrLSetText(t, "ABCDEFG");
    EXPECT_EQ("ABCDE", t);
    StrLSetText(t, "AB");
    EXPECT_EQ("AB   ", t);
    StrRSetText(t, "AB");
    EXPECT_EQ("   AB", t);
    StrRSetText(t, "ABCDEFG");
    EXPECT_EQ("ABCDE", t);
    Str empty;
    StrRSetText(empty, "AB");
    EXPECT_EQ("", empty);
}

TEST(StrRuntimeAssign, ShortCopiesAreWholeAtEveryLengthAndMoveAsMemmove) {
    for (std::size_t n = 0; n <= 40; ++n) {
        Str text;
        for (std::size_t i = 0; i < n; ++i) text += static_cast<char>('a' + i);
        for (const std::size_t held : {n, n + 3}) {
            Str target(held, '#');
            StrAssign(target, text);
            EXPECT_EQ(text, target) << n << " into " << held;
        }
        // Overlapping moves by one place either way, against memmove.
        for (const int shift : {1, -1}) {
            char moved[44], expected[44];
            for (std::size_t i = 0; i < sizeof moved; ++i)
                moved[i] = expected[i] = static_cast<char>('A' + i);
            char* out = moved + 2 + shift;
            StrMoveBytes(out, moved + 2, n);
            std::memmove(expected + 2 + shift, expected + 2, n);
            EXPECT_EQ(0, std::memcmp(moved, expected, sizeof moved)) << n << " by " << shift;
        }
    }
}

TEST(StrRuntimeAssign, MidAssignLimitsItsCount) {
    struct Case {
        std::int32_t start, count;
        Str s;
        const char* want;
    };
    const Case cases[] = {
        {4, 5, "XYZ", "ABCXY"},  // limited by the target
        {2, 2, "XYZ", "AXYDE"},  // limited by the count
        {2, 9, "X", "AXCDE"},    // limited by s
        {5, 1, "XYZ", "ABCDX"}, {0, 2, "XY", "ABCDE"}, {6, 2, "XY", "ABCDE"},
        {2, 0, "XY", "ABCDE"},  {2, 3, "", "ABCDE"},   {1, -1, "XY", "ABCDE"},
    };
    for (const auto& c : cases) {
        Str t = "ABCDE";
        StrMidAssign(t, c.start, c.count, c.s);
        EXPECT_EQ(c.want, t) << c.start << "," << c.count << "," << c.s;
    }
    Str t = "ABCDE";
    StrMidAssignText(t, 1, 1, "zz");
    EXPECT_EQ("zBCDE", t);
    StrMidAssignTextAll(t, 4, "XYZ");
    EXPECT_EQ("zBCXY", t);
    StrMidAssignTextAll(t, 0, "XYZ");
    EXPECT_EQ("zBCXY", t);
    StrMidAssignAll(t, 2, "12");
    EXPECT_EQ("z12XY", t);
    StrMidAssignAll(t, 2, t);
    EXPECT_EQ("zz12X", t);
}

TEST(StrRuntimeNumbers, FormatsAsTheEnginePrintsThem) {
    const ExtractCase cases[] = {
        {"int 5 has a blank", StrFromInt(5), " 5"},
        {"int 0 has a blank", StrFromInt(0), " 0"},
        {"int -5", StrFromInt(-5), "-5"},
        {"int min", StrFromInt(INT32_MIN), "-2147483648"},
        {"plain 5", StrFromIntPlain(5), "5"},
        {"plain -5", StrFromIntPlain(-5), "-5"},
        {"double rounds", StrFromDouble(1234.6), " 1235"},
        {"double negative", StrFromDouble(-2000), "-2000"},
        {"double is cut to 19 characters", StrFromDouble(1e30), " 100000000000000001"},
        {"hex -1", StrHex(-1), "FFFFFFFF"},
        {"hex 255", StrHex(255), "FF"},
        {"oct 8", StrOct(8), "10"},
        {"oct -1", StrOct(-1), "37777777777"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.want, c.got) << c.what;
}

TEST(StrRuntimeNumbers, ValIntReadsFifteenCharacters) {
    struct Case {
        Str s;
        std::int32_t want;
    };
    const Case cases[] = {
        {"12.50", 12},
        {" -7", -7},
        {"\t+42x", 42},
        {"&H1F", 31},
        {"&h1F", 0},
        {"&Hff", 255},
        {"&H 1f", 31},
        {"&H7FFFFFFF", INT32_MAX},
        {"&H80000000", INT32_MAX},
        {"&HFFFFFFFF", INT32_MAX},
        {"&H-10", -16},
        {"12345678901234567890", INT32_MAX},
        {"-12345678901234567890", INT32_MIN},
        {"2147483647", INT32_MAX},
        {"2147483648", INT32_MAX},
        {"-2147483648", INT32_MIN},
        {"-2147483649", INT32_MIN},
        {"000000000000000123", 0},  // the 123 lies past the 15th character
        {"", 0},
        {"abc", 0},
        {"-", 0},
        {"0x10", 0},
        {"0", 0},
        {"999999999", 999999999},
        {"000000012", 12},
        {"0000000012", 12},
        {"1234567890", 1234567890},
        {"12a", 12},
        {"12 ", 12},
        {"\xff\xff\xff\xff\xff\xff\xff\xff\xff", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(c.want, StrValInt(c.s)) << '"' << c.s << '"';
}

TEST(StrRuntimeChars, CodesAndRepeats) {
    const Str s = "A\xE9";
    EXPECT_EQ(65, StrCharCode(s, 1));
    EXPECT_EQ(0xE9, StrCharCodeAt(s, 2));
    EXPECT_EQ(0, StrCharCode(s, 0));
    EXPECT_EQ(0, StrCharCode(s, 3));
    EXPECT_EQ(-23, StrFirstCharCode("\xE9x"));
    EXPECT_EQ(65, StrFirstCharCode("AB"));
    EXPECT_EQ(0, StrFirstCharCode(""));
    EXPECT_EQ("---", StrRepeatChar(3, "-="));
    EXPECT_EQ(Str(2, '\0'), StrRepeatChar(2, ""));
    EXPECT_EQ("", StrRepeatChar(0, "x"));
    EXPECT_EQ("", StrRepeatChar(-4, "x"));

    char buf[8];
    std::memset(buf, '#', sizeof buf);
    StrCopyN(buf, "abcdef", 3);
    EXPECT_EQ("abc#####", Str(buf, sizeof buf));
    StrCopyN(buf, "xy", 5);
    EXPECT_EQ("xyc#####", Str(buf, sizeof buf));
    StrCopyN(buf, "zzzz", 0);
    EXPECT_EQ("xyc#####", Str(buf, sizeof buf));
}

// The standard CRC-16/XMODEM, bit by bit, as the reference.
std::uint16_t Xmodem(const Str& s) {
    std::uint32_t crc = 0;
    for (unsigned char byte : s)
        for (int bit = 7; bit >= 0; --bit) {
            bool top = ((crc >> 15) & 1) != (((byte >> bit) & 1) != 0);
            crc = (crc << 1) & 0xFFFF;
            if (top) crc ^= 0x1021;
        }
    return static_cast<std::uint16_t>(crc);
}

TEST(StrRuntimeCrc, IsXmodemHighByteFirst) {
    EXPECT_EQ("\x31\xC3", StrCrc16("123456789"));
    EXPECT_EQ(Str(2, '\0'), StrCrc16(""));
    for (const Str& s : {Str("\x80\xFF\xE9\x01"), Str("\xFF"), Str("A\0B", 3)}) {
        Str crc = StrCrc16(s);
        ASSERT_EQ(2u, crc.size());
        std::uint16_t got = static_cast<std::uint16_t>(static_cast<unsigned char>(crc[0]) << 8 |
                                                       static_cast<unsigned char>(crc[1]));
        EXPECT_EQ(Xmodem(s), got);
    }
}

TEST_F(StrRuntime, ArithmeticGivesPlainTexts) {
    struct Case {
        Str got;
        const char* want;
    };
    const Case cases[] = {
        {StrSumInt("1250", "750"), "2000"}, {StrSumInt("", "-300"), "-300"},
        {StrSumInt("0050", "0"), "50"},     {StrMulInt("-12", "3"), "-36"},
        {StrDivInt("7", 2), "3"},           {StrDivInt("-7", 2), "-3"},
        {StrDivInt("7", 0), "0"},           {StrDivInt("2147483647", -1), "-2147483647"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.want, c.got);
    EXPECT_EQ(0, G().RtErrorFlag);
}

TEST_F(StrRuntime, ArithmeticOutsideThirtyTwoBitsSaturatesAndFlags) {
    struct Case {
        const char* what;
        Str (*op)();
        const char* want;
    };
    const Case cases[] = {
        {"sum above", [] { return StrSumInt("2147483647", "1"); }, "2147483647"},
        {"sum below", [] { return StrSumInt("-2147483648", "-1"); }, "-2147483648"},
        {"product above", [] { return StrMulInt("65536", "65536"); }, "2147483647"},
        {"product below", [] { return StrMulInt("-65536", "65536"); }, "-2147483648"},
        {"min times -1", [] { return StrMulInt("-2147483648", "-1"); }, "2147483647"},
        {"min by -1", [] { return StrDivInt("-2147483648", -1); }, "2147483647"},
    };
    for (const auto& c : cases) {
        G().RtErrorFlag = 0;
        EXPECT_EQ(c.want, c.op()) << c.what;
        EXPECT_EQ(kRtErrorOverflow, G().RtErrorFlag) << c.what;
    }
    G().RtErrorFlag = 0;
    EXPECT_EQ("2147483647", StrSumInt("2147483646", "1"));  // the limit itself is no overflow
    EXPECT_EQ("-2147483648", StrMulInt("-1073741824", "2"));
    EXPECT_EQ(0, G().RtErrorFlag);
}

TEST_F(StrRuntime, ValIntPlusStepsNumbersReadFromFilesWithoutOverflow) {
    struct Case {
        const char* text;
        std::int32_t delta, want;
        bool flagged;
    };
    const Case cases[] = {
        {"", 1, 1, false},
        {"999999", 1, 1000000, false},
        {"041", 1, 42, false},
        {"-5", 1, -4, false},
        {"12ab", 1, 13, false},
        {"ab", 1, 1, false},
        {"2147483646", 1, INT_MAX, false},
        {"2147483647", 1, INT_MAX, true},
        {"99999999999999", 1, INT_MAX, true},
        {"-2147483648", -1, INT_MIN, true},
        {"-99999999999999", -1, INT_MIN, true},
        {"0", -1, -1, false},
    };
    for (const Case& c : cases) {
        G().RtErrorFlag = 0;
        EXPECT_EQ(c.want, StrValIntPlus(c.text, c.delta)) << c.text;
        EXPECT_EQ(c.flagged ? kRtErrorOverflow : 0, G().RtErrorFlag) << c.text;
    }
    G().RtErrorFlag = 0;
}

TEST_F(StrRuntime, SumIntoATotalIsTheSumOfTheAddendsText) {
    // Totals of every reading StrValInt makes, kept at the sum's length and at others, and sums
    // that leave 32 bits (the flag as StrSumInt leaves it). The last five hold bytes just outside
    // the digits and bytes with the top bit set.
    const char* totals[] = {
        "",          "0",        "7",          "1250",        "0050",          "-300",
        " 12",       "12 ",      "&H10",       "12ab",        "99999",         "99999999",
        "999999999", "12345678", "2147483647", "-2147483648", "1234567890123", "12:4",
        "1/34",      "9\377",    "\2121",      "1234567\271"};
    const std::int32_t addends[] = {0,   1,          -1,         750,        -1250,     99,       1,
                                    901, 1000000000, 1000000001, 2000000000, INT32_MAX, INT32_MIN};
    for (const char* total : totals) {
        for (const std::int32_t addend : addends) {
            G().RtErrorFlag = 0;
            const Str want = StrSumInt(total, std::to_string(addend));
            const std::int32_t wantFlag = G().RtErrorFlag;
            G().RtErrorFlag = 0;
            Str got = total;
            StrSumIntInto(got, addend);
            EXPECT_EQ(want, got) << total << " + " << addend;
            EXPECT_EQ(wantFlag, G().RtErrorFlag) << total << " + " << addend;
        }
    }
    G().RtErrorFlag = 0;
}

TEST_F(StrRuntime, TimeTextComesFromTheClock) {
    win32::clock::use_manual({2026, 1, 2, 7, 5, 9, 5});
    EXPECT_EQ("07:05:09", RtTimeText());
}

TEST(StrRuntimeShift, ArithmeticShifts) {
    EXPECT_EQ(-1, RtShiftRight(-2, 1));
    EXPECT_EQ(0x12, RtShiftRight(0x1234, 8));
    EXPECT_EQ(0x123400, RtShiftLeft(0x1234, 8));
    EXPECT_EQ(INT32_MIN, RtShiftLeft(1, 31));
    EXPECT_EQ(-4, RtShiftLeft(-1, 2));
}

TEST(StrRuntimeArrays, EraseClearsEveryElement) {
    std::array<Str, 9> strings;
    strings.fill("x");
    ArrayDescriptor d;
    d.upperBound[0] = 8;
    StrArrayErase(strings.data(), d);
    for (const auto& s : strings) EXPECT_EQ("", s);

    std::array<std::int32_t, 13> numbers;
    numbers.fill(7);
    ArrayDescriptor n;
    n.dimensions = 2;
    n.elementSize = 4;
    n.upperBound[0] = 2;
    n.upperBound[1] = 3;  // 3 x 4 elements; the thirteenth lies beyond
    NumArrayErase(numbers.data(), n);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(0, numbers[i]) << i;
    EXPECT_EQ(7, numbers[12]);
}

}  // namespace
}  // namespace zov::testing
