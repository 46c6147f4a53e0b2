// Reading the data file record by record for the stored transaction a request means.
#include "entry/transaction_match.h"

#include "dispatch_test_support.h"

namespace zov::testing {
namespace {

struct TransactionMatchTest : DispatchTest {
    std::int32_t file = 0;
    void SetUp() override {
        DispatchTest::SetUp();
        G().DataFileLetters = "C";
        Menus({{"Credit|C|", "Sale|aSC1 SALE,ACT EXP AMT |"}}, {{"C1", 0, 1}, {"G1", 0, 1}});
    }
    void Open(const std::string& lines) {
        Write("data/M.000", lines);
        Str name = root + "data/M.000";
        std::int32_t mode = kOpenRead, status = 0;
        FileOpen(name, mode, file, status);
        ASSERT_EQ(0, status);
    }
    // One call: the match flag, and the code of the record read.
    std::pair<std::int32_t, std::string> Next(char processor, std::int32_t& skip,
                                              std::int32_t readMode = 0) {
        auto& g = G();
        g.CurrentProcessorCode = processor;
        Str letters, code;
        std::int32_t matched = 5, cls = 0, lookup = -1;
        ReadMatchingRecord(letters, skip, matched, cls, file, readMode, code, lookup);
        return {matched, code};
    }
    static std::string Line(const std::string& code, const std::string& account,
                            const std::string& amount = "") {
        std::string line = "\"" + code + "\",\"" + account + "\",\"\",\"" + amount + "\"";
        for (int i = 0; i < 18; ++i) line += ",\"\"";
        return line + "\n";
    }
};

TEST_F(TransactionMatchTest, RequestFieldsMatchTheFrontOfTheRecordsFields) {
    Open(Line("C1", "1234") + Line("C1", "3412") + Line("C1", "12ab") + Line("Ca", "1299"));
    auto& g = G();
    g.AccountFieldIndex = -1;
    g.FieldBackupCopy[0] = "12";
    std::int32_t skip = 0;
    EXPECT_EQ(-1, Next('O' + 1, skip).first);  // "P": no further rule
    EXPECT_EQ(0, Next('P', skip).first) << "3412 does not begin with 12";
    g.FieldBackupCopy[0] = "12A";
    EXPECT_EQ(-1, Next('P', skip).first) << "compared upper-cased";
    EXPECT_EQ(0, Next('P', skip).first) << "a lower-case second code letter";
    EXPECT_EQ(std::make_pair(0, std::string()), Next('P', skip)) << "the end: nothing read";
}

TEST_F(TransactionMatchTest, PRecordsArePassedOverWithTheSkipFlag) {
    Open(Line("P1", "") + Line("C1", "5"));
    G().AccountFieldIndex = -1;
    std::int32_t skip = -1;
    EXPECT_EQ(std::make_pair(-1, std::string("C1")), Next('P', skip));
    EXPECT_EQ(0, skip);
}

TEST_F(TransactionMatchTest, ProcessorLMatchesG1BelowTheLimit) {
    Open(Line("G1", "", "1000") + Line("G1", "", "999") + Line("C1", "", "100"));
    auto& g = G();
    g.AccountFieldIndex = -1;
    g.AmountFieldIndex = 2;
    g.MatchLimitAmount = "1000";
    std::int32_t skip = 0;
    EXPECT_EQ(0, Next('L', skip).first) << "equal to the limit";
    EXPECT_EQ(-1, Next('L', skip).first);
    EXPECT_EQ(0, Next('L', skip).first) << "not G1";
}

TEST_F(TransactionMatchTest, ProcessorsOAndCTakeOnlyTheirCodes) {
    for (char processor : {'C', 'O'}) {
        const std::string answer = "\"\",\"\",\"APPROVED\",\"A\",\"\",\"\"\n";
        Open(Line("C1", "") + answer + Line("C4", "") + answer);
        G().AccountFieldIndex = -1;
        G().AmountFieldIndex = -1;
        std::int32_t skip = 0;
        EXPECT_EQ(processor == 'O' ? -1 : 0, Next(processor, skip, -1).first) << processor;
        EXPECT_EQ(-1, Next(processor, skip, -1).first) << processor;
        FileClose(file);
    }
}

}  // namespace
}  // namespace zov::testing
