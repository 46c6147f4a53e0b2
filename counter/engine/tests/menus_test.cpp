// The transaction menus and code tables as the entry form, the code lookup and the set-file
// loader read them after a build from a menu definition file.
#include "setfile/menus.h"

#include <filesystem>
#include <string>
#include <vector>

#include "files_test_support.h"
#include "record/field_values.h"
#include "runtime/fatal.h"
#include "shared/scramble.h"

namespace zov::testing {
namespace {

struct MenusTest : FilesTest {
    void SetUp() override {
        FilesTest::SetUp();
        auto& g = G();
        g.SwitchChar = "-";
        g.CarriageReturn = "\r";
        g.ProcessorLetter1 = 'V';
        g.ProcessorLetter2 = '-';
        g.ProcessorLetter3 = '-';
        g.AuthProcessorLetters.fill('V');
        g.SettleProcessorLetters.fill('V');
        g.FormatSettings[11] = "R";
        g.SwitchGPos = 1;  // no prepared-entry file unless a test asks
        SetMessage(1, "YES");
        SetMessage(7, "OPTIONS PASSWORD");
        SetMessage(12, "BATCH PASSWORD");
        SetMessage(89, "NO MENU FOR A PROCESSOR IN USE");
        SetMessage(145, "TOO MANY MENU ITEMS");
        SetMessage(146, "ERROR");
        SetMessage(491, "PREP");
        SetMessage(511, "MNU");
        SetMessage(530, "ASG");
    }

    void UseFixture() {
        std::filesystem::copy_file(ZOV_ENGINE_TESTDATA_DIR "/menus/menu.mnu",
                                   root + "VANDRELL.MNU");
    }
    // A definition file of (label, selector) lines.
    void WriteMenu(const std::vector<std::pair<std::string, std::string>>& lines) {
        std::string text;
        for (const auto& [label, selector] : lines)
            text += "\"" + label + "\",\"" + selector + "\"\r\n";
        Write("VANDRELL.MNU", text);
    }
    static void Load(std::int32_t mode = -1, std::int32_t split = 0) {
        TransactionMenuLoad(mode, split);
    }
    static std::string Keys(std::int32_t pair, std::int32_t row) {
        return StrStore2x2x13(1, row, pair);
    }
    static std::string Values(std::int32_t pair, std::int32_t row) {
        return StrStore2x2x13(2, row, pair);
    }
    static std::string Label(std::int32_t menu, std::int32_t item) {
        std::int32_t mode = 0;
        return MenuItemText(mode, menu, item);
    }
    static std::string Description(std::int32_t menu, std::int32_t item) {
        std::int32_t mode = 9999;
        return MenuItemText(mode, menu, item);
    }
    static std::string ItemMessage(std::int32_t menu, std::int32_t item) {
        std::int32_t mode = 1;
        return MenuItemText(mode, menu, item);
    }
};

TEST_F(MenusTest, IndustrySelectorFollowsTheFirstRuleThatHolds) {
    struct Case {
        const char* setting;
        std::int32_t foodOrBar, gasKind, airline, travel;
        const char* selector;
    } cases[] = {
        {"R", 0, 0, 0, 0, "R"},  {"", 0, 0, 0, 0, "R"},   {"J", 0, 0, 0, 0, "R"},
        {"Z", 0, 0, 0, 0, "R"},  {"W", 0, 0, 0, 0, "M"},  {"E", 0, 0, 0, 0, "P"},
        {"D", 0, 0, 0, 0, "P"},  {"H", 0, 0, 0, 0, "H"},  {"R", -1, 0, 0, 0, "T"},
        {"R", 0, 1, 0, 0, "G"},  {"R", 0, 2, 0, 0, "R"},  {"W", 0, 0, -1, 0, "F"},
        {"H", 0, 0, 0, -1, "V"}, {"J", 0, 0, 0, -1, "R"}, {"W", -1, 1, -1, -1, "T"},
    };
    for (const auto& c : cases) {
        auto& g = G();
        g.FormatSettings[11] = c.setting;
        g.IndustryFoodOrBar = c.foodOrBar;
        g.IndustryGasKind = c.gasKind;
        g.IndustryAirline = c.airline;
        g.IndustryTravel = c.travel;
        EXPECT_EQ(c.selector, MenuIndustrySelector()) << "setting " << c.setting;
    }
}

TEST_F(MenusTest, SignaturesNameEveryGroupAndSlot) {
    std::string processors, auth, settle;
    G().ProcessorLetter2 = 'Q';
    G().ProcessorLetter3 = 'k';
    MenuSelectionSignatures("", 0, processors, auth, settle);
    EXPECT_EQ(" CV CVX DQ Gk D+ G+ C+ ", processors);
    EXPECT_EQ("4 CV ", auth);
    EXPECT_EQ("4 CV ", settle);

    // A gas merchant's Q group carries the industry; split slots add their own entries.
    auto& g = G();
    g.IndustryGasKind = 1;
    g.AuthProcessorLetters[0] = 'A';
    g.AuthProcessorLetters[5] = 'B';   // slots 5 and 6 never split
    g.AuthProcessorLetters[10] = 'C';  // written as ":"
    g.AuthProcessorLetters[11] = '-';  // not used
    g.SettleProcessorLetters[2] = 'S';
    MenuSelectionSignatures("G", -1, processors, auth, settle);
    EXPECT_EQ(" CVG CVX DQG Gk D+ G+ C+G ", processors);
    EXPECT_EQ("4 CVG 0 CAG : CCG ", auth);
    EXPECT_EQ("4 CVG 2 CSG ", settle);
}

TEST_F(MenusTest, BuildStoresMenusCodesAndCodeNumbers) {
    UseFixture();
    Load();
    // Menu 0 is the CV block; the digit-first line is a menu line without a code.
    EXPECT_EQ("Credit", Label(0, 0));
    EXPECT_EQ("CV", Description(0, 0));
    EXPECT_EQ("Sale", Label(0, 1));
    EXPECT_EQ("aSC1 SALE,ACT EXP AMT", Description(0, 1));
    EXPECT_EQ("Totals", Label(0, 4));
    EXPECT_EQ("END", Label(0, 5));
    // CVX is selected (menu 1); CQ is not, so XX is menu 2.
    EXPECT_EQ("Options", Label(1, 0));
    EXPECT_EQ("OPTIONS PASSWORD", ItemMessage(1, 0));
    EXPECT_EQ("Void", Label(1, 1));
    EXPECT_EQ("Common", Label(2, 0));
    EXPECT_EQ("Batch", Label(2, 1));
    EXPECT_EQ("BATCH PASSWORD", ItemMessage(2, 1));
    EXPECT_EQ("", Label(3, 0));

    // The common row holds each selected code once; CF has no value.
    EXPECT_EQ("C1|C3|CF|CV|BA|", Keys(0, 12));
    EXPECT_EQ("SALE|RETURN|  |VOID|BATCH|", Values(0, 12));
    EXPECT_EQ(Keys(0, 12), Keys(1, 12));
    const std::int32_t numbers[][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 1}, {2, 1}};
    for (std::int32_t k = 1; k <= 5; ++k) {
        EXPECT_EQ(numbers[k - 1][0], IntTable100x2(1, k, 0)) << k;
        EXPECT_EQ(numbers[k - 1][1], IntTable100x2(1, k, 1)) << k;
    }
    // Only the block whose header is "C" + slot 4's letter reaches a slot row (split flag 0).
    EXPECT_EQ("C1|C3|CF|", Keys(0, 4));
    EXPECT_EQ("SALE|RETURN|  |", Values(0, 4));
    EXPECT_EQ("C1|C3|CF|", Keys(1, 4));
    for (std::int32_t row : {0, 1, 2, 3, 5, 6, 7, 8, 9, 10, 11}) {
        EXPECT_EQ("", Keys(0, row)) << row;
        EXPECT_EQ("", Keys(1, row)) << row;
    }
}

TEST_F(MenusTest, SameSelectionDoesNotRebuildButModeFourReportsAChange) {
    UseFixture();
    Load();
    WriteMenu({{"Changed", "CV"}, {"Other", "aSX1 X,"}, {"END", ""}});
    Load(0);  // same configuration: the menus stay
    EXPECT_EQ("C1|C3|CF|CV|BA|", Keys(0, 12));

    G().FormatSettings[11] = "W";  // selector M: another selection
    std::int32_t mode = 4, split = 0;
    TransactionMenuLoad(mode, split);
    EXPECT_EQ(-99, mode);
    EXPECT_EQ("C1|C3|CF|CV|BA|", Keys(0, 12));  // nothing stored

    WriteMenu({{"Mail order", "CVM"}, {"Other", "aSX1 X,"}, {"END", ""}});
    mode = 0;
    TransactionMenuLoad(mode, split);
    EXPECT_EQ(0, mode);
    EXPECT_EQ("X1|", Keys(0, 12));
    EXPECT_EQ("X1|", Keys(0, 4));
    EXPECT_EQ("Mail order", Label(0, 0));
}

TEST_F(MenusTest, ScrambledLinesReadAsPlainOnes) {
    auto scrambled = [](const std::string& line) {
        std::string out;
        std::int32_t key = 0;
        StrScrambleHex(out, key, line);
        return out;
    };
    Write("VANDRELL.MNU", "\"Credit\",\"CV\"\r\n\r\n" + scrambled("\"Sale\",\"aSC1 SALE,ACT\"") +
                              "\r\n\"END\",\"\"\r\n");
    Load();
    EXPECT_EQ("C1|", Keys(0, 12));
    EXPECT_EQ("Sale", Label(0, 1));
    EXPECT_EQ("END", Label(0, 2));  // the empty line is skipped
}

TEST_F(MenusTest, HeaderXXIsSelectedButSatisfiesNoGroup) {
    WriteMenu({{"Common", "XX"}, {"Batch", "aSBA BATCH,"}, {"END", ""}});
    EXPECT_THROW(Load(), EngineFatalEnd);
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ("NO MENU FOR A PROCESSOR IN USE", boxes[0].caption);
}

TEST_F(MenusTest, HeaderCVXIsSelectedButDoesNotSatisfyGroupC) {
    WriteMenu({{"Options", "CVX"}, {"Void", "aSCV VOID,"}, {"END", ""}});
    EXPECT_THROW(Load(), EngineFatalEnd);

    // The failed build is not taken for a build: the next load tries again.
    WriteMenu({{"Credit", "CV"}, {"Void", "aSCV VOID,"}, {"END", ""}});
    Load(0);
    EXPECT_EQ("CV|", Keys(0, 12));
}

TEST_F(MenusTest, GroupsInUseNeedTheirOwnHeaders) {
    G().ProcessorLetter2 = 'Q';
    WriteMenu({{"Credit", "CV"}, {"Sale", "aSC1 SALE,"}, {"END", ""}});
    EXPECT_THROW(Load(), EngineFatalEnd);

    WriteMenu({{"Credit", "CV"},
               {"Sale", "aSC1 SALE,"},
               {"END", ""},
               {"Debit", "DQ"},
               {"Purchase", "aSD1 PURCHASE,"},
               {"END", ""}});
    Load(0);
    EXPECT_EQ("C1|D1|", Keys(0, 12));
    EXPECT_EQ("Debit", Label(1, 0));
}

TEST_F(MenusTest, MenuBeyondItsItemsEndsTheLoadAndTheNextLoadTriesAgain) {
    std::vector<std::pair<std::string, std::string>> lines = {{"Credit", "CV"}};
    for (int i = 1; i <= 18; ++i) lines.push_back({"Item", "1 line"});  // item 18 is one too many
    lines.push_back({"END", ""});
    WriteMenu(lines);
    EXPECT_THROW(Load(), EngineFatalEnd);
    EXPECT_EQ(1, FileFreeNumber());  // the definition file is not left open

    WriteMenu({{"Credit", "CV"}, {"Sale", "aSC1 SALE,"}, {"END", ""}});
    Load(0);
    EXPECT_EQ("C1|", Keys(0, 12));
    EXPECT_EQ("Sale", Label(0, 1));
}

TEST_F(MenusTest, MissingDefinitionFileEndsTheStartUp) {
    EXPECT_THROW(Load(), EngineFatalEnd);
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ("ERROR 0: " + root + "VANDRELL.MNU", boxes[0].caption);

    UseFixture();
    Load();  // the next start-up builds
    EXPECT_EQ("C1|C3|CF|CV|BA|", Keys(0, 12));
}

TEST_F(MenusTest, SwitchQNamesAnotherDefinitionFile) {
    std::filesystem::copy_file(ZOV_ENGINE_TESTDATA_DIR "/menus/menu.mnu", root + "SHOP.MNU");
    G().InitArguments = G().CommandText = "-X -QSHOP -D";
    Load();
    EXPECT_EQ(root + "SHOP.MNU", G().MenuDefinitionFileName);
    EXPECT_EQ("C1|C3|CF|CV|BA|", Keys(0, 12));
}

TEST_F(MenusTest, OverrideFileGivesItemsMessageNumbers) {
    UseFixture();
    // Menu 0 item 1 gets message 7 (hex 07), menu 2 item 0 message 12 (hex 0C).
    Write("VANDRELL.ASG",
          "100107120"
          "00C\r\nsecond line ignored 100207\r\n");
    Load();
    EXPECT_EQ("OPTIONS PASSWORD", ItemMessage(0, 1));
    EXPECT_EQ("BATCH PASSWORD", ItemMessage(2, 0));
    EXPECT_EQ("", ItemMessage(0, 2));
}

TEST_F(MenusTest, SplitSlotsWithOneLetterShareTheBlock) {
    auto& g = G();
    g.AuthProcessorLetters[0] = 'A';
    g.AuthProcessorLetters[2] = 'A';
    WriteMenu({{"Credit", "CV"},
               {"Sale", "aSC1 SALE,"},
               {"END", ""},
               {"Slot host", "CA"},
               {"Authorize", "aSC5 AUTH,"},
               {"Totals", "1 totals"},
               {"END", ""}});
    Load(-1, -1);
    // CA is not a processor of any group: its codes reach the slot rows only.
    EXPECT_EQ("C1|", Keys(0, 12));
    EXPECT_EQ("C5|", Keys(0, 0));
    EXPECT_EQ("AUTH|", Values(0, 0));
    EXPECT_EQ("C5|C5|", Keys(0, 2));  // its own entry, then slot 0's codes once more
    EXPECT_EQ("AUTH|AUTH|", Values(0, 2));
    EXPECT_EQ("", Keys(0, 1));
    EXPECT_EQ("", Keys(1, 0));  // settlement letters all V: only slot 4
    EXPECT_EQ("C1|", Keys(1, 4));
    EXPECT_EQ("", Label(1, 0));  // not a menu
}

TEST_F(MenusTest, SlotRowsWithTheSameLetterShareCodesInSlotOrder) {
    auto& g = G();
    for (std::int32_t slot : {0, 2, 9})
        g.SettleProcessorLetters[static_cast<std::size_t>(slot)] = 'S';
    WriteMenu({{"Credit", "CV"}, {"Sale", "aSC1 SALE,"}, {"END", ""}});
    Load(-1, -1);
    // Rows 0 and 2 got nothing of their own: sharing only copies what is there. Row 4 keeps its
    // codes; the V slots 1, 3, 7, 8, 10, 11 share among themselves (all empty).
    EXPECT_EQ("", Keys(1, 9));
    EXPECT_EQ("C1|", Keys(1, 4));

    WriteMenu({{"Credit", "CV"},
               {"Sale", "aSC1 SALE,"},
               {"END", ""},
               {"Settle host", "CS"},
               {"Settle", "aSST SETTLE,"},
               {"END", ""}});
    G().MenuProcessorSignature.clear();  // force a rebuild with the same configuration
    Load(0, -1);
    EXPECT_EQ("ST|", Keys(1, 0));
    EXPECT_EQ("ST|ST|", Keys(1, 2));
    // Row 9 matched no header entry of its own: it takes row 0's code, then row 2's two.
    EXPECT_EQ("ST|ST|ST|", Keys(1, 9));
}

TEST_F(MenusTest, TwelfthSelectedBlockIsNotRead) {
    std::vector<std::pair<std::string, std::string>> lines;
    for (int b = 0; b < 12; ++b) {
        const std::string code = std::string("K") + static_cast<char>('A' + b);
        lines.push_back({"Block", b == 0 ? "CV" : "XX"});
        lines.push_back({"Item", "aS" + code + " ITEM,"});
        lines.push_back({"END", ""});
    }
    WriteMenu(lines);
    Load();
    EXPECT_EQ("KA|KB|KC|KD|KE|KF|KG|KH|KI|KJ|KK|", Keys(0, 12));
    EXPECT_EQ("Block", Label(10, 0));
    EXPECT_EQ(10, IntTable100x2(1, 11, 0));
}

TEST_F(MenusTest, GGroupCodesGoToTheSlotSixTexts) {
    WriteMenu({{"Credit", "CV"},
               {"Check", "aSG1 CHECK,DL ACT"},
               {"Check 2", "aSG2 CHECK,ACT"},
               {"Check 3", "aSG3 CHECK,DL ACT"},
               {"Check 4", "aSG4 CHECK,ACT"},
               {"END", ""}});
    Load();
    EXPECT_EQ("G1|", G().Slot6TextA);
    EXPECT_EQ("G3|", G().Slot6TextD);
    EXPECT_EQ("G2|", G().Slot6TextB);  // G4 comes when none of the three is empty any more
}

TEST_F(MenusTest, LoadChoosesThePreparedEntryFileOfTheConfiguration) {
    UseFixture();
    Write("PREP.R0V", "\"C1\",\"\",\"4111111111111111\",\"1299\"\r\n");
    G().SwitchGPos = 0;
    Load();
    EXPECT_EQ(root + "PREP.R0V", G().PreparedEntryFile);
    G().HostModeFlag = -1;
    G().PreparedEntryFile.clear();
    Load(0);
    EXPECT_EQ("", G().PreparedEntryFile);  // a host-mode engine keeps none
}

}  // namespace
}  // namespace zov::testing
