#include <gtest/gtest.h>

#include <sstream>

#include "jw_ipc_msg_header.h"

namespace {

TEST(IPCMsgHeader, WritesAndReadsTheFixedWidthHeader) {
    JwIPCMsgHeader header(JwIPCMsgHeader::kMerchantService, 2);
    header.SetAppMessageLen(123);
    std::ostringstream out;
    header.vWrite(out);
    EXPECT_EQ(out.str(), "000500020000000123");

    header.SetUserData("ab cd  ");
    std::ostringstream with_user;
    header.vWrite(with_user);
    EXPECT_EQ(with_user.str(), "000500020007000123ab cd  ");
    std::istringstream in(with_user.str() + "rest");
    JwIPCMsgHeader read;
    read.vRead(in);
    EXPECT_EQ(read.GetProtocol(), JwIPCMsgHeader::kMerchantService);
    EXPECT_EQ(read.GetMessageA(), 2u);
    EXPECT_EQ(read.GetAppMessageLen(), 123u);
    EXPECT_EQ(read.GetUserDataLen(), 7u);
    EXPECT_EQ(read.GetUserData(), "ab cd");  // trailing blanks are lost

    std::istringstream cut("0005000200050000001a\nbcdef");
    read.vRead(cut);
    EXPECT_EQ(read.GetUserData(), "1a");
    // User data ends at a NUL, and the blanks before it go as trailing blanks do.
    std::istringstream nul(std::string("000500020006000000ab \0cd", 24));
    read.vRead(nul);
    EXPECT_EQ(read.GetUserData(), "ab");

    const JwIPCMsgHeader copy(header);
    EXPECT_EQ(copy.GetAppMessageLen(), 0u);
    EXPECT_EQ(copy.GetUserData(), "ab cd  ");
}

TEST(IPCMsgHeader, FieldOperationsCutPadAndBoundWhatTheyRead) {
    const JwIPCMsgHeader h;
    struct Put {
        long value;
        unsigned width;
        bool as_long;
        std::string text;
    } puts[] = {{12345, 4, false, "1234"},
                {7, 4, false, "0007"},
                {1000000, 6, true, "100000"},
                {42, 6, true, "000042"}};
    for (const Put& p : puts) {
        std::ostringstream out;
        if (p.as_long)
            h.vPutLongInStream(out, p.value, p.width);
        else
            h.vPutIntInStream(out, static_cast<int>(p.value), p.width);
        EXPECT_EQ(out.str(), p.text);
    }

    std::istringstream ints("123456789 -12x");
    EXPECT_EQ(h.nGetIntFromStream(ints, 6), 1234);  // never more than four characters
    std::istringstream longs("1234567890");
    EXPECT_EQ(h.lGetLongFromStream(longs, 12), 12345678);  // nor eight
    EXPECT_EQ(h.lGetLongFromStream(ints, 5), 56789);
    EXPECT_EQ(h.nGetIntFromStream(ints, 4), -12);

    std::istringstream var("0010abcdefghij0003xyz");
    char buffer[16] = {};
    EXPECT_EQ(h.nGetVarRawDataFromStream(var, buffer, 8), 0);
    EXPECT_EQ(var.peek(), 'a');  // the ten bytes stay
    char fixed[16] = {'q'};
    h.vGetFixedRawDataFromStream(var, fixed, 0);
    EXPECT_EQ(fixed[0], 'q');
    h.vGetFixedRawDataFromStream(var, fixed, 10);
    EXPECT_STREQ(fixed, "abcdefghij");
    EXPECT_EQ(h.nGetVarRawDataFromStream(var, buffer, 8), 3);
    EXPECT_EQ(std::string(buffer, 3), "xyz");

    std::ostringstream out;
    h.vPutVarRawDataInStream(out, "hi", 2);
    EXPECT_EQ(out.str(), "0002hi");
}

}  // namespace
