// YVREPORTS as a user meets it: started without an argument under a virtual display, the login
// typed through xdotool, and the table checks it makes on connecting.
#include "desktop/desktop_program.h"
#include "yvreports_fixture.h"

namespace {

using desktop::Focus;
using desktop::Keys;
using desktop::Type;

class Desktop : public yvreports_test::ReportsTest {
  protected:
    void SetUp() override {
        ReportsTest::SetUp();
        ASSERT_NE(nullptr, std::getenv("DISPLAY"));
    }
    void TearDown() override {
        program_.Stop();
        ReportsTest::TearDown();
    }

    // Starts the program and answers its login.
    void StartAndLogin() {
        ASSERT_TRUE(program_.Start(YVREPORTS_PATH, folder_));
        Login();
    }
    static void Login() {
        Focus("Connect to Database");
        Type("tess");
        Keys("Tab");
        Type("secret");
        Keys("Return");
    }
    bool Await(const std::string& text) { return program_.Await(text); }
    // E&xit, as the Escape key gives it.
    int Quit() {
        Focus("Tessaro Reports");
        Keys("Escape");
        return program_.Exit();
    }
    std::string Tables() {
        sqlite3* db = nullptr;
        sqlite3_open(database_.c_str(), &db);
        std::string names;
        sqlite3_exec(
            db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE '%\\_LIST' ESCAPE '\\' ORDER BY name",
            [](void* out, int, char** values, char**) {
                *static_cast<std::string*>(out) += std::string(values[0]) + " ";
                return 0;
            },
            &names, nullptr);
        sqlite3_close(db);
        return names;
    }

    desktop::Program program_;
};

TEST_F(Desktop, WithoutTheTransactionTablesTheConnectionIsDropped) {
    Exec("DROP TABLE SETTLEMENT");
    StartAndLogin();
    ASSERT_TRUE(Await("The default Tessaro tables were not found on this connection.  Your database connection "
                      "will be dropped."))
        << program_.Said();
    EXPECT_TRUE(Await("[status] Not connected to a database")) << program_.Said();
    EXPECT_EQ(0, Quit()) << program_.Said();
    EXPECT_EQ(std::string::npos, program_.Said().find("Tessaro Reports Tables"));
}

TEST_F(Desktop, BothConfigurationTablesMadeAndAReconnectOffersNothing) {
    Exec("DROP TABLE STORE_LIST; DROP TABLE MERCHANT_LIST");
    StartAndLogin();
    Focus("Tessaro Reports Tables");
    Keys("Return");
    ASSERT_TRUE(Await("Tables created successfully.")) << program_.Said();
    EXPECT_TRUE(Await("[status] Connected to TessaroDB")) << program_.Said();
    EXPECT_EQ("MERCHANT_LIST STORE_LIST ", Tables());

    // Disconnect (its question takes Yes) and connect again with a table missing.
    Exec("DROP TABLE STORE_LIST");
    Focus("Tessaro Reports");
    Keys("alt+n");
    ASSERT_TRUE(Await("[status] Not connected to a database")) << program_.Said();
    Keys("alt+n");
    Login();
    EXPECT_TRUE(Await("[status] Connected to TessaroDB")) << program_.Said();
    EXPECT_FALSE(desktop::Shown("Tessaro Reports Tables"));
    EXPECT_EQ(0, Quit()) << program_.Said();
    EXPECT_EQ("MERCHANT_LIST ", Tables());
}

TEST_F(Desktop, OnlyTheMissingStoreListIsMade) {
    Exec("DROP TABLE STORE_LIST; INSERT INTO MERCHANT_LIST VALUES (1, '000000000001', 'Shop')");
    StartAndLogin();
    Focus("Tessaro Reports Tables");
    Keys("Return");
    ASSERT_TRUE(Await("Tables created successfully.")) << program_.Said();
    EXPECT_TRUE(Await("[status] Connected to TessaroDB")) << program_.Said();
    EXPECT_EQ(0, Quit()) << program_.Said();
    EXPECT_EQ("MERCHANT_LIST STORE_LIST ", Tables());
    EXPECT_EQ("Shop", [this] {
        sqlite3* db = nullptr;
        sqlite3_open(database_.c_str(), &db);
        std::string name;
        sqlite3_exec(db, "SELECT MERCHANT_NAME FROM MERCHANT_LIST", [](void* out, int, char** v, char**) {
            *static_cast<std::string*>(out) = v[0];
            return 0;
        }, &name, nullptr);
        sqlite3_close(db);
        return name;
    }());
}

TEST_F(Desktop, AMerchantTypedIntoTheSettings) {
    StartAndLogin();
    ASSERT_TRUE(Await("[status] Connected to TessaroDB")) << program_.Said();
    Focus("Tessaro Reports");
    Keys("alt+s");
    Focus("Tessaro Reports Settings");
    Keys("Tab space");
    // The letter never reaches the number, which is one digit short then.
    Focus("Merchant Information");
    Type("12345678901x");
    Keys("Return");
    ASSERT_TRUE(Await("Please specify a 12 digit Merchant Number.")) << program_.Said();
    Keys("End");
    Type("2");
    Keys("Return");
    ASSERT_TRUE(Await("Please specify a Merchant Name.")) << program_.Said();
    Type("Shoes");
    Keys("Return");
    ASSERT_TRUE(desktop::AwaitClosed("Merchant Information"));
    Focus("Tessaro Reports Settings");
    Keys("alt+o");
    // The main window shows itself again once the sheet has closed.
    ASSERT_TRUE(Await("[status] Connected to TessaroDB")) << program_.Said();
    EXPECT_EQ(0, Quit()) << program_.Said();
    sqlite3* db = nullptr;
    sqlite3_open(database_.c_str(), &db);
    std::string rows;
    sqlite3_exec(db, "SELECT MERCHANT_NUMBER || '|' || MERCHANT_NAME FROM MERCHANT_LIST",
                 [](void* out, int, char** v, char**) {
                     *static_cast<std::string*>(out) += std::string(v[0]) + "\n";
                     return 0;
                 },
                 &rows, nullptr);
    sqlite3_close(db);
    EXPECT_EQ("123456789012|Shoes\n", rows) << program_.Said();
}

}  // namespace
