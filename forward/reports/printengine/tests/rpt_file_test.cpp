// Report files: what a file holds once read, and the files refused with their line.
#include <gtest/gtest.h>

#include "printengine/rpt_file.h"

namespace {

using printengine::ParseReport;
using printengine::ReportSpec;

TEST(ReportFile, ReadsSectionsAndContinuedValues) {
    const char* text =
        "# a comment\n"
        "[report] Transaction\n"
        "parameter = ReportStartDate string\n"
        "parameter = DisplayDetailedReport boolean\n"
        "parameter = AlternatingColorRed number\n"
        "\n"
        "[subreport TransactionDetail] Transactions\n"
        "sql = SELECT A, B\n"
        "\tFROM T WHERE A = 1\n"
        "  ORDER BY B\n"
        "fields = T.A, T.B\n"
        "selection = {T.A} in {?StoreArray}\n"
        "sort = T.B descending\n"
        "column = T.A | Account | 20 | mask\n"
        "column = T.B | Amount | 9\n"
        "hidden-by = DisplayDetailedReport\r\n";
    ReportSpec r;
    std::string error;
    ASSERT_TRUE(ParseReport(text, r, error)) << error;
    EXPECT_EQ("Transaction", r.main.title);
    ASSERT_EQ(3u, r.main.parameters.size());
    EXPECT_EQ(printengine::ParameterType::kBoolean, r.main.parameters[1].type);
    EXPECT_EQ(printengine::ParameterType::kNumber, r.main.parameters[2].type);
    ASSERT_EQ(1u, r.subreports.size());
    const auto& s = r.subreports[0];
    EXPECT_EQ("TransactionDetail", s.name);
    EXPECT_EQ("Transactions", s.title);
    EXPECT_EQ("SELECT A, B\nFROM T WHERE A = 1\nORDER BY B", s.sql);
    EXPECT_EQ((std::vector<std::string>{"T.A", "T.B"}), s.fields);
    ASSERT_EQ(1u, s.sorts.size());
    EXPECT_FALSE(s.sorts[0].ascending);
    ASSERT_EQ(2u, s.columns.size());
    EXPECT_TRUE(s.columns[0].mask);
    EXPECT_EQ(9, s.columns[1].width);
    EXPECT_EQ("DisplayDetailedReport", s.hidden_by);
}

TEST(ReportFile, RefusesMalformedFilesNamingTheLine) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"", "no [report]"},
        {"sql = x\n", "line 1: a key before"},
        {"[report]\n[report]\n", "line 2: a second main report"},
        {"[report]\nsql = SELECT 1\n", "a query without fields"},
        {"[report]\ncolor = red\n", "line 2: unknown key"},
        {"[report]\ncolumn = T.A | x\n", "line 2: a column is"},
        {"[report]\ncolumn = T.A | x | 0\n", "width is 1 to 200"},
        {"[report]\ncolumn = T.A | x | 9 | bold\n", "unknown column option"},
        {"[report]\nsort = T.A upwards\n", "a sort is"},
        {"[report]\nparameter = P date\n", "unknown parameter type"},
        {"[report]\nparameter = P string\nparameter = P number\n", "named twice"},
        {"[report]\n[subreport A]\n[subreport A]\n", "line 3: a subreport named twice"},
        {"[report]\n[other]\n", "unknown section"},
        {"[report\n", "without ]"},
        {"[report]\n  continued\n", "a continuation without a key"},
        {"[report]\njust words\n", "a line without ="},
    };
    for (const auto& c : cases) {
        ReportSpec r;
        std::string error;
        EXPECT_FALSE(ParseReport(c.text, r, error)) << c.text;
        EXPECT_NE(std::string::npos, error.find(c.error)) << c.text << " gave " << error;
    }
}

}  // namespace
