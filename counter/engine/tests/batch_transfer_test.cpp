#include "program/batch_transfer.h"

#include <sys/stat.h>

#include "host_file_programs_support.h"
#include "program/batch_steps.h"
#include "record/field_values.h"
#include "runtime/str_runtime.h"

namespace zov::testing {
namespace {

const std::string kEot = "\x04" + std::string(79, ' ');

struct BatchTransfer : FilesTest {
    ScriptedHost host;
    void SetUp() override {
        FilesTest::SetUp();
        auto& g = G();
        SetMessage(5, "ERROR");
        SetMessage(104, "NO ANSWER");
        SetMessage(106, "CANCELLED");
        g.ProcessorLetter = "d";
        g.DataFileBase = root + "data/VAN";
        g.DataFileLetters = "VMDAXEGHIJKL";
        g.TodayText = "12-26-2026";
        g.WorkString = "MERCH123SLOT45";
        StrStore5x12(-4, 4);
        g.FieldCodeList = "INV,AMT,ACT,EXP,APV,";
        g.FormFieldTotal = 5;
        g.AmountFieldIndex = 1;
        g.AccountFieldIndex = 2;
        g.ExpiryFieldIndex = 3;
        g.ResponseFieldIndex = 4;
        g.RoleFieldIndexA = g.RoleFieldIndexB = -1;
    }
    // Module "T"'s steps for one transaction of class cls.
    void Transaction(const char* invoice, const char* cents, std::int32_t cls) {
        auto& g = G();
        g.WorkString = "C1";
        g.FormKind = cls;
        g.FieldValueArray[0] = invoice;
        g.FieldValueArray[1] = cents;
        g.FieldValueArray[2] = "4111111111111111";
        g.FieldValueArray[3] = "1229";
        g.FieldValueArray[4] = "AP0001";
        host.Run("L1TN");
    }
    void Batch(std::initializer_list<std::pair<const char*, std::int32_t>> txns) {
        host.Run("L0TL");
        int n = 0;
        for (const auto& [cents, cls] : txns)
            Transaction(("INV" + std::to_string(++n)).c_str(), cents, cls);
        host.Run("L2TY");
    }
    std::vector<std::string> FileLines(const std::string& name) const {
        std::vector<std::string> lines;
        std::string all = Read(name);
        for (std::size_t at = 0; at < all.size();) {
            const std::size_t end = all.find("\r\n", at);
            lines.push_back(all.substr(at, end - at));
            at = end == std::string::npos ? all.size() : end + 2;
        }
        return lines;
    }
    static std::string Status() { return StrLeft(G().ExtensionValue3, G().ExtensionValue3Length); }
};

TEST_F(BatchTransfer, FormatDBatchIsWrittenAndSentLineByLine) {
    auto& g = G();
    Batch({{"1000", 1}, {"1000", 1}, {"500", 4}});
    const auto lines = FileLines("VANDRELL.LIT");
    ASSERT_EQ(6u, lines.size());
    for (const auto& l : lines) EXPECT_EQ(80u, l.size()) << l;
    EXPECT_EQ("XXXXX" + std::string(36, ' ') + "HSD" + std::string(16, ' ') + "MERCH123" +
                  std::string(12, ' '),
              lines[0]);
    const char kinds[] = {'A', 'A', 'R'};
    for (int i = 0; i < 3; ++i) {
        const std::string& c = lines[static_cast<std::size_t>(i + 1)];
        EXPECT_EQ("C INV" + std::to_string(i + 1), c.substr(0, 6));
        EXPECT_EQ("SLOT45", c.substr(18, 6));
        EXPECT_EQ("C4111111111111111", c.substr(24, 17));
        EXPECT_EQ(i < 2 ? "0001000" : "0000500", c.substr(41, 7));
        EXPECT_EQ("2912", c.substr(48, 4));
        EXPECT_EQ("AP0001", c.substr(52, 6));
        EXPECT_EQ(kinds[i], c[64]);
    }
    const std::string& b = lines[4];
    EXPECT_EQ('B', b[0]);
    EXPECT_EQ("000003", b.substr(7, 6));
    EXPECT_EQ("00003", b.substr(13, 5));
    EXPECT_EQ("00003", b.substr(18, 5));
    EXPECT_EQ("00003", b.substr(23, 5));
    EXPECT_EQ("000002500", b.substr(28, 9));
    EXPECT_EQ("000001500", b.substr(37, 9));
    EXPECT_EQ('+', b[46]);
    EXPECT_EQ("TSD", lines[5].substr(41, 3));

    ASSERT_EQ(7u, host.sent.size());
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(lines[i] + "\r", host.sent[i].text);
        EXPECT_EQ(7, host.sent[i].kind);
    }
    EXPECT_EQ(kEot + "\r", host.sent[6].text);
    EXPECT_EQ("OK", Status());  // the host stayed silent after the last line
    EXPECT_EQ(-1, g.ExchangeFlag);
    EXPECT_EQ(-1, g.LastExchangeFlag);
    EXPECT_EQ("TY", g.ProgramChain);

    struct stat st {};
    ASSERT_EQ(0, ::stat((root + "VANDRELL.LIT").c_str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 0777u);
}

TEST_F(BatchTransfer, CreditOnlyAndSingleTransactionBatches) {
    Batch({{"500", 4}});
    const auto lines = FileLines("VANDRELL.LIT");
    ASSERT_EQ(4u, lines.size());  // one detail record is still sent
    EXPECT_EQ('-', lines[2][46]);
    EXPECT_EQ("000000500", lines[2].substr(37, 9));
    EXPECT_EQ("OK", Status());

    // No transaction at all: nothing is sent.
    host.sent.clear();
    G().ExtensionValue3Length = 0;
    Batch({});
    EXPECT_TRUE(host.sent.empty());
}

TEST_F(BatchTransfer, DetailRecordsOfTheOptionalFields) {
    // Each record's form and values; the whole detail line is compared.
    struct Case {
        const char* codes;
        std::vector<const char*> values;
        std::int32_t cls, installment;
        const char* code;
        std::string line;
    };
    const Case cases[] = {
        {"INV,AMT,ACT,EXP,APV,Prd,INX,INS,",
         {"INVOICE-NUMBER-LONGER", "-1234", "4111111111111111", "129", "AP0001", "PRODUCT", "3",
          "7"},
         1,
         0,
         "C1",
         "C INVOICE-NUMBER-LSLOT45C4111111111111111-001234912 AP0001      A   0307PRO     "},
        {"INV,AMT,ACT,EXP,APV,",
         {"I2", "0001234", "4111111111111111", "1229", "APPROVAL9"},
         3,
         0,
         "C1",
         "C I2              SLOT45C411111111111111100012342912APPROV261226D               "},
        {"INV,AMT,ACT,EXP,APV,INS,CME,",
         {"I3", "2000", "4111111111111111", "1229", "AP0003", "12-01-2026", "250"},
         1,
         -1,
         "C1",
         "IMI3              SLOT45C411111111111111100020002912261201000250      12AP0003  "},
        {"INV,AMT,APV,",
         {"I4", "99", "AP0004"},
         2,
         0,
         "C2",
         "C I4              SLOT45                 0000099    AP0004         A            "},
    };
    auto& g = G();
    host.Run("L0TL");
    for (const Case& c : cases) {
        g.FieldCodeList = c.codes;
        g.FormFieldTotal = static_cast<std::int32_t>(c.values.size());
        g.AccountFieldIndex = c.values.size() > 3 ? 2 : -1;
        g.ExpiryFieldIndex = c.values.size() > 3 ? 3 : -1;
        g.ResponseFieldIndex = c.values.size() > 3 ? 4 : 2;
        BatchSteps().InstallmentRun = c.installment;
        g.WorkString = c.code;
        g.FormKind = c.cls;
        for (auto& f : g.FieldValueArray) f.clear();
        for (std::size_t i = 0; i < c.values.size(); ++i) g.FieldValueArray[i] = c.values[i];
        host.Run("L1TN");
    }
    BatchSteps().InstallmentRun = 0;
    host.Run("L2TY");
    const auto lines = FileLines("VANDRELL.LIT");
    ASSERT_EQ(7u, lines.size());
    for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(cases[i].line, lines[i + 1]) << i;
}

TEST_F(BatchTransfer, HostAnswerOrLostLinkStopsTheUpload) {
    auto& g = G();
    host.replies.push_back({""});
    host.replies.push_back({"REJECTED"});
    Batch({{"1000", 1}, {"1000", 1}});
    EXPECT_EQ(2u, host.sent.size());
    EXPECT_EQ("REJECTED", Status());
    EXPECT_EQ("TY", g.ProgramChain);

    // A link lost after the last line: no "OK".
    host.sent.clear();
    for (int i = 0; i < 4; ++i) host.replies.push_back({""});
    host.replies.push_back({"", 0});
    g.ExchangeFlag = 0;
    Batch({{"1000", 1}});
    EXPECT_EQ("NO ANSWER", Status());
    EXPECT_EQ(0, g.ExchangeFlag);
}

TEST_F(BatchTransfer, UnwritableTransferFileSendsNothing) {
    G().SetBasePath = root + "missing/VANDRELL.";  // the transfer file cannot be made
    Batch({{"1000", 1}, {"1000", 1}});
    EXPECT_TRUE(host.sent.empty());
    EXPECT_EQ("ERROR", Status());
}

TEST_F(BatchTransfer, ReplyFetchFilesLinesUntilTheEnd) {
    auto& g = G();
    host.replies.push_back({""});
    host.replies.push_back({"SHORT"});  // five characters or less are not filed
    host.Run("L4TX");
    ASSERT_EQ(2u, host.sent.size());
    EXPECT_EQ("HRD", host.sent[0].text.substr(41, 3));
    EXPECT_EQ(kEot + "\r", host.sent[1].text);
    EXPECT_EQ("TX", g.ProgramChain);  // the queuing program asks for the next line
    host.replies.push_back({"REPLY LINE ONE"});
    host.replies.push_back({"EOF"});
    host.Run("C L6TX");
    host.Run("C L6TX");
    EXPECT_EQ("OK", Status());
    EXPECT_EQ(-1, g.ExchangeFlag);
    const auto lines = FileLines("VANDRELL.RCV");
    EXPECT_EQ(std::vector<std::string>{"REPLY LINE ONE"}, lines);  // "EOF" is too short

    // "NO DATA" ends the fetch with the link marked down.
    host.replies.push_back({""});
    host.replies.push_back({"no data   "});
    host.Run("L4TX");
    EXPECT_EQ("no data", Status());
    EXPECT_EQ(0, g.HostLinkUp);
}

TEST_F(BatchTransfer, AnImmediateRunMarksItsHeaderAndFetchesAtOnce) {
    // The batch-file run's immediate mark: the header says "R", the last line leaves no
    // last-exchange mark, and the reply fetch sends the line as it stands and reads at once.
    auto& g = G();
    BatchSteps().ImmediateFlag = -1;
    Batch({{"1000", 1}, {"500", 1}});
    const auto lines = FileLines("VANDRELL.LIT");
    ASSERT_EQ(5u, lines.size());
    EXPECT_EQ('R', lines[0][68]);
    EXPECT_EQ(' ', lines[4][68]);  // the trailer goes without it
    EXPECT_EQ(0, g.LastExchangeFlag);
    host.sent.clear();
    host.replies.push_back({"REPLY LINE ONE"});
    host.Run("L4TX");
    ASSERT_EQ(1u, host.sent.size());
    EXPECT_EQ(kEot + "\r", host.sent[0].text);  // the line the transfer left, ended once
    EXPECT_EQ(0, BatchSteps().ImmediateFlag);
    host.replies.push_back({"EOF"});
    host.Run("C L6TX");
    EXPECT_EQ("OK", Status());
    EXPECT_EQ(std::vector<std::string>{"REPLY LINE ONE"}, FileLines("VANDRELL.RCV"));
}

TEST_F(BatchTransfer, ReportFetchKeepsTheOlderReport) {
    auto& g = G();
    Write("data/VANDRELL.RPT", "LAST WEEK\r\n");
    Write("data/VANDRELL.RPO", "OLDER\r\n");
    host.replies.push_back({""});
    host.replies.push_back({"REPORT LINE 1"});
    host.replies.push_back({"EOF"});  // filed: in report mode only "NO DATA" ends
    host.replies.push_back({"NO DATA"});
    host.Run("LR");
    EXPECT_EQ("HRP", host.sent[0].text.substr(41, 3));
    EXPECT_EQ(4u, host.sent.size());
    EXPECT_EQ("", host.sent[2].text);  // each further line is waited for with nothing sent
    EXPECT_EQ("NO DATA", Status());
    EXPECT_EQ(0, g.HostLinkUp);
    EXPECT_EQ("LAST WEEK\r\n", Read("data/VANDRELL.RPO"));
    EXPECT_EQ((std::vector<std::string>{"REPORT LINE 1", "EOF"}), FileLines("data/VANDRELL.RPT"));
    EXPECT_EQ("", g.ProgramChain);
}

}  // namespace
}  // namespace zov::testing
