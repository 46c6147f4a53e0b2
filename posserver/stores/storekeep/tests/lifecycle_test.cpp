#include <dlfcn.h>

#include <memory>

#include "com/custom_interface.h"
#include "com/registration.h"
#include "fixture.h"
#include "forward_db/data_source.h"
#include "pgsql/pg_server.h"
#include "storekeep/acquirer_dialogs.h"
#include "storekeep/add_store.h"
#include "win32/program_folder.h"
#include "storekeep/setup_objects.h"
#include "answerer/answerer.h"

namespace {

namespace fs = std::filesystem;
using registry::Hive;

// A temporary installation with both servers registered and the store's data source on SQLite
// or on a private PostgreSQL server; the store manager's calls are listed in a file.
class LifecycleTest : public StoreFixture, public ::testing::WithParamInterface<const char*> {
  protected:
    void SetUp() override {
        StoreFixture::SetUp();
        if (std::string(GetParam()) == "SQLite") {
            forward_db::DataSourceOptions options;
            options.name = "mtil_demo";
            ASSERT_TRUE(forward_db::WriteDataSource(folder_, folder_ + "/stores.db", options));
        } else {
            server_ = std::make_unique<pgsql::PgServer>();
            ASSERT_TRUE(server_->Start("mtil", "secret", "mtil_demo")) << server_->Error();
        }
        ASSERT_EQ(DllRegisterServer(), com::S_OK);
        void* manager = ::dlopen(STOREMGR, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(manager, nullptr) << ::dlerror();
        auto* register_manager = reinterpret_cast<com::HRESULT (*)()>(::dlsym(manager, "DllRegisterServer"));
        ASSERT_EQ(register_manager(), com::S_OK);
        registry::write_string(Hive::LocalMachine, std::string(kProductKey) + "\\ProductInfo",
                               "MerchantServerProgID", "StoreMgr.StoreManager.1");
        registry::write_string(Hive::LocalMachine, std::string(kProductKey) + "\\WebServer", "Realm", "mTIL");
        calls_ = folder_ + "/calls";
        ::setenv("ZOV_STOREMGR_CALLS", calls_.c_str(), 1);
    }
    void TearDown() override {
        storekeep::SetAcquirerDialogRunner(nullptr);
        ::unsetenv("ZOV_STOREMGR_CALLS");
        ::unsetenv("ZOV_STOREMGR_REFUSE");
        server_.reset();
        StoreFixture::TearDown();
    }
    EStatus Add(const char16_t* store, const char* file = "dev.ini") {
        com::Ptr<com::Object> context, mtil;
        EXPECT_EQ(com::CreateInstance("Setupobj.StoreContext.1", context), com::S_OK);
        EXPECT_EQ(com::CreateInstance("Setupobj.mTILContext.1", mtil), com::S_OK);
        auto* c = com::Query<storekeep::IStoreContext>(context);
        c->SetAdministrator(u"alice");
        c->SetStoreType(1);
        c->SetAcquirerFile(com::ToUtf16(main_dir_ + "\\ActivationPack\\IniFiles\\" + file).c_str());
        c->SetDSN(u"mtil_demo");
        c->SetUID(u"mtil");
        c->SetPWD(u"secret");
        c->AddCard(u"VISA");
        com::Ptr<com::Object> manager = storekeep::CreateStoreManager();
        return AddStore(store, manager.get(), nullptr, mtil.get(), context.get(), 0, u"");
    }
    EStatus Stage(const std::vector<std::string>& answers) {
        std::vector<answerer::Answer> parsed;
        for (const std::string& text : answers) {
            std::string error;
            EXPECT_TRUE(answerer::ParseAnswer(text, parsed.emplace_back(), error)) << error;
        }
        answerer::InstallAnswers(parsed);
        return StageStore(u"s1", com::ToUtf16(main_dir_ + "\\ActivationPack\\IniFiles\\firstbank.ini").c_str());
    }
    // The first column of the query's rows, or "error".
    std::string Rows(const std::string& sql) {
        storekeep::CMyDB db;
        if (!db.Connect("mtil_demo", "mtil", "secret")) return "no connection";
        SQLHSTMT statement;
        SQLAllocHandle(SQL_HANDLE_STMT, db.m_hdbc, &statement);
        std::string rows;
        if (!SQL_SUCCEEDED(SQLExecDirect(statement, (SQLCHAR*)sql.c_str(), SQL_NTS))) {
            rows = "error";
        } else {
            char text[256];
            SQLLEN length;
            while (SQL_SUCCEEDED(SQLFetch(statement))) {
                SQLGetData(statement, 1, SQL_C_CHAR, text, sizeof text, &length);
                rows += std::string(length == SQL_NULL_DATA ? "null" : text) + "\n";
            }
        }
        SQLFreeHandle(SQL_HANDLE_STMT, statement);
        return rows;
    }
    std::string Calls() const {
        std::ifstream in(calls_);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::optional<std::string> Value(const std::string& key, const char* name) {
        return registry::read_string(Hive::LocalMachine, StoreKey("s1") + key, name);
    }
    std::unique_ptr<pgsql::PgServer> server_;
    std::string calls_;
};

TEST_P(LifecycleTest, AStoreIsAddedStagedAndRemoved) {
    ASSERT_EQ(Add(u"s1"), kStatusSuccess) << Log();
    EXPECT_EQ(Value("\\API\\MCT", "MerchName"), "s1");
    EXPECT_EQ(Value("\\AdminUsers", ""), "alice");
    const auto pwd = Value("\\API\\DB", "PWD");
    ASSERT_TRUE(pwd);
    EXPECT_TRUE(protect::IsSealedText(*pwd));
    EXPECT_EQ(registry::subkeys(Hive::LocalMachine, StoreKey("s1") + "\\API\\CDT"),
              std::vector<std::string>{"VISA"});
    EXPECT_EQ(Rows("select count(*) from s1_tid"), "0\n");
    EXPECT_EQ(Rows("select nstan from s1_stan_num"), "0\n");
    EXPECT_TRUE(fs::exists(main_dir_ + "/htdocs/termint/s1/pay.html"));
    EXPECT_TRUE(fs::exists(main_dir_ + "/template/termint/s1/Request/sale.tpl"));
    EXPECT_EQ(Calls(), "BeforeCreate s1\nAfterCreate s1\n");

    ASSERT_EQ(Stage({"202:bin=123456,mid=42,tid=002,001"}), kStatusSuccess) << Log();
    int type = 0, mode = 0;
    storekeep::Config().GetStoreType("s1", &type);
    storekeep::Config().GetStoreMode("s1", &mode);
    EXPECT_EQ(type * 10 + mode, 21);
    EXPECT_EQ(Value("\\API\\ADT\\FirstBank", "MerchBIN"), "123456");
    EXPECT_EQ(Value("\\API\\ADT\\FirstBank", "MerchID"), "42");
    EXPECT_FALSE(registry::key_exists(Hive::LocalMachine, StoreKey("s1") + "\\API\\ADT\\LocalTest"));
    EXPECT_EQ(Rows("select sztid from s1_tid order by sztid"), "001\n002\n");
    {
        storekeep::CMyDB db;
        ASSERT_TRUE(db.Connect("mtil_demo", "mtil", "secret"));
        storekeep::CConfig config;
        config.SetDB(&db);
        std::vector<std::string> ids;
        EXPECT_EQ(config.GetTIDs("s1", "FirstBank", ids), 2);
        EXPECT_EQ(config.GetTIDs("s1", "Other", ids), 0);
        EXPECT_EQ(config.GetTIDs("nostore", "FirstBank", ids), kStatusInvalidArgument);
    }

    ASSERT_EQ(RemoveStore(u"s1"), kStatusSuccess) << Log();
    EXPECT_EQ(Rows("select count(*) from s1_tid"), "error");
    EXPECT_FALSE(fs::exists(main_dir_ + "/htdocs/termint/s1"));
    EXPECT_FALSE(fs::exists(main_dir_ + "/template/termint/s1"));
    EXPECT_FALSE(fs::exists(main_dir_ + "/stores/s1"));
    EXPECT_FALSE(registry::key_exists(Hive::LocalMachine, StoreKey("s1")));
    EXPECT_TRUE(Calls().ends_with("BeforeRemove s1\nAfterRemove s1\n"));
    EXPECT_TRUE(boxes_.empty()) << boxes_.front();
    EXPECT_EQ(Log().find("secret"), std::string::npos);
}

TEST_P(LifecycleTest, RefusalsCancelsAndUnreachableDatabasesLeaveWhatTheyMust) {
    // Refused before anything is written, then after the database was set up: the store is
    // undone whole.
    ::setenv("ZOV_STOREMGR_REFUSE", "BeforeCreate", 1);
    EXPECT_EQ(Add(u"s1"), 0x41057);
    EXPECT_EQ(boxes_, std::vector<std::string>{"Couldn't create the mTILContext object"});
    EXPECT_FALSE(registry::key_exists(Hive::LocalMachine, StoreKey("s1")));
    ::setenv("ZOV_STOREMGR_REFUSE", "AfterCreate", 1);
    EXPECT_EQ(Add(u"s1"), 0x41057);
    EXPECT_FALSE(registry::key_exists(Hive::LocalMachine, StoreKey("s1")));
    EXPECT_EQ(Rows("select count(*) from s1_tid"), "error");
    ::unsetenv("ZOV_STOREMGR_REFUSE");

    ASSERT_EQ(Add(u"s1"), kStatusSuccess) << Log();
    // A dialog not answered: nothing changes.
    EXPECT_EQ(Stage({}), storekeep::kStatusCancelled);
    int type = 0;
    storekeep::Config().GetStoreType("s1", &type);
    EXPECT_EQ(type, 1);

    // A removal refused before anything: the database and files stay, the registry goes.
    ::setenv("ZOV_STOREMGR_REFUSE", "BeforeRemove", 1);
    EXPECT_EQ(RemoveStore(u"s1"), 0x41057);
    EXPECT_EQ(Rows("select nstan from s1_stan_num"), "0\n");
    EXPECT_TRUE(fs::exists(main_dir_ + "/htdocs/termint/s1"));
    EXPECT_FALSE(registry::key_exists(Hive::LocalMachine, StoreKey("s1")));
    ::unsetenv("ZOV_STOREMGR_REFUSE");

    // Made anew over what is left, the store's folders are in the way, and reported.
    EXPECT_EQ(Add(u"s1"), 0x4100A);
    EXPECT_NE(Log().find("Unable to create the directory"), std::string::npos);
    ASSERT_TRUE(storekeep::DeleteStoreFiles(main_dir_ + "\\", "s1"));
    ASSERT_EQ(Add(u"s1"), kStatusSuccess) << Log();

    // A database that cannot be reached: 0x41020 and everything stays.
    ASSERT_EQ(storekeep::Config().SetDSNInfo("s1", "nosuch", "mtil", "secret"), kStatusSuccess);
    boxes_.clear();
    EXPECT_EQ(RemoveStore(u"s1"), 0x41020);
    EXPECT_TRUE(registry::key_exists(Hive::LocalMachine, StoreKey("s1")));
    EXPECT_EQ(boxes_.size(), 1u);
    EXPECT_NE(Log().find("Unable to connect to the DSN nosuch"), std::string::npos);
    EXPECT_EQ(Log().find("secret"), std::string::npos);
}

TEST_P(LifecycleTest, NamesThatAreNoStoreNamesAreRefusedBeforeAnythingIsWritten) {
    for (const char16_t* store : {u"1abc", u"a-b", u"s1;drop", u""}) {
        EXPECT_EQ(Add(store), kStatusInvalidArgument);
        EXPECT_EQ(StageStore(store, u"x.ini"), kStatusInvalidArgument);
        EXPECT_EQ(RemoveStore(store), kStatusInvalidArgument);
    }
    EXPECT_FALSE(registry::key_exists(Hive::LocalMachine, storekeep::kStoresKey));
    EXPECT_EQ(Calls(), "");
}

// The Add Store dialog driven as a person would: a name typed, an administrator of the web
// server's users, the data source chosen through "Database...", Configure.
class PromptStoreTest : public LifecycleTest {
  protected:
    void SetUp() override {
        LifecycleTest::SetUp();
        registry::write_string(Hive::LocalMachine, std::string(kProductKey) + "\\WebServer", "CLSID",
                               "{7D2E4F10-5A3B-4C6D-8E9F-0B1C2D3E4F51}");
        registry::write_integer(Hive::LocalMachine, kProductKey, "MCSPresent", 1);
        ::setenv("ZOV_STOREMGR_USERS", "alice&bob&", 1);
        const bool pg = std::string(GetParam()) != "SQLite";
        storekeep::SetDataSourceDialogRunner([pg](storekeep::DataSourceDialog& d) {
            d.dsn = "mtil_demo";
            d.uid = pg ? "mtil" : "u";
            d.pwd = pg ? "secret" : "p";
            return true;
        });
    }
    void TearDown() override {
        storekeep::SetDataSourceDialogRunner(nullptr);
        storekeep::SetAddStoreDialogRunner(nullptr);
        ::unsetenv("ZOV_STOREMGR_USERS");
        LifecycleTest::TearDown();
    }
};

TEST_P(PromptStoreTest, TheDialogTakesItsFieldsAndConfigures) {
    com::Ptr<com::Object> mtil = storekeep::CreateMtilContext();
    storekeep::InitContextFromConfig(mtil.get());
    storekeep::AddStoreDialog dialog(mtil.get(), "", false, nullptr);
    ASSERT_EQ(dialog.Start(), storekeep::AddStoreDialog::kOpen) << Log();
    EXPECT_EQ(dialog.Admins(), (std::vector<std::string>{"alice", "bob"}));
    win32::take_beeps();
    EXPECT_FALSE(dialog.Type('1'));
    EXPECT_EQ(win32::take_beeps().size(), 1u);
    for (char c : std::string("AB")) EXPECT_TRUE(dialog.Type(c));
    EXPECT_EQ(dialog.StoreName(), "ab");
    for (char c : std::string("cdefghij")) dialog.Type(c);
    EXPECT_FALSE(dialog.Type('k'));
    EXPECT_EQ(dialog.StoreName(), "abcdefghij");
    dialog.Paste("s1");
    dialog.SelectAdmin(0);
    EXPECT_EQ(dialog.StoreType(), 2);  // the activation pack holds a production file
    dialog.Press(storekeep::AddStoreDialog::kDevelopment);
    EXPECT_FALSE(dialog.IsEnabled(storekeep::AddStoreDialog::kConfigure));
    dialog.Press(storekeep::AddStoreDialog::kDatabase);
    EXPECT_EQ(dialog.ShownConnection().rfind("DSN=mtil_demo", 0), 0u) << dialog.ShownConnection();
    EXPECT_EQ(dialog.ShownConnection().find("secret"), std::string::npos);
    ASSERT_TRUE(dialog.IsEnabled(storekeep::AddStoreDialog::kConfigure));
    EXPECT_EQ(dialog.Press(storekeep::AddStoreDialog::kConfigure),
              storekeep::AddStoreDialog::kConfigured);
    com::BstrHolder admin;
    com::Query<storekeep::IStoreContext>(dialog.store_context)->GetAdministrator(&admin);
    EXPECT_EQ(admin.utf8(), "alice");

    ::setenv("ZOV_STOREMGR_USERS", "alice&bob", 1);
    storekeep::AddStoreDialog one(mtil.get(), "", false, nullptr);
    one.Start();
    EXPECT_EQ(one.Admins(), std::vector<std::string>{"alice"});
}

TEST_P(PromptStoreTest, CancellingTheSecondAcquirerRemovesTheWholeStore) {
    std::ifstream in(main_dir_ + "/ActivationPack/IniFiles/dev.ini");
    std::string dev((std::istreambuf_iterator<char>(in)), {});
    dev += "\n[@store@\\API\\ADT\\Second]\nMerchBIN=\nMerchID=\n";
    std::ofstream(main_dir_ + "/ActivationPack/IniFiles/dev.ini") << dev;
    std::string error;
    std::vector<answerer::Answer> answers(2);
    ASSERT_TRUE(answerer::ParseAnswer("205:bin=123456,mid=42,tid=001", answers[0], error));
    ASSERT_TRUE(answerer::ParseAnswer("205:cancel", answers[1], error));
    answerer::InstallAnswers(answers);
    storekeep::SetAddStoreDialogRunner([](storekeep::AddStoreDialog& d) {
        d.Paste("s1");
        d.SelectAdmin(1);
        d.Press(storekeep::AddStoreDialog::kDevelopment);
        d.Press(storekeep::AddStoreDialog::kDatabase);
        return int(d.Press(storekeep::AddStoreDialog::kConfigure));
    });
    EXPECT_EQ(PromptStore(u"", nullptr, nullptr, u"", 0), 0x4281D) << Log();
    EXPECT_FALSE(registry::key_exists(Hive::LocalMachine, StoreKey("s1")));
    EXPECT_NE(Calls().find("BeforeRemove s1"), std::string::npos);
    EXPECT_FALSE(fs::exists(main_dir_ + "/htdocs/termint/s1"));
}

TEST_P(PromptStoreTest, ADialogThatClosesItselfMakesNothing) {
    registry::write_string(Hive::LocalMachine, std::string(kProductKey) + "\\WebServer", "CLSID",
                           "{00000000-0000-0000-0000-0000000000AA}");
    EXPECT_EQ(PromptStore(u"", nullptr, nullptr, u"", 0), 0x41057);
    EXPECT_NE(std::find(boxes_.begin(), boxes_.end(), "CoCreate Fails"), boxes_.end());
    EXPECT_NE(Log().find("Could not find users."), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Dbms, PromptStoreTest, ::testing::Values("SQLite"));

INSTANTIATE_TEST_SUITE_P(Dbms, LifecycleTest, ::testing::Values("SQLite", "PostgreSQL"));

}  // namespace
