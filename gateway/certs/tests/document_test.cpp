#include "certs/document.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <algorithm>
#include <filesystem>

#include "certs/browser.h"
#include "certs/request_dialog.h"
#include "certs/requests.h"
#include "forward_db/data_source.h"

namespace {

struct Lines : certs::LogSink {
    void AppendLine(const std::string& line) override { lines.push_back(line); }
    bool Has(const std::string& text) const {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }
    std::vector<std::string> lines;
};

std::string Pki(const std::string& name) { return std::string(SETPKI_DIR "/") + name + ".der"; }

certs::SeedGatherer FullSeed() {
    certs::SeedGatherer seed(1234);
    for (int i = 0; i < 300; ++i) seed.Move(i, 2 * i, true, 1000u + static_cast<unsigned>(i), 5);
    return seed;
}

class Desk : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "certdesk-XXXXXX").string();
        ASSERT_NE(nullptr, ::mkdtemp(pattern.data()));
        folder_ = pattern;
        ASSERT_TRUE(forward_db::WriteDataSource(folder_, folder_ + "/certdesk.db", {"certdesk"}));
        for (int role : {certs::kCardholder, certs::kMerchant, certs::kAcquirer})
            doc_.Context(role).log = &log_;
        doc_.install_options.iterations = 1000;
    }
    void TearDown() override {
        doc_.CloseToolkit(doc_.Context(certs::kMerchant));
        std::filesystem::remove_all(folder_);
    }
    // Opens "certdesk" as the merchant and installs the test root with PIN 1234.
    void InstallMerchant() {
        ASSERT_EQ(0, doc_.OpenDataSource(certs::kMerchant, "certdesk", "", "", "1234", false));
        certs::SeedGatherer seed = FullSeed();
        ASSERT_EQ(certs::Document::InstallStep::kDone,
                  doc_.Install("1234", "1234", seed, Pki("root"), [] { return true; }));
        ASSERT_TRUE(log_.Has("The installation was successful.")) << log_.lines.back();
        ASSERT_EQ(0, doc_.Reopen());
    }
    std::vector<certs::Row> Read(int table) {
        std::vector<certs::Row> rows;
        EXPECT_TRUE(certs::ReadTable(setkit::desk::Connection(doc_.current()->kit), table, rows,
                                     [this](SQLRETURN r, SQLHSTMT s) { doc_.current()->SqlError(r, s); }));
        return rows;
    }
    void Sql(const std::string& sql) {
        SQLHSTMT statement = SQL_NULL_HSTMT;
        SQLAllocHandle(SQL_HANDLE_STMT, setkit::desk::Connection(doc_.current()->kit), &statement);
        ASSERT_TRUE(SQL_SUCCEEDED(SQLExecDirect(
            statement, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())), SQL_NTS)))
            << sql;
        SQLFreeHandle(SQL_HANDLE_STMT, statement);
    }

    std::string folder_;
    Lines log_;
    certs::Document doc_;
};

TEST_F(Desk, InstallChecksTheSeedAndThePinBeforeItDestroysAnything) {
    ASSERT_EQ(0, doc_.OpenDataSource(certs::kMerchant, "certdesk", "", "", "1234", false));
    certs::SeedGatherer few(99);
    for (int i = 0; i < 10; ++i) few.Move(i, i, true, 1, 1);
    for (int i = 0; i < 500; ++i) few.Move(i, i, false, 1, 1);  // outside the seed region
    EXPECT_EQ(10u, few.gathered());
    bool asked = false;
    auto ask = [&] { return asked = true; };
    EXPECT_EQ(certs::Document::InstallStep::kNotEnoughSeed,
              doc_.Install("1234", "1234", few, Pki("root"), ask));
    certs::SeedGatherer seed = FullSeed();
    EXPECT_EQ(certs::Document::InstallStep::kPinMismatch,
              doc_.Install("1234", "1235", seed, Pki("root"), ask));
    EXPECT_FALSE(asked);
    EXPECT_EQ(certs::Document::InstallStep::kCancelled,
              doc_.Install("1234", "1234", seed, Pki("root"), [] { return false; }));
    EXPECT_FALSE(log_.Has("Installing Root Certificate"));
    EXPECT_EQ(nullptr, doc_.current()->kit);

    // Two gatherings from the same ticks and moves still give different seeds.
    std::array<std::uint8_t, setkit::desk::kSeedSize> a{}, b{};
    certs::SeedGatherer other = FullSeed();
    ASSERT_TRUE(seed.Take(a));
    ASSERT_TRUE(other.Take(b));
    EXPECT_NE(a, b);
}

TEST_F(Desk, InstalledMerchantShowsItsVerifiedChainInTheCertificateTable) {
    InstallMerchant();
    EXPECT_EQ("certdesk - Certificate", doc_.Title("Certificate"));
    std::vector<std::string> files;
    for (const char* n : {"merchant", "mca", "gca", "bca"}) files.push_back(Pki(n));
    files.insert(files.begin() + 1, folder_ + "/missing.der");
    ASSERT_EQ(0, doc_.LoadCertificates(files));
    EXPECT_TRUE(log_.Has("missing.der"));
    EXPECT_TRUE(log_.Has("Finished loading certificate(s)."));

    const std::vector<certs::Row> rows = Read(certs::kCertificateTable);
    ASSERT_EQ(5u, rows.size());
    const auto& columns = certs::TableColumns(certs::kCertificateTable);
    certs::DisplayFlags flags;
    std::vector<std::string> shown;
    for (const certs::Row& row : rows)
        shown.push_back(certs::RenderCell(columns[2], row[2], flags) + "/" +
                        certs::RenderCell(columns[4], row[4], flags));
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(std::vector<std::string>({"Brand CA/Verified", "Geopolitical CA/Verified",
                                        "Merchant CA/Verified", "Merchant/Verified",
                                        "Root CA/Verified"}),
              shown);
    EXPECT_FALSE(certs::RenderCell(columns[0], rows[0][0], flags).empty());

    // Three clicks on one header: ascending, descending, ascending.
    certs::SortState sort;
    std::vector<certs::Row> sorted = rows;
    std::vector<long> order;
    for (int click = 0; click < 3; ++click) {
        sort.Click(certs::kCertificateTable, 2);
        certs::SortRows(sorted, columns[2], 2, sort.reverse);
        order.push_back(sorted.front()[2].number);
    }
    EXPECT_EQ(std::vector<long>({0x80, 0x4000, 0x80}), order);

    // Deleting two rows through the kit.
    for (std::size_t i = 0; i < 2; ++i) {
        const std::string issuer(rows[i][8].bytes.begin(), rows[i][8].bytes.end());
        const std::string serial(rows[i][10].bytes.begin(), rows[i][10].bytes.end());
        ASSERT_EQ(0, setkit::desk::DeleteCertificate(doc_.current()->kit, issuer, serial));
    }
    EXPECT_EQ(3u, Read(certs::kCertificateTable).size());
}

TEST_F(Desk, TablesStopAtAThousandRowsAndJoinTheTransferHalves) {
    InstallMerchant();
    Sql("with recursive n(i) as (select 1 union all select i + 1 from n where i < 1001) "
        "insert into KeySet (keysetid, entityid, brandidtype, brandid, iscurrent) "
        "select i, 'e' || i, 19, 'BrandX', i % 2 from n");
    const std::vector<certs::Row> keysets = Read(certs::kKeySetTable);
    ASSERT_EQ(1000u, keysets.size());
    const auto& columns = certs::TableColumns(certs::kKeySetTable);
    certs::DisplayFlags hex;
    hex.hexadecimal = true;
    const auto it = std::find_if(keysets.begin(), keysets.end(),
                                 [](const certs::Row& r) { return r[2].number == 255; });
    ASSERT_NE(keysets.end(), it);
    EXPECT_EQ("0xff", certs::RenderCell(columns[2], (*it)[2], hex));
    EXPECT_EQ("BrandX", certs::RenderCell(columns[3], (*it)[3], hex));
    EXPECT_EQ("True", certs::RenderCell(columns[4], (*it)[4], hex));
    EXPECT_EQ("000000ff 255", certs::ViewerText(columns[2], (*it)[2]));

    Sql("insert into CertTrans1 (lidee, requesttype, brandidtype, brandid) values ('L1', 4, 19, 'B')");
    Sql("insert into CertTrans2 (lidee, keycount, certstatuscode) values ('L1', 2, 1)");
    const std::vector<certs::Row> transfers = Read(certs::kTransferTable);
    ASSERT_EQ(1u, transfers.size());
    const auto& t = certs::TableColumns(certs::kTransferTable);
    certs::DisplayFlags plain;
    EXPECT_EQ("merInitialSig", certs::RenderCell(t[3], transfers[0][3], plain));
    EXPECT_EQ("2", certs::RenderCell(t[12], transfers[0][12], plain));
    EXPECT_EQ("requestComplete", certs::RenderCell(t[13], transfers[0][13], plain));
    EXPECT_EQ("L1", certs::RenderCell(t[16], transfers[0][16], plain));
    EXPECT_EQ("", certs::RenderCell(t[34], transfers[0][34], plain));
    EXPECT_EQ(0, setkit::desk::DeleteCertificateTransfer(doc_.current()->kit, "L1"));
    EXPECT_TRUE(Read(certs::kTransferTable).empty());

    // A statement error reaches the hook's log and leaves no rows.
    Sql("drop table MerchBrand");
    std::vector<certs::Row> none;
    EXPECT_FALSE(certs::ReadTable(setkit::desk::Connection(doc_.current()->kit), certs::kBrandTable,
                                  none, [this](SQLRETURN r, SQLHSTMT s) { doc_.current()->SqlError(r, s); }));
    EXPECT_TRUE(none.empty());
    EXPECT_TRUE(log_.Has("*** ODBC SQL Error ***\r\n"));
}

TEST_F(Desk, AWrongPinAtOpenIsLoggedAsTheKitsNotice) {
    InstallMerchant();
    log_.lines.clear();
    EXPECT_EQ(setkit::desk::SE_InvalidPin,
              doc_.OpenDataSource(certs::kMerchant, "certdesk", "", "", "4321", true));
    EXPECT_TRUE(log_.Has("*** S/PAY Error ***"));
    EXPECT_TRUE(log_.Has("Invalid PIN"));
    EXPECT_EQ(nullptr, doc_.current()->kit);

    // No such data source: the driver manager's reason and the database error.
    log_.lines.clear();
    EXPECT_EQ(setkit::desk::SE_Database,
              doc_.OpenDataSource(certs::kMerchant, "nosuchsource", "", "", "1234", true));
    EXPECT_TRUE(log_.Has("*** ODBC SQL Error ***"));
    EXPECT_TRUE(log_.Has("Database error"));
}

TEST_F(Desk, CalloutsOfTheContext) {
    certs::RoleContext& context = doc_.Context(certs::kMerchant);
    EXPECT_EQ(2407, context.SqlError(SQL_NO_DATA, SQL_NULL_HSTMT));
    EXPECT_TRUE(log_.lines.empty());
    EXPECT_EQ(2460, context.SqlError(SQL_INVALID_HANDLE, SQL_NULL_HSTMT));
    EXPECT_EQ("*** ODBC SQL Error ***\r\nInvalid handle.", log_.lines.back());

    const std::vector<std::uint8_t> message(300, 0x5A);
    EXPECT_EQ(0, context.SendMessage(-1, message));
    EXPECT_EQ(300u, doc_.reply.length);
    EXPECT_EQ(1, context.pending);
    EXPECT_EQ(1, context.SendMessage(0, message));
    EXPECT_EQ(0, context.pending);
    const std::vector<std::uint8_t> big(certs::kReplySize + 5, 1);
    EXPECT_EQ(0, context.SendMessage(-1, big));
    EXPECT_EQ(certs::kReplySize, doc_.reply.length);
}

TEST_F(Desk, WaitingRepliesAreTakenCardholderFirstAndTheMerchantsIsWrittenOut) {
    doc_.reply_file = folder_ + "/PINITRES.MSG";
    const std::string text = "not a wrapper";
    std::copy(text.begin(), text.end(), doc_.reply.data.begin());
    doc_.reply.length = text.size();
    doc_.Context(certs::kMerchant).pending = 1;
    doc_.Context(certs::kCardholder).pending = 1;
    std::vector<std::pair<int, int>> asked;
    auto cancel = [&](int role, int form) {
        asked.emplace_back(role, form);
        return 1;
    };
    EXPECT_EQ(0, doc_.ProcessWaiting(cancel));
    EXPECT_TRUE(log_.Has("Cardholder processing Unknown."));
    EXPECT_FALSE(std::filesystem::exists(doc_.reply_file));
    EXPECT_EQ(0, doc_.ProcessWaiting(cancel));
    EXPECT_TRUE(log_.Has("Merchant processing Unknown."));
    const std::vector<std::pair<int, int>> forms = {{certs::kCardholder, 154}, {certs::kMerchant, 156}};
    EXPECT_EQ(forms, asked);
    EXPECT_EQ(text.size(), std::filesystem::file_size(doc_.reply_file));
    EXPECT_EQ(-1, doc_.ProcessWaiting(cancel));

    // With the kit started, a message that is no wrapper is the kit's notice.
    InstallMerchant();
    doc_.Context(certs::kMerchant).pending = 1;
    EXPECT_EQ(setkit::desk::SE_IncompleteWrapper, doc_.ProcessWaiting(cancel));
    EXPECT_TRUE(log_.Has("Incomplete message wrapper"));
    EXPECT_EQ(2u, asked.size());
}

TEST_F(Desk, MessageEventsLogTheirLinesAndShowTheRegistrationForm) {
    using E = setkit::desk::MessageEvent;
    certs::RoleContext& merchant = doc_.Context(certs::kMerchant);
    std::vector<int> bases;
    merchant.form = [&](std::vector<setkit::desk::RegistrationField>& fields, int base) {
        bases.push_back(base);
        fields[0].value = "typed";
        return true;
    };
    setkit::desk::CertificateInfo info;
    info.present = true;
    info.country = {'U', 'S', 0};
    info.organization = {19, {'S', 'h', 'o', 'p'}};
    info.brand = {30, {0, 'B'}};
    std::vector<setkit::desk::RegistrationField> form = {{"Name", 19, ""}};
    E event;
    event.kind = E::kMerchantCInitRes;
    event.info = &info;
    event.form = &form;
    EXPECT_EQ(0, merchant.Message(event));
    ASSERT_EQ(1u, log_.lines.size());
    const std::string& block = log_.lines[0];
    EXPECT_EQ(0u, block.find("Processing CInitRes\r\nPublic  key valid between  and .\r\n"));
    EXPECT_NE(std::string::npos, block.find("\r\nCountry     : US.\r\nOrganization: Shop\r\n"
                                            "Brand       : 0042 \r\nPolicy      : "));
    EXPECT_EQ(std::vector<int>{4000}, bases);
    EXPECT_EQ("typed", form[0].value);

    log_.lines.clear();
    for (auto kind : {E::kMerchantCapRes, E::kMerchantInqReq, E::kMerchantAuthRes, E::kCardPInitRes,
                      E::kCardPRes, E::kAcquirerAuthReq, E::kAcquirerCapReq}) {
        E plain;
        plain.kind = kind;
        EXPECT_EQ(0, merchant.Message(plain));
    }
    EXPECT_EQ(std::vector<std::string>({"Processed CapRes.", "Processed InqReq.",
                                        "Processing Cardholder PInitRes", "Processing Cardholder PRes",
                                        "Processing Acquirer AuthReq", "Processing Acquirer CapReq"}),
              log_.lines);

    // The cardholder's form comes second, with the ids from 2000.
    log_.lines.clear();
    certs::RoleContext& cardholder = doc_.Context(certs::kCardholder);
    cardholder.form = merchant.form;
    E regform;
    regform.kind = E::kCardRegFormRes;
    regform.form = &form;
    EXPECT_EQ(0, cardholder.Message(regform));
    EXPECT_EQ(std::vector<std::string>{"Processing Cardholder RegFormRes"}, log_.lines);
    EXPECT_EQ(std::vector<int>({4000, 2000}), bases);
}

TEST_F(Desk, AddNewKeysetAndMerchantBrandsGoToTheKit) {
    InstallMerchant();
    certs::RoleContext& merchant = *doc_.current();
    certs::ToolkitRequests kit;
    certs::WakeupMessage& wakeup = doc_.Wakeup(certs::kMerchant);
    const auto dialog = [&](int form, std::vector<std::pair<int, std::string>> fields, bool add) {
        certs::RequestDialog d(form, wakeup);
        for (auto& [id, text] : fields) d.Control(id)->text = text;
        if (add) d.SetAddNewKeySet(true);
        return d;
    };
    const auto column = [&](const std::string& sql) {
        std::vector<std::string> values;
        SQLHSTMT statement = SQL_NULL_HSTMT;
        SQLAllocHandle(SQL_HANDLE_STMT, setkit::desk::Connection(merchant.kit), &statement);
        if (SQL_SUCCEEDED(SQLExecDirect(
                statement, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())), SQL_NTS)))
            while (SQL_SUCCEEDED(SQLFetch(statement))) {
                char text[256] = {};
                SQLLEN length = 0;
                SQLGetData(statement, 1, SQL_C_CHAR, text, sizeof text, &length);
                values.emplace_back(length == SQL_NULL_DATA ? "(null)" : text);
            }
        SQLFreeHandle(SQL_HANDLE_STMT, statement);
        return values;
    };

    // A merchant request with Add New Keyset: the key set, then the brand named "acq".
    certs::CertificateRequest request;
    ASSERT_TRUE(certs::PrepareCertificateRequest(
        kit, merchant,
        dialog(140, {{certs::kBrandBox, "Atlas"}, {certs::kMerchantAcquirerBin, "123456"},
                     {certs::kMerchantIdBox, "M1"}, {certs::kKeySetBox, "7"}},
               true),
        certs::kMerchant, request))
        << log_.lines.back();
    EXPECT_NE(7, request.key_set_id);
    EXPECT_FALSE(request.key_set_only);
    EXPECT_EQ(std::vector<std::string>{"M1 Atlas"},
              column("select entityid || ' ' || brandid from KeySet where keysetid = " +
                     std::to_string(request.key_set_id)));
    EXPECT_EQ(std::vector<std::string>{"M1 Atlas 123456 acq " + std::to_string(request.key_set_id)},
              column("select merchantid || ' ' || brandid || ' ' || merchantbin || ' ' || "
                     "acqcommname || ' ' || merchkeysetid from MerchBrand"));
    const std::vector<std::string> order(log_.lines.end() - 3, log_.lines.end());
    EXPECT_EQ((std::vector<std::string>{"Generating a new key set...", "Adding merchant brand...",
                                        "Finished"}),
              order);

    // Add New Keyset alone (143): the key set is added and no exchange starts, but the
    // Certificate table is shown.
    ASSERT_TRUE(certs::PrepareCertificateRequest(
        kit, merchant,
        dialog(143, {{certs::kBrandBox, "Atlas"}, {certs::kMerchantIdBox, "M2"}}, false),
        certs::kMerchant, request));
    EXPECT_TRUE(request.key_set_only);
    EXPECT_EQ(2u, column("select keysetid from KeySet").size());
    certs::Requests requests(doc_);
    std::vector<int> posted;
    requests.post_command = [&](int command) { posted.push_back(command); };
    int starts = 0;
    requests.StartRequestThread(merchant, {[&](certs::RoleContext&) { return ++starts; }, {}},
                                request.key_set_only);
    requests.Join();
    EXPECT_EQ(0, starts);
    EXPECT_EQ(std::vector<int>{certs::kShowCertificates}, posted);

    // The same merchant and brand again: the kit's refusal stops the request.
    EXPECT_FALSE(certs::PrepareCertificateRequest(
        kit, merchant,
        dialog(143, {{certs::kBrandBox, "Atlas"}, {certs::kMerchantIdBox, "M2"}}, false),
        certs::kMerchant, request));

    // Form 165 writes the acquirer's brand row without a communication name.
    EXPECT_EQ(0, certs::AddMerchantBrandFromForm(
                     kit, merchant,
                     dialog(165, {{certs::kBrandBox, "Zenith"}, {certs::kAcquirerBin, "654321"},
                                  {certs::kBrandMerchantId, "M3"}},
                            false),
                     certs::kAcquirer));
    EXPECT_EQ(std::vector<std::string>{"654321 (null)"},
              column("select merchantbin || ' ' || ifnull(acqcommname, '(null)') from MerchBrand "
                     "where merchantid = 'M3'"));

    // An acquirer BIN of 5 characters is refused and no key set is added; 6 are taken.
    const std::size_t rows = column("select keysetid from KeySet").size();
    EXPECT_FALSE(certs::PrepareCertificateRequest(
        kit, merchant, dialog(138, {{certs::kAcquirerBin, "12345"}}, true), certs::kAcquirer,
        request));
    EXPECT_TRUE(log_.Has("2462")) << log_.lines.back();
    EXPECT_EQ(rows, column("select keysetid from KeySet").size());
    ASSERT_TRUE(certs::PrepareCertificateRequest(
        kit, merchant, dialog(141, {{certs::kAcquirerBin, "123456"}}, false), certs::kAcquirer,
        request));
    EXPECT_EQ(rows + 1, column("select keysetid from KeySet").size());

    // A card's key set: its number is not in the request after the addition.
    ASSERT_TRUE(certs::PrepareCertificateRequest(
        kit, merchant,
        dialog(142, {{certs::kBrandBox, "Atlas"}, {certs::kPanBox, "4111111111111111"},
                     {certs::kExpiryBox, "202912"}},
               false),
        certs::kCardholder, request));
    EXPECT_EQ("", request.pan);
    EXPECT_EQ(rows + 2, column("select keysetid from KeySet").size());
}

}  // namespace
