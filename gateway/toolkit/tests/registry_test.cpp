#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "forward_db/data_source.h"
#include "jw_registry.h"
#include "protect/protect.h"

namespace {

namespace fs = std::filesystem;
using registry::Hive;

class RegistryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        base_ = fs::temp_directory_path() /
                ("jwregistry-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(base_);
        fs::create_directories(base_);
        registry::set_root((base_ / "registry").string());
        protect::set_key_file((base_ / "machine.key").string());
        ::setenv("ZOV_EVENTLOG_FILE", (base_ / "events").c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("ZOV_EVENTLOG_FILE");
        protect::set_key_file("");
        registry::set_root("");
        fs::remove_all(base_);
    }
    fs::path base_;
};

TEST_F(RegistryTest, TypedValuesDefaultsAndExpansion) {
    const std::string key = "SOFTWARE\\Vostrane\\JwRegistryTest";
    JwRegistry reg;
    ASSERT_TRUE(reg.Connect(Hive::LocalMachine));
    EXPECT_FALSE(reg.Open(key));
    ASSERT_TRUE(registry::create_key(Hive::LocalMachine, key, ""));
    ASSERT_TRUE(reg.Open(key));

    DWORD number = 0;
    EXPECT_FALSE(reg.GetValue("Timeout", number));
    ASSERT_TRUE(reg.GetValue("Timeout", number, 30));
    EXPECT_EQ(number, 30u);
    EXPECT_EQ(registry::read_integer(Hive::LocalMachine, key, "Timeout"), 30);
    ASSERT_TRUE(reg.SetValue("Timeout", DWORD(45)));
    EXPECT_TRUE(reg.GetValue("Timeout", number, 30));
    EXPECT_EQ(number, 45u);

    bool flag = false;
    ASSERT_TRUE(reg.GetBooleanValue("Trace", flag, true));
    EXPECT_TRUE(flag);
    ASSERT_TRUE(registry::write_integer(Hive::LocalMachine, key, "Trace", 7));
    ASSERT_TRUE(reg.GetBooleanValue("Trace", flag));
    EXPECT_TRUE(flag);
    ASSERT_TRUE(reg.SetBooleanValue("Trace", false));
    ASSERT_TRUE(reg.GetBooleanValue("Trace", flag));
    EXPECT_FALSE(flag);

    std::string text;
    ASSERT_TRUE(reg.GetValue("Folder", text, std::string("%ZovJwRoot%\\logs")));
    EXPECT_EQ(text, "%ZovJwRoot%\\logs");
    ::setenv("ZovJwRoot", "/srv/gateway", 1);
    JwRegistry expanding(true);
    ASSERT_TRUE(expanding.Connect(Hive::LocalMachine));
    ASSERT_TRUE(expanding.Open(key));
    ASSERT_TRUE(expanding.GetValue("Folder", text));
    EXPECT_EQ(text, "/srv/gateway\\logs");
    ASSERT_TRUE(reg.GetValue("Folder", text));
    EXPECT_EQ(text, "%ZovJwRoot%\\logs");
    ::unsetenv("ZovJwRoot");

    // A value that cannot be written leaves the default unused.
    registry::set_refused_keys(Hive::LocalMachine, {key});
    EXPECT_FALSE(reg.GetValue("Other", number, 5));
    registry::set_refused_keys(Hive::LocalMachine, {});
}

TEST_F(RegistryTest, TheConnectStringTakesTheValuesThatAreSet) {
    const std::string key = "SOFTWARE\\Vostrane\\DATABASE";
    const std::optional<std::string> none;
    const struct {
        std::optional<std::string> uid, pwd, dsn;
        bool built;
        const char* connect;  // of bGetODBCString
    } cases[] = {
        {"", "pw", "src", true, "ODBC;;PWD=pw;DSN=src"},
        {"gw", "pw", "src", true, "ODBC;UID=gw;PWD=pw;DSN=src"},
        {none, "pw", "src", true, "ODBC;;DSN=src"},
        {"gw", none, "src", true, "ODBC;UID=gw;DSN=src"},
        {"gw", "p;DSN=x", "src", true, "ODBC;UID=gw;PWD={p;DSN=x};DSN=src"},
        {"gw", "pw", none, false, "ODBC;"},
    };
    for (const auto& c : cases) {
        for (const char* name : {"UID", "PWD", "DSN"})
            registry::delete_value(Hive::LocalMachine, key, name);
        if (c.uid) registry::write_string(Hive::LocalMachine, key, "UID", *c.uid);
        if (c.pwd) registry::write_string(Hive::LocalMachine, key, "PWD", *c.pwd);
        if (c.dsn) registry::write_string(Hive::LocalMachine, key, "DSN", *c.dsn);
        JwDatabaseUser user;
        ASSERT_TRUE(user.bInitialise());
        std::string connect;
        EXPECT_EQ(user.bGetODBCString(connect), c.built) << c.connect;
        EXPECT_EQ(connect, c.connect);
        std::string rest;
        EXPECT_EQ(user.bGetODBCStringEx(rest), c.built);
        EXPECT_EQ("ODBC;" + rest, connect);
    }
}

TEST_F(RegistryTest, ThePasswordIsStoredProtected) {
    const std::string key = "SOFTWARE\\Gw\\DATABASE";
    EXPECT_FALSE(JwDatabaseUser("SOFTWARE\\Gw").bInitialise());  // no key yet
    registry::write_string(Hive::LocalMachine, key, "UID", "gw");
    registry::write_string(Hive::LocalMachine, key, "DSN", "src");
    JwDatabaseUser user("SOFTWARE\\Gw", "gwdb");
    EXPECT_EQ(user.KeyPath(), key);
    ASSERT_TRUE(user.bInitialise());
    ASSERT_TRUE(user.bSetPassword("s3cret"));
    const auto stored = registry::read_string(Hive::LocalMachine, key, "PWD");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->find("s3cret"), std::string::npos);
    std::string connect;
    ASSERT_TRUE(user.bGetODBCString(connect));
    EXPECT_EQ(connect, "ODBC;UID=gw;PWD=s3cret;DSN=src");

    // Sealed under another machine's key: refused, not passed on as the password.
    protect::set_key_file((base_ / "other.key").string());
    EXPECT_FALSE(user.bGetODBCString(connect));
    EXPECT_EQ(connect, "ODBC;");
}

TEST_F(RegistryTest, AStatementGivesItsFirstValue) {
    forward_db::DataSourceOptions options;
    options.name = "JwExecTest";
    ASSERT_TRUE(forward_db::WriteDataSource(base_.string(), (base_ / "exec.db").string(), options));
    gwodbc::CDatabase db;
    ASSERT_TRUE(db.OpenEx("ODBC;DSN=JwExecTest"));
    JwExecSP exec(&db);
    exec.vExecuteSP("CREATE TABLE counters (name varchar(20), n integer)");
    exec.vExecuteSP("INSERT INTO counters VALUES ('batch', 17)");

    long stored = -1;
    EXPECT_EQ(exec.lExecuteSP("SELECT n FROM counters WHERE name = 'batch'", &stored), 17);
    EXPECT_EQ(stored, 17);
    EXPECT_EQ(exec.lExecuteSP("SELECT n FROM counters WHERE name = 'none'", &stored), 0);
    EXPECT_EQ(stored, 0);
    EXPECT_EQ(exec.lExecuteSP("SELECT n + 1 FROM counters"), 18);

    std::string text = "old";
    EXPECT_TRUE(exec.bExecuteSP("SELECT name FROM counters", text));
    EXPECT_EQ(text, "batch");
    EXPECT_FALSE(exec.bExecuteSP("SELECT name FROM counters WHERE n = 0", text));
    EXPECT_EQ(text, "");
    EXPECT_TRUE(exec.bExecuteSP("SELECT '" + std::string(300, 'x') + "'", text));
    EXPECT_EQ(text, std::string(255, 'x'));

    EXPECT_THROW(exec.lExecuteSP("SELECT n FROM missing"), gwodbc::CDBException);
    EXPECT_THROW(exec.vExecuteSP("DROP TABLE missing"), gwodbc::CDBException);
    db.Close();
}

}  // namespace
