#include "setkit/setkit.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "forward_db/data_source.h"
#include "odbc/recordset.h"

namespace {

using gwodbc::CByteArray;
using gwodbc::CDatabase;

std::span<const std::uint8_t> Bytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

class ConfigSet : public gwodbc::CRecordset {
  public:
    explicit ConfigSet(CDatabase* db) : CRecordset(db) {
        BindInt("creationdate", &m_creationdate);
        BindText("masterkeysalt", &m_masterkeysalt);
        BindLongBinary("encrypteddata", &m_encrypteddata);
    }
    std::string GetDefaultSQL() const override { return "Config"; }
    int m_creationdate = 0;
    std::string m_masterkeysalt;
    CByteArray m_encrypteddata;
};

// The names in the catalogue of one kind ("table", "index") of the SQLite file.
class MasterSet : public gwodbc::CRecordset {
  public:
    explicit MasterSet(CDatabase* db) : CRecordset(db) {
        BindText("name", &m_name);
        BindText("tbl_name", &m_table);
        BindTextParam(&m_typeParam);
        m_strFilter = "type = ?";
        m_strSort = "name";
    }
    std::string GetDefaultSQL() const override { return "sqlite_master"; }
    std::string m_name, m_table, m_typeParam;
};

class SetKit : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "setkit-XXXXXX").string();
        ASSERT_NE(nullptr, ::mkdtemp(pattern.data()));
        folder_ = pattern;
        forward_db::DataSourceOptions options;
        options.name = "SetKitTest";
        ASSERT_TRUE(forward_db::WriteDataSource(folder_, folder_ + "/kit.db", options));
        ASSERT_TRUE(db_.OpenEx("DSN=SetKitTest"));
        context_.hdbc = db_.m_hdbc;
    }
    void TearDown() override {
        db_.Close();
        std::filesystem::remove_all(folder_);
    }
    int Install(const std::string& pin) {
        std::string error;
        const int r = setkit::Install(context_, Bytes(pin), {1000}, &error);
        EXPECT_EQ("", error);
        return r;
    }
    // Runs the installer by the shell, its output kept; its exit code.
    int RunInstaller(const std::string& arguments, const std::string& input = "") {
        const std::string command = "printf '" + input + "' | " SETKIT_INSTALL " " + arguments +
                                    " >" + folder_ + "/out 2>&1";
        const int status = std::system(command.c_str());
        std::ifstream file(folder_ + "/out");
        std::stringstream text;
        text << file.rdbuf();
        output_ = text.str();
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string folder_, output_;
    CDatabase db_;
    setkit::ToolkitAppContext context_;
};

TEST_F(SetKit, StartsOnlyWithThePinItWasInstalledWith) {
    setkit::Toolkit* kit = nullptr;
    EXPECT_EQ(setkit::SE_Install, setkit::Startup(context_, Bytes("4711"), kit));
    ASSERT_EQ(0, Install("4711"));
    EXPECT_EQ(setkit::SE_Startup, setkit::Startup(context_, Bytes("4712"), kit));
    EXPECT_EQ(nullptr, kit);
    EXPECT_EQ(setkit::SE_Startup, setkit::Startup(context_, Bytes(""), kit));
    ASSERT_EQ(0, setkit::Startup(context_, Bytes("4711"), kit));
    ASSERT_NE(nullptr, kit);
    EXPECT_EQ(0, setkit::Shutdown(context_, kit));
    EXPECT_EQ(nullptr, kit);
    EXPECT_EQ(setkit::SE_Interface, setkit::Shutdown(context_, kit));

    // The row holds no trace of the PIN; a row changed by hand does not start.
    ConfigSet row(&db_);
    row.Open();
    ASSERT_EQ(1, row.GetRecordCount());
    EXPECT_GT(row.m_creationdate, 0);
    EXPECT_LE(row.m_masterkeysalt.size(), 56u);
    EXPECT_EQ(std::string::npos, row.m_masterkeysalt.find("4711"));
    EXPECT_EQ(60u, row.m_encrypteddata.size());
    const std::string salt = row.m_masterkeysalt;
    row.Edit();
    row.m_masterkeysalt = "999" + salt.substr(salt.find('$'));
    ASSERT_TRUE(row.Update());
    EXPECT_EQ(setkit::SE_Startup, setkit::Startup(context_, Bytes("4711"), kit));
    row.Edit();
    row.m_masterkeysalt = "not a salt";
    ASSERT_TRUE(row.Update());
    EXPECT_EQ(setkit::SE_Config, setkit::Startup(context_, Bytes("4711"), kit));
}

TEST_F(SetKit, InstallMakesTheFourteenTablesWithTheirColumnsAndIndexesAnew) {
    db_.ExecuteSQL("CREATE TABLE Cert (old integer)");
    db_.ExecuteSQL("INSERT INTO Cert VALUES (1)");
    ASSERT_EQ(0, Install("1234"));
    ASSERT_EQ(0, Install("1234"));  // again: dropped and made anew, one Config row

    const struct {
        const char* table;
        int columns;
    } expected[] = {{"MerchPayTrans1", 19},  {"MerchPayTrans2", 25}, {"MerchAuthTrans1", 15},
                    {"MerchAuthTrans2", 16}, {"MerchCapTrans", 10},  {"MerchBatchAdmin", 12},
                    {"PCertTrans", 7},       {"Cert", 17},           {"MerchBrand", 18},
                    {"KeySet", 12},          {"Config", 4},          {"CertTrans1", 22},
                    {"CertTrans2", 11},      {"CertInqTrans", 6}};
    ASSERT_EQ(std::size(expected), setkit::Tables().size());
    for (const auto& e : expected) {
        SQLHSTMT statement = db_.AllocStatement();
        std::string table = e.table;
        ASSERT_TRUE(SQL_SUCCEEDED(SQLColumns(statement, nullptr, 0, nullptr, 0,
                                             reinterpret_cast<SQLCHAR*>(table.data()), SQL_NTS,
                                             nullptr, 0)));
        int columns = 0, long_binary = 0;
        while (SQL_SUCCEEDED(SQLFetch(statement))) {
            ++columns;
            SQLSMALLINT type = 0;
            SQLLEN length = 0;
            SQLGetData(statement, 5, SQL_C_SSHORT, &type, 0, &length);
            if (type == SQL_LONGVARBINARY) ++long_binary;
        }
        SQLFreeHandle(SQL_HANDLE_STMT, statement);
        EXPECT_EQ(e.columns, columns) << e.table;
        const std::string create = setkit::CreateStatement(setkit::Tables()[&e - expected], "x");
        EXPECT_EQ(std::string::npos, create.find("**BlobValue**"));
        // Every marker became the driver's long-binary type.
        std::size_t markers = 0;
        for (std::size_t at = 0;
             (at = std::string(setkit::Tables()[&e - expected].create).find("**BlobValue**", at)) !=
             std::string::npos;
             ++at)
            ++markers;
        EXPECT_EQ(markers, static_cast<std::size_t>(long_binary)) << e.table;
    }

    MasterSet indexes(&db_);
    indexes.m_typeParam = "index";
    indexes.Open();
    std::string names;
    for (; !indexes.IsEOF(); indexes.MoveNext())
        if (indexes.m_name.rfind("sqlite_", 0) != 0)
            names += indexes.m_table + "." + indexes.m_name + " ";
    EXPECT_EQ(
        "Cert.CertId CertInqTrans.CertInqRRPID Cert.CertThumbprint CertTrans1.CertTrans_lidee1 "
        "CertTrans1.CertTrans_lidee2 CertTrans1.CertTrans_rrpid1 CertTrans1.CertTrans_rrpid2 "
        "KeySet.EntityBrand MerchAuthTrans2.MerchAuthTrans2_authRRPID "
        "MerchAuthTrans2.MerchAuthTrans2_xid MerchBatchAdmin.MerchBatchAdmRRPID "
        "MerchPayTrans1.MerchPayL1 MerchPayTrans2.MerchPayL2 MerchPayTrans1.MerchPayX1 "
        "MerchPayTrans2.MerchPayX2 KeySet.NameSerialIscurrent Cert.NameTypeUsage "
        "PCertTrans.PCertRRPID MerchAuthTrans1.authRRPID KeySet.keysetId "
        "MerchBrand.merchBrandIdx MerchCapTrans.merchcaprrpid MerchAuthTrans1.xid ",
        names);
    ConfigSet row(&db_);
    row.Open();
    EXPECT_EQ(1, row.GetRecordCount());
}

TEST(SetKitStatements, TheMarkerBecomesTheTypePaddedInPlace) {
    const setkit::TableDefinition config = setkit::Tables()[10];
    EXPECT_EQ(
        "CREATE TABLE Config (creationdate integer, lastupdatedate integer, masterkeysalt "
        "varchar(56), encrypteddata blob         )",
        setkit::CreateStatement(config, "blob"));
    EXPECT_EQ(
        "CREATE TABLE Config (creationdate integer, lastupdatedate integer, masterkeysalt "
        "varchar(56), encrypteddata longvarbinary)",
        setkit::CreateStatement(config, "longvarbinary"));
}

TEST_F(SetKit, IdentifiersAreTwentyRandomBytesEndingInOtherThanZero) {
    setkit::SetId id;
    EXPECT_EQ(setkit::SE_Interface, setkit::NewIdentifier(context_, nullptr, id));
    ASSERT_EQ(0, Install("1"));
    setkit::Toolkit* kit = nullptr;
    ASSERT_EQ(0, setkit::Startup(context_, Bytes("1"), kit));
    setkit::SetId previous;
    for (int i = 0; i < 300; ++i) {
        ASSERT_EQ(0, setkit::NewIdentifier(context_, kit, id));
        ASSERT_EQ(20, id.length);
        ASSERT_NE(0, id.data[19]);
        ASSERT_NE(0, std::memcmp(previous.data, id.data, 20));
        previous = id;
    }
    setkit::Shutdown(context_, kit);
}

TEST(SetKitPools, AllocationsLiveUntilThePoolGoes) {
    setkit::Pool* pool = nullptr;
    ASSERT_EQ(0, setkit::CreatePool(pool));
    void* a = nullptr;
    void* b = nullptr;
    ASSERT_EQ(0, setkit::PoolAllocZero(pool, 64, a));
    ASSERT_EQ(0, setkit::PoolAlloc(pool, 0, b));
    EXPECT_NE(a, b);
    EXPECT_EQ(64, std::count(static_cast<char*>(a), static_cast<char*>(a) + 64, 0));
    setkit::DestroyPool(pool);  // the sanitizer's leak check sees both go
    EXPECT_EQ(nullptr, pool);
    EXPECT_EQ(setkit::kNoMemory, setkit::PoolAlloc(nullptr, 1, a));
}

TEST_F(SetKit, TheInstallerTakesThePinFromAnOwnerOnlyFileOrStandardInputNeverAnArgument) {
    const std::string pin_file = folder_ + "/pin";
    std::ofstream(pin_file) << "s3cr3t\n";
    ::chmod(pin_file.c_str(), 0644);
    const std::string args = "DSN=SetKitTest --iterations 1000 ";
    EXPECT_EQ(1, RunInstaller(args + "--pin-file " + pin_file));
    EXPECT_NE(std::string::npos, output_.find("0600")) << output_;
    EXPECT_EQ(2, RunInstaller(args + "--pin s3cr3t"));

    ::chmod(pin_file.c_str(), 0600);
    ASSERT_EQ(0, RunInstaller(args + "--pin-file " + pin_file)) << output_;
    EXPECT_EQ(std::string::npos, output_.find("s3cr3t"));
    setkit::Toolkit* kit = nullptr;
    EXPECT_EQ(0, setkit::Startup(context_, Bytes("s3cr3t"), kit));
    setkit::Shutdown(context_, kit);

    ASSERT_EQ(0, RunInstaller(args, "other\\r\\n")) << output_;
    EXPECT_EQ(0, setkit::Startup(context_, Bytes("other"), kit));
    setkit::Shutdown(context_, kit);
    EXPECT_EQ(1, RunInstaller(args, ""));  // no PIN

    // A schema script runs first, statement by statement; one that fails stops the install.
    const std::string script = folder_ + "/tables.sql";
    std::ofstream(script) << "-- the service's\nCREATE TABLE jlt_order (stOrderID varchar(255),\n"
                             "  snJLTStatus smallint);\nCREATE INDEX o ON jlt_order (stOrderID);\n";
    ASSERT_EQ(0, RunInstaller(args + "--schema " + script, "p\\n")) << output_;
    MasterSet tables(&db_);
    tables.m_typeParam = "table";
    tables.Open();
    EXPECT_EQ(15, tables.GetRecordCount());  // the kit's 14 and jlt_order
    std::ofstream(script) << "CREATE TABLE broken (;\n";
    EXPECT_EQ(1, RunInstaller(args + "--schema " + script, "p\\n"));
    EXPECT_NE(std::string::npos, output_.find("CREATE TABLE broken")) << output_;

    // A database the driver makes for it holds the sealed keys: owner-only.
    const std::string fresh = folder_ + "/fresh.db";
    ASSERT_EQ(0, RunInstaller("'DRIVER=SQLite3;Database=" + fresh + "' --iterations 1000", "p\\n"))
        << output_;
    struct stat st {};
    ASSERT_EQ(0, ::stat(fresh.c_str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 0777u);
    EXPECT_EQ(1, RunInstaller("DSN=NoSuchSource", "x\\n"));
}

}  // namespace

namespace {

// The installer gives the kit the merchant's key, sealed, and the certificates it signs and
// envelopes with; a started kit has them.
TEST_F(SetKit, TheInstallerLoadsTheMerchantsCertificatesWithTheKeySealed) {
    const std::string pki = SETPKI_DIR "/";
    const std::string certs = "--merchant-key " + pki + "merchant.key --merchant-cert " + pki +
                              "merchant.der --gateway-cert " + pki + "gateway.der --ca-cert " +
                              pki + "mca.der --ca-cert " + pki + "root.der --exchange-key " + pki +
                              "merchant42x.key --exchange-cert " + pki + "merchant42x.der";
    const std::string args = "DSN=SetKitTest --iterations 1000 ";
    EXPECT_EQ(2, RunInstaller(args + "--merchant-key " + pki + "merchant.key", "p\\n"));
    EXPECT_EQ(2, RunInstaller(args + certs.substr(0, certs.find(" --exchange-cert")), "p\\n"));
    ASSERT_EQ(0, RunInstaller(args + certs, "p\\n")) << output_;
    EXPECT_NE(std::string::npos, output_.find("5 certificates")) << output_;
    class CertSet : public gwodbc::CRecordset {
      public:
        explicit CertSet(CDatabase* db) : CRecordset(db) { BindText("certtype", &m_certtype); }
        std::string GetDefaultSQL() const override { return "Cert"; }
        std::string m_certtype;
    } cert(&db_);
    cert.Open();
    std::multiset<std::string> types;
    for (; !cert.IsEOF(); cert.MoveNext()) types.insert(cert.m_certtype.substr(0, 4));
    EXPECT_EQ((std::multiset<std::string>{"CA", "CA", "MENC", "MSIG", "PENC"}), types);

    // The keys' bits are nowhere in the database file in clear.
    for (const char* name : {"merchant.key", "merchant42x.key"}) {
        const std::string der_file = folder_ + "/key.der";
        ASSERT_EQ(0, std::system(("openssl pkey -in " + pki + name + " -outform DER -out " +
                                  der_file)
                                     .c_str()));
        std::ifstream key_file(der_file, std::ios::binary);
        std::stringstream der;
        der << key_file.rdbuf();
        ASSERT_GT(der.str().size(), 200u);
        // Its last bytes are private (the CRT coefficient); its first ones hold the public
        // modulus.
        const std::string body = der.str().substr(der.str().size() - 40, 32);
        std::ifstream database(folder_ + "/kit.db", std::ios::binary);
        std::stringstream bytes;
        bytes << database.rdbuf();
        ASSERT_FALSE(bytes.str().empty());
        EXPECT_EQ(std::string::npos, bytes.str().find(body)) << name;
    }

    setkit::Toolkit* kit = nullptr;
    ASSERT_EQ(0, setkit::Startup(context_, Bytes("p"), kit));
    setkit::Shutdown(context_, kit);
    EXPECT_EQ(1, RunInstaller(args + "--merchant-key " + pki + "merchant.der --merchant-cert " +
                                  pki + "merchant.der --gateway-cert " + pki + "gateway.der",
                              "p\\n"));
}

}  // namespace
