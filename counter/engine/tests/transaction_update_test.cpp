// Finding and changing stored transactions in the data files.
#include "config/transaction_update.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "dispatch_test_support.h"

namespace zov::testing {
namespace {

struct StoredRecord {
    std::string code, account, expiry, amount, mark;
};

std::string Quoted(const std::vector<std::string>& items) {
    std::string line;
    for (std::size_t i = 0; i < items.size(); ++i) line += (i ? ",\"" : "\"") + items[i] + "\"";
    return line + "\n";
}

// A data file as the engine writes it: the date line, then each record's main line and its
// continuation line (date, time, reply, mark and amounts, signature, extra).
std::string DataFile(const std::vector<StoredRecord>& records) {
    std::string text = "\"12-26-2026\"\n";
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

}  // namespace
}  // namespace zov::testing
