// The batch review over data files in the engine's layout, and the crash-safe rewrite.
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include "common/screen_templates.h"
#include "jet/jet.h"
#include "review/batch_review.h"
#include "review/data_file_rewrite.h"
#include "review/import_export.h"
#include "review/trans_lookup.h"
#include "shared/scramble.h"
#include "station_fixture.h"

namespace station::testing {
namespace {

// The main view as the batch review sees it.
struct ReviewView : PendingView {
    int listKind = 0;
    std::vector<int> shownModes;
    std::vector<CTransRecord> printed;
    CTransRecord current;
    int refreshes = 0;
    bool lineItems = false;
    bool LineItemSwitchesOn() const override { return lineItems; }
    bool LineItemFlag() const override { return lineItems; }
    int CurrentListKind() const override { return listKind; }
    const CTransRecord* GetCurrentRecord() override { return &current; }
    void ShowTransactionPage(int mode, CListTransaction*, CTransRecord*) override {
        shownModes.push_back(mode);
    }
    void PrintReceipt(const CTransRecord& record) override { printed.push_back(record); }
    void RefreshCurrentList() override { ++refreshes; }
};

struct ReviewTest : StationTest {
    ReviewView rview;
    void SetUp() override {
        StationTest::SetUp();
        frame->AttachView(&rview);
        app->Attach(frame.get(), &rview, &ui);
        frame->ChangeSettings([&](StationSettings& s) { s.m_strProgramDir = dir.string(); });
        std::string error;
        ASSERT_TRUE(jet::Database::Build((dir / kTemplateDatabaseName).string(),
                                         Read(fs::path(ZOV_STATION_DATA_DIR) / "vandrell.sql"),
                                         &error))
            << error;
        std::vector<TransactionTemplate> templates;
        ASSERT_EQ(0, LoadScreenTemplates('C', 'V', 'R', 9, templates));
        for (auto& set : rview.pageSets) {
            set = std::make_unique<CPageSet>();
            BuildPageSet(*set, 'C', 'V', templates);
        }
        rview.dataFileSet.m_strDataDir = dir.string() + "/";
        rview.dataFileSet.m_strBatchLetters = "A";
        rview.dataFileSet.m_nCheckOut = 0;  // opened for a search, not a check-out
    }
};

std::string Status(const std::string& state, const std::string& key = "K1",
                   const std::string& keyNumber = "17") {
    return "\"A12345\",\"\",\"" + key + "\",\"" + state + "\",\"\",\"" + keyNumber + "\"";
}
std::string Sale(const std::string& account, const std::string& amount = "10.00",
                 const std::string& clerk = "", const std::string& code = "C1") {
    return "\"" + code + "\",\"x\",\"" + account + "\",\"0512\",\"" + amount + "\",\"" + clerk +
           "\"";
}

struct RewriteTest : ::testing::Test {
    static std::string Read(const fs::path& p) { return StationTest::Read(p); }
    static void Write(const fs::path& p, const std::string& t) { StationTest::Write(p, t); }
    fs::path dir;
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "zov-rewrite-XXXXXX").string();
        ASSERT_NE(nullptr, mkdtemp(pattern.data()));
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }
    DataFileRewrite At(const fs::path& file, long position, RewriteMode mode) {
        DataFileRewrite r;
        r.fileName = file.string();
        r.recordPosition = position;
        r.mode = mode;
        r.isRecordCode = [](std::string_view code) { return code == "C1" || code == "C3"; };
        return r;
    }
};

TEST_F(RewriteTest, MarkingChangesOnlyTheStateLetterInEitherLineEnding) {
    struct Case {
        char before;
        RewriteMode mode;
        char after;
    };
    const Case cases[] = {
        {'A', RewriteMode::kMarkDeleted, 'D'},  {'D', RewriteMode::kMarkRestored, 'C'},
        {'C', RewriteMode::kMarkDeleted, 'D'},  {'C', RewriteMode::kMarkRestored, 'C'},
        {'N', RewriteMode::kMarkDeleted, 'N'},  {'R', RewriteMode::kMarkDeleted, 'R'},
        {'V', RewriteMode::kMarkRestored, 'V'},
    };
    for (const std::string eol : {"\n", "\r\n"}) {
        for (const Case& c : cases) {
            const std::string first = Sale("4111111111111111") + eol + Status("A") + eol;
            const std::string target = Sale("5500000000000004") + eol;
            // The last line has no ending: it gets the file's.
            const std::string before = first + target + Status(std::string(1, c.before));
            const fs::path file = dir / "vandrela.000";
            StationTest::Write(file, before);
            ::chmod(file.c_str(), 0640);
            ASSERT_TRUE(RewriteDataFile(At(file, static_cast<long>(first.size()), c.mode)));
            std::string expected = before;
            expected[before.size() - Status("A").size() + Status("A").find("\",\"A") + 3] = c.after;
            expected += eol;
            EXPECT_EQ(expected, StationTest::Read(file)) << c.before << " " << eol.size();
            struct stat st {};
            ASSERT_EQ(0, ::stat(file.c_str(), &st));
            EXPECT_EQ(0640u, st.st_mode & 0777);
            EXPECT_FALSE(fs::exists(dir / "vandrela.tmp"));
        }
    }
}

TEST_F(RewriteTest, AFileChangedDuringTheCopyIsNotReplaced) {
    const fs::path file = dir / "vandrela.000";
    const std::string bytes = Sale("4111111111111111") + "\r\n" + Status("A") + "\r\n";
    // Each change happens while the copy is being made (the copy asks whether the picked line
    // is a record); the engine's line must survive.
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"an append",
         [&] { std::ofstream(file, std::ios::app | std::ios::binary) << "\"E\"\r\n"; }},
        {"a same-size rewrite",
         [&] {
             std::string changed = bytes;
             changed[changed.find("10.00")] = '2';
             StationTest::Write(file, changed);
             const struct timespec later[2] = {{0, UTIME_OMIT}, {::time(nullptr) + 60, 0}};
             ::utimensat(AT_FDCWD, file.c_str(), later, 0);
         }},
        {"a file renamed over it",
         [&] {
             StationTest::Write(dir / "other", bytes);
             fs::rename(dir / "other", file);
         }},
    };
    for (const auto& [what, change] : changes) {
        StationTest::Write(file, bytes);
        DataFileRewrite r = At(file, 0, RewriteMode::kMarkDeleted);
        bool changed = false;
        r.isRecordCode = [&, &change = change](std::string_view code) {
            if (!changed) change();
            changed = true;
            return code == "C1";
        };
        const std::string expected = (change(), StationTest::Read(file));
        StationTest::Write(file, bytes);
        EXPECT_FALSE(RewriteDataFile(r)) << what;
        EXPECT_TRUE(changed) << what;
        EXPECT_EQ(expected, StationTest::Read(file)) << what;
        EXPECT_FALSE(fs::exists(dir / "vandrela.tmp")) << what;
    }
}

TEST_F(RewriteTest, AMovedRecordOrAFailedReplaceLeavesTheFileAsItWas) {
    const fs::path file = dir / "vandrela.000";
    const std::string bytes = Sale("4111111111111111") + "\r\n" + Status("A") + "\r\n";
    StationTest::Write(file, bytes);
    // Not at its position (the file changed since the search), or not a record line there.
    EXPECT_FALSE(RewriteDataFile(At(file, 3, RewriteMode::kMarkDeleted)));
    EXPECT_FALSE(RewriteDataFile(At(file, static_cast<long>(Sale("4111111111111111").size()) + 2,
                                    RewriteMode::kMarkDeleted)));
    EXPECT_EQ(bytes, StationTest::Read(file));
    // The temporary file cannot be made: nothing replaced.
    fs::create_directories(dir / "vandrela.tmp" / "x");
    EXPECT_FALSE(RewriteDataFile(At(file, 0, RewriteMode::kMarkDeleted)));
    EXPECT_EQ(bytes, StationTest::Read(file));
    EXPECT_FALSE(RewriteDataFile(At(dir / "missing.000", 0, RewriteMode::kMarkDeleted)));
    EXPECT_TRUE(RewriteDataFile(At("  ", 0, RewriteMode::kMarkDeleted)));
    EXPECT_EQ((dir / "vandrela.tmp").string(),
              RewriteTemporaryName((dir / "vandrela.000").string()));
}

TEST_F(RewriteTest, ReplacingWritesTwentyTwoFieldsAndTheLineItemsWithStatusLines) {
    const fs::path file = dir / "vandrela.000";
    const std::string head = Sale("4111111111111111") + "\n" + Status("A") + "\n";
    const std::string tail =
        "\"P0\",\"old\"\n\"\",\"\",\"\",\"A\",\"\",\"17\"\n" + Sale("4") + "\n";
    StationTest::Write(file, head + Sale("5500000000000004") + "\n" + Status("D") + "\n" + tail);
    std::string ten, thirty;
    for (int i = 0; i < 30; ++i) (i < 10 ? ten : thirty) += "\"f" + std::to_string(i) + "\",";
    thirty = ten + thirty;
    ten.pop_back(), thirty.pop_back();
    DataFileRewrite r = At(file, static_cast<long>(head.size()), RewriteMode::kReplace);
    r.newRecord = ten;
    r.pickedHasLineItems = true;
    r.lineItems = {"\"P0\",\"new\"\n", ""};
    r.status0 = "A1", r.status1 = "B1", r.status5 = "17";
    ASSERT_TRUE(RewriteDataFile(r));
    std::string built = ten;
    for (int i = 10; i < 22; ++i) built += ",\"\"";
    std::string itemLine = "\"P0\",\"new\"";
    for (int i = 2; i < 22; ++i) itemLine += ",\"\"";
    EXPECT_EQ(head + built + "\n" + Status("C") + "\n" + itemLine + "\n" +
                  "\"A1\",\"B1\",\"\",\"\",\"\",\"17\"\n" + Sale("4") + "\n",
              StationTest::Read(file));
    std::string cut;
    for (int i = 0; i < 22; ++i) cut += "\"f" + std::to_string(i) + "\",";
    cut.back() = '\n';
    EXPECT_EQ(cut, BuildRecordLine(thirty));
    std::string line = "\"A\",\"b\"";
    SetStatusLetter(line, 'D');
    EXPECT_EQ("\"A\",\"b\"", line);
}

TEST_F(RewriteTest, AnOffLineGroupFileHasNoStatusLinesAndLosesTheRecordWithItsItems) {
    const fs::path file = dir / "offline.inb";
    const std::string first = Sale("4111111111111111") + "\n";
    const std::string target = Sale("5500000000000004") + "\n\"P0\",\"a\"\n\"P1\",\"b\"\n";
    const std::string rest = Sale("4") + "\n";
    for (RewriteMode mode : {RewriteMode::kMarkDeleted, RewriteMode::kReplace}) {
        Write(file, first + target + rest);
        DataFileRewrite r = At(file, static_cast<long>(first.size()), mode);
        r.offLine = true;
        r.pickedHasLineItems = true;
        r.newRecord = "\"C1\",\"new\"";
        r.lineItems = {"\"P0\",\"c\"\n"};
        ASSERT_TRUE(RewriteDataFile(r));
        const std::string replaced =
            mode == RewriteMode::kReplace
                ? BuildRecordLine(r.newRecord) + BuildRecordLine("\"P0\",\"c\"")
                : std::string();
        EXPECT_EQ(first + replaced + rest, Read(file));
    }
}

// A page set whose column keys place the account of a sale and of a return differently.
std::unique_ptr<CPageSet> HandMadeSet() {
    auto set = std::make_unique<CPageSet>();
    const std::pair<const char*, const char*> types[] = {{"C1", "Sale"},     {"C3", "Return"},
                                                         {"C4", "Pre-Auth"}, {"CO", "Check-Out"},
                                                         {"C2", "Force"},    {"CX", "Cancel"}};
    for (auto [code, name] : types) {
        auto t = std::make_unique<CTransactionDef>(set.get());
        t->m_strCode = code, t->m_strName = name;
        t->m_arrFields.resize(4);
        auto amount = std::make_unique<CFieldDef>();
        amount->m_strCode = "AMT", amount->m_strLabel = "Amount", amount->m_nFieldIndex = 3;
        t->m_arrFields[3] = std::move(amount);
        set->m_mapNameByCode[code] = name;
        set->m_mapPageByName[name] = t.get();
        set->m_arrTransactions.push_back(std::move(t));
    }
    const std::pair<const char*, std::pair<const char*, const char*>> labels[] = {
        {"Account", {"ACT", "_C1ACT01_C3ACT02_COACT01"}},
        {"Expiry", {"EXP", "_C1EXP02_COEXP02"}},
        {"Amount", {"AMT", "_C1AMT03_C4AMT03_COAMT03"}},
        {"Clerk", {"CMc", "_C1CMc04"}},
    };
    for (auto [label, what] : labels) {
        set->m_arrColumnLabels.push_back(label);
        set->m_mapColumnsByLabel[label] = what.second;
        set->m_mapLabelByFieldCode[what.first] = label;
    }
    return set;
}

struct BatchReviewTest : ReviewTest {
    void UseHandMadeSet() { rview.pageSets[0] = HandMadeSet(); }
    // Accounts of the rows a search found.
    std::vector<std::string> Found(CBatchReviewDlg& dlg) {
        dlg.OnFind();
        std::vector<std::string> accounts;
        for (int r = 0; r < dlg.m_list.GetItemCount(); ++r)
            accounts.push_back(dlg.m_list.GetItemText(r, 3));
        dlg.ClearResults();
        return accounts;
    }
};

TEST_F(BatchReviewTest, MatchingFollowsTheColumnKeysAndEachCriterion) {
    UseHandMadeSet();
    std::int32_t key = 1 + 17;
    std::string scrambled;
    zov::StrScrambleHex(scrambled, key, "4222222222222");
    const std::string file = Sale("4111111111111111", "12.50", "SMITH~12") + "\n" + Status("A") +
                             "\n" + "\"C3\",\"x\",\"y\",\"5500000000000004\"\n" + Status("A") +
                             "\n" + "\"C4\",\"x\",\"4111111111111111\",\"0512\",\"9.00\"\n" +
                             Status("A") + "\n" + Sale("41111", "1.00") + "\n" + Status("A") +
                             "\n" + Sale("eE" + scrambled, "12.5") + "\n" + Status("C") + "\n" +
                             Sale("6011000000000004", "2.00") + "\n" + Status("B") + "\n" +
                             Sale("371449635398431", "3.00") + "\n" + Status("") + "\n";
    Write(dir / "vandrela.000", file);
    CBatchReviewDlg dlg(&rview);
    ASSERT_TRUE(dlg.ShowReview(true));
    // The name is lower-cased whole; opening finds the file whatever the case of its folder.
    std::string name = dir.string() + "/vandrela.000";
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    ASSERT_EQ(std::vector<std::string>{name}, dlg.DataFileNames());
    const std::vector<std::string> all = {"411111111111XXXX", "550000000000XXXX", "422222222XXXX",
                                          "601100000000XXXX", "37144963539XXXX"};
    EXPECT_EQ(all, Found(dlg));
    struct Case {
        std::string CBatchReviewDlg::*criterion;
        std::string value;
        std::vector<std::string> found;
    };
    const Case cases[] = {
        {&CBatchReviewDlg::m_strAccount, "4*", {all[0], all[2]}},
        {&CBatchReviewDlg::m_strAccount, "*", all},
        {&CBatchReviewDlg::m_strAccount, "*4", all},
        {&CBatchReviewDlg::m_strAccount, "4222222222222", {all[2]}},
        {&CBatchReviewDlg::m_strAccount, "42222", {}},
        // A return has no clerk and no amount: those criteria let it through.
        {&CBatchReviewDlg::m_strClerk, "smith", {all[0], all[1]}},
        {&CBatchReviewDlg::m_strAmount, "12.50", {all[0], all[1]}},
        {&CBatchReviewDlg::m_strAmount, "12.5", {all[1], all[2]}},
        {&CBatchReviewDlg::m_strExpiry, "12/05", {all[0], all[2], all[3], all[4]}},
        {&CBatchReviewDlg::m_strType, "Return", {all[1]}},
    };
    for (const Case& c : cases) {
        dlg.OnClearCriteria();
        dlg.*c.criterion = c.value;
        EXPECT_EQ(c.found, Found(dlg)) << c.value;
    }
    dlg.OnClearCriteria();
    for (int& box : dlg.m_bCard) box = 0;
    EXPECT_TRUE(Found(dlg).empty());
    dlg.m_bCard[2] = 1;  // "37" only
    EXPECT_EQ(std::vector<std::string>{all[4]}, Found(dlg));
    dlg.OnClearCriteria();
    dlg.m_bApproved = 0;
    EXPECT_EQ((std::vector<std::string>{all[3], all[4]}), Found(dlg));  // no state, or 'B'
}

TEST_F(BatchReviewTest, AListThatTakesNoMoreRowsStopsTheSearchWithOneMessage) {
    UseHandMadeSet();
    Write(dir / "vandrela.000", Sale("4111111111111111") + "\n" + Status("A") + "\n" +
                                    Sale("5500000000000004") + "\n" + Status("A") + "\n");
    CBatchReviewDlg dlg(&rview);
    ASSERT_TRUE(dlg.ShowReview(true));
    // A list without columns refuses every row, as one out of memory does.
    while (dlg.m_list.GetColumnCount() > 0) dlg.m_list.DeleteColumn(0);
    boxes.clear();
    dlg.OnFind();
    EXPECT_EQ(std::vector<std::string>{S(12021)}, boxes);
    EXPECT_EQ(0, dlg.m_list.GetItemCount());
}

TEST_F(BatchReviewTest, OneAtATimeWrapsAndLocksTheCriteriaUntilCleared) {
    UseHandMadeSet();
    rview.dataFileSet.m_strBatchLetters = "AB";
    Write(dir / "vandrela.000", Sale("4111111111111111") + "\n" + Status("A") + "\n" +
                                    Sale("4222222222222") + "\n" + Status("A") + "\n");
    Write(dir / "vandrelb.000", Sale("5500000000000004") + "\n" + Status("A") + "\n");
    CBatchReviewDlg dlg(&rview);
    ASSERT_TRUE(dlg.ShowReview(true));
    dlg.m_bShowAll = false;
    std::vector<std::string> seen;
    dlg.OnFind();
    EXPECT_FALSE(dlg.IsEnabled(review_id::kAccount));
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(1, dlg.m_list.GetItemCount());
        EXPECT_TRUE(dlg.IsEnabled(review_id::kNext));
        seen.push_back(dlg.m_list.GetItemText(0, 3) + dlg.m_list.GetItemText(0, 7));
        dlg.FindNext();
    }
    EXPECT_EQ((std::vector<std::string>{"411111111111XXXXA", "422222222XXXXA", "550000000000XXXXB",
                                        "411111111111XXXXA"}),
              seen);
    dlg.ClearResults();
    EXPECT_TRUE(dlg.IsEnabled(review_id::kAccount));
    // A single match is found again.
    dlg.m_strAccount = "5*";
    dlg.OnFind();
    dlg.FindNext();
    ASSERT_EQ(1, dlg.m_list.GetItemCount());
    EXPECT_EQ("550000000000XXXX", dlg.m_list.GetItemText(0, 3));
    // Show-all never offers Next.
    dlg.ClearResults();
    dlg.m_bShowAll = true;
    dlg.m_strAccount.clear();
    dlg.OnFind();
    EXPECT_EQ(3, dlg.m_list.GetItemCount());
    EXPECT_FALSE(dlg.IsEnabled(review_id::kNext));

    // Debit: no columns, the card-type boxes off and disabled.
    rview.listKind = 1;
    ASSERT_TRUE(dlg.ShowReview(true));
    EXPECT_EQ(0, dlg.m_list.GetColumnCount());
    EXPECT_FALSE(dlg.IsEnabled(review_id::kCard4));
    EXPECT_EQ(0, dlg.m_bCard[0]);
}

TEST_F(BatchReviewTest, TheEnginesLookUpDecidesWhatMayBeDeletedAndRestored) {
    UseHandMadeSet();
    const std::string first = Sale("4111111111111111") + "\n" + Status("A", "KEY 1") + "\n";
    const std::string bytes = first + Sale("4222222222222") + "\n" + Status("D") + "\n" +
                              "\"C4\",\"x\",\"4111111111111111\",\"0512\",\"9.00\"\n" +
                              Status("A") + "\n";
    Write(dir / "vandrela.000", bytes);
    std::string flag = "YN";
    answer = [&](const std::string&) {
        return std::pair<std::string, int>{flag + "1234569876", 0};
    };
    CBatchReviewDlg dlg(&rview);
    ASSERT_TRUE(dlg.ShowReview(true));
    dlg.m_bDeleted = 1;
    dlg.OnFind();
    EXPECT_EQ(std::string("T"), dlg.CaptureStates());
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ("\"UI\",\"23\",\"4111111111111111\",\"KEY 1\"", requests.back().text);
    EXPECT_EQ(255u, requests.back().answerSize);
    dlg.OnListItemChanged(0);
    EXPECT_TRUE(dlg.IsEnabled(review_id::kDelete));
    EXPECT_TRUE(dlg.IsEnabled(review_id::kReprint));
    dlg.OnListItemChanged(1);
    EXPECT_TRUE(dlg.IsEnabled(review_id::kRestore));
    EXPECT_FALSE(dlg.IsEnabled(review_id::kDelete));

    // Delete asks, then rewrites the file: one letter changes.
    dlg.m_list.SetFocusedItem(0);
    win32::set_message_box_handler([this](const win32::MessageBoxRequest& r) {
        boxes.push_back(r.text);
        return win32::kIdYes;
    });
    dlg.OnDelete();
    std::string expected = bytes;
    expected[first.size() - 1 - Status("A").size() + Status("A").find("\",\"A") + 3] = 'D';
    EXPECT_EQ(expected, Read(dir / "vandrela.000"));
    EXPECT_EQ(std::vector<std::string>{Msg(12002)}, boxes);
    EXPECT_EQ(1, rview.refreshes);
    // A record that moved since the search is not rewritten.
    dlg.OnFind();
    Write(dir / "vandrela.000", "\n" + expected);
    dlg.m_list.SetFocusedItem(0);
    boxes.clear();
    dlg.OnDelete();
    EXPECT_EQ((std::vector<std::string>{Msg(12002), Msg(12001)}), boxes);
    EXPECT_EQ("\n" + expected, Read(dir / "vandrela.000"));

    struct Capture {
        std::string answer;
        int result;
        char state;
    };
    for (const Capture& c : {Capture{"YY", 0, 'H'}, Capture{"YN", 0, 'T'}, Capture{"NX", 0, 'U'},
                             Capture{"YN", 1, 'U'}}) {
        answer = [&](const std::string&) {
            return std::pair<std::string, int>{c.answer, c.result};
        };
        EXPECT_EQ(c.state, dlg.QueryFileCapture("4111111111111111", "K")) << c.answer;
    }
    // Off-line, the engine is not asked.
    frame->ChangeSettings([&](StationSettings& s) { s.m_bOffLineMode = true; });
    dlg.ShowReview(true);
    const std::size_t asked = requests.size();
    answer = [](const std::string&) { return std::pair<std::string, int>{"YN", 0}; };
    EXPECT_EQ('U', dlg.QueryFileCapture("4111111111111111", "K"));
    EXPECT_EQ(asked, requests.size());
}

TEST_F(BatchReviewTest, ModesOfTheStationLimitTheActions) {
    UseHandMadeSet();
    rview.pageSets[0]->m_mapColumnsByLabel["Account"] += "_C4ACT01";
    Write(dir / "vandrela.000", Sale("4111111111111111") + "\n" + Status("A") + "\n" +
                                    "\"C4\",\"x\",\"4111111111111111\",\"0512\",\"100.00\"\n" +
                                    Status("A") + "\n");
    answer = [](const std::string&) { return std::pair<std::string, int>{"YN123456", 0}; };
    frame->ChangeSettings([&](StationSettings& s) { s.m_bMultiUser = true; });
    CBatchReviewDlg dlg(&rview);
    ASSERT_TRUE(dlg.ShowReview(true));
    frame->ChangeSettings([&](StationSettings& s) {
        s.m_bMultiUser = false;
    });  // the look-up goes straight to the test's engine
    dlg.m_strType = "Sale";
    dlg.OnFind();
    dlg.OnListItemChanged(0);
    EXPECT_FALSE(dlg.IsEnabled(review_id::kDelete));
    EXPECT_FALSE(dlg.IsEnabled(review_id::kOk));

    rview.dataFileSet.m_nCheckOut = 1;
    ASSERT_TRUE(dlg.ShowReview(true));
    EXPECT_EQ("Pre-Auth", dlg.m_strType);
    EXPECT_FALSE(dlg.IsEnabled(review_id::kType));
    dlg.OnFind();
    ASSERT_EQ(1, dlg.m_list.GetItemCount());
    dlg.OnListItemChanged(0);
    EXPECT_TRUE(dlg.IsEnabled(review_id::kOk));
    EXPECT_FALSE(dlg.IsEnabled(review_id::kDelete));
    EXPECT_EQ((std::vector<std::string>{"Check-Out", "Force", "Cancel"}), dlg.ConvertTargets());
    EXPECT_TRUE(dlg.IsEnabled(review_id::kConvert));
    dlg.m_list.SetFocusedItem(0);
    dlg.OnConvertTarget(502);
    EXPECT_EQ("CX", dlg.Picked().m_pTransaction->m_strCode);
    dlg.OnOK();
    EXPECT_EQ((std::vector<int>{3, 3}), rview.shownModes);
    // The check-out's amount against the pre-authorization's.
    EXPECT_TRUE(dlg.ExceedsOriginalAuth("\"CO\",\"x\",\"4\",\"0512\",\"100,50\""));
    EXPECT_FALSE(dlg.ExceedsOriginalAuth("\"CO\",\"x\",\"4\",\"0512\",\"100.00\""));
    EXPECT_FALSE(dlg.ExceedsOriginalAuth("\"C1\",\"x\",\"4\",\"0512\",\"200.00\""));
}

TEST_F(BatchReviewTest, AReprintCarriesTheEnginesApprovalAndAMaskedAccount) {
    UseHandMadeSet();
    Write(dir / "vandrela.000",
          Sale("4111111111111111", "10.00", "SMITH") + "\n" + Status("V") + "\n");
    answer = [](const std::string&) { return std::pair<std::string, int>{"YN1234569876", 0}; };
    CBatchReviewDlg dlg(&rview);
    ASSERT_TRUE(dlg.ShowReview(true));
    dlg.m_bVoided = 1;
    dlg.OnFind();
    dlg.m_list.SetFocusedItem(0);
    dlg.OnListItemChanged(0);
    EXPECT_TRUE(dlg.IsEnabled(review_id::kReprint));
    dlg.OnReprint();
    ASSERT_EQ(1u, rview.printed.size());
    const CTransRecord& r = rview.printed[0];
    EXPECT_EQ("411111111111XXXX", r.m_strField[0]);
    EXPECT_EQ("123456", r.m_strField[14]);
    EXPECT_EQ("9876", r.m_strField[15]);
    EXPECT_EQ("10.00", r.m_strField[7]);
    EXPECT_EQ("SMITH", r.m_strField[8]);
    EXPECT_EQ("SALE", r.m_strField[16]);
}

TEST_F(BatchReviewTest, TheViewsCommandsOpenOneSearchAndOneReviewForItsLife) {
    UseHandMadeSet();
    std::vector<int> shown;
    rview.onReviewShown = [&](int id) { shown.push_back(id); };
    rview.listKind = 1;
    EXPECT_FALSE(rview.ViewCommandEnabled(kFindSettledCommand));  // credit only
    rview.OnViewCommand(kFindSettledCommand);
    EXPECT_FALSE(rview.lookup);
    rview.listKind = 0;
    rview.OnViewCommand(kFindSettledCommand);
    ASSERT_TRUE(rview.lookup);
    EXPECT_TRUE(rview.lookup->m_bVisible);
    rview.OnViewCommand(kBatchReviewCommand);
    ASSERT_TRUE(rview.review);
    CBatchReviewDlg* review = rview.review.get();
    EXPECT_EQ(S(11900), review->m_strTitle);
    rview.OnViewCommand(kCheckOutPickCommand);
    EXPECT_EQ(review, rview.review.get());
    EXPECT_EQ(S(11903), review->m_strTitle);
    EXPECT_EQ("Pre-Auth", review->m_strType);
    EXPECT_EQ((std::vector<int>{kFindSettledCommand, kBatchReviewCommand, kCheckOutPickCommand}),
              shown);
    rview.OnActivateView();
    EXPECT_FALSE(review->m_bVisible);
    EXPECT_FALSE(rview.lookup->m_bVisible);
}

TEST_F(BatchReviewTest, ATransactionPickedInAListBecomesTheCriteria) {
    UseHandMadeSet();
    CListTransaction picked;
    picked.m_strColumn0 = S(12011);  // declined
    picked.m_strColumn1 = "Sale";
    picked.m_strColumn2 = S(11951);
    picked.m_mapCells = {{"Account", "411111111111XXXX"}, {"Amount", "10.00"}};
    rview.OpenBatchReview(picked);
    ASSERT_TRUE(rview.review);
    const CBatchReviewDlg& dlg = *rview.review;
    EXPECT_TRUE(dlg.m_bVisible);
    EXPECT_EQ("411111111111*", dlg.m_strAccount);
    EXPECT_EQ("10.00", dlg.m_strAmount);
    EXPECT_EQ("Sale", dlg.m_strType);
    EXPECT_EQ((std::vector<int>{1, 0, 0, 0, 0, 0}), std::vector<int>(dlg.m_bCard, dlg.m_bCard + 6));
    EXPECT_EQ(0, dlg.m_bApproved);
    EXPECT_EQ(1, dlg.m_bDeclined);
}

struct LookupTest : BatchReviewTest {
    void SetUp() override {
        BatchReviewTest::SetUp();
        win32::clock::use_manual({1997, 12, 23, 10, 0, 0, 2});
        app->m_nDateFormat = 0;
        UseHandMadeSet();
    }
    static std::string Settled(const std::string& date, const std::string& state,
                               const std::string& keyNumber = "17") {
        return "\"" + date + "\",\"10:00:00\",\"K9\",\"" + state + "\",\"\",\"" + keyNumber + "\"";
    }
};

TEST_F(LookupTest, TenYearsOfMonthlyFilesAndTheDateChecks) {
    CTransLookupDlg dlg(&rview);
    ASSERT_TRUE(dlg.ShowLookup(true));
    EXPECT_EQ("01-01-1988", dlg.FormatDay(dlg.Limit()));
    ASSERT_EQ(120u, dlg.MonthTexts().size());
    ASSERT_EQ(1200u, dlg.FileNames().size());
    EXPECT_EQ("01-01-1988", dlg.MonthTexts().front());
    EXPECT_EQ("v.712", dlg.FileNames()[1190 + 2]);
    EXPECT_EQ(LowerText(dir.string()) + "/vandrel", dlg.PathPrefix());
    EXPECT_EQ("12-23-1997", dlg.m_strStartDate);

    struct Case {
        std::string start, end, message;
    };
    const Case cases[] = {
        {"12-24-1997", "12-24-1997", "Start date cannot exceed current date !"},
        {"12-31-1987", "12-01-1997", "Start date cannot be less than 01-01-1988 !"},
        {"", "12-01-1997", "Start date cannot be less than 01-01-1988 !"},
        {"12-02-1997", "12-01-1997", "Start date cannot exceed end date !"},
        {"12-01-1997", "12-24-1997", "End date cannot exceed current date !"},
        {"01-01-1988", "12-23-1997", ""},
    };
    for (const Case& c : cases) {
        boxes.clear();
        dlg.m_strStartDate = c.start, dlg.m_strEndDate = c.end;
        EXPECT_EQ(c.message.empty(), dlg.ValidateCriteria()) << c.start;
        EXPECT_EQ(
            c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message},
            boxes);
    }
    // A start in January opens November and December of the year before.
    dlg.m_strStartDate = "01-05-1997", dlg.m_strEndDate = "03-01-1997";
    ASSERT_TRUE(dlg.ValidateCriteria());
    std::vector<std::string> months;
    for (std::size_t m = 0; m < dlg.MonthTexts().size(); ++m)
        if (dlg.IsFileMonthInRange(m)) months.push_back(dlg.MonthTexts()[m]);
    EXPECT_EQ((std::vector<std::string>{"11-01-1996", "12-01-1996", "01-01-1997", "02-01-1997",
                                        "03-01-1997"}),
              months);
}

TEST_F(LookupTest, SearchesTheMonthsInRangeAndReprintsWithTheEnginesApproval) {
    auto& sale = *rview.pageSets[0]->m_mapPageByName["Sale"];
    sale.m_strLayoutKey = "SALE CMz";
    sale.m_arrFields.resize(6);
    sale.m_arrFields[5] = std::make_unique<CFieldDef>();
    sale.m_arrFields[5]->m_strCode = "CMz";
    rview.lineItems = true;
    std::int32_t key = 1 + 17;
    std::string scrambled;
    zov::StrScrambleHex(scrambled, key, "4222222222222");
    const std::string items =
        "\"P0\",\"a\"\n\"s\"\n\"P1\",\"b\"\n\"s\"\n\"P0\",\"c\"\n\"s\"\n\"P0\",\"d\"\n\"s\"\n";
    Write(dir / "vandrelv.711", Sale("4111111111111111") + "\n" + Settled("11-30-1997", "A") +
                                    "\n" + Sale("4333333333333", "1.00", "", "C1") + "\n" +
                                    Settled("11-30-1997", "B") + "\n");
    Write(dir / "vandrelv.712",
          "\"C1\",\"x\",\"eE" + scrambled + "\",\"2222\",\"5.00\",\"\",\"3\"\n" +
              Settled("12-01-1997", "V") + "\n" + items + Sale("5500000000000004") + "\n" +
              Settled("12-22-1997", "D") + "\n");
    Write(dir / "vandrelv.710",
          Sale("4111111111111111") + "\n" + Settled("10-01-1997", "A") + "\n");
    answer = [](const std::string&) { return std::pair<std::string, int>{"YN1234569876", 0}; };
    CTransLookupDlg dlg(&rview);
    ASSERT_TRUE(dlg.ShowLookup(true));
    dlg.m_strStartDate = "11-15-1997";
    dlg.m_bVoided = dlg.m_bDeleted = 1;
    dlg.OnFind();
    ASSERT_EQ(3, dlg.m_list.GetItemCount());  // October is out of range; 'B' never matches
    EXPECT_EQ("422222222XXXX", dlg.m_list.GetItemText(1, 5));
    EXPECT_EQ(S(12013), dlg.m_list.GetItemText(1, 0));
    EXPECT_FALSE(dlg.IsEnabled(lookup_id::kNext));
    EXPECT_FALSE(dlg.IsEnabled(6976));  // criteria locked until cleared

    dlg.m_list.SetFocusedItem(2);
    dlg.OnListItemChanged(2);
    EXPECT_FALSE(dlg.IsEnabled(lookup_id::kReprint));  // deleted
    dlg.m_list.SetFocusedItem(1);
    dlg.OnListItemChanged(1);
    EXPECT_TRUE(dlg.IsEnabled(lookup_id::kReprint));
    dlg.OnReprint();
    ASSERT_EQ(1u, rview.printed.size());
    const CTransRecord& r = rview.printed[0];
    EXPECT_EQ("422222222XXXX", r.m_strField[0]);
    EXPECT_EQ("2222", r.m_strField[1]);
    EXPECT_EQ("12-01-1997", r.m_strField[2]);
    EXPECT_EQ("123456", r.m_strField[14]);
    EXPECT_EQ("9876", r.m_strField[15]);
    EXPECT_EQ((std::vector<std::string>{"\"P0\",\"a\"", "\"P1\",\"b\"", "\"P0\",\"c\""}),
              dlg.Picked().m_arrLines);
    EXPECT_EQ("\"UI\",\"23\",\"4222222222222\",\"K9\"", requests.back().text);

    // One at a time: each match in turn, then around again.
    dlg.ClearResults();
    dlg.m_bShowAll = false;
    dlg.OnFind();
    std::vector<std::string> seen;
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(1, dlg.m_list.GetItemCount());
        seen.push_back(dlg.m_list.GetItemText(0, 1));
        dlg.FindNext();
    }
    EXPECT_EQ((std::vector<std::string>{"11-30-1997", "12-01-1997", "12-22-1997", "11-30-1997"}),
              seen);
}

struct ImportExportTest : ReviewTest {
    static int Entry(const CImportExportDlg& dlg, const std::string& text) {
        for (std::size_t i = 0; i < dlg.m_arrAvailable.size(); ++i)
            if (dlg.m_arrAvailable[i] == text) return static_cast<int>(i);
        ADD_FAILURE() << "no entry " << text;
        return -1;
    }
    static void Layout(CImportExportDlg& dlg, const std::vector<std::string>& entries) {
        dlg.RemoveAllFields();
        for (const std::string& e : entries) dlg.AddField(Entry(dlg, e));
    }
};

TEST_F(ImportExportTest, ImportAppendsRecordsAndReportsTheRejectedLinesBesideTheSource) {
    const fs::path target = dir / "offline.inb";
    answer = [&](const std::string& request) {
        return std::pair<std::string, int>{request == "\"UI\",\"13\"" ? "Y" + target.string() : "N",
                                           0};
    };
    fs::create_directories(dir / "in");
    const fs::path source = dir / "in" / "import.csv";
    Write(source,
          "sale,4111111111111111,12/01,10.00\n\nbogus,4111111111111111,1201,1.00\n"
          "\"C1\",\"5500000000000004\",\"0212\",\"2.00\"\n");
    CImportExportDlg dlg(false, &rview);
    dlg.OnInitDialog();
    EXPECT_EQ(target.string(), dlg.m_strTarget);
    Layout(dlg, {S(13019), "Account", "Expiry", "Amount"});
    // A layout survives a save and a load; unknown lines are dropped.
    ASSERT_TRUE(dlg.SaveLayout((dir / "layout.imp").string()));
    Write(dir / "layout.imp", Read(dir / "layout.imp") + "Nothing such\n");
    ASSERT_TRUE(dlg.LoadLayout((dir / "layout.imp").string()));
    EXPECT_EQ((std::vector<std::string>{S(13019), "Account", "Expiry", "Amount"}),
              dlg.m_arrSelected);

    EXPECT_FALSE(dlg.OnOK(source.string()));
    const std::string lines = Read(target);
    const auto first = lines.substr(0, lines.find('\n'));
    std::vector<std::string_view> fields;
    SplitQuotedFields(first, fields);
    ASSERT_EQ(22u, fields.size()) << first;
    EXPECT_EQ("C1", fields[0]);
    EXPECT_EQ("4111111111111111", fields[1]);
    EXPECT_EQ("0112", fields[2]);
    EXPECT_EQ("10.00", fields[3]);
    EXPECT_NE(std::string::npos, lines.find("\"C1\",\"5500000000000004\",\"1202\",\"2.00\""));
    EXPECT_EQ(2, static_cast<int>(std::count(lines.begin(), lines.end(), '\n')));
    EXPECT_EQ("bogus,4111111111111111,1201,1.00\n", Read(dir / "in" / "Errors.txt"));
    EXPECT_FALSE(fs::exists(dir / "in" / "tempimp.txt"));
    EXPECT_EQ("LINE: bogus,4111111111111111,1201,1.00 \r\nERROR: " + S(13015) + " (\"bogus\")",
              dlg.m_strReport);
    EXPECT_EQ(std::vector<std::string>{Msg(15023, {source.string(), 2})}, boxes);

    // Without the type column nothing is imported.
    boxes.clear();
    Layout(dlg, {"Account", "Expiry", "Amount"});
    EXPECT_FALSE(dlg.OnOK(source.string()));
    EXPECT_EQ(lines, Read(target));
    EXPECT_EQ(std::vector<std::string>{Msg(15026)}, boxes);
    EXPECT_NE(std::string::npos, dlg.m_strReport.find(S(13014)));
}

TEST_F(ImportExportTest, ExportWritesTextOrANewTableInTheLayoutsColumns) {
    rview.dataFileSet.m_strBatchLetters = "AB";
    Write(dir / "vandrela.000",
          "\"C1\",\"4111111111111111\",\"0112\",\"10.00\"\n\"x\",\"y\",\"K1\",\"A\",\"\",\"17\"\n");
    Write(dir / "vandrelb.000", "\"C3\",\"4111111111111111\",\"2222\"\n\"x\",\"y\",\"K2\",\"A\"\n");
    CImportExportDlg dlg(true, &rview);
    dlg.OnInitDialog();
    EXPECT_TRUE(dlg.HasExportData(0));
    Layout(dlg, {S(13019), "Account", "Expiry", "Amount"});
    dlg.m_bDatabase = false;
    dlg.m_strSeparator = "t";
    dlg.m_strSurround.clear();
    dlg.m_bColumnTitles = true;
    const fs::path text = dir / "out.txt";
    ASSERT_TRUE(dlg.OnOK(text.string()));
    // The return has no amount: a number field's missing value is "0".
    EXPECT_EQ(S(13019) +
                  "\tAccount\tExpiry\tAmount\nSale\t4111111111111111\t12/01\t10.00\n"
                  "Return\t4111111111111111\t22/22\t0\n",
              Read(text));
    EXPECT_EQ(std::vector<std::string>{Msg(15024, {2})}, boxes);

    // The table: columns named from the entries, typed by value kind.
    const fs::path db = dir / "out.mdb";
    dlg.m_bDatabase = true;
    ASSERT_TRUE(dlg.OnOK(db.string()));
    auto database = jet::Database::Open(db.string());
    ASSERT_TRUE(database);
    EXPECT_TRUE(database->HasTable("VANDRELL"));
    sqlite3_stmt* q = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_prepare_v2(database->handle(),
                                            "SELECT \"Account\", typeof(\"Account\"), \"Expiry\" "
                                            "FROM VANDRELL",
                                            -1, &q, nullptr));
    ASSERT_EQ(SQLITE_ROW, sqlite3_step(q));
    EXPECT_STREQ("4111111111111111", reinterpret_cast<const char*>(sqlite3_column_text(q, 0)));
    EXPECT_STREQ("text", reinterpret_cast<const char*>(sqlite3_column_text(q, 1)));
    EXPECT_STREQ("12/01", reinterpret_cast<const char*>(sqlite3_column_text(q, 2)));
    ASSERT_EQ(SQLITE_ROW, sqlite3_step(q));
    EXPECT_EQ(SQLITE_DONE, sqlite3_step(q));
    sqlite3_finalize(q);
}

TEST_F(ImportExportTest, TableColumnsAreNamedFromTheEntriesAndTypedByValueKind) {
    auto set = std::make_unique<CPageSet>();
    auto t = std::make_unique<CTransactionDef>(set.get());
    t->m_strCode = "C1", t->m_strName = "Sale";
    struct F {
        const char* code;
        const char* label;
        int kind, max;
    };
    const F fields[] = {{"AMT", "A.B[1]", 5, 10},
                        {"CNT", "Count!", 0, 10},
                        {"EXP", "Expiry", 0, 5},
                        {"BIG", "Big`", 0, 11}};
    for (const F& f : fields) {
        auto d = std::make_unique<CFieldDef>();
        d->m_strCode = f.code, d->m_strLabel = f.label, d->m_nValueKind = f.kind;
        d->m_nMaxLength = static_cast<short>(f.max), d->m_bDisplay = true;
        d->m_nFieldIndex = static_cast<unsigned char>(t->m_arrFields.size());
        t->m_arrFields.push_back(std::move(d));
    }
    set->m_arrTransactions.push_back(std::move(t));
    rview.pageSets[0] = std::move(set);
    rview.pageSets[1].reset(), rview.pageSets[2].reset();
    Write(dir / "vandrela.000", "\"C1\",\"12.5\",\"\",\"0112\",\"7\"\n\"x\"\n");
    CImportExportDlg dlg(true, &rview);
    dlg.OnInitDialog();
    for (const F& f : fields) dlg.AddField(Entry(dlg, f.label));
    const fs::path db = dir / "typed.db";
    ASSERT_TRUE(dlg.OnOK(db.string()));
    auto database = jet::Database::Open(db.string());
    ASSERT_TRUE(database);
    sqlite3_stmt* q = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_prepare_v2(database->handle(),
                                            "SELECT name, type FROM pragma_table_info('VANDRELL')",
                                            -1, &q, nullptr));
    std::vector<std::string> columns;
    while (sqlite3_step(q) == SQLITE_ROW)
        columns.push_back(std::string(reinterpret_cast<const char*>(sqlite3_column_text(q, 0))) +
                          " " + reinterpret_cast<const char*>(sqlite3_column_text(q, 1)));
    sqlite3_finalize(q);
    EXPECT_EQ(
        (std::vector<std::string>{"A B(1) REAL", "Count  INTEGER", "Expiry TEXT", "Big' TEXT"}),
        columns);
    // An empty numeric value is exported as 0.
    ASSERT_EQ(SQLITE_OK,
              sqlite3_prepare_v2(database->handle(), "SELECT \"Count \", \"Expiry\" FROM VANDRELL",
                                 -1, &q, nullptr));
    ASSERT_EQ(SQLITE_ROW, sqlite3_step(q));
    EXPECT_EQ(0, sqlite3_column_int(q, 0));
    EXPECT_STREQ("12/01", reinterpret_cast<const char*>(sqlite3_column_text(q, 1)));
    sqlite3_finalize(q);
}

TEST_F(ImportExportTest, AKindWithoutDataIsToldWhenTheTimerFires) {
    win32::clock::use_manual({1997, 12, 23, 10, 0, 0, 2});
    Write(dir / "vandrela.000", std::string(50, 'x'));
    CImportExportDlg dlg(true, &rview);
    dlg.OnInitDialog();
    dlg.OnTimerCheck();
    EXPECT_TRUE(boxes.empty());
    win32::clock::advance_ms(500);
    dlg.OnTimerCheck();
    dlg.OnTimerCheck();
    EXPECT_EQ(std::vector<std::string>{S(13003) + ": " + S(11389)}, boxes);
}

}  // namespace
}  // namespace station::testing
