#include "common/posport_map.h"

#include <gtest/gtest.h>

namespace {

std::string Pairs(const fwd::CPosportMapList& list) {
    std::string out;
    std::int32_t store = 0;
    std::string index;
    for (std::size_t n = 0; list.GetEntry(n, store, index); ++n)
        out += "(" + std::to_string(store) + "," + index + ")";
    return out;
}

TEST(PosportMap, ParsesUntilAPieceWithoutADash) {
    const struct {
        const char* text;
        bool whole;
        const char* pairs;
        const char* formatted;
    } cases[] = {
        {"0-000/", true, "(0,000)", "0-000/"},
        {"0-000/1-001/2-002/", true, "(0,000)(1,001)(2,002)", "0-000/1-001/2-002/"},
        {"3-007\\12-1", true, "(3,007)(12,1)", "3-007/12-1/"},
        {"", true, "", ""},
        {"0-000/1", false, "(0,000)", "0-000/"},
        {"0-000/x/2-002/", false, "(0,000)", "0-000/"},
        {"0-000//1-001/", false, "(0,000)", "0-000/"},
        {"x7-a-b/", true, "(0,a-b)", "0-a-b/"},
        {"-5-/", true, "(0,5-)", "0-5-/"},
        {"3000000000-9/", true, "(2147483647,9)", "2147483647-9/"},
    };
    for (const auto& c : cases) {
        fwd::CPosportMapList list;
        list.AddEntry(9, "999");  // replaced by the parse
        EXPECT_EQ(c.whole, list.Parse(c.text)) << c.text;
        EXPECT_EQ(c.pairs, Pairs(list)) << c.text;
        EXPECT_EQ(c.formatted, list.Format()) << c.text;
    }
}

TEST(PosportMap, EntriesFormatInListOrder) {
    fwd::CPosportMapList list;
    list.AddEntry(2, "002");
    list.AddEntryFromText("-1", "x");
    list.AddEntryFromText("12abc", "012");
    EXPECT_EQ("2-002/-1-x/12-012/", list.Format());
    EXPECT_EQ(3u, list.GetCount());
    list.RemoveAllEntries();
    EXPECT_EQ("", list.Format());
}

}  // namespace
