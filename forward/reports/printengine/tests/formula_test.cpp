// Selection formulas over fixed rows: what they select, and the texts they refuse.
#include <gtest/gtest.h>

#include "printengine/selection_formula.h"

namespace {

using printengine::SelectionFormula;
using printengine::Value;

const std::vector<std::string> kFields{"T.CARD", "T.AMOUNT", "T.STORE", "T.NAME"};

std::vector<std::pair<std::string, Value>> Parameters() {
    Value stores;
    stores.text = "[1,2,5]";
    Value on;
    on.kind = Value::kBool;
    on.flag = true;
    Value off = on;
    off.flag = false;
    Value limit;
    limit.kind = Value::kNumber;
    limit.number = 10;
    return {{"Stores", stores}, {"On", on}, {"Off", off}, {"Limit", limit}};
}

bool Selects(const std::string& formula, const std::vector<std::string>& row) {
    SelectionFormula f;
    std::string error;
    EXPECT_TRUE(f.Parse(formula, error)) << formula << ": " << error;
    EXPECT_TRUE(f.Bind(kFields, Parameters(), error)) << formula << ": " << error;
    return f.Selects(row);
}

TEST(SelectionFormula, SelectsRowsByTheFormula) {
    const std::vector<std::string> row{"MC", "12.50", "2", "O\"Hara"};
    struct Case {
        const char* formula;
        bool selected;
    } cases[] = {
        {"", true},
        {"\nand {T.CARD} = \"MC\"", true},
        {"\nand {T.CARD} in [\"AP\",\" OP\"]", false},
        {"and {T.CARD} in [\"VI\",\"MC\"]\nand not ({T.CARD} like [\"A*\"])", true},
        {"{T.CARD} like [\"M?\"]", true},
        {"{T.CARD} like \"m*\"", false},  // case-sensitive
        {"{T.AMOUNT} = 12.5", true},      // numbers compare as numbers
        {"{T.AMOUNT} = \"12.5\"", false}, // texts as texts
        {"{T.AMOUNT} > 9", true},
        {"{T.AMOUNT} > {?Limit}", true},
        {"{T.AMOUNT} <= 12.49", false},
        {"{T.AMOUNT} <> 12.5 or {T.CARD} = \"MC\"", true},
        {"not {T.CARD} = \"MC\" or {T.AMOUNT} < 1", false},
        {"({T.CARD} = \"VI\" or {T.CARD} = \"MC\") and {T.STORE} in {?Stores}", true},
        {"{T.STORE} in {?Stores} and {?Off}", false},
        {"{?On}", true},
        {"{T.NAME} = \"O\"\"Hara\"", true},
        {"{T.NAME} like [\"*\"\"*\"]", true},
        {"{T.STORE} in [3, 4]", false},
        {"AND {T.CARD} = \"MC\" AND NOT {T.STORE} = 5", true},
    };
    for (const auto& c : cases) EXPECT_EQ(c.selected, Selects(c.formula, row)) << c.formula;
}

TEST(SelectionFormula, AnEmptyStoreListSelectsNothing) {
    SelectionFormula f;
    std::string error;
    Value none;
    none.text = "[]";
    ASSERT_TRUE(f.Parse("{T.STORE} in {?Stores}", error));
    ASSERT_TRUE(f.Bind(kFields, {{"Stores", none}}, error));
    EXPECT_FALSE(f.Selects({"MC", "1", "2", "x"}));
}

TEST(SelectionFormula, RefusesMalformedTextsAndUnknownNames) {
    struct Case {
        const char* formula;
        bool parses;
    } cases[] = {
        {"{T.CARD} = \"MC", true && false},
        {"{T.CARD = 1", false},
        {"({T.CARD} = 1", false},
        {"{T.CARD} = ", false},
        {"{T.CARD} in [\"a\" \"b\"]", false},
        {"{T.CARD} in [{T.NAME}]", false},
        {"{T.CARD} = 1 1", false},
        {"{T.CARD} ; 1", false},
        {"{} = 1", false},
        {"{T.MISSING} = 1", true},
        {"{?Missing}", true},
    };
    for (const auto& c : cases) {
        SelectionFormula f;
        std::string error;
        const bool parsed = f.Parse(c.formula, error);
        EXPECT_EQ(c.parses, parsed) << c.formula;
        if (parsed) {
            EXPECT_FALSE(f.Bind(kFields, Parameters(), error)) << c.formula;
            EXPECT_NE(std::string::npos, error.find("unknown")) << error;
        } else {
            EXPECT_FALSE(error.empty());
            EXPECT_FALSE(f.Selects({"MC", "1", "2", "x"}));
        }
    }
}

TEST(SelectionFormula, DeepNestingIsRefusedNotOverflowed) {
    SelectionFormula f;
    std::string error;
    EXPECT_FALSE(f.Parse(std::string(100000, '('), error));
    EXPECT_FALSE(f.Parse(std::string(100000, 'n') , error));
    std::string nots;
    for (int i = 0; i < 10000; ++i) nots += "not ";
    EXPECT_FALSE(f.Parse(nots + "{T.CARD} = 1", error));
}

TEST(LikeMatch, StarsAndQuestionMarks) {
    struct Case {
        const char* text;
        const char* pattern;
        bool match;
    } cases[] = {
        {"", "", true},         {"", "*", true},        {"a", "", false},
        {"abc", "a*", true},    {"abc", "*c", true},    {"abc", "a?c", true},
        {"abc", "a?", false},   {"abcbc", "*bc", true}, {"abcbd", "a*bc", false},
        {"aaab", "*a*b", true}, {"ab", "a**b", true},   {"ABC", "abc", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.match, printengine::LikeMatch(c.text, c.pattern)) << c.text << " " << c.pattern;
}

}  // namespace
