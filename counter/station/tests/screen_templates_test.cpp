// The screen-template database and the page sets built from it.
#include "common/screen_templates.h"

#include "jet/jet.h"
#include "station_fixture.h"

namespace station::testing {
namespace {

struct TemplateTest : StationTest {
    std::vector<TransactionTemplate> templates;

    void SetUp() override {
        StationTest::SetUp();
        frame->ChangeSettings([&](StationSettings& s) { s.m_strProgramDir = dir.string(); });
    }
    // The station's own templates and, after them in key order, a last group of debit rows.
    void BuildDatabase(const std::string& extra = {}) {
        std::string error;
        ASSERT_TRUE(jet::Database::Build(
            (dir / kTemplateDatabaseName).string(),
            Read(fs::path(ZOV_STATION_DATA_DIR) / "vandrell.sql") + extra, &error))
            << error;
    }
    static std::string ValidRow(int number, const char* code, int fieldNumber) {
        return "INSERT INTO ValidTransaction (PaymentType, ProcessorCode, IndustryType, "
               "IndustryLevel, TransactionNumber, TransactionCode, TransactionName, DisplayFlag, "
               "FieldString, FieldNumber) VALUES (68, 88, 1, 9, " +
               std::to_string(number) + ", '" + code + "', 'Debit " + code + "', 1, 'L', " +
               std::to_string(fieldNumber) + ");";
    }
    static std::string FieldRow(int number, const char* code, const char* fieldCode, int index) {
        return "INSERT INTO DisplayTable (PaymentType, ProcessorCode, IndustryType, "
               "IndustryLevel, TransactionNumber, TransactionCode, FieldIndex, FieldCode, "
               "LabelName, DisplayFlag) VALUES (68, 88, 1, 9, " +
               std::to_string(number) + ", '" + code + "', " + std::to_string(index) + ", '" +
               fieldCode + "', '" + fieldCode + " label', 1);";
    }
    static std::vector<std::string> Codes(const std::vector<TransactionTemplate>& t) {
        std::vector<std::string> codes;
        for (const auto& x : t) codes.push_back(x.code);
        return codes;
    }
};

TEST_F(TemplateTest, CreditKeyGroupLoadsEveryTransactionWithItsFields) {
    BuildDatabase();
    ASSERT_EQ(0, LoadScreenTemplates('C', 'V', 'R', 9, templates));
    EXPECT_EQ(
        (std::vector<std::string>{"C1", "C4", "C2", "C3", "C5", "C6", "CO", "CR", "CX", "CE"}),
        Codes(templates));
    const TransactionTemplate& sale = templates[0];
    EXPECT_EQ("Sale", sale.name);
    ASSERT_EQ(10u, sale.fields.size());
    EXPECT_EQ("ACT", sale.fields[0].code);
    EXPECT_EQ(19, sale.fields[0].maxLength);
    EXPECT_EQ(kAppendFieldIndex, sale.fields[3].fieldIndex);
    // The tip field that a tip taken after the answer corrects.
    EXPECT_EQ("CMx", sale.fields[9].code);
    EXPECT_EQ(8, sale.fields[9].fieldIndex);
    EXPECT_NE(std::string::npos, sale.layoutKey.find("CMx"));
    EXPECT_FALSE(templates.back().display);
    // A payment kind other than C, D or G reads the credit templates.
    std::vector<TransactionTemplate> other;
    EXPECT_EQ(0, LoadScreenTemplates('X', 'V', 'R', 9, other));
    EXPECT_EQ(Codes(templates), Codes(other));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(TemplateTest, MissingKeysMissingDatabaseAndTheLastGroup) {
    BuildDatabase(ValidRow(1, "D1", 5) + FieldRow(1, "D1", "ACT", 0) + ValidRow(2, "D2", 1) +
                  FieldRow(2, "D2", "ACT", 0) + FieldRow(2, "D2", "AMT", 1));
    EXPECT_EQ(kTemplateNoRows, LoadScreenTemplates('G', 'Q', 'R', 9, templates));
    EXPECT_TRUE(templates.empty());

    // The table's last group reads to its end; a field count above the rows takes nothing of
    // the next transaction.
    ASSERT_EQ(0, LoadScreenTemplates('D', 'X', 'R', 9, templates));
    ASSERT_EQ((std::vector<std::string>{"D1", "D2"}), Codes(templates));
    ASSERT_EQ(1u, templates[0].fields.size());
    EXPECT_EQ(2u, templates[1].fields.size());

    fs::remove(dir / kTemplateDatabaseName);
    EXPECT_EQ(kTemplateDatabaseError, LoadScreenTemplates('C', 'V', 'R', 9, templates));
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ(0u, boxes[0].rfind("ErrorID = ", 0));
}

TEST(TemplateKeys, LettersBecomeKeyBytes) {
    EXPECT_EQ('C', PaymentTypeCode('X'));
    EXPECT_EQ('G', PaymentTypeCode('G'));
    const std::pair<char, int> industries[] = {{'R', 1},  {'P', 8},  {'1', 13},
                                               {'Y', 14}, {'X', 15}, {'-', 1}};
    for (auto [letter, code] : industries) EXPECT_EQ(code, IndustryTypeCode(letter)) << letter;
    const std::pair<int, int> levels[] = {{3, 3},   {0, 0},   {9, 9},  {8, 9},
                                          {'x', 7}, {'o', 6}, {'-', 9}};
    for (auto [value, code] : levels) EXPECT_EQ(code, IndustryLevelCode(value)) << value;
}

TEST(TemplateRecords, CopyTakesEveryRowAndAtMostTwoCodeCharacters) {
    TransactionTemplate ten, three;
    ten.name = "Sale", ten.code = "C1", ten.fieldCount = 10;
    for (int i = 0; i < 10; ++i) {
        FieldTemplate f;
        f.code = "F" + std::to_string(i);
        f.fieldIndex = static_cast<unsigned char>(i);
        ten.fields.push_back(f);
    }
    three.fields.resize(3);
    three = ten;
    ASSERT_EQ(10u, three.fields.size());
    EXPECT_EQ("F9", three.fields[9].code);
    EXPECT_EQ(9, three.fields[9].fieldIndex);
    EXPECT_TRUE(TransactionTemplate().display);
}

// A displayed page-set transaction with the given fields (code, label, index).
std::unique_ptr<CTransactionDef> Transaction(
    CPageSet& set, const std::string& code, const std::string& layout,
    std::initializer_list<std::tuple<const char*, const char*, int>> fields) {
    auto t = std::make_unique<CTransactionDef>(&set);
    t->m_strCode = code, t->m_strName = "Name " + code, t->m_strLayoutKey = layout;
    for (auto [fieldCode, label, index] : fields) {
        auto f = std::make_unique<CFieldDef>();
        f->m_strCode = fieldCode, f->m_strLabel = label, f->m_bDisplay = true;
        f->m_nFieldIndex = static_cast<unsigned char>(index);
        t->m_arrFields.push_back(std::move(f));
    }
    return t;
}

TEST(PageSets, ColumnKeysListOneKeyPerTransaction) {
    EXPECT_EQ("_C1ACT05", ColumnKey("C1", "ACT", 5));
    EXPECT_EQ("_C1ACT99", ColumnKey("C1", "ACT", 123));
    CPageSet set;
    set.m_arrTransactions.push_back(Transaction(
        set, "C1", "A",
        {{"ACT", "Account", 1}, {"004", "Hidden", 2}, {"005", "Name", 3}, {"AMT", "", 4}}));
    set.m_arrTransactions.push_back(Transaction(set, "C3", "B", {{"ACT", "Account", 2}}));
    set.m_arrTransactions.push_back(Transaction(set, "C9", "B", {{"ACT", "Account", 2}}));
    set.m_arrTransactions.back()->m_bDisplay = false;
    set.BuildColumnMaps();
    EXPECT_EQ("_C1ACT01_C3ACT02", set.m_mapColumnsByLabel["Account"]);
    EXPECT_EQ((std::vector<std::string>{"Account", "Name"}), set.m_arrColumnLabels);
    EXPECT_EQ("Name C3", set.m_mapNameByCode["C3"]);
    EXPECT_EQ(0u, set.m_mapNameByCode.count("C9"));
    EXPECT_EQ("Account", set.m_mapLabelByFieldCode["ACT"]);
}

TEST(PageSets, EqualLayoutsShareOnePageAndADifferingCodeDoesNot) {
    std::vector<TransactionTemplate> templates(3);
    const char* codes[][2] = {{"ACT", "EXP"}, {"ACT", "EXP"}, {"ACT", "AMT"}};
    for (int i = 0; i < 3; ++i) {
        templates[i].code = "C" + std::to_string(i + 1);
        templates[i].name = "T" + std::to_string(i);
        templates[i].layoutKey = "SAME";
        templates[i].fieldCount = 2;
        for (int k = 0; k < 2; ++k) {
            FieldTemplate f;
            f.code = codes[i][k], f.label = "Expiry date", f.display = true;
            f.fieldIndex = static_cast<unsigned char>(k);
            templates[i].fields.push_back(f);
        }
    }
    CPageSet set;
    BuildPageSet(set, 'C', 'V', templates);
    ASSERT_EQ(3u, set.m_arrTransactions.size());
    const auto& t = set.m_arrTransactions;
    EXPECT_EQ(t[0]->m_pPage, t[1]->m_pPage);
    EXPECT_TRUE(t[1]->m_bPageShared);
    EXPECT_TRUE(t[0]->m_pPage->shared);
    EXPECT_NE(t[0]->m_pPage, t[2]->m_pPage);
    EXPECT_FALSE(t[2]->m_bPageShared);
    // The shared page's controls keep their ids; the expiry label is cut to 8 characters.
    EXPECT_EQ(t[0]->m_arrFields[1]->m_nControlId, t[1]->m_arrFields[1]->m_nControlId);
    EXPECT_EQ("Expiry d", t[1]->m_arrFields[1]->m_strLabel);
    EXPECT_TRUE(t[1]->m_arrFields[1]->m_pControl);
    EXPECT_FALSE(t[0]->SharePageOf(nullptr));
}

}  // namespace
}  // namespace station::testing
