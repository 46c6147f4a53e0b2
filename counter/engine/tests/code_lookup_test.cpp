// The transaction code lookup over the configured code list, as the dispatcher calls it.
#include "config/code_lookup.h"

#include <string>

#include "code_list_support.h"
#include "files_test_support.h"
#include "record/field_values.h"

namespace zov::testing {
namespace {

struct CodeLookupTest : FilesTest {
    void SetUp() override {
        FilesTest::SetUp();
        SetMessage(1, "YES");
        SetMessage(73, "PRESS ANY KEY");
        SetMessage(166, "INVALID REQUEST");
    }
    static void Codes(std::initializer_list<const char*> codes) { ConfigureCodes(codes); }
    static std::int32_t Lookup(const char* code, std::int32_t& number) {
        G().WorkString = code;
        std::int32_t index = -7;
        TxnCodeLookup(index, number);
        return index;
    }
};

TEST_F(CodeLookupTest, ListedCodesGiveTheirPlaceAndNumbers) {
    Codes({"C1", "C2", "BA"});
    const struct {
        const char* code;
        std::int32_t index, menu, item;
    } cases[] = {{"C1", 1, 2, 11}, {"C2", 2, 3, 12}, {"BA", 3, 4, 13}};
    for (const auto& c : cases) {
        std::int32_t number = 0;
        EXPECT_EQ(c.index, Lookup(c.code, number)) << c.code;
        EXPECT_EQ(c.menu, G().TxnCodeNumber) << c.code;
        EXPECT_EQ(c.item, number) << c.code;
    }
}

TEST_F(CodeLookupTest, BTIsTriedAgainAsBt) {
    Codes({"C1", "Bt"});
    std::int32_t number = 0;
    EXPECT_EQ(2, Lookup("BT", number));
    EXPECT_EQ("Bt", G().WorkString);
    EXPECT_EQ(12, number);
    EXPECT_EQ("", G().ExtensionValue3);
}

TEST_F(CodeLookupTest, UnlistedCodeIsReportedUnlessSilenced) {
    Codes({"C1", "C2", "BA"});
    auto& g = G();
    g.FieldValueArray[0] = "4111";
    g.ExtensionValue3 = "before";
    g.ReplyStatusWord = 5;
    g.EntryScreenFlag = -1;  // messages show while the engine works its own screen
    std::int32_t number = -1;
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(0, Lookup("ZZ", number));
    EXPECT_EQ("", ::testing::internal::GetCapturedStdout());
    EXPECT_EQ(-1, number);
    EXPECT_EQ("before", g.ExtensionValue3);
    EXPECT_EQ(5, g.ReplyStatusWord);

    number = 0;
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(0, Lookup("ZZ", number));
    const std::string shown = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, shown.find("INVALID REQUEST: ZZ,4111")) << shown;
    EXPECT_EQ("INVALID REQUEST: ZZ,4111", g.TxnCodeMessageText);
    EXPECT_EQ(0, number);
    EXPECT_EQ("INVALID REQUEST", g.ExtensionValue3);
    EXPECT_EQ(15, g.ExtensionValue3Length);
    EXPECT_EQ(0, g.ReplyStatusWord);
}

TEST_F(CodeLookupTest, OnlyAWholeListedCodeIsFound) {
    Codes({"C1", "C2", "BA"});
    for (const char* code : {"", "C", "1", "1|", "|C", "2|B", "C1|", "c1", "BAX"}) {
        std::int32_t number = -1;
        EXPECT_EQ(0, Lookup(code, number)) << '"' << code << '"';
    }
}

TEST_F(CodeLookupTest, CodeWithABlankIsRefusedEvenWhenListed) {
    Codes({"C ", "  ", " C", "C\t"});
    for (const char* code : {"C ", "  ", " C", "C\t"}) {
        std::int32_t number = -1;
        EXPECT_EQ(0, Lookup(code, number)) << '"' << code << '"';
    }
    std::int32_t number = 0;
    EXPECT_EQ(0, Lookup("C ", number));
    EXPECT_EQ("INVALID REQUEST", G().ExtensionValue3);
}

TEST_F(CodeLookupTest, EmptyListFindsNothing) {
    std::int32_t number = -1;
    EXPECT_EQ(0, Lookup("C1", number));
    EXPECT_EQ(0, Lookup("BT", number));
}

}  // namespace
}  // namespace zov::testing
