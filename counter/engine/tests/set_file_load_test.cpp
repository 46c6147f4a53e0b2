// Finding and loading set files: selectors, companion files, the start-up load and its failures.
#include "setfile/set_file_load.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "record/field_values.h"
#include "runtime/fatal.h"
#include "runtime/str_runtime.h"
#include "set_file_support.h"
#include "setfile/set_file.h"

namespace zov::testing {
namespace {

struct SetFileLoadTest : SetFileTest {
    void SetUp() override {
        SetFileTest::SetUp();
        WriteSetFile("SHOPBASE.SET", "FIRST MERCHANT");
        WriteSetFile("SHOP0002.SET", "SECOND MERCHANT");
        WriteSetFile("SHOP0003.SET", "THIRD MERCHANT");
    }
    static Str MerchantName() { return FormatSetting(1); }
    static Str Load(Str selector) {
        LoadSetFile(selector);
        return selector;
    }
};

TEST_F(SetFileLoadTest, MerchantNumberSelectsItsSetFile) {
    EXPECT_EQ(Load("~0002~"), "~0002~");
    EXPECT_EQ(G().CurrentSetFileName, root + "SHOP0002.SET");
    EXPECT_EQ(MerchantName(), "SECOND MERCHANT");
    EXPECT_EQ(G().AltSetFileName, "");

    EXPECT_EQ(Load("|~0003~"), "~0003~");
    EXPECT_EQ(MerchantName(), "THIRD MERCHANT");
    EXPECT_EQ(G().CurrentSetFileName, root + "SHOP0003.SET");
    EXPECT_EQ(G().AltSetFileName, root + "SHOP0003.SET");

    // The current set file is not loaded again; back to the alternate does nothing either.
    EXPECT_EQ(Load("~0003~"), "");
    EXPECT_EQ(Load(Str(1, kSelectAlternate)), Str(1, kSelectAlternate));
    EXPECT_EQ(MerchantName(), "THIRD MERCHANT");
}

TEST_F(SetFileLoadTest, AlternateAndReload) {
    Load("|~0003~");
    Load("~0002~");
    EXPECT_EQ(MerchantName(), "SECOND MERCHANT");
    Load(Str(1, kSelectAlternate));
    EXPECT_EQ(MerchantName(), "THIRD MERCHANT");
    WriteSetFile("SHOP0003.SET", "THIRD MERCHANT RENAMED");
    Load("|");
    EXPECT_EQ(MerchantName(), "THIRD MERCHANT RENAMED");
}

TEST_F(SetFileLoadTest, LoadKeepsTheRequestRecord) {
    auto& g = G();
    g.WorkString = "CA";
    g.FieldValueArray[0] = "~0002~";
    g.FieldValueArray[1] = "1.00";
    Load("~0002~");
    EXPECT_EQ(g.WorkString, "CA");
    EXPECT_EQ(g.FieldValueArray[0], "~0002~");
    EXPECT_EQ(g.FieldValueArray[1], "1.00");
}

TEST_F(SetFileLoadTest, SelectorsThatLoadNothing) {
    struct Case {
        const char* selector;
        const char* after;
    };
    for (const Case& c : {Case{"~0009~", "\""},           // no such merchant
                          Case{"~../x~", ""},             // not a merchant number
                          Case{"~00a2~", ""},             // not a merchant number
                          Case{"~0002", ""},              // no closing "~"
                          Case{"../SHOPBASE.SET", "\""},  // a name with a directory is refused
                          Case{"sub/SHOP0002.SET", "\""}, Case{"C:SHOP0002.SET", "\""},
                          Case{"NOSUCH.SET", "\""}, Case{"~", ""}}) {
        EXPECT_EQ(Load(c.selector), c.after) << c.selector;
        EXPECT_EQ(MerchantName(), "") << c.selector;
        EXPECT_EQ(G().CurrentSetFileName, "") << c.selector;
    }
}

TEST_F(SetFileLoadTest, NameInTheProgramDirectory) {
    EXPECT_EQ(Load("SHOP0002.SET"), "SHOP0002.SET");
    EXPECT_EQ(MerchantName(), "SECOND MERCHANT");
}

TEST_F(SetFileLoadTest, MerchantFromTheRequest) {
    auto& g = G();
    g.FieldValueArray[0] = "2";
    EXPECT_EQ(Load("X"), "");  // without merchant numbering the text names no merchant
    EXPECT_EQ(MerchantName(), "");

    g.MerchantField7Mode = 1;
    g.FieldValueArray[0] = "2";
    EXPECT_EQ(Load("X"), "~0002~");
    EXPECT_EQ(MerchantName(), "SECOND MERCHANT");

    g.FieldValueArray[0] = "";
    g.FieldValueArray[1] = "  ~0003~ SALE";
    Load("X");
    EXPECT_EQ(MerchantName(), "THIRD MERCHANT");

    EXPECT_EQ(Load("~"), "\"");  // merchant numbering with no number given
}

TEST_F(SetFileLoadTest, CompanionFileAfterTheMerchantsFile) {
    // Companion 508 lies in the data directory and gives the format line's field 2.
    Write("SHOPBASE.MRC",
          SetFileText({{1, {"", {{2, "FROM COMPANION"}}}}, {2, {"COMPANION NAME", {}}}}));
    WriteSetFile("SHOP0002.SET", "SECOND MERCHANT", {{1, {"US", {{1, "OWN"}, {2, "KEPT"}}}}});
    Load("~0002~");
    EXPECT_EQ(StrStore5x12(4, 2), "FROM COMPANION");  // over the merchant's field 1
    EXPECT_EQ(StrStore5x12(4, 3), "KEPT");
    EXPECT_EQ(MerchantName(), "COMPANION NAME");
}

TEST_F(SetFileLoadTest, DataFileLettersPerSlot) {
    std::map<int, SetLine> lines;
    lines[1] = {"A0", {{0, "A1"}, {1, "A2"}, {2, "A3"}, {3, "A4"}, {10, "V"}, {11, "-"}}};
    lines[3] = {"", {{15, "V"}}};
    lines[4] = {"", {{15, "M"}}};
    lines[12] = {"", {{15, "V"}, {16, "X~Y"}}};
    WriteSetFile("SHOP0002.SET", "SECOND MERCHANT", lines);
    Load("~0002~");
    // Slots 0, 2 and 3 share slot 4's letter, slot 5 has "-", slot 6 no letter at all, slots 8
    // to 11 no table-4 text.
    EXPECT_EQ(G().DataFileLetters, " B  E  H    ");
}

struct SetFileStartupTest : SetFileTest {
    void SetUp() override {
        SetFileTest::SetUp();
        G().SetBaseName = "VANDRELL";  // the start-up settings add the point
        G().SetBasePath = root + "VANDRELL.";
        G().StationId = "001";
        WriteMessageFile("VANDRELL.MSG");
    }
};

TEST_F(SetFileStartupTest, SampleInstallationLoads) {
    std::filesystem::copy_file(std::string(ZOV_ENGINE_DATA_DIR) + "/VANDRELL.SET",
                               root + "VANDRELL.SET");
    Str selector;
    LoadSetFile(selector);
    auto& g = G();
    EXPECT_EQ(FormatSetting(1), "VANDRELL DEMONSTRATION STORE");
    EXPECT_EQ(FormatSetting(7), "627019999");
    EXPECT_EQ(g.CurrentSetFileName, root + "VANDRELL.SET");
    EXPECT_EQ(g.AltSetFileName, root + "VANDRELL.SET");
    EXPECT_EQ(g.DataDirectory, root);
    EXPECT_EQ(g.AuthProcessorLetters[0], 'V');
    EXPECT_EQ(g.PromptWaitTicks, 546);
    EXPECT_EQ(g.HostPortSlot, 1);
    EXPECT_EQ(g.HotKeyName, "F1");
    EXPECT_EQ(g.AnswerFileName.rfind(root + "VANDR001.", 0), 0U);
    EXPECT_TRUE(boxes.empty());

    // Right after the start-up load the alternate set file is the current one.
    selector = Str(1, kSelectAlternate);
    LoadSetFile(selector);
    EXPECT_EQ(FormatSetting(1), "VANDRELL DEMONSTRATION STORE");
}

TEST_F(SetFileStartupTest, CompanionBeforeGivesTheCommunicationLine) {
    Write("VANDRELL.PRE", SetFileText({{10, {"", {{14, "5"}}}}}));
    Write("VANDRELL.SET", SetFileText({{2, {"MAIN", {}}}, {10, {"", {{14, "9"}}}}}));
    Str selector;
    LoadSetFile(selector);
    EXPECT_EQ(FormatSetting(1), "MAIN");
    EXPECT_EQ(G().PromptWaitTicks, 91);
    EXPECT_EQ(G().CompanionFileRead, -1);
}

TEST_F(SetFileStartupTest, OptionNamesTheSetFile) {
    auto& g = G();
    Write("other.SET", SetFileText({{2, {"OTHER", {}}}}));
    g.InitArguments = "-pother";
    g.CommandText = "-POTHER";
    Str selector;
    LoadSetFile(selector);
    EXPECT_EQ(g.CurrentSetFileName, root + "other.SET");
    EXPECT_EQ(FormatSetting(1), "OTHER");
}

TEST_F(SetFileStartupTest, MissingOrRefusedSetFileIsFatal) {
    struct Case {
        const char* arguments;
        const char* name;
    };
    for (const Case& c : {Case{"", "VANDRELL.SET"}, Case{"-P../x.SET", "../x.SET"}}) {
        auto& g = G();
        g.SetBaseName = "VANDRELL";  // as each initialisation run sets it
        g.InitArguments = c.arguments;
        g.CommandText = StrUpper(c.arguments);
        Str selector;
        EXPECT_THROW(LoadSetFile(selector), EngineFatalEnd) << c.arguments;
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes.back().caption.rfind("ERROR 0: ", 0), 0U)
            << boxes.back().caption << " / " << boxes.back().text;
        EXPECT_NE(boxes.back().caption.find(c.name), std::string::npos) << boxes.back().caption;
    }
}

TEST_F(SetFileStartupTest, EmptySetFileIsFatalAtStartupOnly) {
    Write("VANDRELL.SET", "");
    Str selector;
    EXPECT_THROW(LoadSetFile(selector), EngineFatalEnd);
    boxes.clear();

    Write("EMPTY.SET", "");
    selector = "EMPTY.SET";
    LoadSetFile(selector);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(G().CurrentSetFileName, root + "EMPTY.SET");
    EXPECT_EQ(FormatSetting(1), "");
}

}  // namespace
}  // namespace zov::testing
