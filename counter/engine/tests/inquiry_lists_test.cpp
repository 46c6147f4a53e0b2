// The table replies of the detail and totals inquiries as their screen rows.
#include "hostmsg/inquiry_lists.h"

#include <gtest/gtest.h>

#include "engine_fixture.h"

namespace zov::testing {
namespace {

struct Inquiry : EngineTest {
    void SetUp() override {
        EngineTest::SetUp();
        SetMessage(330, "HEAD|");
        SetMessage(14, "CODE");
        SetMessage(15, "COUNT");
        SetMessage(32, "AMOUNT");
        SetMessage(184, "OPEN");
        SetMessage(319, "SALESCREDTVOIDSFORCEADJSTTOTAL");
        SetMessage(320, "ITEMCARD");
        G().ExtensionSep = ".";
    }
    static void Reply(const Str& code, const Str& reply) {
        G().WorkString = code;
        G().ExtensionValue3 = reply;
        G().ExtensionValue3Length = static_cast<std::int32_t>(reply.size());
    }
};

TEST_F(Inquiry, DetailReplyOfOneEntry) {
    const Str entry = "ABCDEF12345678901Z";  // 16 characters are read of it
    Reply("Cd", Str(48, '-') + entry.substr(0, 16));
    const auto pages = InquiryReplyPages();
    ASSERT_EQ(1u, pages.size());
    ASSERT_EQ(2u, pages[0].size());
    EXPECT_EQ(4, pages[0][0].row);
    EXPECT_EQ("HEAD|HEAD|HEAD|", pages[0][0].text);
    EXPECT_EQ(5, pages[0][1].row);
    EXPECT_EQ(1, pages[0][1].column);
    EXPECT_EQ("ABCDEF  12  34567.89 0", pages[0][1].text);
}

TEST_F(Inquiry, DetailEntriesFillFourColumnsThenANewPage) {
    Str reply(48, '-');
    for (int i = 0; i < 77; ++i) reply += "NNNNNN  AAAAABBC";
    Reply("Cd", reply);
    const auto pages = InquiryReplyPages();
    ASSERT_EQ(2u, pages.size());
    ASSERT_EQ(77u, pages[0].size());  // the header and 4 columns of 19
    EXPECT_EQ(23, pages[0][19].row);
    EXPECT_EQ(5, pages[0][20].row);
    EXPECT_EQ(26, pages[0][20].column);
    EXPECT_EQ(76, pages[0][76].column);
    ASSERT_EQ(2u, pages[1].size());
    EXPECT_EQ(4, pages[1][0].row);
    EXPECT_EQ(5, pages[1][1].row);
    EXPECT_EQ(1, pages[1][1].column);
}

TEST_F(Inquiry, TotalsReply) {
    Str reply = "XXXXXXXXXXXN" + Str(3, '-');
    for (int i = 0; i < 10; ++i)
        reply +=
            "0012"
            "00345"
            "67";
    Reply("Ct", reply);
    auto pages = InquiryReplyPages();
    ASSERT_EQ(1u, pages.size());
    ASSERT_EQ(11u, pages[0].size());
    EXPECT_EQ(6, pages[0][0].row);
    EXPECT_EQ(13, pages[0][0].column);
    EXPECT_EQ("CODE     COUNT   AMOUNT", pages[0][0].text);
    EXPECT_EQ("SALES ITEMs   0012  00345.67", pages[0][1].text);
    EXPECT_EQ(8, pages[0][1].row);
    EXPECT_EQ(9, pages[0][1].column);
    // After the entry at 71 the unit word changes, the fifth label follows and a row is left.
    EXPECT_EQ("CREDT ITEMs   0012  00345.67", pages[0][2].text);
    EXPECT_EQ(13, pages[0][6].row);
    EXPECT_EQ("ADJST CARDs   0012  00345.67", pages[0][7].text);
    EXPECT_EQ(15, pages[0][7].row);

    reply[11] = 'O';
    Reply("Ct", reply);
    pages = InquiryReplyPages();
    EXPECT_EQ("SALES ITEMs   0012  00345.67 OPEN", pages[0][1].text);
    EXPECT_EQ("CREDT ITEMs   0012  00345.67", pages[0][2].text);
}

TEST_F(Inquiry, OtherCodesListNothing) {
    Reply("C1", Str(64, 'X'));
    EXPECT_TRUE(InquiryReplyPages().empty());
    ShowInquiryReplyList();  // draws nothing and asks for no key
}

}  // namespace
}  // namespace zov::testing
