#include "setkit/desk_kit.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <sstream>

#include "forward_db/data_source.h"
#include "odbc/recordset.h"
#include "setca.h"
#include "setkit/cert_messages.h"

namespace {

using setkit::desk::Role;
namespace desk = setkit::desk;

std::vector<std::uint8_t> ReadPki(const std::string& name) {
    std::ifstream file(std::string(SETPKI_DIR "/") + name + ".der", std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

std::span<const std::uint8_t> Text(const char* text) {
    return {reinterpret_cast<const std::uint8_t*>(text), std::strlen(text)};
}

// The program's side: connects to the test data source and keeps what the kit reported.
class Recorder : public desk::Callouts {
  public:
    explicit Recorder(std::string dsn) : dsn_(std::move(dsn)) {}
    ~Recorder() override { Disconnect(); }
    int Connect(SQLHDBC& connection) override {
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_);
        SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        SQLAllocHandle(SQL_HANDLE_DBC, env_, &dbc_);
        std::string text = "DSN=" + dsn_;
        const SQLRETURN r =
            SQLDriverConnect(dbc_, nullptr, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS,
                             nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
        if (!SQL_SUCCEEDED(r)) return SqlError(r, SQL_NULL_HSTMT);
        connection = dbc_;
        return 0;
    }
    void Disconnect() override {
        if (dbc_ != SQL_NULL_HDBC) {
            SQLDisconnect(dbc_);
            SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
            dbc_ = SQL_NULL_HDBC;
        }
        if (env_ != SQL_NULL_HENV) SQLFreeHandle(SQL_HANDLE_ENV, env_);
        env_ = SQL_NULL_HENV;
    }
    int SqlError(SQLRETURN code, SQLHSTMT) override {
        sql_errors.push_back(code);
        return code == SQL_NO_DATA ? 2407 : 2460;
    }
    void ErrorNotice(const desk::ErrorReport& report) override {
        for (const desk::ErrorEntry& e : report.errors)
            notices.push_back(std::to_string(e.code) + " " +
                              std::string(e.first.bytes.begin(), e.first.bytes.end()));
    }
    // Messages go to the in-process authority, whose answer waits for the next ProcessMessage.
    // "-1" keeps the message as the reply; "odbc" hands it to the peer's kit, as the program
    // does for its local acquirer.
    int Send(const std::string& target, std::span<const std::uint8_t> message) override {
        targets.push_back(target);
        posted.emplace_back(message.begin(), message.end());
        if (target == "-1") {
            reply = posted.back();
            pending = true;
        } else if (target == "odbc" && peer) {
            peer->pending = false;
            pending = desk::ProcessMessage(*peer_kit, message, "-1") == 0 && peer->pending;
            reply = peer->reply;
        } else {
            pending = authority && authority->Respond(posted.back(), reply);
        }
        return pending ? 0 : 1;
    }
    // Records each event; the registration form is filled in as a user would.
    int Message(const desk::MessageEvent& event) override {
        events.push_back(event.kind);
        if (event.form) {
            for (desk::RegistrationField& field : *event.form) {
                form_names.push_back(field.name);
                field.value = "typed " + field.name;
            }
        }
        if (event.ca_message)
            ca_messages.emplace_back(event.ca_message->data.begin(), event.ca_message->data.end());
        return 0;
    }
    std::vector<std::string> notices;
    std::vector<SQLRETURN> sql_errors;
    setca::SetCa* authority = nullptr;
    Recorder* peer = nullptr;
    desk::Kit** peer_kit = nullptr;
    std::vector<std::string> targets, posted, form_names, ca_messages;
    std::vector<desk::MessageEvent::Kind> events;
    std::string reply;
    bool pending = false;

  private:
    std::string dsn_;
    SQLHENV env_ = SQL_NULL_HENV;
    SQLHDBC dbc_ = SQL_NULL_HDBC;
};

class DeskKit : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "deskkit-XXXXXX").string();
        ASSERT_NE(nullptr, ::mkdtemp(pattern.data()));
        folder_ = pattern;
        forward_db::DataSourceOptions options;
        options.name = "DeskKitTest";
        ASSERT_TRUE(forward_db::WriteDataSource(folder_, folder_ + "/kit.db", options));
        ASSERT_TRUE(db_.OpenEx("DSN=DeskKitTest"));
        seed_.fill(7);
    }
    void TearDown() override {
        desk::Shutdown(kit_);
        db_.Close();
        std::filesystem::remove_all(folder_);
    }
    int Install(Role role, const char* pin = "1234", const std::string& root = "root") {
        const std::vector<std::uint8_t> der = ReadPki(root);
        return desk::Install(role, callouts_, Text(pin), seed_, der, kit_, {1000});
    }
    // One column of a query, as texts.
    std::vector<std::string> Column(const std::string& sql) {
        std::vector<std::string> values;
        SQLHSTMT statement = db_.AllocStatement();
        if (SQL_SUCCEEDED(SQLExecDirect(statement, reinterpret_cast<SQLCHAR*>(
                                                       const_cast<char*>(sql.c_str())),
                                        SQL_NTS)))
            while (SQL_SUCCEEDED(SQLFetch(statement))) {
                char text[512] = {};
                SQLLEN length = 0;
                SQLGetData(statement, 1, SQL_C_CHAR, text, sizeof text, &length);
                values.emplace_back(length == SQL_NULL_DATA ? "" : text);
            }
        SQLFreeHandle(SQL_HANDLE_STMT, statement);
        return values;
    }
    std::vector<std::string> Tables() {
        return Column("select name from sqlite_master where type = 'table' order by name");
    }

    std::string folder_;
    gwodbc::CDatabase db_;
    Recorder callouts_{"DeskKitTest"};
    std::array<std::uint8_t, desk::kSeedSize> seed_{};
    desk::Kit* kit_ = nullptr;
};

TEST(DeskStatements, PlaceholdersTakeTheTypeAndTheRolePrefix) {
    const struct {
        const char* text;
        const char* type;
        Role role;
        const char* expected;
    } cases[] = {
        {"a **BlobValue**, b **BlobValue**", "text", Role::kMerchant,
         "a text         , b text         "},
        {"a **BlobValue**)", "long varbinary type", Role::kMerchant, "a long varbinar)"},
        {"create table *****CapSeq1 (x **BlobValue**)", "blob", Role::kAcquirer,
         "create table   AcqCapSeq1 (x blob         )"},
        {"create index *****CapSeqIdx1 on *****CapSeq1 (rrpid, idx)", "", Role::kMerchant,
         "create index MerchCapSeqIdx1 on MerchCapSeq1 (rrpid, idx)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, desk::PrepareStatement(c.text, c.type, c.role)) << c.text;
}

TEST_F(DeskKit, InstallMakesEachRolesTablesAnewAndOpensWithItsPin) {
    ASSERT_EQ(0, Install(Role::kMerchant)) << ::testing::PrintToString(callouts_.notices);
    const std::vector<std::string> merchant = Tables();
    for (const char* name : {"Config", "Cert", "CertTrans1", "CertTrans2", "CertKeyList", "KeySet",
                             "MerchBrand", "MerchPayTrans1", "MerchPayTrans2", "MerchAuthTrans",
                             "MerchCapTrans", "MerchCapSeq1", "MerchCapSeq2", "MerchCapSeq3",
                             "MerchCapBatchIDs", "MerchCapResSeq", "PCertTrans", "InqTrans"})
        EXPECT_NE(merchant.end(), std::find(merchant.begin(), merchant.end(), name)) << name;
    EXPECT_EQ(18u, merchant.size());

    // Column count and order of the tables the browser reads.
    const std::vector<std::string> cert = Column("select name from pragma_table_info('Cert')");
    ASSERT_EQ(14u, cert.size());
    EXPECT_EQ("certificateasn1", cert[2]);
    EXPECT_EQ("certstatus", cert[13]);
    EXPECT_EQ(std::vector<std::string>({"CertId 1", "CertThumbprint 1", "NameTypeUsage 0"}),
              Column("select name || ' ' || \"unique\" from pragma_index_list('Cert') order by name"));

    // The PIN opens the store; another does not, and says so.
    desk::Shutdown(kit_);
    EXPECT_EQ(desk::SE_InvalidPin, desk::Startup(Role::kMerchant, callouts_, Text("1235"), kit_));
    EXPECT_EQ(nullptr, kit_);
    EXPECT_EQ("2453 ", callouts_.notices.back());
    ASSERT_EQ(0, desk::Startup(Role::kMerchant, callouts_, Text("1234"), kit_));
    ASSERT_NE(nullptr, kit_);
    desk::Shutdown(kit_);

    // Another role's install replaces the rows; the merchant's sequence tables are left as they
    // were, the acquirer's made.
    ASSERT_EQ(0, Install(Role::kAcquirer, "99"));
    EXPECT_EQ(1u, Column("select thumbprint from Cert").size());
    const std::vector<std::string> acquirer = Tables();
    EXPECT_NE(acquirer.end(), std::find(acquirer.begin(), acquirer.end(), "AcqCapSeq1"));
    EXPECT_NE(acquirer.end(), std::find(acquirer.begin(), acquirer.end(), "AcqAuthTrans4"));
    desk::Shutdown(kit_);

    db_.Close();
    std::filesystem::remove(folder_ + "/kit.db");
    ASSERT_TRUE(forward_db::WriteDataSource(folder_, folder_ + "/kit.db", {"DeskKitTest"}));
    ASSERT_TRUE(db_.OpenEx("DSN=DeskKitTest"));
    ASSERT_EQ(0, Install(Role::kCardholder));
    const std::vector<std::string> cardholder = Tables();
    EXPECT_EQ(10u, cardholder.size());
    for (const std::string& name : cardholder) EXPECT_EQ(std::string::npos, name.find("CapSeq"));
}

TEST_F(DeskKit, InstallRefusesWhatItCannotTake) {
    // Not a root; a short seed; no PIN: nothing is made.
    EXPECT_EQ(desk::SE_InvalidRoot, Install(Role::kMerchant, "1234", "merchant"));
    EXPECT_EQ(desk::SE_InvalidArgument, Install(Role::kMerchant, ""));
    const std::vector<std::uint8_t> root = ReadPki("root");
    EXPECT_EQ(desk::SE_InvalidArgument,
              desk::Install(Role::kMerchant, callouts_, Text("1"),
                            std::span(seed_).first(255), root, kit_));
    EXPECT_TRUE(Tables().empty());
    EXPECT_EQ(nullptr, kit_);
    // Start-up on a data source without the kit reports a database failure.
    EXPECT_EQ(desk::SE_Database, desk::Startup(Role::kMerchant, callouts_, Text("1"), kit_));
    EXPECT_EQ("2460 ", callouts_.notices.back());
}

// "subject=C = US, O = BrandX" style output of the openssl command for one field.
std::string OpensslField(const std::string& file, const char* option) {
    const std::string command = "openssl x509 -inform der -noout -nameopt sep_comma_plus " +
                                std::string(option) + " -in " SETPKI_DIR "/" + file + ".der";
    FILE* pipe = ::popen(command.c_str(), "r");
    char line[512] = {};
    if (!pipe || !std::fgets(line, sizeof line, pipe)) line[0] = 0;
    if (pipe) ::pclose(pipe);
    std::string text = line;
    text = text.substr(text.find('=') + 1);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

// The class libraries write attribute keys in lower case and serials in lower-case hex.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

TEST_F(DeskKit, LoadedCertificatesAreStoredAndCheckedAgainstTheRoot) {
    ASSERT_EQ(0, Install(Role::kMerchant));
    // The chain in the wrong order, an orphan without its CA and a certificate from another
    // hierarchy; statuses settle whatever the order.
    const std::vector<std::string> names = {"merchant", "mca", "gca", "bca", "cardholder"};
    std::vector<std::vector<std::uint8_t>> ders;
    std::vector<desk::CertificateFile> files;
    for (const std::string& n : names) ders.push_back(ReadPki(n));
    for (const auto& d : ders) files.push_back({d.data(), d.size()});
    ASSERT_EQ(0, desk::LoadCertificates(kit_, files)) << ::testing::PrintToString(callouts_.notices);

    for (const std::string& n : {std::string("root"), std::string("merchant"), std::string("mca")}) {
        const std::string subject = OpensslField(n, "-subject");
        const std::vector<std::string> row = Column(
            "select subjectname || '|' || issuername || '|' || serialnumber || '|' || "
            "certstatus from Cert where lower(subjectname) = '" + Lower(subject) + "'");
        ASSERT_EQ(1u, row.size()) << subject;
        EXPECT_EQ(Lower(subject + "|" + OpensslField(n, "-issuer") + "|" +
                        OpensslField(n, "-serial") + "|2"),
                  Lower(row[0]));
    }
    const std::vector<std::string> cardholder = Column(
        "select certstatus || ' ' || certtype || ' ' || keyusage from Cert where "
        "subjectname like '%Cardholder 1%'");
    ASSERT_EQ(1u, cardholder.size());
    EXPECT_EQ('1', cardholder[0][0]);  // its CA is not loaded
    EXPECT_EQ(std::to_string(0x8000), cardholder[0].substr(2, 5));
    EXPECT_EQ(std::vector<std::string>({"128 3", "16384 64"}),
              Column("select certtype || ' ' || keyusage from Cert where certtype in (128, 16384) "
                     "order by certtype"));

    // The certificate comes back as it was loaded; loading it again keeps one row.
    EXPECT_EQ(std::vector<std::string>({"1"}),
              Column("select count(*) from Cert where certificateasn1 = x'" + [&] {
                  std::string hex;
                  char b[3];
                  for (std::uint8_t c : ders[0]) std::snprintf(b, sizeof b, "%02x", c), hex += b;
                  return hex;
              }() + "'"));
    ASSERT_EQ(0, desk::LoadCertificates(kit_, std::span(files).first(1)));
    EXPECT_EQ(6u, Column("select thumbprint from Cert").size());

    // A file that is no certificate ends the load with its report.
    const std::uint8_t junk[] = {0x30, 0x03, 0x02, 0x01, 0x01};
    const desk::CertificateFile bad[] = {{junk, sizeof junk}};
    EXPECT_EQ(desk::SE_CertificateInvalid, desk::LoadCertificates(kit_, bad));
    EXPECT_EQ("2437 ", callouts_.notices.back());

    const std::vector<std::string> key = Column(
        "select issuername || char(9) || serialnumber from Cert where subjectname like '%Merchant 1%'");
    ASSERT_EQ(1u, key.size());
    const std::size_t tab = key[0].find('\t');
    ASSERT_EQ(0, desk::DeleteCertificate(kit_, key[0].substr(0, tab), key[0].substr(tab + 1)));
    EXPECT_EQ(5u, Column("select thumbprint from Cert").size());
}

desk::DirectoryText Typed(const char* text, int type = 19) {
    const std::span<const std::uint8_t> bytes = Text(text);
    return {type, {bytes.begin(), bytes.end()}};
}

TEST_F(DeskKit, KeySetsRefuseWhatTheirRoleCannotCarry) {
    ASSERT_EQ(0, Install(Role::kMerchant));
    const desk::DirectoryText brand = Typed("Atlas");
    long id = -1;
    const struct {
        const char* what;
        std::function<int()> add;
    } refused[] = {
        {"card number of 20", [&] {
             return desk::SC_AddKeySet(kit_, brand, Text("41111111111111111111"), Text("202912"),
                                       1, {}, id);
         }},
        {"merchant id as UTF8String",
         [&] { return desk::SM_AddKeySet(kit_, brand, Text("123456"), Typed("M1", 12), 1, id); }},
        {"merchant id as IA5String",
         [&] { return desk::SM_AddKeySet(kit_, brand, Text("123456"), Typed("M1", 22), 1, id); }},
        {"BIN of 5", [&] { return desk::SA_AddKeySet(kit_, brand, Text("12345"), 1, id); }},
        {"BIN of 7", [&] { return desk::SA_AddKeySet(kit_, brand, Text("1234567"), 1, id); }},
        {"BIN empty", [&] { return desk::SA_AddKeySet(kit_, brand, {}, 1, id); }},
    };
    for (const auto& c : refused) {
        callouts_.notices.clear();
        EXPECT_EQ(desk::SE_InvalidArgument, c.add()) << c.what;
        EXPECT_EQ(std::vector<std::string>{"2462 "}, callouts_.notices) << c.what;
    }
    EXPECT_EQ(-1, id);
    EXPECT_TRUE(Column("select keysetid from KeySet").empty());
    // No kit: refused without a notice.
    EXPECT_EQ(desk::SE_InvalidArgument, desk::SA_AddKeySet(nullptr, brand, Text("123456"), 1, id));
}

TEST_F(DeskKit, KeySetsAndMerchantBrandsAreWrittenAsRows) {
    ASSERT_EQ(0, Install(Role::kMerchant));
    const desk::DirectoryText brand = Typed("Atlas");
    long card = 0, merchant = 0, bmp = 0, acquirer = 0;
    ASSERT_EQ(0, desk::SC_AddKeySet(kit_, brand, Text("4111111111111111111"), Text("202912"), 1,
                                    {}, card))
        << ::testing::PrintToString(callouts_.notices);
    ASSERT_EQ(0, desk::SM_AddKeySet(kit_, brand, Text("999999"), Typed("M1"), 1, merchant));
    const desk::DirectoryText bmp_id = {30, {0x00, 'M', 0x00, 0xE9}};  // "Mé"
    ASSERT_EQ(0, desk::SM_AddKeySet(kit_, brand, {}, bmp_id, 0, bmp));
    ASSERT_EQ(0, desk::SA_AddKeySet(kit_, Typed("Zenith"), Text("123456"), 1, acquirer));
    for (long id : {card, merchant, bmp, acquirer}) {
        EXPECT_GT(id, 0);
        EXPECT_LE(id, 0x7FFFFFFFL);
    }
    EXPECT_EQ(4u, std::set<long>({card, merchant, bmp, acquirer}).size());

    const auto row = [&](long id) {
        const std::vector<std::string> rows =
            Column("select entityid || '|' || brandidtype || '|' || brandid || '|' || iscurrent "
                   "|| '|' || (envissuername is null) || (envserialnumber is null) from KeySet "
                   "where keysetid = " + std::to_string(id));
        return rows.size() == 1 ? rows[0] : "rows: " + std::to_string(rows.size());
    };
    EXPECT_EQ("M1|19|Atlas|1|11", row(merchant));
    EXPECT_EQ("M\xC3\xA9|19|Atlas|0|11", row(bmp));
    EXPECT_EQ("123456|19|Zenith|1|11", row(acquirer));
    // The card's row names neither its number nor its expiry, in its columns or its sealed data.
    const std::string card_row = row(card);
    EXPECT_EQ("|19|Atlas|1|11", card_row.substr(card_row.find('|')));
    EXPECT_EQ(std::string::npos, card_row.find("4111111111"));
    EXPECT_EQ(std::vector<std::string>{"0"},
              Column("select count(*) from KeySet where "
                     "instr(hex(encrypteddata), hex('4111111111')) or "
                     "instr(hex(encrypteddata), hex('202912')) or length(encrypteddata) < 600"));
    // One key set per entity and brand.
    long again = 0;
    EXPECT_EQ(desk::SE_Database, desk::SM_AddKeySet(kit_, brand, {}, Typed("M1"), 1, again));
    EXPECT_EQ(0, again);

    ASSERT_EQ(0, desk::SM_AddMerchantBrand(kit_, brand, Typed("M1"), Text("999999"), "acq"));
    ASSERT_EQ(0, desk::SA_AddMerchantBrand(kit_, Typed("Zenith"), Typed("M2"), Text("123456")));
    EXPECT_EQ((std::vector<std::string>{
                  "19|M1|19|Atlas|999999|" + std::to_string(merchant) + "|acq",
                  "19|M2|19|Zenith|123456|0|(none)"}),
              Column("select merchantidtype || '|' || merchantid || '|' || brandidtype || '|' || "
                     "brandid || '|' || merchantbin || '|' || merchkeysetid || '|' || "
                     "ifnull(acqcommname, '(none)') from MerchBrand order by merchantid"));
    callouts_.notices.clear();
    EXPECT_EQ(desk::SE_MerchantBrand,
              desk::SM_AddMerchantBrand(kit_, brand, Typed("M1"), Text("999999"), "acq"));
    EXPECT_EQ("2468 ", callouts_.notices.back());
    // The browser's delete takes the row by its key.
    ASSERT_EQ(0, desk::DeleteMerchantBrand(kit_, 19, "M1", 19, "Atlas"));
    EXPECT_EQ(1u, Column("select merchantid from MerchBrand").size());
}

TEST(DeskWrapper, TheMessageTypeIsTheTagOfTheWrappedMessage) {
    const struct {
        std::vector<std::uint8_t> bytes;
        int type;
    } cases[] = {
        {{0x30, 0x08, 0x30, 0x00, 0xA0, 0x04, 0xA3, 0x02, 0x05, 0x00}, 3},
        {{0x30, 0x09, 0x30, 0x00, 0xA0, 0x05, 0xBF, 0x20, 0x02, 0x05, 0x00}, 32},
        {{0x30, 0x09, 0x30, 0x00, 0xA0, 0x05, 0xBF, 0x21, 0x02, 0x05, 0x00}, -1},
        {{0x30, 0x08, 0x30, 0x00, 0xA0, 0x04, 0xA3, 0x03, 0x05, 0x00}, -1},  // runs past its end
        {{0x30, 0x04, 0x30, 0x00, 0xA1, 0x00}, -1},
        {{}, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.type, desk::DecodeWrapper(c.bytes)) << ::testing::PrintToString(c.bytes);
}

}  // namespace

// The role kits' certificate exchanges against the test authority, in process.
class DeskExchange : public DeskKit {
  protected:
    void SetUp() override {
        DeskKit::SetUp();
        ASSERT_TRUE(ca_.LoadAuthority(SETPKI_DIR));
        callouts_.authority = &ca_;
    }
    // Feeds each waiting answer to the kit, as the request worker does; the last result.
    int Run(int started) {
        int r = started;
        while (r == 0 && callouts_.pending) {
            callouts_.pending = false;
            const std::string reply = callouts_.reply;
            r = desk::ProcessMessage(kit_, {reinterpret_cast<const std::uint8_t*>(reply.data()),
                                            reply.size()},
                                     "");
        }
        return r;
    }
    // The Cert rows below the root: subject, type bits and status.
    std::vector<std::string> Issued() {
        return Column("select subjectname || '|' || certtype || '|' || certstatus from Cert "
                      "where subjectname not like '% CA' order by creationdate, subjectname");
    }
    std::string Entity(long key_set) {
        return Column("select entityid from KeySet where keysetid = " + std::to_string(key_set))
            .at(0);
    }
    // What openssl makes of a stored certificate against the test chain above it.
    std::string OpenSslVerify(const std::string& subject_part, const std::string& ca) {
        SQLHSTMT statement = db_.AllocStatement();
        const std::string sql = "select certificateasn1 from Cert where subjectname like '%" +
                                subject_part + "%'";
        std::vector<std::uint8_t> der(8192);
        SQLLEN length = 0;
        if (SQL_SUCCEEDED(SQLExecDirect(statement, reinterpret_cast<SQLCHAR*>(
                                                       const_cast<char*>(sql.c_str())),
                                        SQL_NTS)) &&
            SQL_SUCCEEDED(SQLFetch(statement)))
            SQLGetData(statement, 1, SQL_C_BINARY, der.data(), static_cast<SQLLEN>(der.size()),
                       &length);
        SQLFreeHandle(SQL_HANDLE_STMT, statement);
        if (length <= 0) return "no certificate";
        der.resize(static_cast<std::size_t>(length));
        const std::string file = folder_ + "/issued.der", chain = folder_ + "/chain.pem";
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(der.data()), static_cast<std::streamsize>(der.size()));
        std::ofstream out(chain);
        for (const std::string name : {"root", "bca", "gca", ca.c_str()}) {
            std::ifstream pem(std::string(SETPKI_DIR "/") + name + ".pem");
            out << pem.rdbuf();
        }
        out.close();
        const std::string command = "openssl verify -ignore_critical -CAfile " + chain + " " +
                                    file + " > " + folder_ + "/verify.txt 2>&1";
        const int status = std::system(command.c_str());
        std::ifstream result(folder_ + "/verify.txt");
        std::string line;
        std::getline(result, line);
        return status == 0 ? line.substr(line.find(':') + 2) : line;
    }
    setca::SetCa ca_;
};

TEST_F(DeskExchange, ACardholderGetsAVerifiedCertificateWithoutItsNumberTravelling) {
    ASSERT_EQ(0, Install(Role::kCardholder));
    long key_set = 0;
    ASSERT_EQ(0, desk::SC_AddKeySet(kit_, Typed("Atlas"), Text("4111111111111111"),
                                    Text("202912"), 1, {}, key_set));
    desk::CertificateParameters parameters;
    parameters.key_set_id = key_set;
    parameters.brand = Typed("Atlas");
    EXPECT_EQ(0, Run(desk::SC_StartCertRequest(kit_, parameters)))
        << ::testing::PrintToString(callouts_.notices);
    using E = desk::MessageEvent;
    EXPECT_EQ((std::vector<E::Kind>{E::kCardCInitRes, E::kCardRegFormRes, E::kCardRegFormRes,
                                    E::kCardCertRes}),
              callouts_.events);
    EXPECT_EQ(setca::kFormFields, callouts_.form_names);
    EXPECT_EQ(std::vector<std::string>{"Certificate issued."}, callouts_.ca_messages);
    // CardCInitReq, RegFormReq, CertReq, each to the wake-up message's address.
    EXPECT_EQ(std::vector<std::string>(3, ""), callouts_.targets);
    for (const std::string& message : callouts_.posted) {
        EXPECT_EQ(std::string::npos, message.find("4111111111111111"));
        EXPECT_EQ(std::string::npos, message.find("202912"));
    }
    // The certificate names the card by its key set's digest; the CAs above it came along.
    // Names in the class libraries' text form escape the digest's '='.
    const std::string entity = Entity(key_set);
    EXPECT_EQ(std::vector<std::string>{"c=US,o=BrandX,cn=" + entity.substr(0, entity.size() - 1) +
                                       "\\=|32768|2"},
              Issued());
    EXPECT_EQ(std::vector<std::string>{"3"},
              Column("select count(*) from Cert where subjectname like '% CA' and "
                     "subjectname <> issuername and certstatus = 2"));
    EXPECT_EQ("OK", OpenSslVerify(entity.substr(0, 12), "cca"));
}

TEST_F(DeskExchange, AMerchantGetsBothCertificatesThenTheGatewaysOne) {
    ASSERT_EQ(0, Install(Role::kMerchant));
    long key_set = 0;
    ASSERT_EQ(0, desk::SM_AddKeySet(kit_, Typed("Atlas"), Text("999999"), Typed("M1"), 1, key_set));
    ASSERT_EQ(0, desk::SM_AddMerchantBrand(kit_, Typed("Atlas"), Typed("M1"), Text("999999"), "acq"));
    desk::CertificateParameters parameters;
    parameters.key_set_id = key_set;
    parameters.brand = Typed("Atlas");
    parameters.merchant_id = Typed("M1");
    parameters.bin = "123456";
    EXPECT_EQ(0, Run(desk::SM_StartCertRequest(kit_, parameters)))
        << ::testing::PrintToString(callouts_.notices);
    using E = desk::MessageEvent;
    EXPECT_EQ((std::vector<E::Kind>{E::kMerchantCInitRes, E::kMerchantCertRes}), callouts_.events);
    EXPECT_EQ(setca::kFormFields, callouts_.form_names);
    // A signature and a key-exchange certificate (usage bits one place lower than in DER).
    EXPECT_EQ((std::vector<std::string>{"c=US,o=BrandX,cn=M1|16384|2",
                                        "c=US,o=BrandX,cn=M1|16384|2"}),
              Issued());
    EXPECT_EQ((std::vector<std::string>{"16", "64"}),
              Column("select keyusage from Cert where subjectname like '%cn=M1' order by keyusage"));
    EXPECT_EQ(std::vector<std::string>{"c=US,o=BrandX,cn=Merchant CA"},
              Column("select envissuername from KeySet"));
    EXPECT_EQ("OK", OpenSslVerify("cn=M1", "mca"));

    callouts_.targets.clear();
    EXPECT_EQ(0, Run(desk::SM_RequestGatewayCertificate(kit_, Typed("M1"), 1, Typed("Atlas"),
                                                        "http://acquirer.example/pg")))
        << ::testing::PrintToString(callouts_.notices);
    EXPECT_EQ(std::vector<std::string>{"http://acquirer.example/pg"}, callouts_.targets);
    EXPECT_EQ(std::vector<std::string>{"c=US,o=BrandX,cn=123456:Gateway 7|8192|2"},
              Column("select subjectname || '|' || certtype || '|' || certstatus from Cert "
                     "where subjectname like '%Gateway 7'"));
}

TEST_F(DeskExchange, AnAcquirerGetsItsCertificateFromTheGatewayCa) {
    ASSERT_EQ(0, Install(Role::kAcquirer));
    long key_set = 0;
    ASSERT_EQ(0, desk::SA_AddKeySet(kit_, Typed("Atlas"), Text("123456"), 1, key_set));
    desk::CertificateParameters parameters;
    parameters.key_set_id = key_set;
    parameters.brand = Typed("Atlas");
    parameters.bin = "123456";
    parameters.business_id = "ACQ-1";
    parameters.signing = true;
    EXPECT_EQ(0, Run(desk::SA_StartCertRequest(kit_, parameters)))
        << ::testing::PrintToString(callouts_.notices);
    EXPECT_EQ(std::vector<std::string>{"c=US,o=BrandX,cn=ACQ-1|8192|2"}, Issued());
}

TEST_F(DeskExchange, ALocalAcquirerAnswersTheMerchantsGatewayRequest) {
    // The acquirer, certified first, in a data source of its own.
    forward_db::DataSourceOptions options;
    options.name = "DeskKitAcquirer";
    ASSERT_TRUE(forward_db::WriteDataSource(folder_, folder_ + "/acquirer.db", options));
    Recorder acquirer("DeskKitAcquirer");
    acquirer.authority = &ca_;
    desk::Kit* acquirer_kit = nullptr;
    const std::vector<std::uint8_t> root = ReadPki("root");
    ASSERT_EQ(0, desk::Install(Role::kAcquirer, acquirer, Text("1234"), seed_, root, acquirer_kit,
                               {1000}));
    long acquirer_set = 0;
    ASSERT_EQ(0, desk::SA_AddKeySet(acquirer_kit, Typed("Atlas"), Text("123456"), 1, acquirer_set));
    desk::CertificateParameters acquiring;
    acquiring.key_set_id = acquirer_set;
    acquiring.brand = Typed("Atlas");
    acquiring.bin = "123456";
    acquiring.business_id = "ACQ-1";
    int r = desk::SA_StartCertRequest(acquirer_kit, acquiring);
    while (r == 0 && acquirer.pending) {
        acquirer.pending = false;
        const std::string reply = acquirer.reply;
        r = desk::ProcessMessage(acquirer_kit,
                                 {reinterpret_cast<const std::uint8_t*>(reply.data()), reply.size()}, "");
    }
    ASSERT_EQ(0, r) << ::testing::PrintToString(acquirer.notices);

    ASSERT_EQ(0, Install(Role::kMerchant));
    long key_set = 0;
    ASSERT_EQ(0, desk::SM_AddKeySet(kit_, Typed("Atlas"), Text("123456"), Typed("M1"), 1, key_set));
    desk::CertificateParameters parameters;
    parameters.key_set_id = key_set;
    parameters.brand = Typed("Atlas");
    parameters.merchant_id = Typed("M1");
    ASSERT_EQ(0, Run(desk::SM_StartCertRequest(kit_, parameters)));
    callouts_.targets.clear();
    callouts_.peer = &acquirer;
    callouts_.peer_kit = &acquirer_kit;
    EXPECT_EQ(0, Run(desk::SM_RequestGatewayCertificate(kit_, Typed("M1"), 1, Typed("Atlas"),
                                                        "odbc")))
        << ::testing::PrintToString(callouts_.notices) << ::testing::PrintToString(acquirer.notices);
    // The merchant now holds the acquirer's certificates, judged against its root.
    EXPECT_EQ((std::vector<std::string>{"2", "2"}),
              Column("select certstatus from Cert where subjectname like '%cn=ACQ-1'"));
    EXPECT_EQ((std::vector<std::string>{"odbc"}), callouts_.targets);
    desk::Shutdown(acquirer_kit);
}

// Answers the kit must not take: each ends the exchange with the kit's report.
TEST_F(DeskExchange, AnswersThatDoNotHoldEndTheExchange) {
    ASSERT_EQ(0, Install(Role::kCardholder));
    long key_set = 0;
    ASSERT_EQ(0, desk::SC_AddKeySet(kit_, Typed("Atlas"), Text("4111111111111111"),
                                    Text("202912"), 1, {}, key_set));
    desk::CertificateParameters parameters;
    parameters.key_set_id = key_set;
    parameters.brand = Typed("Atlas");
    auto start = [&] {
        callouts_.pending = false;
        EXPECT_EQ(0, desk::SC_StartCertRequest(kit_, parameters));
        EXPECT_TRUE(callouts_.pending);
        return callouts_.reply;
    };
    auto process = [&](const std::string& message) {
        callouts_.notices.clear();
        const int r = desk::ProcessMessage(
            kit_, {reinterpret_cast<const std::uint8_t*>(message.data()), message.size()}, "");
        return std::to_string(r) + (callouts_.notices.empty() ? "" : " " + callouts_.notices[0]);
    };
    const std::string first = start();
    // Another exchange's answer: its identifiers are not this one's.
    start();
    EXPECT_EQ("2404 2404 ", process(first));
    // A byte of the authority's signed data changed.
    std::string changed = start();
    changed[changed.size() - 10] ^= 0x01;
    EXPECT_EQ("2409 2409 ", process(changed));
    // Once ended, the exchange takes no further answer.
    EXPECT_EQ("2446 2446 ", process(callouts_.reply));
    EXPECT_EQ("2401 2401 ", process("not a message"));
    // Without its key set nothing is sent.
    parameters.key_set_id = key_set + 1;
    callouts_.posted.clear();
    EXPECT_EQ(desk::SE_KeySetNotFound, desk::SC_StartCertRequest(kit_, parameters));
    EXPECT_TRUE(callouts_.posted.empty());
    // A send that fails is reported.
    parameters.key_set_id = key_set;
    callouts_.authority = nullptr;
    EXPECT_EQ(desk::SE_SendFailed, desk::SC_StartCertRequest(kit_, parameters));
    EXPECT_TRUE(Issued().empty());
}
