// Finding and changing stored transactions in the data files.
#include "entry/transaction_update.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <tuple>

#include "dispatch_test_support.h"

namespace zov::testing {
namespace {

struct StoredRecord {
    std::string code, account, expiry, amount, mark;
};

std::string Quoted(const std::vector<std::string>& items) {
    std::string line;
    for (std::size_t i = 0; i < items.size(); ++i) line += (i ? ",\"" : "\"") + items[i] + "\"";
    return line + "\r\n";
}

// A data file as the engine writes it: the date line, then each record's main line and its
// continuation line (date, time, reply, mark and amounts, signature, extra).
std::string DataFile(const std::vector<StoredRecord>& records) {
    std::string text = "\"12-26-2026\"\r\n";
    for (const auto& r : records) {
        std::vector<std::string> main = {r.code, r.account, r.expiry, r.amount};
        main.resize(22);
        text += Quoted(main);
        text += Quoted({"12-26-2026", "10:00:00", "APPROVED 123456", r.mark, "", ""});
    }
    return text;
}

struct TransactionUpdateTest : DispatchTest {
    void SetUp() override {
        DispatchTest::SetUp();
        SetMessage(537, "WRK");
        SetMessage(540, "EDT");
        auto& g = G();
        g.DataFileBase = root + "data/VAN";
        g.DataFileLetters = "CD";
        std::filesystem::create_directories(root + "data");
    }
    // The request in the current record, with the form of its code in force.
    static void Request(const std::string& account, const std::string& expiry,
                        const std::string& amount = "") {
        LibraryRequest("\"C1\",\"" + account + "\",\"" + expiry + "\",\"" + amount + "\"");
        std::int32_t mode = kFormByCode;
        EntryFormRun(mode);
        G().CardTypeSlot = -1;
    }
    std::int32_t Update(std::int32_t mode, const std::string& code) {
        std::int32_t result = mode;
        TransactionFileUpdate(result, code);
        return result;
    }
};

TEST_F(TransactionUpdateTest, CwMarksEveryEditedRecordAndLookUpStopsAtTheFirst) {
    const std::string before = DataFile({{"C1", "4111111111111111", "1299", "1.00", "E"},
                                         {"C1", "4222222222222", "1299", "2.00", "A"},
                                         {"C1", "4333333333333", "1299", "3.00", "E"}});
    Write("data/VANC.000", before);

    Request("", "");
    EXPECT_EQ(4, Update(0, "CW"));
    EXPECT_EQ(before, Read("data/VANC.000")) << "a look-up changes nothing";
    EXPECT_FALSE(Exists("data/VANDRELL.WRK"));

    Request("", "");
    EXPECT_EQ(4, Update(-1, "CW"));
    EXPECT_EQ(4, G().EditCodeNumber);
    const std::string after = Read("data/VANC.000");
    EXPECT_EQ(before.find("\"E\""), after.find("\"A\"")) << after;
    EXPECT_EQ(std::string::npos, after.find("\"E\"")) << "both edited records are put back";
    EXPECT_EQ(3u, [&] {
        std::size_t n = 0;
        for (std::size_t p = after.find("\"A\""); p != std::string::npos;
             p = after.find("\"A\"", p + 1))
            ++n;
        return n;
    }());
    EXPECT_EQ("C1", G().WorkString) << "the request comes back";

    // Nothing marked "E" any more: nothing to match, and the file stays.
    Request("", "");
    EXPECT_EQ(0, Update(-1, "CW"));
    EXPECT_EQ(after, Read("data/VANC.000"));
}

TEST_F(TransactionUpdateTest, AFileWithLfLineEndsIsUpdatedAndComesBackInCrLf) {
    std::string given = DataFile({{"C1", "4111111111111111", "1299", "1.00", "E"},
                                  {"C1", "4222222222222", "1299", "2.00", "A"}});
    given.erase(std::remove(given.begin(), given.end(), '\r'), given.end());
    Write("data/VANC.000", given);
    Request("", "");
    EXPECT_EQ(4, Update(-1, "CW"));
    EXPECT_EQ(DataFile({{"C1", "4111111111111111", "1299", "1.00", "A"},
                        {"C1", "4222222222222", "1299", "2.00", "A"}}),
              Read("data/VANC.000"));
}

TEST_F(TransactionUpdateTest, EachRecordIsCopiedWithTheFormOfItsOwnCode) {
    // A second sale code whose form has a label where the first has the expiry date: a record of
    // it with an empty second field is written with the label, as its form fills it.
    Menus({{"Credit|C|", "Sale|aSC1 SALE,ACT EXP AMT |", "Report|aSR1 REPORT,INV |",
            "Other|aSC3 OTHER,ACT 'NOTE' AMT |"}},
          {{"C1", 0, 1}, {"R1", 0, 2}, {"C3", 0, 3}});
    const std::vector<StoredRecord> records = {{"C1", "4111111111111111", "1299", "1.00", "E"},
                                               {"C1", "4111111111111111", "", "2.00", "A"},
                                               {"C3", "4222222222222", "", "3.00", "E"},
                                               {"C3", "4222222222222", "", "4.00", "A"},
                                               {"C1", "4333333333333", "", "5.00", "E"},
                                               {"C1", "4333333333333", "1299", "6.00", "A"}};
    Write("data/VANC.000", DataFile(records));

    Request("", "");
    ASSERT_EQ(4, Update(-1, "CW"));
    std::vector<StoredRecord> expected = records;
    for (auto& r : expected) {
        r.mark = "A";
        if (r.code == "C3") r.expiry = "NOTE";
    }
    EXPECT_EQ(DataFile(expected), Read("data/VANC.000"));
}

TEST_F(TransactionUpdateTest, ExpiryDatesCompareWhicheverWayRound) {
    Write("data/VANC.000", DataFile({{"C1", "4111111111111111", "9912", "1.00", "E"}}));
    struct Case {
        const char* expiry;
        std::int32_t result;
    } cases[] = {{"1299", 3}, {"9912", 3}, {"1199", 0}, {"", 0}};
    for (const auto& c : cases) {
        Request("4111111111111111", c.expiry);
        EXPECT_EQ(c.result, Update(0, "CV")) << c.expiry;
    }
    Request("4999999999999999", "1299");
    EXPECT_EQ(0, Update(0, "CV")) << "another account";
}

TEST_F(TransactionUpdateTest, TheSecondDataFileIsSearchedWhenTheFirstHasNoMatch) {
    Write("data/VANC.000", DataFile({{"C1", "4111111111111111", "1299", "1.00", "A"}}));
    Write("data/VAND.000", DataFile({{"C1", "4111111111111111", "1299", "1.00", "E"}}));
    Request("", "");
    EXPECT_EQ(4, Update(-1, "CW"));
    EXPECT_EQ(std::string::npos, Read("data/VAND.000").find("\"E\""));
}

// With a card type in force and one letter, the same file is chosen twice; with no record a
// candidate the second pass would only repeat the first.
TEST_F(TransactionUpdateTest, AFileChosenTwiceWithoutACandidateLeavesWhatOnePassLeaves) {
    const std::string data = DataFile({{"C1", "4111111111111111", "1299", "1.00", "A"},
                                       {"C4", "4222222222222", "1299", "2.00", "A"},
                                       {"C1", "4333333333333", "", "", "V"}});
    Write("data/VANC.000", data);
    auto& g = G();
    g.DataFileLetters = "C";
    const auto run = [&](std::int32_t slot) {
        Request("", "");
        g.CardTypeSlot = slot;
        EXPECT_EQ(0, Update(-1, "CW"));
        EXPECT_EQ(data, Read("data/VANC.000"));
        EXPECT_EQ(root + "data/VANDRELL.WRK", g.UnplacedWorkFile);
        return std::make_tuple(Read("data/VANDRELL.WRK"), g.WorkString, g.FieldValueArray,
                               g.FormKind, g.ExtensionValue4);
    };
    const auto once = run(-1);
    const auto twice = run(0);
    EXPECT_EQ(std::get<0>(once), std::get<0>(twice));
    EXPECT_NE(std::string::npos, std::get<0>(twice).find("4333333333333"));
    EXPECT_EQ(std::get<1>(once), std::get<1>(twice));
    EXPECT_EQ(std::get<2>(once), std::get<2>(twice));
    EXPECT_EQ(std::get<3>(once), std::get<3>(twice));
    EXPECT_EQ(std::get<4>(once), std::get<4>(twice));
}

// Another file between two passes over "C" leaves its records in the work file, so the last
// pass over "C" still runs; so does a pass that writes the save file.
TEST_F(TransactionUpdateTest, TheSameFileChosenAgainIsReadAgainWhereThatShows) {
    Write("data/VANC.000", DataFile({{"C1", "4111111111111111", "1299", "1.00", "A"}}));
    Write("data/VAND.000", DataFile({{"C1", "4999999999999995", "1299", "9.00", "A"}}));
    auto& g = G();
    Request("", "");
    g.CardTypeSlot = 0;  // C, D, then C again
    EXPECT_EQ(0, Update(-1, "CW"));
    const std::string work = Read("data/VANDRELL.WRK");
    EXPECT_NE(std::string::npos, work.find("4111111111111111")) << work;
    EXPECT_EQ(std::string::npos, work.find("4999999999999995")) << work;

    g.DataFileLetters = "C";
    g.MasterMode = 1;
    g.PromptWaitTicks = 72;
    Request("", "");
    g.CardTypeSlot = 0;
    EXPECT_EQ(0, Update(-1, "CW"));
    const std::string saved = Read("data/VANDRELL.SAV");
    std::size_t copies = 0;
    for (auto at = saved.find("4111111111111111"); at != std::string::npos;
         at = saved.find("4111111111111111", at + 1))
        ++copies;
    EXPECT_EQ(2u, copies) << saved;
}

TEST_F(TransactionUpdateTest, UpdatedFilesAreOwnerOnly) {
    Write("data/VANC.000", DataFile({{"C1", "4111111111111111", "1299", "1.00", "A"}}));
    ::chmod((root + "data/VANC.000").c_str(), 0644);
    Request("4111111111111111", "1299");
    ASSERT_EQ(1, Update(-1, "CE"));
    struct stat st {};
    ASSERT_EQ(0, ::stat((root + "data/VANC.000").c_str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 0777u);
    ASSERT_EQ(0, ::stat((root + "data/VANDRELL.EDT").c_str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 0777u);
}

TEST_F(TransactionUpdateTest, EditedRecordsGoToTheEditFileAndComeBackWithCf) {
    Write("data/VANC.000", DataFile({{"C1", "4111111111111111", "1299", "1.00", "A"},
                                     {"P1", "", "", "", "A"},
                                     {"C1", "4222222222222", "1299", "2.00", "A"}}));
    Request("4111111111111111", "1299");
    ASSERT_EQ(1, Update(-1, "CE"));
    const std::string edited = Read("data/VANDRELL.EDT");
    EXPECT_NE(std::string::npos, edited.find("\"P1\"")) << edited;
    EXPECT_EQ(std::string::npos, edited.find("4222222222222")) << edited;
    EXPECT_NE(std::string::npos, Read("data/VANC.000").find("\"E\""));

    Request("4111111111111111", "1299");
    EXPECT_EQ(2, Update(-1, "CF")) << "-1 only looks";
    EXPECT_NE(std::string::npos, Read("data/VANC.000").find("\"E\""));
    Request("4111111111111111", "1299");
    EXPECT_EQ(2, Update(-2, "CF"));
    EXPECT_EQ(std::string::npos, Read("data/VANC.000").find("\"E\""));
}

TEST_F(TransactionUpdateTest, ACrashBeforeTheRenameLeavesTheOldDataFileWhole) {
    const std::string before = DataFile({{"C1", "4111111111111111", "1299", "1.00", "E"},
                                         {"C1", "4222222222222", "1299", "2.00", "E"}});
    Write("data/VANC.000", before);
    Request("", "");
    const pid_t child = ::fork();
    ASSERT_NE(-1, child);
    if (child == 0) {
        TransactionUpdateBeforeReplace = [] { ::_exit(42); };
        std::int32_t result = -1;
        TransactionFileUpdate(result, "CW");
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(child, ::waitpid(child, &status, 0));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(42, WEXITSTATUS(status)) << "the child reached the point before the rename";
    EXPECT_EQ(before, Read("data/VANC.000"));
    EXPECT_NE(std::string::npos, Read("data/VANDRELL.WRK").find("\"A\""))
        << "the finished work file was on disk";
    // The next update still works from the old file.
    EXPECT_EQ(4, Update(-1, "CW"));
}

TEST_F(TransactionUpdateTest, AFailedRenameIsNoUpdate) {
    const std::string before = DataFile({{"C1", "4111111111111111", "1299", "1.00", "E"}});
    Write("data/VANC.000", before);
    Request("", "");
    TransactionUpdateBeforeReplace = [] {
        std::filesystem::remove(G().DataDirectory + "VANDRELL.WRK");
    };
    const std::int32_t result = Update(-1, "CW");
    TransactionUpdateBeforeReplace = nullptr;
    EXPECT_EQ(0, result);
    EXPECT_EQ(before, Read("data/VANC.000"));
}

TEST_F(TransactionUpdateTest, AMissingDataFileMatchesNothing) {
    Request("4111111111111111", "1299");
    EXPECT_EQ(0, Update(-1, "CW"));
    EXPECT_FALSE(Exists("data/VANC.000"));
}

// Requests and stored records on forms of their own: kind 7 follow-ups ("CG", "CI") of a stored
// "C4", field and signature updates, the inbound file and the "D2" file.
struct StoredChangeTest : TransactionUpdateTest {
    void SetUp() override {
        TransactionUpdateTest::SetUp();
        auto& g = G();
        SetMessage(321, "D1 D2 Bd");
        SetMessage(327, "CG CI");
        g.CardTypeFileName = ZOV_ENGINE_TESTDATA_DIR "/stored-b/forms.def";
        std::int32_t mode = kFormLoadDefinitions;
        EntryFormRun(mode);
        // The request forms put the extra amount in another place than the stored "C4" does.
        Menus({{"Credit|C|", "Sale|aSC4 SALE,ACT EXP AMT CME Cme |",
                "Gratuity|aSCG GRATUITY,ACT EXP AMT INV CME Cme |",
                "Increment|aSCI INCREMENT,ACT EXP AMT INV CME Cme |",
                "Sale|aSC1 SALE,ACT EXP AMT INV ZIP |", "Update|aSTU UPDATE,ACT EXP AMT INV ZIP |",
                "Sign|aSTS SIGN,ACT EXP AMT |", "Debit|aSD1 DEBIT,ACT EXP AMT INV REF ZIP |",
                "Find|aSD2 FIND,ACT EXP AMT INV REF ZIP |",
                "Inbound|aSBd INBOUND,ACT EXP AMT INV |"}},
              {{"C4", 0, 1},
               {"CG", 0, 2},
               {"CI", 0, 3},
               {"C1", 0, 4},
               {"TU", 0, 5},
               {"TS", 0, 6},
               {"D1", 0, 7},
               {"D2", 0, 8},
               {"Bd", 0, 9}});
    }
    // The request line (code first) in the current record with its form in force.
    static void Ask(const std::vector<std::string>& items) {
        LibraryRequest(Quoted(items).substr(0, Quoted(items).size() - 2));
        std::int32_t mode = kFormByCode;
        EntryFormRun(mode);
        G().CardTypeSlot = -1;
    }
    // A data file of records given as main line items (code first) and their mark and amounts.
    static std::string Records(
        const std::vector<std::pair<std::vector<std::string>, std::string>>& rs,
        const std::string& signature = "") {
        std::string text = "\"12-26-2026\"\r\n";
        for (auto [main, mark] : rs) {
            main.resize(22);
            text += Quoted(main);
            text += Quoted({"12-26-2026", "10:00:00", "APPROVED 123456", mark, signature, ""});
        }
        return text;
    }
};

TEST_F(StoredChangeTest, FollowUpsAddToTheFirstAmountAndKeepTheAmountHistory) {
    const std::string stored =
        Records({{{"C4", "4111111111111111", "1299", "5.00", "1.00", "AB"}, "C500~100~200"}});
    struct Case {
        const char* code;
        std::string requestExt4, recordExt4;
    } cases[] = {
        // "CG": only the extra amount (2.50) goes into the first item.
        {"CG", "C500~100~200", "\"C750~100~200\""},
        // "CI": the increment (1.00) first, then the extra amount.
        {"CI", "C600~100~200", "\"C850~100~200\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        Write("data/VANC.000", stored);
        Ask({c.code, "4111111111111111", "1299", "1.00", "77", "2.50", "BX"});
        EXPECT_EQ(-1, Update(-1, c.code));
        EXPECT_EQ(c.requestExt4, G().ExtensionValue4) << "the request's new amounts";
        EXPECT_EQ(stored, Read("data/VANC.000")) << "a kind 7 request leaves the data file";
        const std::string work = Read("data/VANDRELL.WRK");
        EXPECT_NE(std::string::npos, work.find(c.recordExt4)) << work;
        EXPECT_NE(std::string::npos, work.find("\"3.50\",\"ABX\"")) << "stored extra amount and "
                                                                       "codes grow: "
                                                                    << work;
    }
}

TEST_F(StoredChangeTest, TuCopiesTheFieldsAfterTheAmountIntoTheStoredRecord) {
    Write("data/VANC.000",
          Records({{{"C1", "4111111111111111", "1299", "1.00", "INV1", "11111"}, "A"},
                   {{"C1", "4222222222222", "1299", "2.00", "INV2", "22222"}, "A"}}));
    Ask({"TU", "4222222222222", "1299", "2.00", "INV9", "99999"});
    EXPECT_EQ(-1, Update(-1, "TU"));
    const std::string after = Read("data/VANC.000");
    EXPECT_NE(std::string::npos, after.find("\"2.00\",\"INV9\",\"99999\"")) << after;
    EXPECT_NE(std::string::npos, after.find("\"1.00\",\"INV1\",\"11111\"")) << after;
    EXPECT_EQ("TU", G().WorkString);
    EXPECT_EQ("INV9", G().FieldValueArray[3]);
}

TEST_F(StoredChangeTest, TsMovesTheRequestSignatureIntoTheStoredRecord) {
    Write("data/VANC.000", Records({{{"C1", "4111111111111111", "1299", "1.00"}, "A"}}));
    Ask({"TS", "4111111111111111", "1299", "1.00"});
    G().ExtensionValue5 = "SIGDATA";
    EXPECT_EQ(-1, Update(-1, "TS"));
    EXPECT_NE(std::string::npos, Read("data/VANC.000").find("\"A\",\"SIGDATA\""))
        << Read("data/VANC.000");
    EXPECT_EQ("", G().ExtensionValue5) << "the signature went to the record";
}

TEST_F(StoredChangeTest, BdPassesOverTheSkipCountOfInboundRecords) {
    auto& g = G();
    g.InboundFileName = root + "data/INBOUND.TXT";
    const std::string inbound = Quoted({"C1", "4111111111111111", "1299", "1.00", "INV1"}) +
                                Quoted({"C1", "4222222222222", "0199", "1.00", "INV1"}) +
                                Quoted({"C1", "4333333333333", "0299", "1.00", "INV1"}) +
                                Quoted({"C1", "4444444444444", "0399", "2.00", "INV1"});
    Write("data/INBOUND.TXT", inbound);
    for (std::int32_t skip : {0, 2}) {
        Ask({"Bd", "", "", "1.00", "INV1"});
        EXPECT_EQ(-1, Update(skip, "Bd")) << skip;
    }
    Ask({"Bd", "", "", "1.00", "INV1"});
    EXPECT_EQ(0, Update(3, "Bd")) << "only the fourth record is compared, and it differs";
    EXPECT_EQ(inbound, Read("data/INBOUND.TXT")) << "a look-up";
    EXPECT_FALSE(Exists("data/VANDRELL.WRK"));
}

TEST_F(StoredChangeTest, D2SearchesTheDebitFileFromTheThirdField) {
    auto& g = G();
    g.DataFileLetters = "CD   X";
    Write("data/VANC.000",
          Records({{{"D1", "4111111111111111", "1299", "1.00", "INV1", "REF1", "11111"}, "A"}}));
    Write("data/VANX.000",
          Records({{{"C1", "4111111111111111", "1299", "1.00", "INV1", "REF1", "00000"}, "A"},
                   {{"D1", "4999999999999999", "0101", "9.00", "INV1", "REF1", "11111"}, "A"}}));
    Ask({"D2", "4111111111111111", "1299", "1.00", "INV1", "REF1", "55555"});
    EXPECT_EQ(-1, Update(-1, "D2"));
    const std::string after = Read("data/VANX.000");
    EXPECT_NE(std::string::npos, after.find("\"4999999999999999\",\"0101\",\"9.00\",\"INV1\","
                                            "\"REF1\",\"55555\""))
        << "account, expiry and amount are not compared; fields from 4 on are taken: " << after;
    EXPECT_NE(std::string::npos, after.find("\"00000\"")) << "only debit records are candidates";
    EXPECT_NE(std::string::npos, Read("data/VANC.000").find("\"11111\"")) << "file C not searched";
}

}  // namespace
}  // namespace zov::testing
