#include "storekeep/add_store.h"

#include <gtest/gtest.h>

#include "fixture.h"
#include "win32/program_folder.h"

namespace {

struct ParseCase {
    const char* text;
    EStatus status;
    const char* dsn;
    const char* uid;
    const char* pwd;
    const char* database;
};

class ConnectionStringTest : public StoreFixture {};

TEST_F(ConnectionStringTest, KeysAreTakenOnlyAsKeysOfTheirPairs) {
    const ParseCase cases[] = {
        {"DSN=myUIDdb;UID=u;PWD=p", kStatusSuccess, "myUIDdb", "u", "p", ""},
        {"UID=u;PWD={a;PWD=b};DSN=d;DATABASE=db", kStatusSuccess, "d", "u", "a;PWD=b", "db"},
        {"DSN=d;UID=;PWD=", kStatusSuccess, "d", "", "", ""},
        {"DSN=d;UID=u", 0x4100E, "d", "u", "", ""},
        {"XDSN=d;UID=u;PWD=p", 0x4100E, "", "", "", ""},
    };
    for (const ParseCase& c : cases) {
        std::string dsn, uid, pwd, database;
        EXPECT_EQ(storekeep::ParseConnectionString(c.text, &dsn, &uid, &pwd, &database), c.status)
            << c.text;
        if (c.status != kStatusSuccess) continue;
        EXPECT_EQ(dsn, c.dsn) << c.text;
        EXPECT_EQ(uid, c.uid) << c.text;
        EXPECT_EQ(pwd, c.pwd) << c.text;
        EXPECT_EQ(database, c.database) << c.text;
    }
    EXPECT_NE(Log().find("PWD not present"), std::string::npos);
    std::string a, b;
    EXPECT_EQ(storekeep::ParseConnectionString(nullptr, &a, &b, &a, nullptr), 0x4100E);
    EXPECT_EQ(storekeep::ParseConnectionString("DSN=d", &a, &b, nullptr, nullptr), 0x4100E);
    EXPECT_NE(Log().find("NULL Password"), std::string::npos);
}

TEST_F(ConnectionStringTest, TheDataSourcePromptCancelledLeavesTheBufferAlone) {
    std::u16string buffer = u"DSN=old;UID=u;PWD=p";
    buffer.resize(64, u'\0');
    storekeep::SetDataSourceDialogRunner([](storekeep::DataSourceDialog& d) {
        EXPECT_EQ(d.dsn, "old");
        return false;
    });
    EXPECT_EQ(PromptDSN(nullptr, buffer.data(), 64), 0x4281D);
    EXPECT_EQ(std::u16string(buffer.c_str()), u"DSN=old;UID=u;PWD=p");
    storekeep::SetDataSourceDialogRunner(nullptr);
    EXPECT_EQ(PromptDSN(nullptr, buffer.data(), 64), 0x4281D);
}

TEST(StoreNameField, TakesLettersInLowerCaseAndDigitsAfterTheFirst) {
    char taken = 0;
    EXPECT_FALSE(storekeep::StoreNameTakes("", '1', taken));
    EXPECT_TRUE(storekeep::StoreNameTakes("a", '1', taken));
    EXPECT_TRUE(storekeep::StoreNameTakes("", 'A', taken));
    EXPECT_EQ(taken, 'a');
    EXPECT_FALSE(storekeep::StoreNameTakes("a", '-', taken));
    EXPECT_FALSE(storekeep::StoreNameTakes("a", ' ', taken));
    EXPECT_TRUE(storekeep::StoreNameTakes("", '\b', taken));
    EXPECT_FALSE(storekeep::StoreNameTakes("abcdefghij", 'k', taken));
}

}  // namespace
