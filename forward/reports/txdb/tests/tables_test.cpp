#include "txdb/tables.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/odbc_connection.h"
#include "forward_db/data_source.h"

namespace {

class SqliteTables : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/txdb-tables-XXXXXX";
        folder_ = ::mkdtemp(pattern);
        ASSERT_TRUE(forward_db::WriteDataSource(folder_, folder_ + "/tessaro.db"));
        connection_.SetErrorSink([this](const std::string& text) { errors_.push_back(text); });
        ASSERT_EQ(0, connection_.Connect("TessaroDB", "tess", "secret"));
    }
    void TearDown() override {
        connection_.Disconnect();
        std::filesystem::remove_all(folder_);
    }
    std::vector<std::string> Column(const std::string& sql) {
        std::vector<std::string> values;
        auto statement = connection_.NewStatement();
        EXPECT_EQ(0, statement->Execute(sql)) << sql;
        std::string text;
        while (statement->Fetch() == 0) {
            statement->GetColumnText(1, text);
            values.push_back(text);
        }
        return values;
    }

    std::string folder_;
    fwd::CODBCConnection connection_{fwd::WrapperVariant::kUtility};
    std::vector<std::string> errors_;
};

TEST_F(SqliteTables, CreateMakesFourTablesInColumnOrderWithTheStatusRow) {
    ASSERT_TRUE(fwd::CreateTessaroTables(connection_)) << (errors_.empty() ? "" : errors_[0]);
    std::string text;
    ASSERT_EQ(0, connection_.BuildCreateTable("YV_TRANSACTION", fwd::TransactionColumns(), text));
    EXPECT_NE(std::string::npos,
              text.find("PURCHASE_AMOUNT double,TOTAL_PURCHASE_AMOUNT double,BATCH_ID varchar(4)"));
    EXPECT_NE(std::string::npos, text.find("TRANSACTION_DATE_TIME timestamp,"));
    ASSERT_EQ(0, connection_.BuildCreateTable("DB_STATUS", fwd::kStatusColumns, text));
    EXPECT_EQ("CREATE TABLE DB_STATUS (TOTAL_TRANSACTIONS double,OLDEST_TRANSACTION double)", text);

    const auto names = Column("select name from pragma_table_info('YV_TRANSACTION')");
    ASSERT_EQ(50u, names.size());
    EXPECT_EQ("TRANSACTION_CODE", names.front());
    EXPECT_EQ("BAD_DATA_FIELD", names[40]);
    EXPECT_EQ("CARD_HOLDER_ID_CODE", names[41]);
    EXPECT_EQ("SOURCE_IP_ADDRESS", names.back());
    EXPECT_EQ(2u, Column("select name from pragma_table_info('DB_STATUS')").size());
    EXPECT_EQ((std::vector<std::string>{"1"}),
              Column("select count(*) from DB_STATUS where TOTAL_TRANSACTIONS = 0 and "
                     "OLDEST_TRANSACTION = 0"));
    EXPECT_EQ((std::vector<std::string>{"I_BATCHGROUP_TRANSACTION", "I_SEQNUMBER_TRANSACTION",
                                        "I_SETTLEMENT"}),
              Column("select name from sqlite_master where type = 'index' order by name"));
    EXPECT_TRUE(errors_.empty());

    // A second time every table and index is refused, and the row goes in again.
    EXPECT_FALSE(fwd::CreateTessaroTables(connection_));
    EXPECT_EQ(7u, errors_.size());
}

TEST_F(SqliteTables, TranslationFollowsTheVariantAndTheDataSourcesNames) {
    const struct {
        fwd::WrapperVariant variant;
        const char* columns;
        const char* text;
        int result;
    } cases[] = {
        {fwd::WrapperVariant::kUtility, "A SQL_DOUBLE(8): B SQL_SMALLINT::C SQL_DATE",
         "A double,B smallint,C date", 0},
        {fwd::WrapperVariant::kReports, "A SQL_DOUBLE(8), B SQL_VARCHAR(4)[NOTNULL]",
         "A double(8),B varchar(4) NOT NULL", 0},
        {fwd::WrapperVariant::kUtility, "A SQL_VARCHAR(4):B SQL_WHATEVER", "", -1},
    };
    for (const auto& c : cases) {
        fwd::CODBCConnection connection(c.variant);
        ASSERT_EQ(0, connection.Connect("TessaroDB", "", ""));
        std::string text;
        EXPECT_EQ(c.result, connection.TranslateColumnList(c.columns, text)) << c.columns;
        EXPECT_EQ(c.text, text) << c.columns;
    }
}

TEST(TextForms, RangeConditionsLeaveOutEmptyBoundsAndRefuseOtherText) {
    const struct {
        const char* start;
        const char* end;
        const char* condition;
    } cases[] = {
        {"", "", ""},
        {"1998-07-01 12:00:00", "",
         "DATE_TIME >= {ts '1998-07-01 12:00:00'} "},
        {"", "1998-07-02 00:00:00.5", "DATE_TIME <= {ts '1998-07-02 00:00:00.5'} "},
        {"1998-07-01 12:00:00", "1998-07-02 00:00:00",
         "DATE_TIME >= {ts '1998-07-01 12:00:00'} and DATE_TIME <= {ts '1998-07-02 00:00:00'} "},
        {"1998-07-01 12:00:00' or '1'='1", "", "1 = 0 "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.condition, fwd::DateRangeCondition("DATE_TIME", c.start, c.end)) << c.start;
    EXPECT_EQ("1998-07-14 16:05:00", fwd::TimestampText(1998, 7, 14, 16, 5, 0));
}

}  // namespace
