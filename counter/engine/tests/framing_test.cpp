#include "hostmsg/framing.h"

#include <gtest/gtest.h>

#include "host/block_exchange.h"
#include "runtime/str_runtime.h"

namespace zov {
namespace {

Str B(std::initializer_list<int> codes) {
    Str s;
    for (int c : codes) s += static_cast<char>(c);
    return s;
}

char Xor(const Str& s) {
    unsigned char x = 0;
    for (unsigned char c : s) x ^= c;
    return static_cast<char>(x);
}

Str Frame(char processor, const Str& body, const Str& protocol = "", bool kindC = false,
          bool foodOrBar = false) {
    FrameContext ctx;
    ctx.processor = processor;
    ctx.lineProtocol = protocol;
    ctx.entryKindC = kindC;
    ctx.foodOrBar = foodOrBar;
    Str message = body;
    std::int32_t length = static_cast<std::int32_t>(body.size());
    FrameMessage(message, length, ctx);
    EXPECT_EQ(length, static_cast<std::int32_t>(message.size())) << processor;
    return message;
}

TEST(HostCrc16, CheckValueIsLowByteFirst) {
    EXPECT_EQ(HostCrc16("123456789"), B({0x3D, 0xBB}));
    EXPECT_EQ(HostCrc16(""), B({0, 0}));
}

TEST(Framing, BlockFormsPerProcessor) {
    const Str body = "4111SALE100";
    const Str etx(1, '\x03');
    // Usual frame: the LRC covers the body and ETX, not the STX.
    EXPECT_EQ(Frame('A', body), "\x02" + body + etx + Xor(body + etx));
    // "P": SOH, then NUL NUL STX inside the check.
    const Str inner = Str("\0\0\x02", 3) + body + etx;
    EXPECT_EQ(Frame('P', body), "\x01" + inner + Xor(inner));
    // ... but with IndustryFoodOrBar "P" has the usual frame.
    EXPECT_EQ(Frame('P', body, "", false, true), "\x02" + body + etx + Xor(body + etx));
    // "*": NUL as end character unless the protocol starts with "X" or is "NU".
    const Str nul(1, '\0');
    EXPECT_EQ(Frame('*', body, "AB"), "\x02" + body + nul + Xor(body + nul));
    EXPECT_EQ(Frame('*', body, "NU"), "\x02" + body + etx + Xor(body + etx));
    EXPECT_EQ(Frame('*', body, "XA"), "\x02" + body + etx + Xor(body + etx) + "\r\n");
    // Letters are case-sensitive: "p" is an ordinary processor.
    EXPECT_EQ(Frame('p', body), "\x02" + body + etx + Xor(body + etx));
}

TEST(Framing, ProcessorEWithEntryKindC) {
    const Str body = "AD";  // check value SOH ^ "A" ^ "D" = 4
    const char check = Xor("\x01" + body);
    EXPECT_EQ(Frame('e', body, "", true), Str("\x02 \0", 3) + "\x98" + body + check + "\x03");
    // Without an entry of kind C "e" has the usual frame.
    EXPECT_EQ(Frame('e', body), "\x02" + body + "\x03" + Xor(body + "\x03"));
}

TEST(Framing, ProcessorECheckValueOfALineControlBecomesOne) {
    // A one-character body c gives the check value c ^ SOH.
    for (int control : {2, 3, 8, 17, 18, 19}) {
        const Str body(1, static_cast<char>(control ^ 1));
        const Str framed = Frame('e', body, "", true);
        EXPECT_EQ(framed[framed.size() - 2], '\x01') << control;
    }
    const Str body(1, static_cast<char>(4 ^ 1));  // check 4 is kept
    const Str framed = Frame('e', body, "", true);
    EXPECT_EQ(framed[framed.size() - 2], '\x04');
}

TEST(Framing, EtbBlocksAndEmptyMessage) {
    FrameContext ctx;
    ctx.processor = 'V';
    Str message = "BATCH";
    std::int32_t length = 5;
    FrameMessageEtb(message, length, ctx);
    EXPECT_EQ(message,
              "\x02"
              "BATCH\x17" +
                  Str(1, Xor("BATCH\x17")));
    EXPECT_EQ(length, 8);
    EXPECT_EQ(Frame('A', ""), B({2, 3, 3}));
}

TEST(Framing, TranslatedFrameEndsInTwoEtxAndTheCrc) {
    const Str framed = TranslatedFrame("ABC");
    EXPECT_EQ(framed,
              "\x02"
              "ABC\x03\x03" +
                  HostCrc16("ABC\x03"));
}

TEST(Framing, AgreesWithTheSessionsBlockCheck) {
    // The session checks received blocks with StrXorLrc: a framed message passes it.
    const Str framed = Frame('A', "REPLY 00");
    Str checked = framed.substr(1, framed.size() - 2);
    std::int32_t count = static_cast<std::int32_t>(checked.size()), lrc = 0;
    StrXorLrc(checked, count, lrc);
    EXPECT_EQ(static_cast<char>(lrc), framed.back());
}

}  // namespace
}  // namespace zov
