#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "db/recordsets.h"
#include "db/tests/service_database.h"
#include "win32/clock.h"

namespace {

using gwodbc::CByteArray;
using gwodbc::CDatabase;

CByteArray Lid(std::uint8_t first) {
    CByteArray lid(20, 0x5A);
    lid[0] = first;
    return lid;
}

std::span<const std::uint8_t> Bytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The service's tables on SQLite and on PostgreSQL.
class MerchantDb : public ::testing::TestWithParam<jlt_test::Driver> {
  protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "jltdb-XXXXXX").string();
        ASSERT_NE(nullptr, ::mkdtemp(pattern.data()));
        folder_ = pattern;
        std::string error;
        connect_ = jlt_test::OpenServiceDatabase(GetParam(), folder_, db_, error);
        ASSERT_FALSE(connect_.empty()) << error;
    }
    void TearDown() override {
        db_.Close();
        std::filesystem::remove_all(folder_);
    }

    void AddOrder(const std::string& order_id, const CByteArray& lid, short status) {
        jlt::COrderJLTSet set(&db_);
        set.SelectNone();
        set.Open();
        set.AddNew();
        set.m_stOrderID = order_id;
        set.m_stMerchantID = "M1";
        set.m_nCurrency = 840;
        set.m_nExponent = 0;
        set.m_snJLTStatus = status;
        set.SetLidM(lid.data(), lid.size());
        ASSERT_TRUE(set.Update());
    }

    std::string folder_, connect_;
    CDatabase db_;
};

// Every recordset's columns are the script's: each opens on its empty table, and a set opened
// for adding selects nothing.
TEST_P(MerchantDb, EveryRecordsetBindsTheColumnsOfItsTable) {
    jlt::COrderJLTSet order(&db_);
    jlt::CJLTBatchSet batch(&db_);
    jlt::CTransJLTSet trans(&db_);
    jlt::CTrAuthJLTSet auth(&db_);
    jlt::CCapItemSet cap(&db_);
    jlt::CIdemSet idem(&db_);
    jlt::CMerJLTSet merchant(&db_);
    jlt::CAcqMerJoin acquirer(&db_);
    jlt::OrderMerchJoinSET order_merchant(&db_);
    for (gwodbc::CRecordset* set : std::initializer_list<gwodbc::CRecordset*>{
             &order, &batch, &trans, &auth, &cap, &idem, &merchant, &acquirer, &order_merchant}) {
        EXPECT_NO_THROW(set->Open()) << set->GetDefaultSQL();
        EXPECT_TRUE(set->IsEOF()) << set->GetDefaultSQL();
    }
    EXPECT_TRUE(order.CanAppend());
    EXPECT_FALSE(acquirer.CanUpdate());
    EXPECT_EQ("ODBC;DSN=k7", order.GetDefaultConnect());
}

TEST_P(MerchantDb, ANewOrderRowBeforeItsInformationAndItsLookUps) {
    setkit::SetId id;
    id.length = 20;
    for (int i = 0; i < 20; ++i) id.data[i] = static_cast<std::uint8_t>(0xF0 + i % 16);
    CByteArray lid;
    jlt::vSetByteArrayFromId(lid, id);
    ASSERT_EQ(20u, lid.size());
    id.length = 400;  // a length past the structure's bytes reads no further
    CByteArray capped;
    jlt::vSetByteArrayFromId(capped, id);
    EXPECT_EQ(lid, capped);

    AddOrder("A17", Lid(1), 1);
    AddOrder("A17", Lid(2), 2);
    AddOrder("A17", lid, 0);
    AddOrder("B5", Lid(3), 1);

    jlt::COrderJLTSet by_lid(&db_);
    by_lid.SelectByLidM(lid);
    by_lid.Open();
    ASSERT_EQ(1, by_lid.GetRecordCount());
    EXPECT_EQ("A17", by_lid.m_stOrderID);
    EXPECT_EQ(840, by_lid.m_nCurrency);
    EXPECT_FALSE(by_lid.IsFieldNull(&by_lid.m_nExponent));
    EXPECT_EQ(0, by_lid.m_nExponent);
    EXPECT_TRUE(by_lid.IsFieldNull(&by_lid.m_nAmount));
    EXPECT_TRUE(by_lid.IsFieldNull(&by_lid.m_tOrderDesc));

    // The order information fills the row; a long description is kept whole.
    by_lid.Edit();
    by_lid.m_nAmount = "000000001999";
    by_lid.m_nCurrency = 978;
    by_lid.m_nExponent = -2;
    by_lid.m_tOrderDesc = std::string(3000, 'x');
    ASSERT_TRUE(by_lid.Update());
    jlt::COrderJLTSet check(&db_);
    check.SelectByLidM(lid);
    check.Open();
    EXPECT_EQ("000000001999", check.m_nAmount);
    EXPECT_EQ(978, check.m_nCurrency);
    EXPECT_EQ(-2, check.m_nExponent);
    EXPECT_EQ(std::string(3000, 'x'), check.m_tOrderDesc);

    jlt::COrderJLTSet authorized(&db_);
    authorized.SelectByOrderId("A17", {1, 3});
    authorized.Open();
    ASSERT_EQ(1, authorized.GetRecordCount());
    EXPECT_EQ(Lid(1), authorized.m_abyLocalID_M);
}

TEST_P(MerchantDb, TheJoinsFindTheMerchantsOfATransactionAndAnOrder) {
    db_.ExecuteSQL("INSERT INTO jlt_merchant_map VALUES ('M1', 'VISA', 'SM1')");
    db_.ExecuteSQL("INSERT INTO jlt_merchant_map VALUES ('M1', 'MC', 'SM2')");
    db_.ExecuteSQL(
        "INSERT INTO jlt_merchant_set (stSETMerchantId, nAcquirerBin) VALUES ('SM1', 123456)");
    db_.ExecuteSQL(
        "INSERT INTO jlt_merchant_set (stSETMerchantId, nAcquirerBin) VALUES ('SM2', 654321)");
    {
        jlt::CTransJLTSet trans(&db_);
        trans.m_strFilter = "1=0";
        trans.Open();
        trans.AddNew();
        trans.m_abyLocalID_M = Lid(7);
        trans.m_szBrandID = "VISA";
        trans.m_stMerchantId = "M1";
        trans.m_szPAN = "0";
        trans.m_snJLTStatus = 0;
        jlt::vNowLocal(trans.m_dtCreateTimeLoc);
        jlt::vNowUtc(trans.m_dtCreateTimeUTC);
        ASSERT_TRUE(trans.Update());
    }
    AddOrder("A17", Lid(7), 0);

    jlt::CAcqMerJoin acquirer(&db_);
    acquirer.SelectByLidM(Lid(7));
    acquirer.Open();
    ASSERT_EQ(1, acquirer.GetRecordCount());
    EXPECT_EQ(123456, acquirer.m_nAcquirerBin);
    acquirer.SelectByLidM(Lid(8));
    acquirer.Requery();
    EXPECT_TRUE(acquirer.IsEOF());

    jlt::OrderMerchJoinSET merchant(&db_);
    merchant.SelectByLidMAndBrand(Lid(7), "MC");
    merchant.Open();
    ASSERT_EQ(1, merchant.GetRecordCount());
    EXPECT_EQ("SM2", merchant.m_stSETMerchantId);
}

TEST_P(MerchantDb, ABatchIdIsKeptAsItsDigits) {
    jlt::CJLTBatchSet batch(&db_);
    batch.m_strFilter = "1=0";
    batch.Open();
    batch.AddNew();
    batch.m_nuJLTBatchId = "7";
    batch.m_stMerchantID = "M1";
    batch.m_nCurrency = 840;
    batch.m_szBrandID = "VISA";
    batch.m_nQVNBatchNo = 0;
    batch.m_nStatus = 1;
    ASSERT_TRUE(batch.Update());
    batch.SelectByKey("7", "M1", 840, "VISA");
    batch.Requery();
    ASSERT_EQ(1, batch.GetRecordCount());
    EXPECT_EQ("7", batch.m_nuJLTBatchId);
    batch.SelectByKey("007", "M1", 840, "VISA");
    batch.Requery();
    EXPECT_TRUE(batch.IsEOF());
}

TEST_P(MerchantDb, TheKeepAliveReopensALostConnectionAndSaysWhenItCannot) {
    const SQLHDBC before = db_.m_hdbc;
    EXPECT_TRUE(jlt::bKeepDBConnectionAlive(db_, connect_));
    EXPECT_EQ(before, db_.m_hdbc);  // a working connection is kept

    db_.Close();  // as a server that dropped it
    EXPECT_TRUE(jlt::bKeepDBConnectionAlive(db_, connect_));
    jlt::COrderJLTSet set(&db_);
    EXPECT_NO_THROW(set.Open());

    db_.Close();
    EXPECT_FALSE(jlt::bKeepDBConnectionAlive(db_, "DSN=NoSuchSource"));
    EXPECT_FALSE(db_.IsOpen());
}

// Binary columns keep every byte value, and the keys refuse a second row: of two workers
// recording one RRPID only the first succeeds.
TEST_P(MerchantDb, BinaryColumnsKeepTheirBytesAndTheKeysRefuseASecondRow) {
    std::string message;
    for (int i = 0; i < 600; ++i) message += static_cast<char>((i * 7) & 0xff);
    const auto add = [this, &message](const CByteArray& rrpid) {
        jlt::CIdemSet set(&db_);
        set.m_strFilter = "1=0";
        set.Open();
        set.AddNew();
        set.m_abyRRPid = rrpid;
        set.m_nSETMessageType = 3;
        set.m_abySETMessage.assign(message.begin(), message.end());
        return set.Update();
    };
    CByteArray rrpid = Lid(0);
    rrpid[5] = 0xFF;
    ASSERT_TRUE(add(rrpid));
    EXPECT_THROW(add(rrpid), gwodbc::CDBException);
    jlt::CIdemSet seen(&db_);
    seen.SelectByRRPid(rrpid);
    seen.Open();
    ASSERT_EQ(1, seen.GetRecordCount());
    EXPECT_EQ(rrpid, seen.m_abyRRPid);
    EXPECT_EQ(CByteArray(message.begin(), message.end()), seen.m_abySETMessage);

    AddOrder("A17", Lid(1), 0);
    jlt::COrderJLTSet order(&db_);
    order.SelectNone();
    order.Open();
    order.AddNew();
    order.SetLidM(Lid(1).data(), 20);
    EXPECT_THROW(order.Update(), gwodbc::CDBException);
}

// The kit makes its tables beside the service's, keeps its secrets under the PIN, and an
// identifier it makes is a LID-M that the order's binary key column gives back whole.
TEST_P(MerchantDb, TheKitInstallsAndStartsBesideTheServiceTables) {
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

    CByteArray lid;
    jlt::vSetByteArrayFromId(lid, id);
    AddOrder("A17", lid, 1);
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
}

INSTANTIATE_TEST_SUITE_P(Db, MerchantDb, jlt_test::kBothDrivers, jlt_test::DriverName);

// A server that goes away and comes back: the connection it ended is opened anew.
class ServerRestart : public MerchantDb {};

TEST_P(ServerRestart, TheKeepAliveReopensAConnectionTheServerEnded) {
    std::string error;
    pgsql::PgServer* server = jlt_test::Postgres(error);
    ASSERT_NE(nullptr, server) << error;
    EXPECT_TRUE(jlt::bKeepDBConnectionAlive(db_, connect_));
    server->Stop();
    ASSERT_TRUE(server->Restart()) << server->Error();
    // The server ended the connection while it was idle: the first statement fails, the
    // keep-alive opens it again and the next statement runs.
    EXPECT_TRUE(jlt::bKeepDBConnectionAlive(db_, connect_));
    EXPECT_NO_THROW(db_.ExecuteSQL("SELECT 1"));
    server->Stop();
    EXPECT_FALSE(jlt::bKeepDBConnectionAlive(db_, connect_));
    ASSERT_TRUE(server->Restart()) << server->Error();
}

INSTANTIATE_TEST_SUITE_P(Db, ServerRestart, ::testing::Values(jlt_test::Driver::kPostgreSQL),
                         jlt_test::DriverName);

TEST(MerchantDbTime, LocalAndUtcAreOneInstant) {
    const char* zone = std::getenv("TZ");
    const std::string saved = zone ? zone : "";
    ::setenv("TZ", "EST5EDT", 1);
    win32::clock::use_manual({1998, 7, 14, 16, 5, 0, 2});
    gwodbc::CDBTime local, utc;
    jlt::vNowLocal(local);
    jlt::vNowUtc(utc);
    win32::clock::use_real();
    if (zone)
        ::setenv("TZ", saved.c_str(), 1);
    else
        ::unsetenv("TZ");
    EXPECT_EQ((gwodbc::CDBTime{1998, 7, 14, 16, 5, 0}), local);
    EXPECT_EQ((gwodbc::CDBTime{1998, 7, 14, 20, 5, 0}), utc);  // daylight time, 4 hours behind
}

}  // namespace
