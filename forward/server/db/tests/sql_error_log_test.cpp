#include "db/sql_error_log.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

using fwd::SqlValue;

TEST(SqlErrorLog, TheStatementShowsItsValuesButNoCardData) {
    const std::string shown =
        fwd::ShownStatement("insert into T values (?, ?, ?, ?, ?, '?', ?, ?)",
                            {SqlValue::Text("O'Neil"), SqlValue::Number("12.34"), SqlValue::Null(),
                             SqlValue::Account("4111111111111111"), SqlValue::Hidden("1228"),
                             SqlValue::Account("123"), SqlValue::Timestamp("2005-12-31 23:59:59")});
    EXPECT_EQ(
        "insert into T values ('O''Neil', 12.34, NULL, '1111', '(hidden)', '?', '123', "
        "{ts '2005-12-31 23:59:59'})",
        shown);
    EXPECT_EQ(std::string::npos, shown.find("1228"));
    EXPECT_EQ("select ? from T", fwd::ShownStatement("select ? from T", {}));
}

TEST(SqlErrorLog, EntriesAreAppendedToAnOwnerOnlyFile) {
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "tessaro-log-XXXXXX").string();
    ASSERT_NE(nullptr, mkdtemp(pattern.data()));
    const std::string path = pattern + "/tessaro.log";
    const win32::clock::LocalDateTime now{2005, 12, 31, 23, 59, 58, 6};
    const std::string entry =
        fwd::SqlErrorEntry(now, "42S02", "no such table: T", "select * from T");
    EXPECT_EQ(
        "\n\n12/31/05 23:59:58: Error during SQL Operation:\n42S02, no such table: T\n"
        "select * from T",
        entry);
    ASSERT_TRUE(fwd::AppendSqlErrorLog(path, entry));
    ASSERT_TRUE(fwd::AppendSqlErrorLog(
        path, fwd::SqlErrorEntry(now, "     ", "Not Connected to Database", "x")));
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(entry +
                  "\n\n12/31/05 23:59:58: Error during SQL Operation:\n     , Not Connected to "
                  "Database\nx",
              text);
    struct stat st;
    ASSERT_EQ(0, ::stat(path.c_str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 0777u);
    EXPECT_FALSE(fwd::AppendSqlErrorLog(pattern + "/missing/tessaro.log", entry));
    fs::remove_all(pattern);
}

}  // namespace
