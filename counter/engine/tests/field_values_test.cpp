#include "record/field_values.h"

#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "runtime/engine_globals.h"

namespace zov {
namespace {

using FieldValuesTest = testing::EngineTest;

TEST_F(FieldValuesTest, CodeListIndexTakesTheFirstCodePresentInTheOrderWritten) {
    G().FieldCodeList = "ACC|EXP|AMT|TAX|";
    EXPECT_EQ(CodeListIndex("AMT"), 2);
    EXPECT_EQ(CodeListIndex("ACC"), 0);
    EXPECT_EQ(CodeListIndex("TAXAMT"), 3);
    EXPECT_EQ(CodeListIndex("ZZZTAX"), 3);
    EXPECT_EQ(CodeListIndex("ZZZ"), -1);
    EXPECT_EQ(CodeListIndex(""), -1);
    G().FieldCodeList = "ACC|TAX|";
    EXPECT_EQ(CodeListIndex("AMTTAX"), 1);
}

TEST_F(FieldValuesTest, CodeListIndexFollowsEveryChangeOfTheList) {
    auto& g = G();
    g.FieldCodeList = "ACC|EXP|AMT|TAX|";
    EXPECT_EQ(CodeListIndex("TAX"), 3);
    g.FieldCodeList.replace(12, 3, "VAT");  // changed in place, the length kept
    EXPECT_EQ(CodeListIndex("TAX"), -1);
    EXPECT_EQ(CodeListIndex("VAT"), 3);
    g.FieldCodeList += "TAX|ACC|";
    EXPECT_EQ(CodeListIndex("TAXVAT"), 4);
    EXPECT_EQ(CodeListIndex("ACC"), 0);  // the first of two places
    g.FieldCodeList.clear();
    EXPECT_EQ(CodeListIndex("ACC"), -1);
}

TEST_F(FieldValuesTest, CodeListIndexSearchesTheListAsText) {
    struct Case {
        const char* list;
        const char* codes;
        std::int32_t index;
    };
    for (const Case& c : {
             Case{"XXXXXACC|", "ACC", 1},   // off the four-character grid
             Case{"ACC|EXP|", "CC|", 0},    // a code that spans a bar
             Case{"ACC|EXP|", "ZZZEX", 1},  // a last part shorter than three characters
             Case{"ACC|EXP|", "ZZZ|", 0},
             Case{"AC", "ACC", -1},
         }) {
        G().FieldCodeList = c.list;
        EXPECT_EQ(CodeListIndex(c.codes), c.index) << c.list << " " << c.codes;
    }
}

TEST_F(FieldValuesTest, FieldByCodeTrimsDefaultsAndTakesOutTheMerchantSelector) {
    auto& g = G();
    g.FieldCodeList = "ACC|EXP|AMT|NAM|";
    g.FieldValueArray[0] = " \t4111";
    g.FieldValueArray[1] = "   ";
    g.FieldValueArray[2] = "12~0001~34";
    g.FieldValueArray[3] = "A~B~CDEF~G";
    EXPECT_EQ(FieldByCode("ACC", "x"), "4111");
    EXPECT_EQ(FieldByCode("EXP", "2222"), "2222");
    EXPECT_EQ(FieldByCode("ZZZ", "none"), "none");
    EXPECT_EQ(FieldByCode("AMT", ""), "1234");
    // Only the first "~" counts: its partner is not five places on, so nothing is taken out.
    EXPECT_EQ(FieldByCode("NAM", ""), "A~B~CDEF~G");
    EXPECT_EQ(FieldByCode("ZZZ", "~abcd~"), "");
}

TEST_F(FieldValuesTest, TxnFieldFirstCharGivesTheCodeOrZero) {
    G().FieldValueArray[4] = "\xE9t";
    EXPECT_EQ(TxnFieldFirstChar(4), 0xE9);
    EXPECT_EQ(TxnFieldFirstChar(5), 0);
    EXPECT_EQ(TxnFieldFirstChar(27), 0);
}

TEST_F(FieldValuesTest, FormatSettingStoresWithNegativeSelectorsOnlyInRange) {
    auto& g = G();
    g.WorkString = ",,";
    EXPECT_EQ(FormatSetting(-31), "");
    EXPECT_EQ(FormatSetting(31), ",,");
    EXPECT_EQ(g.FormatSettings[31], ",,");
    g.WorkString = "junk";
    for (int n : {0, 36, -36}) EXPECT_EQ(FormatSetting(n), "") << n;
    for (const auto& s : g.FormatSettings) EXPECT_NE(s, "junk");
}

TEST_F(FieldValuesTest, StringStoresReadWhatTheirNegativeSelectorStored) {
    auto& g = G();
    g.WorkString = "five";
    EXPECT_EQ(StrStore5x12(-5, 11), "");
    EXPECT_EQ(StrStore5x12(5, 11), "five");
    EXPECT_EQ(StrStore5x12(4, 11), "");
    EXPECT_EQ(StrStore5x12(6, 0), "");
    EXPECT_EQ(StrStore5x12(-6, 0), "");

    g.WorkString = "a";
    EXPECT_EQ(StrStore3x2A(-1, 2, 1), "");
    EXPECT_EQ(StrStore3x2A(0, 2, 1), "a");
    EXPECT_EQ(StrStore3x2B(0, 2, 1), "");  // a store of its own
    g.WorkString = "b";
    StrStore3x2B(-12, 0, 0);
    EXPECT_EQ(StrStore3x2B(11, 0, 0), "b");
    EXPECT_EQ(StrStore3x2A(-1, 3, 0), "");
    EXPECT_EQ(StrStore3x2A(0, 0, 2), "");
}

TEST_F(FieldValuesTest, IntegerStores) {
    auto& g = G();
    g.WorkString = "42";
    EXPECT_EQ(IntStore3x4(-1, 2, 1), 0);
    EXPECT_EQ(IntStore3x4(0, 2, 1), 42);
    EXPECT_EQ(IntStore3x4(0, 2, 0), 0);
    g.WorkString = "-7";
    IntStore3x4(-12, 0, 0);
    EXPECT_EQ(IntStore3x4(11, 0, 0), -7);

    EXPECT_EQ(IntTable100x2(-5, 99, 1), 0);
    EXPECT_EQ(IntTable100x2(1, 99, 1), 5);
    EXPECT_EQ(IntTable100x2(0, 99, 1), 0);  // a value of 0 stores 0
    EXPECT_EQ(IntTable100x2(1, 99, 1), 0);
    EXPECT_EQ(IntTable100x2(-9, 100, 0), 0);
    EXPECT_EQ(IntTable100x2(1, 100, 0), 0);
}

TEST_F(FieldValuesTest, PairedListsAppendReadAndEmpty) {
    auto& g = G();
    std::int32_t row = 3;
    g.WorkString = "AB|";
    g.StoreValueText = "one|";
    EXPECT_EQ(StrStore2x2x13(-1, row, 1), "");
    g.WorkString = "CD|";
    g.StoreValueText = "two|";
    StrStore2x2x13(-1, row, 1);
    EXPECT_EQ(StrStore2x2x13(1, row, 1), "AB|CD|");
    EXPECT_EQ(StrStore2x2x13(2, row, 1), "one|two|");
    EXPECT_EQ(StrStore2x2x13(1, row, 0), "");
    EXPECT_EQ(StrStore2x2x13(1, row, 2), "");
    StrStore2x2x13(-1, row, 2);  // no such pair: nothing stored anywhere
    EXPECT_EQ(StrStore2x2x13(1, row, 0), "");

    EXPECT_EQ(StrStore2x2x13(0, row, 0), "");
    EXPECT_EQ(row, 13);
    row = 3;
    EXPECT_EQ(StrStore2x2x13(1, row, 1), "");
    EXPECT_EQ(StrStore2x2x13(2, row, 1), "");
}

TEST_F(FieldValuesTest, CodeValueLookupFindsTheValueAtTheCodesPlace) {
    auto& g = G();
    auto put = [&](std::int32_t pair, std::int32_t row, const char* keys, const char* values) {
        g.WorkString = keys;
        g.StoreValueText = values;
        StrStore2x2x13(-1, row, pair);
    };
    put(0, 2, "AB|CD|EF|", "one|two|three|");
    put(0, 4, "GH|", "four|");
    put(0, 12, "AB|XY|", "common|last|");
    put(0, 5, "CD|", "five|");
    put(0, 3, "ABC|AB|", "first|second|");

    struct Case {
        const char* code;
        std::int32_t row;
        const char* value;
    } cases[] = {
        {"CD", 2, "two"},    {"AB", 2, "one"},
        {"EF", 2, "three"},  {"XY", 2, "last"},  // not in the row: the common row
        {"ZZ", 2, "XX"},                         // nowhere
        {"GH", 7, "four"},                       // an empty row falls back to row 4
        {"CD", 5, "XX"},                         // rows 5 and 6 always look in the common row
        {"AB", 6, "common"},
        {"AB", 3, "second"},  // the code with its bar, not the first code it begins
        {"C", 3, "second"},   // a code found inside another, as a search for it and its bar
        {"", 3, "second"},
    };
    for (const auto& c : cases) {
        g.WorkString = c.code;
        EXPECT_EQ(CodeValueLookup(c.row, 0), c.value) << c.code << " row " << c.row;
    }
    // A value list shorter than the key list leaves its last item standing.
    put(1, 0, "AB|CD|EF|", "one|");
    g.WorkString = "EF";
    EXPECT_EQ(CodeValueLookup(0, 1), "one");
    put(1, 1, "AB|", "");
    g.WorkString = "AB";
    EXPECT_EQ(CodeValueLookup(1, 1), "XX");
}

}  // namespace
}  // namespace zov
