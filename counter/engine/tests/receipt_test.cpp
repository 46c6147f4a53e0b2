// The receipt of a transaction, printed to a file or packed into the record for the screen.
#include "hostmsg/receipt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <vector>

#include "files_test_support.h"
#include "record/amounts_dates.h"

namespace zov::testing {
namespace {

struct Receipt : FilesTest {
    void SetUp() override {
        FilesTest::SetUp();
        auto& g = G();
        SetMessage(10, "DATE");
        SetMessage(11, "TIME");
        SetMessage(12, "ACCT");
        SetMessage(13, "EXP");
        SetMessage(35, "APPROVED");
        g.FieldSeparatorText = "\x1c";
        g.SpaceText = " ";
        g.ColonText = ":";
        g.YesLetter = "Y";
        g.ReceiptPrinterSetting = root + "prn.txt";
        g.ReceiptCopies = 1;
        g.CurrentProcessorCode = '2';  // no reply layout of its own
        g.FormKind = 1;
        g.WorkString = "C1";
        g.FieldValueArray[0] = "4111111111111111";
        g.FieldValueArray[1] = "1227";
        g.FieldValueArray[2] = "1.00";
        g.AccountFieldIndex = 0;
        g.ExpiryFieldIndex = 1;
        g.AmountFieldIndex = 2;
        for (std::int32_t* index : {&g.SecondAmountFieldIndex, &g.ThirdAmountFieldIndex,
                                    &g.ResponseFieldIndex, &g.RoleFieldIndexA, &g.RoleFieldIndexB})
            *index = -1;
        g.ExtensionValue1 = "12/26/26";
        g.ExtensionValue2 = "10:00:00";
        g.ExtensionValue6 = "17";
        Reply("APPROVED 123456");
    }
    static void Reply(const std::string& reply) {
        G().ExtensionValue3 = reply;
        G().ExtensionValue3Length = static_cast<std::int32_t>(reply.size());
    }
    std::vector<std::string> Print(const Str& kind = "A") {
        Str total, second, letter = kind;
        BuildReceipt(total, second, letter);
        std::vector<std::string> lines;
        std::istringstream in(Read("prn.txt"));
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
        }
        return lines;
    }
    static int Count(const std::vector<std::string>& lines, const std::string& text) {
        int n = 0;
        for (const auto& line : lines) n += line.find(text) != std::string::npos ? 1 : 0;
        return n;
    }
};

TEST_F(Receipt, KeyedCardShowsOnlyItsLastFourDigitsAndNoExpiry) {
    const auto lines = Print();
    EXPECT_EQ(1, Count(lines, "ACCTXXXXXXXXXXXX1111*"));
    EXPECT_EQ(1, Count(lines, "EXP:XXXX"));
    EXPECT_EQ(0, Count(lines, "4111111111111111"));
    EXPECT_EQ(0, Count(lines, "1227"));
    EXPECT_EQ(1, Count(lines, "DATE 12/26/26  #17 A"));
    EXPECT_EQ(1, Count(lines, "TIME 10:00:00"));
    EXPECT_EQ(1, Count(lines, "APPROVED 123456"));
}

TEST_F(Receipt, ZeroAmountIsARunOfUnderscores) {
    for (std::int32_t kind : {0, 10}) {
        std::filesystem::remove(root + "prn.txt");
        G().PrinterKind = kind;
        G().FieldValueArray[2] = "0.00";
        const auto lines = Print();
        const std::string run(kind == 10 ? 12 : 13, '_');
        EXPECT_EQ(1, Count(lines, std::string(18, ' ') + run)) << kind;
        EXPECT_EQ(0, Count(lines, run + "_")) << kind;
    }
}

TEST_F(Receipt, ReceiptFileNamesGroupCaseAndProcessor) {
    Write("VANDRELL.HDR", "HEADER FILE");
    Write("VANDRELL.TRL", "TRAILER FILE");
    SetMessage(496, "HDR");
    SetMessage(495, "TRL");
    Write("RECEIPT.11b", "BODY OF 11b");
    Write("RECEIPT.00V", "BODY OF 00V");
    G().CurrentProcessorCode = 'b';
    G().FormKind = 4;
    const auto lines = Print();
    EXPECT_EQ(1, Count(lines, "BODY OF 11b"));
    EXPECT_EQ(0, Count(lines, "BODY OF 00V"));
    EXPECT_EQ(1, Count(lines, "HEADER FILE"));
    EXPECT_EQ(1, Count(lines, "TRAILER FILE"));
}

TEST_F(Receipt, CopiesAndNothingAtAll) {
    G().ReceiptCopies = -2;
    EXPECT_EQ(2, Count(Print(), "ACCTXXXX"));
    std::filesystem::remove(root + "prn.txt");
    G().ReceiptCopies = 0;
    EXPECT_TRUE(Print("A").empty());
    EXPECT_EQ(1, Count(Print("R"), "ACCTXXXX"));
    std::filesystem::remove(root + "prn.txt");
    G().ReceiptCopies = 1;
    G().NoWriteMode = -1;
    EXPECT_TRUE(Print().empty());
}

TEST_F(Receipt, LongReplyGoesOnTheFollowingLinesWrappedAtBlanks) {
    const std::string reply = "123456 REFERENCE 0042 AUTH CTR";  // 30 characters
    ASSERT_EQ(30u, reply.size());
    Reply(reply);
    auto lines = Print();
    EXPECT_EQ(1, Count(lines, "APPROVED 123456"));
    EXPECT_EQ(1, Count(lines, " REFERENCE 0042 AUTH CTR"));

    std::filesystem::remove(root + "prn.txt");
    Reply("654321 THE HOST SENT A LONG EXPLANATION OF WHAT HAPPENED HERE TODAY");
    lines = Print();
    std::string joined;
    for (const auto& line : lines) {
        EXPECT_LE(line.size(), 35u) << line;
        if (line.find("THE HOST") != std::string::npos || !joined.empty()) joined += line + " ";
    }
    EXPECT_NE(std::string::npos,
              joined.find("THE HOST SENT A LONG EXPLANATION OF WHAT HAPPENED HERE TODAY"))
        << joined;
    // Without a blank between column 20 and the width the line breaks at the width.
    std::filesystem::remove(root + "prn.txt");
    Reply("654321 " + std::string(50, 'Z'));
    lines = Print();
    EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), " " + std::string(34, 'Z')));
    EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), std::string(16, 'Z')));
}

TEST_F(Receipt, ScreenModePacksOneCopyIntoTheRecordAndPrintsNoFiles) {
    auto& g = G();
    Write("VANDRELL.HDR", "HEADER FILE");
    SetMessage(496, "HDR");
    g.ExtensionValue5 = "Y";
    g.ReceiptCopies = 3;
    Str total, second, kind = "A";
    BuildReceipt(total, second, kind);
    EXPECT_FALSE(Exists("prn.txt"));
    const Str& packed = g.ExtensionValue5;
    EXPECT_EQ(1u, packed.find("ACCTXXXX") == Str::npos ? 0u : 1u);
    EXPECT_EQ(packed.find("ACCTXXXX"), packed.rfind("ACCTXXXX"));
    EXPECT_EQ(Str::npos, packed.find("HEADER FILE"));
    EXPECT_EQ(AmountToCents("1.00"), total);
}

TEST_F(Receipt, AmountLineCutsTheLabelAtEighteen) {
    auto& g = G();
    g.ExtensionValue5.clear();
    std::int32_t counter = 0, status = 0;
    ReceiptAmountLine("12345", 0, "A LABEL LONGER THAN EIGHTEEN", -1, counter, 0, 35, status);
    EXPECT_NE(Str::npos, g.ExtensionValue5.find("A LABEL LONGER THA"));
    EXPECT_EQ(Str::npos, g.ExtensionValue5.find("A LABEL LONGER THAN"));
    EXPECT_EQ(0, status);
}

}  // namespace
}  // namespace zov::testing
