#include "hostmsg/inbound_request.h"

#include <fstream>

#include "program/inbound_steps.h"
#include "runtime/fatal.h"
#include "runtime/str_runtime.h"

#include "sample_installation.h"

namespace zov::testing {
namespace {

struct InboundRequestTest : SampleInstallationTest {
    void SetUp() override {
        SampleInstallationTest::SetUp();
        Request("I1", 128).run();
        G().FieldSeparatorText = "\x1c";
        G().ExtensionSep = ".";
        G().InboundResponseMode = 0;
    }
    // A request text: a header of headerLength characters, "@", the entry type and the items.
    static std::string Text(const std::string& type, std::initializer_list<const char*> items,
                            std::size_t headerLength = 28) {
        std::string text(headerLength, 'H');
        text += "@" + type;
        bool first = true;
        for (const char* item : items) {
            if (!first) text += "\x1c";
            text += item;
            first = false;
        }
        return text;
    }
    InboundParse Parse(const std::string& text) {
        G().ExtensionValue3 = text;
        G().ExtensionValue3Length = static_cast<std::int32_t>(text.size());
        return ParseInboundRequest("ANSWERS");
    }
    static Str FieldAt(std::int32_t index) {
        return index < 0 ? Str("(none)") : G().FieldValueArray[static_cast<std::size_t>(index)];
    }
};

TEST_F(InboundRequestTest, TheAtSignMustStandAtPosition29OrLater) {
    const auto items = {"4111111111111111", "1228", "", "1234", "C1", "", ""};
    EXPECT_EQ(3, Parse(Text("K", items, 27)).error);
    EXPECT_EQ(0, Parse(Text("K", items, 28)).error);
    EXPECT_EQ("C1", G().WorkString);
    EXPECT_EQ(3, Parse("no at sign at all").error);
}

TEST_F(InboundRequestTest, AmountsHaveTwoImpliedDecimals) {
    struct Case {
        const char* amount;
        std::int32_t error;
        const char* stored;
    };
    for (const Case c : {Case{"1234", 0, "12.34"}, Case{"100", 0, "1.00"}, Case{"12", 8, ""}}) {
        const auto r = Parse(Text("K", {"4111111111111111", "1228", "", c.amount, "C1", "", ""}));
        EXPECT_EQ(c.error, r.error) << c.amount;
        if (c.error == 0) {
            EXPECT_EQ(c.stored, FieldAt(G().AmountFieldIndex)) << c.amount;
        }
    }
}

TEST_F(InboundRequestTest, TrackTwoGivesAccountAndExpiryText) {
    const std::string track = "4111111111111111=2812101";
    const auto r = Parse(Text("T", {track.c_str(), "", "1234", "C1", "", ""}));
    ASSERT_EQ(0, r.error);
    EXPECT_EQ("4111111111111111", FieldAt(G().AccountFieldIndex));
    EXPECT_EQ("2812" + track + "?", FieldAt(G().ExpiryFieldIndex));
    EXPECT_EQ("12.34", FieldAt(G().AmountFieldIndex));
}

TEST_F(InboundRequestTest, CardFaults) {
    EXPECT_EQ(2, Parse(Text("T", {"4111111111111111D2812", "", "1234", "C1", "", ""})).error);
    struct Case {
        const char* type;
        const char* card;
        std::int32_t error;
    };
    for (const Case c : {Case{"K", "41111", 4}, Case{"H", "B4111111111111111", 5},
                         Case{"H", "B4111111111111111^NAME", 6}}) {
        EXPECT_EQ(c.error, Parse(Text(c.type, {c.card, "1228", "", "1234", "C1", "", ""})).error)
            << c.type << c.card;
    }
}

TEST_F(InboundRequestTest, AddressSplitsAtItsFirstBlankWithinTenCharacters) {
    struct Case {
        const char* avs;
        const char* first;
        const char* second;
    };
    for (const Case c : {Case{"123 MAIN ST", "123", "MAIN ST"}, Case{"ABCDEFGHIJKL", "ABCDEFGHI", "KL"}}) {
        const auto r = Parse(Text("K", {"4111111111111111", "1228", c.avs, "1234", "C5", "", ""}));
        ASSERT_EQ(0, r.error) << c.avs;
        ASSERT_GE(G().RoleFieldIndexB, 0);
        EXPECT_EQ(c.first, FieldAt(G().RoleFieldIndexB)) << c.avs;
        EXPECT_EQ(c.second, FieldAt(G().RoleFieldIndexA)) << c.avs;
    }
}

TEST_F(InboundRequestTest, ItemsMissingFromAShortTextAreEmpty) {
    // Five items, the last the request code "C": its fields 2 to 7 come from items 7 to 12.
    const auto r = Parse(Text("K", {"4111111111111111", "1228", "AVS", "1234", "C"}));
    ASSERT_EQ(0, r.error);
    EXPECT_EQ("C", G().WorkString);
    for (std::int32_t i = 2; i <= 7; ++i) EXPECT_EQ("", FieldAt(i)) << i;
    EXPECT_EQ("AVS", FieldAt(8));
    EXPECT_EQ("1234", FieldAt(9));
    EXPECT_EQ("ANSWERS", r.answerLinesName);
}

}  // namespace
}  // namespace zov::testing

namespace zov::testing {
namespace {

struct InboundStepTest : InboundRequestTest {
    void SetUp() override {
        InboundRequestTest::SetUp();
        G().InboundFileName = dir.string() + "/GROUP.DAT";
        G().DataDirectory = dir.string() + "/";
        G().TrainingMode = 0;
        G().ExchangeKind = 0;
    }
    void Step(char subCode, const std::string& received = "") {
        auto& g = G();
        if (!received.empty()) {
            g.ExtensionValue3 = received;
            g.ExtensionValue3Length = static_cast<std::int32_t>(received.size());
        }
        g.ChainSubCode = static_cast<unsigned char>(subCode);
        g.ProgramChain.clear();
        InboundRequestStep();
    }
    std::string Slurp(const std::string& name) const {
        std::ifstream in(dir / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(InboundStepTest, StartSendsEnqAndComesBackToTheCheck) {
    Step(' ');
    EXPECT_EQ("\x05", G().SendText);
    EXPECT_EQ("C I7", G().ProgramChain);
}

TEST_F(InboundStepTest, OptionDTakesItsTextWithoutEnqOncePerLoad) {
    G().TrainingMode = 1;
    Step(' ');
    EXPECT_EQ(MsgText(kMsgInboundOptionDText), InboundSteps().rawCopy);
    EXPECT_NE("\x05", G().SendText);
    EXPECT_THROW(Step(' '), EngineFatalEnd);
}

TEST_F(InboundStepTest, SettlementAtSubCodeSEndsTheComposition) {
    G().WorkString = "ST";
    Step('S');
    EXPECT_EQ("CEIT", G().ProgramChain);
}

TEST_F(InboundStepTest, OkWithAnAnswerLinesFileSendsEachLineThenRestores) {
    std::ofstream(dir / "LINES1") << "first\n\nthird\n";
    InboundSteps().answerLinesName = "LINES1";
    InboundSteps().rawCopy.clear();
    Step('T', "OK");
    for (const char* expected : {" first", "  ", " third"}) {
        EXPECT_EQ(expected, G().SendText);
        EXPECT_EQ("C IS", G().ProgramChain);
        Step('T', "NEXT");
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "LINES1"));
    EXPECT_EQ("OK", StrLeft(G().ExtensionValue3, G().ExtensionValue3Length));
    EXPECT_EQ("C I ", G().ProgramChain);
}

TEST_F(InboundStepTest, AnAnswerLinesNameThatLeavesTheDataDirectoryIsIgnored) {
    std::filesystem::create_directories(dir / "sub");
    G().DataDirectory = (dir / "sub").string() + "/";
    std::ofstream(dir / "ETC") << "secret\n";
    InboundSteps().answerLinesName = "../ETC";
    Step('T', "OK");
    EXPECT_EQ(0, InboundSteps().replyFileMode);
    EXPECT_TRUE(std::filesystem::exists(dir / "ETC"));
    EXPECT_EQ(std::string::npos, G().SendText.find("secret"));
}

TEST_F(InboundStepTest, ABadTextIsAnsweredInvalidAndNotStored) {
    // "@" at 28; then a set-file code with a "/" in it.
    const std::string raw = "0123456789ABCDEF    GHIJKLM@K4111111111111111\x1c" "1228\x1c\x1c" "1234\x1c" "C1";
    Step('8', raw);
    EXPECT_EQ(3, InboundSteps().error);
    EXPECT_EQ(" " + raw.substr(23, 13), G().SendText.substr(0, 14));
    EXPECT_NE(std::string::npos, G().SendText.find("INVALID REQUEST"));
    EXPECT_FALSE(std::filesystem::exists(dir / "GROUP.DAT"));

    std::string coded = std::string(16, 'H') + "A/BC" + std::string(8, 'H') +
                        "@K4111111111111111\x1c" "1228\x1c\x1c" "1234\x1c" "C1";
    Step('8', coded);
    EXPECT_EQ(3, InboundSteps().error);
    EXPECT_FALSE(std::filesystem::exists(dir / "GROUP.DAT"));
}

TEST_F(InboundStepTest, ACardWithoutAHostIsStoredAndTheConversationStartsOver) {
    const std::string text = std::string(28, 'H') +
                             "@K9999999999999999\x1c" "1228\x1c\x1c" "1234\x1c" "C1";
    Step('8', text);
    ASSERT_EQ(0, InboundSteps().error);
    EXPECT_EQ(0, G().CardHasHost);
    EXPECT_NE(std::string::npos, Slurp("GROUP.DAT").find("\"12.34\""));
    EXPECT_EQ("C I7", G().ProgramChain);  // no "TnIS"
}

}  // namespace
}  // namespace zov::testing
