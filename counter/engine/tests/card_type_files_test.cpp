// The data file of a card-type position, and the monthly walk of processor "H".
#include "entry/card_type_files.h"

#include "files_test_support.h"

namespace zov::testing {
namespace {

struct CardTypeFilesTest : FilesTest {
    void SetUp() override {
        FilesTest::SetUp();
        auto& g = G();
        g.DataFileBase = "/d/VAN";
        g.DataFileLetters = "CD F";
        g.InboundFileName = "/d/IN.TXT";
        SetMessage(522, ".MCF");
    }
    static std::string Name(char processor, std::int32_t position, std::int32_t& month) {
        G().CurrentProcessorCode = processor;
        CardTypeDataFileName(position, month);
        return G().CardTypeFileName;
    }
};

TEST_F(CardTypeFilesTest, NamesFollowTheProcessor) {
    std::int32_t month = 0;
    EXPECT_EQ("/d/VANC.000", Name('V' + 1, 1, month));  // "W": one file per letter
    EXPECT_EQ("/d/VAND.000", Name('W', 2, month));
    EXPECT_EQ(" ", Name('W', 3, month)) << "a blank letter: no file";
    EXPECT_EQ(" ", Name('W', 9, month)) << "beyond the letters";
    EXPECT_EQ(" ", Name('H', 3, month));
    EXPECT_EQ(0, month);
    EXPECT_EQ("/d/IN.TXT", Name('E', 3, month));
    EXPECT_EQ("/d/VANG.000", Name('L', 1, month));
    EXPECT_EQ("/d/VANG.000", Name('L', 3, month)) << "L does not depend on the position";
    EXPECT_EQ("VANDRELL..MCF", Name('M', 1, month));
}

TEST_F(CardTypeFilesTest, ProcessorHWalksTheMonthsOfTheRange) {
    auto& g = G();
    for (std::size_t i = 0; i < 21; ++i) g.FieldBackupCopy[i] = "f" + std::to_string(i);
    g.FieldBackupCopy[0] = "12-15-2017";
    g.FieldBackupCopy[1] = "02-03-2018";
    const auto kept = g.FieldBackupCopy;

    std::int32_t month = 0;
    EXPECT_EQ("/d/VANC.712", Name('H', 1, month));
    EXPECT_EQ(712, month);
    EXPECT_EQ("171215", g.RangeStartKey);
    EXPECT_EQ("180203", g.RangeEndKey);
    EXPECT_EQ("f2", g.FieldBackupCopy[0]) << "the rest of the copy moved down by two";
    g.RangeStartKey = "changed";
    const char* const suffixes[] = {".801", ".802", ".803"};
    for (const char* suffix : suffixes)
        EXPECT_EQ(std::string("/d/VANC") + suffix, Name('H', 1, month));
    EXPECT_EQ("changed", g.RangeStartKey) << "the keys are set on the first call only";
    EXPECT_EQ(" ", Name('H', 1, month));
    EXPECT_EQ(0, month);
    EXPECT_EQ(kept, g.FieldBackupCopy);
}

}  // namespace
}  // namespace zov::testing
