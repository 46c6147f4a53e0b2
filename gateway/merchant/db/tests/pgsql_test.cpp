// The kit, the recordsets and the keep-alive on a PostgreSQL server of the test's own.
#include <gtest/gtest.h>

#include <memory>

#include "db/recordsets.h"
#include "pgsql/pg_server.h"

namespace {

std::span<const std::uint8_t> Bytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

constexpr char kConnect[] = "DSN=JltPG;UID=jlt;PWD=jlt-secret";

// One server for the suite: the driver manager keeps what it read of the first one's data source.
class OnPostgres : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        server_ = std::make_unique<pgsql::PgServer>();
        started_ = server_->Start("jlt", "jlt-secret", "JltPG");
    }
    static void TearDownTestSuite() { server_.reset(); }
    void SetUp() override {
        ASSERT_TRUE(started_) << server_->Error();
        ASSERT_TRUE(db_.OpenEx(kConnect, jlt::kOpenOptions));
        db_.ExecuteSQL("DROP TABLE IF EXISTS jlt_order");
    }
    static inline std::unique_ptr<pgsql::PgServer> server_;
    static inline bool started_ = false;
    gwodbc::CDatabase db_;
};

TEST_F(OnPostgres, TheKitInstallsAndStartsAndOrderRowsRoundTrip) {
    setkit::ToolkitAppContext context;
    context.hdbc = db_.m_hdbc;
    std::string error;
    ASSERT_EQ(0, setkit::Install(context, Bytes("4711"), {1000}, &error)) << error;
    setkit::Toolkit* kit = nullptr;
    EXPECT_EQ(setkit::SE_Startup, setkit::Startup(context, Bytes("0000"), kit));
    ASSERT_EQ(0, setkit::Startup(context, Bytes("4711"), kit));
    setkit::SetId id;
    ASSERT_EQ(0, setkit::NewIdentifier(context, kit, id));
    setkit::Shutdown(context, kit);

    db_.ExecuteSQL(
        "CREATE TABLE jlt_order (stOrderID varchar(255), abyLocalID_M bytea, tOrderDesc "
        "varchar(9999), nAmount varchar(255), nCurrency integer, nExponent integer, stMerchantID "
        "varchar(255), stTerminalID varchar(255), stLang varchar(255), snJLTStatus smallint)");
    gwodbc::CByteArray lid;
    jlt::vSetByteArrayFromId(lid, id);
    {
        jlt::COrderJLTSet set(&db_);
        set.SelectNone();
        set.Open();
        set.AddNew();
        set.m_stOrderID = "A17";
        set.m_abyLocalID_M = lid;
        set.m_nCurrency = 840;
        set.m_nExponent = 0;
        set.m_snJLTStatus = 1;
        ASSERT_TRUE(set.Update());
    }
    jlt::COrderJLTSet set(&db_);
    set.SelectByOrderId("A17", {1, 3});
    set.Open();
    ASSERT_EQ(1, set.GetRecordCount());
    EXPECT_EQ(lid, set.m_abyLocalID_M);
    set.Edit();
    set.m_snJLTStatus = 6;
    EXPECT_TRUE(set.Update());
    jlt::COrderJLTSet check(&db_);
    check.SelectByLidM(lid);
    check.Open();
    ASSERT_EQ(1, check.GetRecordCount());
    EXPECT_EQ(6, check.m_snJLTStatus);
    EXPECT_TRUE(check.IsFieldNull(&check.m_nAmount));
}

TEST_F(OnPostgres, TheKeepAliveReopensAConnectionTheServerEnded) {
    EXPECT_TRUE(jlt::bKeepDBConnectionAlive(db_, kConnect));
    server_->Stop();
    ASSERT_TRUE(server_->Restart()) << server_->Error();
    // The server ended the connection while it was idle: the first statement fails, the
    // keep-alive opens it again and the next statement runs.
    EXPECT_TRUE(jlt::bKeepDBConnectionAlive(db_, kConnect));
    EXPECT_NO_THROW(db_.ExecuteSQL("SELECT 1"));
    server_->Stop();
    EXPECT_FALSE(jlt::bKeepDBConnectionAlive(db_, kConnect));
    ASSERT_TRUE(server_->Restart()) << server_->Error();
}

}  // namespace
