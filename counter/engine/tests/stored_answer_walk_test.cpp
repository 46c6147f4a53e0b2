// The walk over the stored-answer file, and processor P's settlement header that reads it.
#include "hostmsg/stored_answer_walk.h"

#include "dispatch_test_support.h"
#include "hostmsg/processor_p.h"

namespace zov::testing {
namespace {

struct Entry {
    std::string code, reply = "APPROVED 1", flags{}, date = "12-26-2026", time = "10:00:00";
};

std::string Quoted(const std::vector<std::string>& items) {
    std::string line;
    for (std::size_t i = 0; i < items.size(); ++i) line += (i ? ",\"" : "\"") + items[i] + "\"";
    return line + "\n";
}

std::string StoredFile(const std::vector<Entry>& entries) {
    std::string text = "\"12-26-2026\"\n";
    for (const auto& e : entries) {
        std::vector<std::string> main = {e.code, "4111111111111111", "1227", "1.00"};
        main.resize(22);
        text += Quoted(main) + Quoted({e.date, e.time, e.reply, e.flags, "", ""});
    }
    return text;
}

struct StoredAnswerWalkTest : DispatchTest {
    std::int32_t mode = kWalkOpen, type = 0, end = 0, p = 0, cls = 0, voids = 0, table = 0,
                 groupOne = 0;
    Str first, status, answer, unused, amount, second, card;
    void SetUp() override {
        DispatchTest::SetUp();
        SetMessage(321, "C1");
        SetMessage(322, "");
        Menus({{"Credit|C|", "Sale|aSC1 SALE,ACT EXP AMT |", "Item|aSP1 ITEM,INV |"}},
              {{"C1", 0, 1}, {"P1", 0, 2}});
        auto& g = G();
        g.AuthProcessorLetters.fill('X');  // replies "APPROVED ..." are approvals
        g.DataFileBase = root + "data/VAN";
        g.PointZeros = ".000";
    }
    void Step(std::int32_t m) {
        mode = m;
        StoredAnswerWalk(mode, first, type, end, status, p, cls, answer, voids, unused, amount,
                         second, card, table, groupOne);
    }
    // The codes and flags of the records the walk hands back, to its end.
    std::vector<std::string> Walk() {
        std::vector<std::string> got;
        Step(kWalkOpen);
        for (int guard = 0; guard < 10; ++guard) {
            Step(kWalkNext);
            if (G().WorkString.empty()) break;
            got.push_back(G().WorkString + (p ? " P" : "") + (end ? " last" : ""));
        }
        Step(kWalkClose);
        return got;
    }
};

TEST_F(StoredAnswerWalkTest, RecordsComeOneByOneWithTheirItemsAndTheLastIsMarked) {
    Write("data/VANG.000", StoredFile({{"C1"}, {"P1"}, {"C1", "APPROVED 2"}}));
    EXPECT_EQ((std::vector<std::string>{"C1", "P1 P", "C1 last"}), Walk());
    EXPECT_EQ("12-26-2026", first);
    EXPECT_EQ("100", amount);
    EXPECT_EQ("4111111111111111", card);
}

TEST_F(StoredAnswerWalkTest, RefusedRecordsAndTheirItemsArePassedOver) {
    Write("data/VANG.000", StoredFile({{"C1"},
                                       {"C1", "APPROVED", "R"},  // refused by the host later
                                       {"P1"},
                                       {"C1", "DECLINED"},  // not an approval
                                       {"C1", "APPROVED", "D"}}));
    EXPECT_EQ((std::vector<std::string>{"C1 last"}), Walk());
}

TEST_F(StoredAnswerWalkTest, AnEmptyFileEndsAtOnceAndAMissingOneIsNotWalked) {
    Write("data/VANG.000", StoredFile({}));
    Step(kWalkOpen);
    Step(kWalkNext);
    EXPECT_EQ(-1, end);
    EXPECT_EQ("", G().WorkString);
    Step(kWalkClose);
    std::filesystem::remove(root + "data/VANG.000");
    Step(kWalkOpen);
    EXPECT_EQ(kWalkFailed, mode);
}

TEST_F(StoredAnswerWalkTest, ProcessorPsSettlementHeaderTakesTheFirstStoredAnswersDateAndTime) {
    Write("data/VANG.000", StoredFile({{"C1", "DECLINED", "", "12-26-2026", "09:00:00"},
                                       {"C1", "APPROVED", "", "12-27-2026", "10:05:00"}}));
    auto& g = G();
    g.SetupField9FB = -1;
    g.ScreenStyle = -1;
    Step(kWalkOpen);  // the settlement has the walk open
    std::int32_t a2 = 0, a3 = 1, a4 = 0, a5 = 100;
    Str a6, a7 = "xxAB", a8, a9 = "100";
    ProcessorPMessages(5, a2, a3, a4, a5, a6, a7, a8, a9);
    EXPECT_EQ("1227261005", a8.substr(2, 10));
    Step(kWalkNext);  // the walk starts again from the first accepted record
    EXPECT_EQ("12-27-2026", g.ExtensionValue1);
    Step(kWalkClose);
}

}  // namespace
}  // namespace zov::testing
