#include "txdb/rows.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Joined(const fwd::CTableRow& row) {
    std::string text;
    for (std::size_t c = 1; c <= row.ColumnCount(); ++c) text += row.Value(c) + "|";
    return text;
}

TEST(Rows, ExportLinesCarryEveryValueAndParseBack) {
    fwd::CTransactionRow row;
    row.TakeColumnText(1, "05");
    row.TakeColumnText(8, "1998-07-14 16:05:00");
    row.TakeColumnText(16, "12.5");
    row.TakeColumnText(17, "");  // NULL
    row.TakeColumnText(18, "007");
    row.TakeColumnText(27, "O'Hara\r\nline\x1E" "two");
    const std::string line = row.FormatExportLine();
    EXPECT_EQ(49, std::count(line.begin(), line.end(), '\x1E'));
    EXPECT_EQ("5\x1E", line.substr(0, 2));
    EXPECT_NE(std::string::npos, line.find("\x1E" "1250\x1E" "00\x1E" "7\x1E" "0\x1E"));
    EXPECT_NE(std::string::npos, line.find("\x1EO'Hara  line two\x1E"));

    for (const char* end : {"", "\n", "\r\n"}) {
        fwd::CTransactionRow back;
        ASSERT_EQ(1, back.ParseExportLine(line + end)) << end;
        EXPECT_EQ("O'Hara  line two", back.Value(27));
        EXPECT_EQ("1250", back.Value(16));
        EXPECT_EQ("00", back.Value(17));
        EXPECT_EQ(line, back.FormatExportLine());
    }
}

TEST(Rows, ParseRefusesAWrongSeparatorCountAndKeepsTheValues) {
    fwd::CMessageRow row;
    ASSERT_EQ(1, row.ParseExportLine("1\x1E" "1998-07-14 16:05:00\x1E" "E5010\x1Etext\x1Ewhere"));
    const std::string before = Joined(row);
    for (const char* line : {"1\x1E" "2\x1E" "3\x1E" "4", "1\x1E" "2\x1E" "3\x1E" "4\x1E" "5\x1E" "6", ""})
        EXPECT_EQ(0, row.ParseExportLine(line)) << line;
    EXPECT_EQ(before, Joined(row));
    fwd::CTransactionRow transaction;
    EXPECT_EQ(0, transaction.ParseExportLine(std::string(48, '\x1E')));
    EXPECT_EQ(1, transaction.ParseExportLine(std::string(49, '\x1E')));
    EXPECT_EQ("0", transaction.Value(1));
}

TEST(Rows, InsertValuesKeepTheirFormsAndRefuseOthers) {
    fwd::CTransactionRow row;
    row.SetValue(8, "1998-07-14 16:05:00");
    row.SetValue(16, "5");
    std::vector<odbc::Parameter> values;
    ASSERT_TRUE(row.InsertParameters(values));
    ASSERT_EQ(50u, values.size());
    EXPECT_EQ("0", values[0].text);   // TRANSACTION_CODE 0 stays '0'
    EXPECT_EQ("", values[17].text);   // BATCH_ID 0 is ''
    EXPECT_FALSE(values[17].null);
    EXPECT_EQ("0.05", values[15].text);
    EXPECT_EQ(odbc::ParameterType::kNumber, values[15].type);
    EXPECT_TRUE(values[43].null);     // no optional amount
    EXPECT_EQ("1998-07-14 16:05:00", values[7].text);
    EXPECT_EQ("insert into YV_TRANSACTION values ( ?, ?", row.InsertStatement().substr(0, 40));

    const struct {
        std::size_t column;
        const char* value;
    } refused[] = {{8, "1998-07-14"}, {8, "{ts '1'}"}, {16, "1x"}, {17, "12;drop"}};
    for (const auto& r : refused) {
        fwd::CTransactionRow bad = row;
        bad.SetValue(r.column, r.value);
        EXPECT_FALSE(bad.InsertParameters(values)) << r.value;
    }
    fwd::CMessageRow message;
    message.SetValue(1, "1 or 1");
    EXPECT_FALSE(message.InsertParameters(values));
    EXPECT_EQ("'O''Hara'", fwd::QuoteText("O'Hara"));
}

}  // namespace
