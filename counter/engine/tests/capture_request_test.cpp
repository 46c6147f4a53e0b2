// "CRQ" lines of the capture request file.
#include "program/capture_request.h"

#include <sys/stat.h>

#include "files_test_support.h"
#include "record/field_values.h"

namespace zov {
namespace {

using testing::FilesTest;

struct CaptureRequestTest : FilesTest {
    void SetUp() override {
        FilesTest::SetUp();
        SetMessage(501, "CRQ.TXT");
        auto& g = G();
        g.ExpiryFieldIndex = 3;
        g.AccountFieldIndex = 2;
        g.AmountFieldIndex = 4;
        g.RoleFieldIndexA = -1;
        g.RoleFieldIndexB = -1;
        g.CardTypeCode = "VI";
        g.WorkString = "123456789012";  // format line merchant number from character 3
        StrStore5x12(-4, 3);
        g.WorkString = std::string(23, 'x') + "abc";
        StrStore5x12(-2, 3);
        g.WorkString = "C1";
        g.FieldValueArray[2] = "4111111111111111";
        g.FieldValueArray[3] = "2512";
    }
    std::string Line(Str amount = "1234", std::int32_t counter = 7) {
        Str out = root + "OUT.TXT";
        WriteCrqLine(out, amount, counter);
        return Read("VANDRELL.CRQ.TXT");
    }
};

TEST_F(CaptureRequestTest, KeyedCardWithoutDataUsesCounterAndZeros) {
    EXPECT_EQ(Line(),
              "CRQ25127   /0053456789012/06VI4111111111111111/2512000000000/00001234ABC\r\n");
    EXPECT_TRUE(Exists("OUT.TXT"));  // the record went to the output file
    EXPECT_TRUE(G().ExtensionValue3.empty());
    EXPECT_EQ(G().ExtensionValue3Length, 9);
    struct stat st {};
    ASSERT_EQ(::stat((root + "VANDRELL.CRQ.TXT").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);  // it holds card numbers
}

TEST_F(CaptureRequestTest, EntryKindsAndAdditionalData) {
    // A track takes its data from the fourth character after "=" or the second "^".
    struct Case {
        Str expiry, after, entry, data;
    } cases[] = {
        {"2512", "1234", "2", "0000S1234"},
        {"2512", "123456789XYZ", "2", "123456789"},
        {"2512;4111111111111111=251123456789?", "", "4", "123456789"},
        {"2512%B4111^NAME/X^251987654321?", "", "4", "987654321"},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(root + "VANDRELL.CRQ.TXT");
        G().FieldValueArray[3] = c.expiry;
        G().FieldValueArray[5] = c.after;
        G().FieldValueArray[0] = "REF";
        const std::string line = Line();
        EXPECT_EQ(line.substr(3, 8), "2512REF ") << c.expiry;
        EXPECT_EQ(line.substr(26, 1), c.entry) << c.expiry;
        EXPECT_EQ(line.substr(51, 9), c.data) << c.expiry;
    }
}

TEST_F(CaptureRequestTest, PurchaseCardWithZeroAmount) {
    auto& g = G();
    g.RoleFieldIndexA = 6;
    g.RoleFieldIndexB = 7;
    g.FieldValueArray[6] = "PO12345";
    g.FieldValueArray[7] = "TAX";
    const std::string line = Line("0");
    EXPECT_EQ(line.substr(14, 1), "2");
    EXPECT_EQ(g.ExtensionValue3Length, 39);
    EXPECT_EQ(line.substr(51, 39), "000000000ZTAX000000PO12345" + std::string(13, ' '));
    EXPECT_EQ(line.substr(90), "/00000000ABC\r\n");
}

TEST_F(CaptureRequestTest, ShortMerchantNumberMovesTheRest) {
    G().WorkString = "12345";
    StrStore5x12(-4, 3);
    EXPECT_EQ(Line(), "CRQ25127   /005345/06VI4111111111111111/2512000000000/00001234ABC\r\n");
}

TEST_F(CaptureRequestTest, NineFormPutsReferenceInFront) {
    auto& g = G();
    g.ProcessorLetter1 = '9';
    g.FieldValueArray[0] = "INV1";
    const std::string line = Line();
    EXPECT_EQ(line.substr(0, 9), "7        ");
    EXPECT_EQ(line.substr(9, 11), "CRQINV1    ");
    EXPECT_EQ(g.FieldValueArray[1], "7");
}

}  // namespace
}  // namespace zov
