#include "message_block.h"

#include <gtest/gtest.h>

namespace sslpay {
namespace {

TEST(SignPairs, HashesTheSortedValuesBetweenTheSecretWithoutWhiteSpace) {
    // MD5 of "secret12xsecret", from Python's hashlib.
    const PairList list = {{"cpi.b", "2 x"}, {"cpi.a", "1"}, {"cpix.a", "no"}, {"cpi", "no"}};
    EXPECT_EQ("SsHIYhnf7k6uajsB7VYHHg==", SignPairs("cpi", "sec ret", list));
    // An empty selection hashes the secret twice.
    EXPECT_EQ(SignPairs("zz", "sec ret", {}), SignPairs("zz", "secret", list));
}

TEST(PairListSelect, TakesThePrefixFollowedByADot) {
    const PairList list = {{"cpi.a", "1"}, {"cpix.a", "2"}, {"cpi", "3"},
                           {"plain", "4"}, {".dot", "5"},   {"mo.x", "6"}};
    const auto names = [](const PairList& l) {
        std::string s;
        for (const Pair& p : l) s += p.name + " ";
        return s;
    };
    EXPECT_EQ("cpi.a ", names(PairListSelect("cpi", list)));
    EXPECT_EQ("cpi plain .dot ", names(PairListSelect("", list)));
    EXPECT_EQ(6u, PairListSelect("*", list).size());
}

TEST(PairListSort, OrdersByNameThenValueAsBytes) {
    PairList list = {{"mo.x", "b"}, {"mo.x", "a"}, {"mo.\xe9", "c"}, {"mo.X", "d"}};
    PairListSort(list);
    EXPECT_EQ("d", list[0].value);  // "X" before "x"
    EXPECT_EQ("a", list[1].value);
    EXPECT_EQ("b", list[2].value);
    EXPECT_EQ("c", list[3].value);  // 0xE9 after ASCII
}

TEST(FormEncoding, EncodesAndDecodesOneText) {
    const struct {
        std::string clear, encoded;
    } cases[] = {
        {"a b&c", "a+b%26c"}, {"\xe9", "%e9"},        {"A-z_0.9*", "A-z_0.9*"},
        {"\x08", "%00"},      {"x=y/z", "x%3dy%2fz"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.encoded, FormEncode(c.clear)) << c.clear;
        EXPECT_EQ(c.clear, FormDecode(c.encoded)) << c.encoded;
    }
    // Stray percent signs: doubled, at the end, or before no hex pair.
    EXPECT_EQ("5%", FormDecode("5%%"));
    EXPECT_EQ("5%", FormDecode("5%"));
    EXPECT_EQ("%zz1", FormDecode("%zz1"));
    EXPECT_EQ("%4", FormDecode("%4"));
}

TEST(FormEncodeList, LeavesOutEmptyNamesAndValues) {
    const PairList list = {{"a", "1"}, {"b", ""}, {"", "2"}, {"c d", "e&f"}};
    EXPECT_EQ("a=1&c+d=e%26f", FormEncodeList(list));
    EXPECT_EQ("", FormEncodeList({}));
}

TEST(FormDecodeList, DecodesEachSegmentBeforeSplittingIt) {
    const PairList got = FormDecodeList("a%3Db=c& \r\n&&x=%00&novalue=&=noname&plain");
    ASSERT_EQ(2u, got.size());
    EXPECT_EQ("a", got[0].name);
    EXPECT_EQ("b=c", got[0].value);
    EXPECT_EQ("\x08", got[1].value);
    EXPECT_EQ("x=%00", FormEncodeList(got).substr(FormEncodeList(got).find('&') + 1));
    EXPECT_TRUE(FormDecodeList("an error page").empty());
    // A zero byte sent as it is reads as "%00" does: no name or value holds one.
    const PairList zero = FormDecodeList(std::string_view("a\0b=c\0", 6));
    ASSERT_EQ(1u, zero.size());
    EXPECT_EQ("a\x08" "b", zero[0].name);
    EXPECT_EQ("c\x08", zero[0].value);
    EXPECT_EQ("a%00b=c%00", FormEncodeList(zero));
}

TEST(CMessageBlock, SignReplacesEveryEarlierSignature) {
    CMessageBlock block;
    std::string text, value;
    EXPECT_EQ(com::S_OK, block.Encode(text));
    EXPECT_EQ("", text);
    block.AddPair("cpi.sign", "old");
    block.AddPair("cpi.a", "1");
    block.AddPair("cpi.sign", "older");
    ASSERT_EQ(com::S_OK, block.Sign("cpi", "s", "cpi.sign"));
    ASSERT_EQ(2u, block.Count());
    ASSERT_EQ(com::S_OK, block.ValueOf("cpi.sign", value));
    // Earlier signatures are under the prefix too, so they are signed before being replaced.
    EXPECT_EQ(SignPairs("cpi", "s", {{"cpi.a", "1"}, {"cpi.sign", "old"}, {"cpi.sign", "older"}}),
              value);
    EXPECT_EQ(com::E_INVALIDARG, block.Remove("nothing"));
    EXPECT_EQ(com::E_FAIL, block.ValueOf("nothing", value));
    std::string name;
    EXPECT_EQ(com::E_FAIL, block.PairAt(2, name, value));
}

}  // namespace
}  // namespace sslpay
