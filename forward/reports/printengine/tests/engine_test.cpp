// The engine on a SQLite data source: a report file's query, formula, sorts and columns as they
// reach each output, and the failures it names.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/odbc_connection.h"
#include "forward_db/data_source.h"
#include "printengine/print_engine.h"
#include "printer/printer.h"

namespace {

namespace fs = std::filesystem;
using namespace printengine;

const char* const kReport =
    "[report] Transaction\n"
    "parameter = ReportStartDate string\n"
    "parameter = ReportEndDate string\n"
    "parameter = CompanyName string\n"
    "parameter = StoreArray string\n"
    "parameter = DisplayDetailedReport boolean\n"
    "parameter = AlternatingColorRed number\n"
    "[subreport TransactionDetail] Transaction Detail\n"
    "sql = SELECT YV_TRANSACTION.ACCOUNT_NUMBER, YV_TRANSACTION.CARD_TYPE,\n"
    "    YV_TRANSACTION.PURCHASE_AMOUNT, STORE_LIST.STORE_ID\n"
    "    FROM YV_TRANSACTION, STORE_LIST\n"
    "    WHERE YV_TRANSACTION.STORE_NUMBER = STORE_LIST.STORE_NUMBER\n"
    "fields = YV_TRANSACTION.ACCOUNT_NUMBER, YV_TRANSACTION.CARD_TYPE,\n"
    "    YV_TRANSACTION.PURCHASE_AMOUNT, STORE_LIST.STORE_ID\n"
    "selection = {STORE_LIST.STORE_ID} in {?StoreArray}\n"
    "sort = YV_TRANSACTION.PURCHASE_AMOUNT ascending\n"
    "column = YV_TRANSACTION.ACCOUNT_NUMBER | Account | 20 | mask\n"
    "column = YV_TRANSACTION.CARD_TYPE | Card | 4\n"
    "column = YV_TRANSACTION.PURCHASE_AMOUNT | Amount <&> | 10 | money\n"
    "hidden-by = DisplayDetailedReport\n";

std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class Engine : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/printengine-XXXXXX";
        dir_ = ::mkdtemp(pattern);
        const std::string db = dir_ + "/tessaro.db";
        ASSERT_TRUE(forward_db::WriteDataSource(dir_, db));
        std::string error;
        ASSERT_TRUE(forward_db::CreateTables(db, &error)) << error;
        sqlite3* s = nullptr;
        ASSERT_EQ(SQLITE_OK, sqlite3_open(db.c_str(), &s));
        const char* sql =
            "CREATE TABLE STORE_LIST (MERCHANT_ID DOUBLE, STORE_ID DOUBLE, STORE_NUMBER VARCHAR(4), "
            "STORE_NAME VARCHAR(50));"
            "INSERT INTO STORE_LIST VALUES (1, 1, '0001', 'One'), (1, 2, '0002', 'Two');"
            "INSERT INTO YV_TRANSACTION (ACCOUNT_NUMBER, CARD_TYPE, PURCHASE_AMOUNT, STORE_NUMBER) VALUES "
            "('4111111111111111', 'VI', 12.5, '0001'), ('5500000000000004', 'MC', 3, '0002'),"
            "('340000000000009', 'AX', 100, '0002'), ('6011000000000004', 'DS', 7, '0009');";
        ASSERT_EQ(SQLITE_OK, sqlite3_exec(s, sql, nullptr, nullptr, nullptr));
        sqlite3_close(s);
        ASSERT_EQ(0, connection_.Connect("TessaroDB", "", ""));
        std::ofstream(dir_ + "/trans.rpt") << kReport;
        ASSERT_EQ(1, PEOpenEngine());
        ASSERT_EQ(1, PELogOnSQLServerWithPrivateInfo("PDSODBC.DLL", connection_.GetConnectionHandle()));
    }
    void TearDown() override {
        PECloseEngine();
        SetPreviewHost(nullptr);
        connection_.Disconnect();
        fs::remove_all(dir_);
    }

    std::string Error() {
        PEHandle h = 0;
        short n = 0;
        if (!PEGetErrorText(0, &h, &n)) return {};
        std::string text(static_cast<std::size_t>(n), '\0');
        EXPECT_EQ(1, PEGetHandleString(h, text.data(), n));
        text.resize(std::strlen(text.c_str()));
        return text;
    }

    short Open() {
        const short job = PEOpenPrintJob((dir_ + "/trans.rpt").c_str());
        EXPECT_NE(0, job) << Error();
        for (short i = 0; i < PEGetNParameterFields(job); ++i) {
            PEParameterFieldInfo p{};
            EXPECT_EQ(1, PEGetNthParameterField(job, i, &p));
            const std::string name = p.Name;
            if (name == "StoreArray") std::strcpy(p.CurrentValue, stores_.c_str());
            if (name == "ReportStartDate") std::strcpy(p.CurrentValue, "1998/07/01 00:00:00");
            if (name == "ReportEndDate") std::strcpy(p.CurrentValue, "1998/07/31 00:00:00");
            if (name == "CompanyName") std::strcpy(p.CurrentValue, "Acme");
            if (name == "DisplayDetailedReport") p.CurrentValue[0] = detailed_ ? 1 : 0;
            p.CurrentValueSet = 1;
            EXPECT_EQ(1, PESetNthParameterField(job, i, &p));
        }
        return job;
    }

    short Export(short job, const char* format, std::uint32_t type, const std::string& file) {
        PEExportOptions o{};
        o.StructSize = PE_SIZEOF_EXPORT_OPTIONS;
        std::strcpy(o.formatDLLName, format);
        o.formatType = type;
        std::strcpy(o.destinationDLLName, "uxddisk");
        file_ = file;
        disk_ = {UXD_SIZEOF_DISK_OPTIONS, file_.data()};
        o.destinationOptions = &disk_;
        return PEExportTo(job, &o);
    }

    std::string dir_;
    std::string stores_ = "[1,2]";
    bool detailed_ = true;
    std::string file_;
    UXDDiskOptions disk_{};
    fwd::CODBCConnection connection_{fwd::WrapperVariant::kReports};
};

TEST_F(Engine, ExportsTheSelectedRowsSortedAndMasked) {
    const short job = Open();
    const short detail = PEOpenSubreport(job, "TransactionDetail");
    ASSERT_NE(0, detail);
    ASSERT_EQ(1, PESetNthSortField(detail, 0, "{YV_TRANSACTION.PURCHASE_AMOUNT}", 0));
    ASSERT_EQ(1, PESetSelectionFormula(detail, "{STORE_LIST.STORE_ID} in {?StoreArray}\n"
                                               "and not ({YV_TRANSACTION.CARD_TYPE} like [\"A*\"])"));
    ASSERT_EQ(1, Export(job, "u2fxls", 2, dir_ + "/t.txt"));
    ASSERT_EQ(1, PEStartPrintJob(job, 1)) << Error();
    EXPECT_EQ("Account\tCard\tAmount <&>\n"
              "************1111\tVI\t12.50\n"
              "************0004\tMC\t3.00\n",
              Slurp(dir_ + "/t.txt"));
    struct stat st{};
    ASSERT_EQ(0, ::stat((dir_ + "/t.txt").c_str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 0777);
}

TEST_F(Engine, EachFormatWritesItsDocument) {
    struct Case {
        const char* format;
        const char* begins;
        const char* holds;
    } cases[] = {
        {"u2fcr", "%PDF-", ""},
        {"u2frtf", "{\\rtf1", "Amount <&>"},
        {"u2fwordw", "{\\rtf1", "************1111"},
        {"u2fhtml", "<html>", "Amount &lt;&amp;&gt;"},
    };
    for (const auto& c : cases) {
        const short job = Open();
        const std::string file = dir_ + "/out." + c.format;
        ASSERT_EQ(1, Export(job, c.format, 0, file));
        ASSERT_EQ(1, PEStartPrintJob(job, 1)) << Error();
        const std::string bytes = Slurp(file);
        EXPECT_EQ(0u, bytes.rfind(c.begins, 0)) << c.format;
        EXPECT_NE(std::string::npos, bytes.find(c.holds)) << c.format;
        EXPECT_EQ(std::string::npos, bytes.find("4111111111111111")) << c.format;
        if (std::string(c.format) == "u2fhtml") {
            EXPECT_NE(std::string::npos, bytes.find("From 1998/07/01 00:00:00 To 1998/07/31"));
            EXPECT_NE(std::string::npos, bytes.find("Acme"));
        }
        PEClosePrintJob(job);
    }
}

TEST_F(Engine, TheHidingParameterAndTheStoreListNarrowTheReport) {
    struct Case {
        bool detailed;
        const char* stores;
        const char* rows;
    } cases[] = {
        {false, "[1,2]", ""},
        {true, "[]", "Account\tCard\tAmount <&>\n"},
        {true, "[2]", "Account\tCard\tAmount <&>\n************0004\tMC\t3.00\n***********0009\tAX\t100.00\n"},
    };
    for (const auto& c : cases) {
        detailed_ = c.detailed;
        stores_ = c.stores;
        const short job = Open();
        ASSERT_EQ(1, Export(job, "u2fxls", 0, dir_ + "/x.txt"));
        ASSERT_EQ(1, PEStartPrintJob(job, 1)) << Error();
        EXPECT_EQ(c.rows, Slurp(dir_ + "/x.txt")) << c.stores;
        PEClosePrintJob(job);
    }
}

TEST_F(Engine, KeepsQueryAndFormulaApartAndNamesItsFailures) {
    const short job = Open();
    const short detail = PEOpenSubreport(job, "TransactionDetail");
    PEHandle h = 0;
    short n = 0;
    ASSERT_EQ(1, PEGetSQLQuery(detail, &h, &n));
    std::string sql(static_cast<std::size_t>(n), '\0');
    ASSERT_EQ(1, PEGetHandleString(h, sql.data(), n));
    EXPECT_EQ(0u, sql.find("SELECT YV_TRANSACTION.ACCOUNT_NUMBER"));
    EXPECT_EQ(0, PEGetHandleString(h, sql.data(), n));  // a handle gives its text once

    EXPECT_EQ(0, PEOpenSubreport(job, "Nothing"));
    EXPECT_EQ(0, PEOpenPrintJob((dir_ + "/missing.rpt").c_str()));
    EXPECT_NE(std::string::npos, Error().find("missing.rpt cannot be opened"));

    ASSERT_EQ(1, PESetSelectionFormula(detail, "{YV_TRANSACTION.CARD_TYPE} = \"VI"));
    ASSERT_EQ(1, Export(job, "u2fxls", 0, dir_ + "/y.txt"));
    EXPECT_EQ(0, PEStartPrintJob(job, 1));
    EXPECT_NE(std::string::npos, Error().find("selection formula of subreport TransactionDetail"));

    ASSERT_EQ(1, PESetSelectionFormula(detail, ""));
    ASSERT_EQ(1, PESetSQLQuery(detail, "SELECT NOPE FROM YV_TRANSACTION"));
    EXPECT_EQ(0, PEStartPrintJob(job, 1));
    EXPECT_NE(std::string::npos, Error().find("query failed"));

    const short other = Open();
    ASSERT_EQ(1, PEOutputToWindow(other, "Transaction", 0, 0, 0, 0, 0, nullptr));
    EXPECT_EQ(0, PEStartPrintJob(other, 1));
    EXPECT_EQ("A preview window needs a display.", Error());
    EXPECT_EQ(0, Export(other, "u2fdoc", 0, dir_ + "/z"));
    EXPECT_EQ(0, PELogOnSQLServerWithPrivateInfo("OTHER.DLL", connection_.GetConnectionHandle()));
}

class CountingHost : public PreviewHost {
  public:
    void* Show(const std::string& title, const std::vector<std::vector<std::string>>& pages, int,
               int, int, int, std::uint32_t) override {
        title_ = title;
        pages_ = pages;
        ++open_;
        return this;
    }
    int OpenWindows() const override { return open_; }
    std::string title_;
    std::vector<std::vector<std::string>> pages_;
    int open_ = 0;
};

TEST_F(Engine, APreviewKeepsTheEngineFromClosingAndPagesRepeatTheirHeadings) {
    CountingHost host;
    SetPreviewHost(&host);
    // Enough rows for two pages.
    sqlite3* s = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open((dir_ + "/tessaro.db").c_str(), &s));
    for (int i = 0; i < 80; ++i)
        sqlite3_exec(s, "INSERT INTO YV_TRANSACTION (ACCOUNT_NUMBER, CARD_TYPE, PURCHASE_AMOUNT, "
                        "STORE_NUMBER) VALUES ('4000000000000002', 'VI', 1, '0001')",
                     nullptr, nullptr, nullptr);
    sqlite3_close(s);
    const short job = Open();
    EXPECT_EQ(1, PECanCloseEngine());
    ASSERT_EQ(1, PEOutputToWindow(job, "Transaction", 0, 0, 0, 0, 0x00CF0000, nullptr));
    ASSERT_EQ(1, PEStartPrintJob(job, 1)) << Error();
    EXPECT_EQ(0, PECanCloseEngine());
    EXPECT_EQ(&host, PEGetWindowHandle(job));
    ASSERT_EQ(2u, host.pages_.size());
    for (const auto& page : host.pages_) {
        ASSERT_LE(page.size(), static_cast<std::size_t>(kLinesPerPage));
        EXPECT_EQ(0u, page[0].rfind("Transaction  -  Page", 0));
        EXPECT_NE(page.end(), std::find_if(page.begin(), page.end(), [](const std::string& l) {
                      return l.rfind("Account", 0) == 0;
                  }));
    }
    host.open_ = 0;
    EXPECT_EQ(1, PECanCloseEngine());
}

TEST_F(Engine, PrintsOnePdfJobThroughTheSpooler) {
    const auto previous = printer::spooler_command();
    const std::string script = dir_ + "/lp";
    std::ofstream(script) << "#!/bin/sh\nfor last; do :; done\ncat \"$last\" >> \"$(dirname \"$0\")/jobs\"\n";
    fs::permissions(script, fs::perms::owner_all);
    printer::set_spooler_command({script});
    const short job = Open();
    ASSERT_EQ(1, PEOutputToPrinter(job, 1));
    ASSERT_EQ(1, PEStartPrintJob(job, 1)) << Error();
    printer::set_spooler_command(previous);
    EXPECT_EQ(0u, Slurp(dir_ + "/jobs").rfind("%PDF-", 0));
}

}  // namespace
