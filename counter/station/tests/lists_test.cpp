// The sortable list and the open-batch lists read from the engine's data files.
#include "common/screen_templates.h"
#include "common/trans_list.h"
#include "jet/jet.h"
#include "station_fixture.h"

namespace station::testing {
namespace {

TEST(SortableList, HeaderClicksSortAscendingThenDescendingIgnoringCase) {
    CListCtrlEx list;
    list.InsertColumn(0, "A", 50);
    list.InsertColumn(1, "B", 70);
    const char* rows[][2] = {{"beta", "2"}, {"Alpha", "3"}, {"alpha", "1"}, {"Gamma", "0"}};
    for (auto& r : rows) list.SetItemText(list.InsertItem(list.GetItemCount(), r[0]), 1, r[1]);
    auto column = [&](int c) {
        std::string s;
        for (int i = 0; i < list.GetItemCount(); ++i) s += list.GetItemText(i, c) + " ";
        return s;
    };
    list.OnColumnClick(0);
    EXPECT_EQ("Alpha alpha beta Gamma ", column(0));  // equal in case keep their order
    list.OnColumnClick(0);
    EXPECT_FALSE(list.m_bAscending);
    EXPECT_EQ("Gamma beta Alpha alpha ", column(0));
    list.OnColumnClick(1);
    EXPECT_TRUE(list.m_bAscending);
    EXPECT_EQ("0 1 2 3 ", column(1));
}

TEST(SortableList, ColumnsComeAndGoUnderTheirRows) {
    CListCtrlEx list;
    EXPECT_EQ(-1, list.InsertItem(0, "no columns"));
    list.InsertColumn(0, "A", 10);
    list.InsertColumn(1, "C", 10);
    list.InsertItem(0, std::vector<std::string>{"a1", "c1"});
    list.InsertItem(0, std::vector<std::string>{"a0"});
    list.InsertColumn(1, "B", 10);
    list.SetItemText(1, 1, "b1");
    list.InsertColumn(3, "D", 10);
    auto row = [&](int i) {
        std::string s;
        for (int c = 0; c < list.GetColumnCount(); ++c) s += list.GetItemText(i, c) + "|";
        return s;
    };
    EXPECT_EQ("a0||||", row(0));
    EXPECT_EQ("a1|b1|c1||", row(1));
    ASSERT_TRUE(list.DeleteColumn(0));
    EXPECT_EQ("b1|c1||", row(1));
    EXPECT_FALSE(list.SetItemText(2, 0, "x"));
    EXPECT_EQ("", list.GetItemText(1, 9));
}

TEST(SortableList, TextsThatDoNotFitEndInDots) {
    const TextMeasure measure = [](const std::string& t) {
        return static_cast<int>(t.size()) * 10;
    };
    EXPECT_EQ("abc", CListCtrlEx::FitText("abc", 35, measure));
    EXPECT_EQ("abc...", CListCtrlEx::FitText("abcdefgh", 64, measure));
    EXPECT_EQ("x...", CListCtrlEx::FitText("x", 10, measure));
    EXPECT_EQ("a...", CListCtrlEx::FitText("abcdef", 5, measure));
}

struct ListTest : StationTest {
    void SetUp() override {
        StationTest::SetUp();
        frame->ChangeSettings([&](StationSettings& s) { s.m_strProgramDir = dir.string(); });
        std::string error;
        ASSERT_TRUE(jet::Database::Build((dir / kTemplateDatabaseName).string(),
                                         Read(fs::path(ZOV_STATION_DATA_DIR) / "vandrell.sql"),
                                         &error))
            << error;
        std::vector<TransactionTemplate> templates;
        ASSERT_EQ(0, LoadScreenTemplates('C', 'V', 'R', 9, templates));
        for (auto& set : view.pageSets) {
            set = std::make_unique<CPageSet>();
            BuildPageSet(*set, 'C', 'V', templates);
        }
        view.dataFileSet.m_strDataDir = dir.string() + "/";
        view.dataFileSet.m_strBatchLetters = "AB";
    }
    static std::string Record(const std::string& code, const std::string& account,
                              const std::string& expiry, const std::string& state,
                              const std::string& date = "12-26-2026") {
        return "\"" + code + "\",\"" + account + "\",\"" + expiry + "\",\"1.00\",\"\",\"\"," +
               "\"123456\",\"REF1\",\"0\"\n\"" + date + "\",\"10:00:00\",\"K1\",\"" + state +
               "\",\"\",\"17\"\n";
    }
    static int Column(const CTransListCtrl& list, const std::string& heading) {
        for (int c = 0; c < list.GetColumnCount(); ++c)
            if (list.GetColumnHeading(c) == heading) return c;
        return -1;
    }
    static std::string Cell(const CTransListCtrl& list, int row, const std::string& heading) {
        return list.GetItemText(row, Column(list, heading));
    }
};

TEST_F(ListTest, CreditListReadsEachBatchFileAndShowsMaskedFormattedCells) {
    const std::string swipe = "0512B4111111111111111^DOE/JOHN^0512101;4111111111111111=0512101?";
    Write(dir / "vandrela.000", Record("C1", "4111111111111111", swipe, "A") +
                                    Record("ZZ", "4111111111111111", "0512", "A"));
    Write(dir / "vandrelb.000", Record("C4", "1234", "2222", "N") + Record("C2", "5", "0512", "V") +
                                    "\"C1\",\"4111111111111111\"\n");
    CTransListCtrl list;
    list.SetupColumns(0, &view);
    const std::string d = dir.string() + "/";
    EXPECT_EQ((std::vector<std::string>{d + "VANDRELA.000", d + "VANDRELB.000"}),
              list.DataFileNames());
    ASSERT_EQ(3, list.GetItemCount());
    EXPECT_EQ(S(12010) + "  12-26-2026  10:00:00", list.GetItemText(0, 0));
    EXPECT_EQ("Sale", list.GetItemText(0, 1));
    EXPECT_EQ(S(11951), list.GetItemText(0, 2));
    EXPECT_EQ("411111111111XXXX", Cell(list, 0, "Account"));
    EXPECT_EQ("12/05", Cell(list, 0, "Expiry"));
    EXPECT_EQ("DOE/JOHN", Cell(list, 0, "Cardholder"));
    EXPECT_EQ("1.00", Cell(list, 0, "Amount"));
    EXPECT_EQ(S(12011), list.GetItemText(1, 0));
    EXPECT_EQ("XXXX", Cell(list, 1, "Account"));
    EXPECT_EQ("2222", Cell(list, 1, "Expiry"));
    EXPECT_EQ(S(12013), list.GetItemText(2, 0));
    // A record without its answer line is not listed, so no last record is kept.
    EXPECT_EQ("", list.m_strLastRequest);

    EXPECT_EQ(0, list.GetColumnWidth(Column(list, "Approval")));
    EXPECT_EQ(0, list.GetColumnWidth(Column(list, "Reference")));
    EXPECT_EQ(list.m_measure("Account") + 10, list.GetColumnWidth(Column(list, "Account")));
    EXPECT_EQ(60, list.GetColumnWidth(0));

    // A directory differing only in case reads nothing again; training switches the names.
    const int reloads = list.Reloads();
    for (char& c : view.dataFileSet.m_strDataDir) c = static_cast<char>(std::toupper(c));
    list.RefreshFiles(false);
    EXPECT_EQ(reloads, list.Reloads());
    view.dataFileSet.m_strDataDir = d;
    frame->ChangeSettings([&](StationSettings& s) { s.m_bTrainingMode = true; });
    list.RefreshFiles(false);
    EXPECT_EQ((std::vector<std::string>{d + "DUDOROZA.000", d + "DUDOROZB.000"}),
              list.DataFileNames());
    EXPECT_EQ(0, list.GetItemCount());
}

TEST_F(ListTest, UnknownDirectoriesAreToldOnceAndNothingIsRead) {
    view.dataFileSet.m_strDataDir.clear();
    CTransListCtrl list;
    list.SetupColumns(0, &view);
    EXPECT_EQ(std::vector<std::string>{Msg(11941)}, boxes);
    EXPECT_EQ(S(11585), list.GetColumnHeading(0));
    EXPECT_TRUE(list.DataFileNames().empty());
    EXPECT_EQ(0, list.Reloads());
}

TEST_F(ListTest, DoubleClickHandsThePickedTransactionToTheView) {
    Write(dir / "vandrela.000", Record("C1", "4111111111111111", "0512", "A"));
    view.dataFileSet.m_strBatchLetters = "A";
    CTransListCtrl list;
    list.SetupColumns(0, &view);
    ASSERT_EQ(1, list.GetItemCount());
    // The last record of the newest file is kept.
    EXPECT_EQ("C1", GetQuotedField(list.m_strLastRequest, 0));
    EXPECT_EQ("A", GetQuotedField(list.m_strLastAnswer, 3));

    list.SetFocusedItem(0);
    view.offLineMode = true;  // the question's default answer: OK
    list.OnDoubleClick();
    ASSERT_EQ(1u, view.pickedTransactions.size());
    EXPECT_EQ(std::vector<std::string>{Msg(13023)}, boxes);
    const CListTransaction& picked = view.pickedTransactions[0];
    EXPECT_EQ("Sale", picked.m_strColumn1);
    EXPECT_EQ(view.pageSets[0]->m_mapPageByName["Sale"], picked.m_pTransaction);
    EXPECT_EQ("411111111111XXXX", picked.m_mapCells.at("Account"));
    EXPECT_EQ(0u, picked.m_mapCells.count("Commodity"));
}

TEST_F(ListTest, DebitListReadsBothFilesAndKeepsTheNewestFilesLastRecord) {
    Write(dir / "vandrelc.000", Record("C1", "4111111111111111", "0512", "A", "01-01-2026"));
    Write(dir / "vandreld.000", Record("C3", "4111111111111111", "0512", "D", "02-02-2026"));
    fs::last_write_time(dir / "vandreld.000",
                        fs::last_write_time(dir / "vandrelc.000") - std::chrono::hours(1));
    CTransListCtrl list;
    list.SetupColumns(1, &view);
    ASSERT_EQ(2, list.GetItemCount());
    EXPECT_EQ(S(12012), list.GetItemText(1, 0));
    EXPECT_EQ("Return", list.GetItemText(1, 1));
    // Debit lists have no card-type column; their accounts are masked too.
    EXPECT_EQ("411111111111XXXX", list.GetItemText(0, 2));
    // The last record read came from the older file: no last lines.
    EXPECT_EQ("", list.m_strLastRequest);
    fs::last_write_time(dir / "vandreld.000",
                        fs::last_write_time(dir / "vandrelc.000") + std::chrono::hours(1));
    list.RefreshFiles(true);
    EXPECT_EQ("02-02-2026", GetQuotedField(list.m_strLastAnswer, 0));
}

TEST_F(ListTest, ColumnWidthsGoToTheRegistryOnDestroyOnlyWithAKey) {
    const std::string key = "Software\\ZOVWIN20\\ZOVGUI32\\Lists\\Batch";
    CListCtrlEx list;
    list.InsertColumn(0, "A", 60);
    list.InsertColumn(1, "B", 0);
    list.OnDestroy();
    EXPECT_FALSE(registry::read_integer(registry::Hive::CurrentUser, key, "Column0"));
    list.m_strRegistryKey = key;
    list.OnDestroy();
    EXPECT_EQ(60, registry::read_integer(registry::Hive::CurrentUser, key, "Column0"));
    EXPECT_EQ(0, registry::read_integer(registry::Hive::CurrentUser, key, "Column1"));
    EXPECT_FALSE(registry::read_integer(registry::Hive::CurrentUser, key, "Column2"));
}

}  // namespace
}  // namespace station::testing
