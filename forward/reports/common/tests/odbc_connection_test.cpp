#include "common/odbc_connection.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "forward_db/data_source.h"

namespace {

class Wrapper : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/odbc-wrapper-XXXXXX";
        folder_ = ::mkdtemp(pattern);
        ASSERT_TRUE(forward_db::WriteDataSource(folder_, folder_ + "/tessaro.db"));
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    std::string folder_;
};

TEST_F(Wrapper, TheConnectStringKeepsThePasswordOnlyInTheUtilitysVariant) {
    for (auto variant : {fwd::WrapperVariant::kReports, fwd::WrapperVariant::kUtility}) {
        fwd::CODBCConnection connection(variant);
        EXPECT_EQ("", connection.GetDataSourceName());
        ASSERT_EQ(0, connection.Connect("TessaroDB", "tess", "se;c=ret"));
        EXPECT_EQ("TessaroDB", connection.GetDataSourceName());
        EXPECT_EQ("tess", connection.GetConnectValue("UID"));
        EXPECT_EQ(variant == fwd::WrapperVariant::kUtility ? "se;c=ret" : "",
                  connection.GetConnectValue("PWD"));
        EXPECT_NE(std::vector<std::string>{}, connection.DataSources());
        connection.Disconnect();
        EXPECT_EQ("", connection.GetConnectValue("UID"));
    }
}

TEST_F(Wrapper, FailuresReachTheErrorSinkWithTheDriversTexts) {
    fwd::CODBCConnection connection(fwd::WrapperVariant::kUtility);
    std::vector<std::string> shown;
    connection.SetErrorSink([&](const std::string& text) { shown.push_back(text); });
    EXPECT_EQ(-1, connection.Connect("NoSuchSource", "tess", "secret"));
    connection.ShowConnectionError();
    ASSERT_EQ(1u, shown.size());
    EXPECT_NE(std::string::npos, shown[0].find("not found")) << shown[0];
    EXPECT_EQ(std::string::npos, shown[0].find("secret"));
    EXPECT_EQ(nullptr, connection.NewStatement());

    ASSERT_EQ(0, connection.Connect("TessaroDB", "", ""));
    auto statement = connection.NewStatement();
    EXPECT_EQ(-1, statement->Execute("select * from NOWHERE"));
    statement->ShowError();
    ASSERT_EQ(2u, shown.size());
    EXPECT_NE(std::string::npos, shown[1].find("NOWHERE")) << shown[1];
}

TEST_F(Wrapper, TablesAndColumnsAreFoundByTheCataloguesSpelling) {
    fwd::CODBCConnection connection(fwd::WrapperVariant::kUtility);
    ASSERT_EQ(0, connection.Connect("TessaroDB", "", ""));
    ASSERT_EQ(0, connection.CreateTable("Mixed_Case", "A SQL_VARCHAR(2)"));
    EXPECT_EQ("Mixed_Case", connection.CatalogTableName("MIXED_CASE"));
    EXPECT_FALSE(connection.TableExists("MIXED"));
    EXPECT_TRUE(connection.ColumnExists("mixed_case", "a"));
    EXPECT_FALSE(connection.ColumnExists("mixed_case", "B"));
    EXPECT_EQ(0, connection.AddColumn("Mixed_Case", "B", "SQL_DECIMAL(12,2)"));
    EXPECT_TRUE(connection.ColumnExists("MIXED_CASE", "B"));
    std::vector<std::string> shown;
    connection.SetErrorSink([&](const std::string& text) { shown.push_back(text); });
    EXPECT_EQ(-1, connection.AddColumn("Mixed_Case", "C", "SQL_NOTHING"));
    EXPECT_EQ(1u, shown.size());
}

}  // namespace
