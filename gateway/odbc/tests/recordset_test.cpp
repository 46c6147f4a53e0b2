#include "odbc/recordset.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "forward_db/data_source.h"

namespace {

using gwodbc::CByteArray;
using gwodbc::CDatabase;
using gwodbc::CDBException;
using gwodbc::CDBTime;
using gwodbc::CRecordset;

// One column of each kind the recordsets bind.
class KindsSet : public CRecordset {
  public:
    explicit KindsSet(CDatabase* db) : CRecordset(db) {
        BindText("stName", &m_stName);
        BindText("tLong", &m_tLong, 9999);
        BindText("tShort", &m_tShort);
        BindBinary("abyId", &m_abyId);
        BindLongBinary("abyBlob", &m_abyBlob);
        BindInt("nNumber", &m_nNumber);
        BindLong("lNumber", &m_lNumber);
        BindSmallInt("snStatus", &m_snStatus);
        BindBit("bFlag", &m_bFlag);
        BindDateTime("dtWhen", &m_dtWhen);
        BindTextParam(&m_stNameParam);
        BindBinaryParam(&m_abyIdParam);
    }
    std::string GetDefaultSQL() const override { return "kinds"; }

    std::string m_stName, m_tLong, m_tShort;
    CByteArray m_abyId, m_abyBlob;
    int m_nNumber = 0;
    std::int32_t m_lNumber = 0;
    short m_snStatus = 0;
    BOOL m_bFlag = 0;
    CDBTime m_dtWhen;
    std::string m_stNameParam;
    CByteArray m_abyIdParam;
};

class JoinSet : public CRecordset {
  public:
    explicit JoinSet(CDatabase* db) : CRecordset(db) {
        BindText("kinds.stName", &m_stName);
        BindInt("tags.nTag", &m_nTag);
        SetReadOnly();
    }
    std::string GetDefaultSQL() const override { return "kinds, tags"; }
    std::string m_stName;
    int m_nTag = 0;
};

class Recordsets : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "gwodbc-XXXXXX").string();
        ASSERT_NE(nullptr, ::mkdtemp(pattern.data()));
        folder_ = pattern;
        forward_db::DataSourceOptions options;
        options.name = "GwOdbcTest";
        ASSERT_TRUE(forward_db::WriteDataSource(folder_, folder_ + "/gw.db", options));
        ASSERT_TRUE(
            db_.OpenEx("ODBC;DSN=GwOdbcTest", CDatabase::useCursorLib | CDatabase::noOdbcDialog));
        db_.ExecuteSQL(
            "CREATE TABLE kinds (stName varchar(255), tLong varchar(9999), tShort varchar(255), "
            "abyId varbinary(255), abyBlob blob, nNumber integer, lNumber integer, snStatus "
            "smallint, bFlag bit, dtWhen timestamp)");
        db_.ExecuteSQL("CREATE TABLE tags (stName varchar(255), nTag integer)");
    }
    void TearDown() override {
        db_.Close();
        std::filesystem::remove_all(folder_);
    }

    // Adds a row of a name, an id and a status.
    void Add(const std::string& name, CByteArray id, short status) {
        KindsSet set(&db_);
        set.m_strFilter = "1=0";
        set.Open();
        set.AddNew();
        set.m_stName = name;
        set.m_abyId = std::move(id);
        set.m_snStatus = status;
        ASSERT_TRUE(set.Update());
    }

    std::string folder_;
    CDatabase db_;
};

TEST_F(Recordsets, EachKindIsWrittenAndReadBackAndUnsetColumnsStayNull) {
    {
        KindsSet set(&db_);
        set.m_strFilter = "1=0";
        ASSERT_TRUE(set.Open());
        EXPECT_TRUE(set.IsEOF());
        ASSERT_TRUE(set.CanAppend());
        set.AddNew();
        set.m_stName = "A17";
        set.m_tLong = std::string(600, 'd');
        set.m_tShort = std::string(300, 's');
        set.m_abyId = CByteArray{0x00, 0xFF, 0x10, 0x00};
        set.m_abyBlob = CByteArray(10000, 0xAB);
        set.m_nNumber = 0;  // a value written, not the unset marker
        set.m_lNumber = -2;
        set.m_snStatus = 6;
        set.m_dtWhen = {1998, 7, 14, 16, 5, 0};
        EXPECT_TRUE(set.Update());
    }
    KindsSet set(&db_);
    ASSERT_TRUE(set.Open());
    ASSERT_EQ(1, set.GetRecordCount());
    EXPECT_EQ("A17", set.m_stName);
    EXPECT_EQ(std::string(600, 'd'), set.m_tLong);   // its binding allows 9999
    EXPECT_EQ(std::string(255, 's'), set.m_tShort);  // cut at its binding's 255
    EXPECT_EQ((CByteArray{0x00, 0xFF, 0x10, 0x00}), set.m_abyId);
    EXPECT_EQ(CByteArray(10000, 0xAB), set.m_abyBlob);
    EXPECT_FALSE(set.IsFieldNull(&set.m_nNumber));
    EXPECT_EQ(0, set.m_nNumber);
    EXPECT_EQ(-2, set.m_lNumber);
    EXPECT_EQ(6, set.m_snStatus);
    EXPECT_EQ((CDBTime{1998, 7, 14, 16, 5, 0}), set.m_dtWhen);
    EXPECT_TRUE(set.IsFieldNull(&set.m_bFlag));
    set.MoveNext();
    EXPECT_TRUE(set.IsEOF());
}

TEST_F(Recordsets, FiltersTakeTheirValuesAsParametersAndSortOrdersTheRows) {
    Add("O'Brien'; DELETE FROM kinds; --", {1, 2, 3}, 1);
    Add("B", {9}, 2);
    Add("C", {1, 2, 3}, 0);

    KindsSet set(&db_);
    set.m_strFilter = "stName = ?";
    set.m_stNameParam = "O'Brien'; DELETE FROM kinds; --";
    ASSERT_TRUE(set.Open());
    ASSERT_EQ(1, set.GetRecordCount());
    EXPECT_EQ(1, set.m_snStatus);

    KindsSet by_id(&db_);
    by_id.m_strFilter = "stName <> ? AND abyId = ?";  // the parameters in their binding order
    by_id.m_abyIdParam = {1, 2, 3};
    by_id.m_stNameParam = "nobody";
    by_id.m_strSort = "snStatus DESC";
    ASSERT_TRUE(by_id.Open());
    ASSERT_EQ(2, by_id.GetRecordCount());
    EXPECT_EQ(1, by_id.m_snStatus);
    by_id.MoveNext();
    EXPECT_EQ(0, by_id.m_snStatus);
    by_id.MoveNext();
    EXPECT_TRUE(by_id.IsEOF());
}

TEST_F(Recordsets, EditChangesOnlyItsRowAndMissesARowChangedSinceTheRead) {
    Add("A17", {1}, 1);
    Add("A17", {2}, 2);
    KindsSet set(&db_);
    set.m_strFilter = "stName = ?";
    set.m_stNameParam = "A17";
    set.m_strSort = "snStatus";
    ASSERT_TRUE(set.Open());
    ASSERT_EQ(2, set.GetRecordCount());
    set.Edit();
    set.m_snStatus = 6;
    EXPECT_TRUE(set.Update());
    EXPECT_EQ(6, set.m_snStatus);
    set.Edit();  // the same values again: nothing to write
    EXPECT_TRUE(set.Update());

    // The second row changes under the snapshot: editing it finds no row as it was read.
    db_.ExecuteSQL("UPDATE kinds SET snStatus = 4 WHERE snStatus = 2");
    set.MoveNext();
    set.Edit();
    set.m_snStatus = 6;
    EXPECT_FALSE(set.Update());

    KindsSet check(&db_);
    check.m_strSort = "snStatus";
    check.Open();
    ASSERT_EQ(2, check.GetRecordCount());
    EXPECT_EQ(4, check.m_snStatus);
    check.MoveNext();
    EXPECT_EQ(6, check.m_snStatus);
    EXPECT_EQ((CByteArray{1}), check.m_abyId);
}

TEST_F(Recordsets, SetFieldNullWritesNull) {
    Add("A", {1}, 3);
    KindsSet set(&db_);
    set.Open();
    set.Edit();
    set.SetFieldNull(&set.m_snStatus);
    EXPECT_TRUE(set.Update());
    KindsSet check(&db_);
    check.Open();
    EXPECT_TRUE(check.IsFieldNull(&check.m_snStatus));
    EXPECT_FALSE(check.IsFieldNull(&check.m_stName));
}

TEST_F(Recordsets, ARolledBackTransactionLeavesNothingACommittedOneStays) {
    ASSERT_TRUE(db_.BeginTrans());
    Add("gone", {1}, 0);
    ASSERT_TRUE(db_.Rollback());
    ASSERT_TRUE(db_.BeginTrans());
    Add("kept", {2}, 0);
    ASSERT_TRUE(db_.CommitTrans());
    EXPECT_FALSE(db_.CommitTrans());  // none open

    KindsSet set(&db_);
    set.Open();
    ASSERT_EQ(1, set.GetRecordCount());
    EXPECT_EQ("kept", set.m_stName);
}

TEST_F(Recordsets, AJoinReadsAndRefusesChanges) {
    Add("A", {1}, 0);
    db_.ExecuteSQL("INSERT INTO tags VALUES ('A', 7)");
    JoinSet join(&db_);
    join.m_strFilter = "kinds.stName = tags.stName";
    ASSERT_TRUE(join.Open());
    ASSERT_EQ(1, join.GetRecordCount());
    EXPECT_EQ(7, join.m_nTag);
    EXPECT_FALSE(join.CanUpdate());
    EXPECT_THROW(join.Edit(), CDBException);
    EXPECT_THROW(join.AddNew(), CDBException);
}

TEST_F(Recordsets, DriverFailuresThrowTheirReasons) {
    KindsSet set(&db_);
    set.m_strFilter = "nosuchcolumn = ?";
    try {
        set.Open();
        FAIL() << "opened";
    } catch (const CDBException& e) {
        EXPECT_NE(std::string::npos, e.m_strError.find("nosuchcolumn")) << e.m_strError;
    }
    CDatabase other;
    EXPECT_THROW(other.OpenEx("DSN=NoSuchSource"), CDBException);
    EXPECT_FALSE(other.IsOpen());
    EXPECT_THROW(other.ExecuteSQL("SELECT 0"), CDBException);
    EXPECT_EQ("SQLite", db_.GetDBMSName());
}

}  // namespace
