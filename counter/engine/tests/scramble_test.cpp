#include "shared/scramble.h"

#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <cstdio>
#include <string>

namespace zov {
namespace {

bool OnlyUpperHex(const std::string& s) {
    return s.find_first_not_of("0123456789ABCDEF") == std::string::npos;
}

std::string Scramble(std::int32_t& key, const std::string& text) {
    std::string r = "stale";
    StrScrambleHex(r, key, text);
    return r;
}

std::string Unscramble(std::int32_t key, const std::string& text) {
    std::string r = "stale";
    StrUnscrambleHex(r, key, text);
    return r;
}

TEST(Scramble, RoundTripsUnderTheSameStartingKey) {
    const std::string texts[] = {
        "4111111111111111", "0",           "",
        "5454545454545454", "12345678901", std::string("\x01\x80\xFF z,\"", 7)};
    const std::int32_t keys[] = {0, 1, 2, 25, 112, 113, -1, -30, -113, INT32_MAX, INT32_MIN};
    for (std::int32_t start : keys) {
        for (const auto& clear : texts) {
            SCOPED_TRACE("key " + std::to_string(start) + " text " + clear);
            std::int32_t key = start;
            std::string scrambled = Scramble(key, clear);
            EXPECT_EQ(clear.size() * 2, scrambled.size());
            EXPECT_TRUE(OnlyUpperHex(scrambled)) << scrambled;
            EXPECT_EQ(clear, Unscramble(start, scrambled));
        }
    }
}

TEST(Scramble, KeysStayBelowOneByte) {
    static_assert(kScrambleOffset > 0 && kScrambleOffset < kScrambleModulus);
    static_assert(2 * kScrambleModulus - 1 < 256 && kScrambleChain < 256);
    for (std::int32_t key : {INT32_MIN, -1000, -113, -30, -29, -1, 0, 1, 83, 84, 1000, INT32_MAX}) {
        std::int32_t k = ScrambleStartKey(key);
        EXPECT_GE(k, 1) << key;
        EXPECT_LT(k, 2 * kScrambleModulus) << key;
    }
    EXPECT_EQ(kScrambleOffset + kScrambleModulus, ScrambleStartKey(0));
    // The remainder keeps the dividend's sign: -30 + 29 = -1 gives a first key one below M.
    EXPECT_EQ(kScrambleModulus - 1, ScrambleStartKey(-kScrambleOffset - 1));
}

TEST(Scramble, SteppingTheKeyVariable) {
    std::int32_t key = 7;
    std::string first = Scramble(key, "123");
    EXPECT_EQ('3' ^ kScrambleChain, key);  // the last rolling key
    std::string second = Scramble(key, "123");
    EXPECT_NE(first, second);
    EXPECT_EQ("123", Unscramble(7, first));
    EXPECT_EQ("123", Unscramble('3' ^ kScrambleChain, second));

    std::int32_t empty_key = 0;
    EXPECT_EQ("", Scramble(empty_key, ""));
    EXPECT_EQ(ScrambleStartKey(0), empty_key);  // stepped even for an empty text

    std::int32_t fixed = 5;
    std::string clear;
    StrUnscrambleHex(clear, fixed, first);
    EXPECT_EQ(5, fixed);

    std::string same = "31";  // result and text may be one variable
    std::int32_t k = 0;
    StrScrambleHex(same, k, same);
    StrUnscrambleHex(same, 0, same);
    EXPECT_EQ("31", same);
}

TEST(Scramble, FirstCharacterIsTheStartKeyXorTheCode) {
    std::int32_t key = 0;
    const std::int32_t k = ScrambleStartKey(0);
    std::string s = Scramble(key, "AB");
    char expect[8];
    std::snprintf(expect, sizeof expect, "%02X%02X", k ^ 'A', 'A' ^ kScrambleChain ^ 'B');
    EXPECT_EQ(expect, s);
}

TEST(Scramble, PlainTextsPassUnscramblingUnchanged) {
    const std::string plain[] = {"", "\"VI\",\"4111\"", "\"", "4F,31", "ABC,"};
    for (const auto& p : plain) EXPECT_EQ(p, Unscramble(0, p)) << p;
}

TEST(Scramble, UnscramblingReadsLowerCaseDigitsAndDropsAnOddLastOne) {
    std::int32_t key = 3;
    std::string s = Scramble(key, "98765");
    std::string lower = s;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ("98765", Unscramble(3, lower));
    EXPECT_EQ("9876", Unscramble(3, s.substr(0, 9)));
}

}  // namespace
}  // namespace zov
