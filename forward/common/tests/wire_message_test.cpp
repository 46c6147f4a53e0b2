#include "common/wire_message.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using fwd::Bytes;
using fwd::CTransactionMessage;
using fwd::CTransactionPacket;

const Bytes kPredial = {0x00, 0x00, 0x00, 0xFA, 0x00, 0x00, 0x00, 0x56, 0x00, 0x00,
                        0x09, 0xC4, 0x00, 0x00, 0x00, 0x0C, 0x00, 0x00, 0x03, 0xE8,
                        0x00, 0x00, 0x00, 0x02, 0x41, 0x42, 0x00, 0x01, 0x86, 0x9F};

void Put(Bytes& out, std::int32_t v) {
    for (int shift : {24, 16, 8, 0})
        out.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> shift));
}
void Put(Bytes& out, std::int32_t id, std::string_view text) {
    Put(out, id);
    Put(out, static_cast<std::int32_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}

TEST(WireMessage, PredialWithSessionRoundTripsToItsBytes) {
    CTransactionPacket packet;
    packet.SetMessageType(250);
    packet.SetTransactionCode(86);
    packet.SetSessionId(12);
    packet.SetUserDefined1("AB");
    EXPECT_EQ(30, packet.ComputeSize());
    ASSERT_EQ(30, packet.Serialize());
    EXPECT_EQ(kPredial, packet.GetBuffer());
    // Its frame, as the transaction port carries it.
    const Bytes frame = fwd::BuildFrame(packet.GetBuffer());
    EXPECT_THAT(Bytes(frame.begin(), frame.begin() + 8),
                ::testing::ElementsAre(0x00, 0x00, 0x00, 0x1E, 0x3C, 0x99, 0x3C, 0x63));

    CTransactionPacket back;
    CTransactionMessage message;
    EXPECT_TRUE(back.ParseInto(kPredial, message));
    EXPECT_EQ(250, message.GetMessageType());
    EXPECT_EQ(86, message.GetTransactionCode());
    EXPECT_EQ(99999, message.GetReturnStatus());
    EXPECT_EQ(12, message.GetSessionId());
    EXPECT_STREQ("AB", message.GetUserDefined1());
    EXPECT_EQ(2, message.GetUserDefined1Length());
    std::string copy;
    message.CopyUserDefined1(copy);
    EXPECT_EQ("AB", copy);
}

TEST(WireMessage, OnlyWhatIsSetIsWrittenInTheFixedWireOrder) {
    CTransactionPacket code_only;
    code_only.SetTransactionCode(20);
    EXPECT_EQ(12, code_only.Serialize());
    Bytes expected;
    Put(expected, 250);
    Put(expected, 20);
    Put(expected, 99999);
    EXPECT_EQ(expected, code_only.GetBuffer());

    CTransactionPacket nothing;
    EXPECT_EQ(0, nothing.Serialize());
    EXPECT_TRUE(nothing.GetBuffer().empty());
    nothing.SetApprovalCode("");  // an empty text is not written
    EXPECT_EQ(0, nothing.ComputeSize());

    // Set in member order, written in wire order: 31, 1000, 17, 2502 (not 1000 before 31...).
    CTransactionPacket reply;
    reply.SetMessageType(230);
    reply.SetTransactionCode(20);
    reply.SetReturnStatus(0);
    reply.SetCardHolderIDCode("M");
    reply.SetUserDefined1("u");
    reply.SetExpirationDate("1228");
    reply.SetSessionPassword("pw");
    ASSERT_EQ(reply.ComputeSize(), reply.Serialize());
    expected.clear();
    Put(expected, 230);
    Put(expected, 20);
    Put(expected, 1005);
    Put(expected, 0);
    Put(expected, 31, "1228");
    Put(expected, 1000, "u");
    Put(expected, 17, "M");
    Put(expected, 2502, "pw");
    Put(expected, 99999);
    EXPECT_EQ(expected, reply.GetBuffer());
}

TEST(WireMessage, ParseTakesPairsInAnyOrderSkipsUnknownIdsAndStopsAtTheEnd) {
    Bytes body;
    Put(body, 250);
    Put(body, 20);
    Put(body, 7777, "1234567");  // names no field: its 7 bytes are skipped
    Put(body, 40, "1234");
    Put(body, 2500);
    Put(body, 5);
    Put(body, 1005);
    Put(body, 3);
    Put(body, 0, std::string_view("05\0xx", 5));  // a zero byte ends the text
    Put(body, 82, "");
    Put(body, 99999);
    CTransactionPacket packet;
    packet.SetCardHolderName("before");
    EXPECT_TRUE(packet.ParseBuffer(body));
    EXPECT_EQ("1234", std::string(packet.GetPurchaseAmount()));
    EXPECT_EQ(5, packet.GetSessionId());
    EXPECT_EQ(3, packet.GetReturnStatus());
    EXPECT_EQ("05", std::string(packet.GetResponseCode()));
    EXPECT_EQ(0, packet.GetCardHolderNameLength());  // a pair of length 0 empties the field

    // Cut anywhere: what came before the cut is kept, nothing is read past the end.
    Bytes cut;
    Put(cut, 250);
    Put(cut, 20);
    Put(cut, 6, "999999999911");
    Put(cut, 30, "4111111111111111");
    for (std::size_t end = 8; end < cut.size(); ++end) {
        CTransactionPacket part;
        EXPECT_FALSE(part.ParseBuffer(std::span(cut).first(end)));
        EXPECT_EQ(20, part.GetTransactionCode());
        EXPECT_EQ(end >= 28 ? "999999999911" : "", std::string(part.GetMerchantNumber()));
        EXPECT_EQ(0, part.GetAccountNumberLength());
    }
    // A length that runs past the end, or is negative, stops the parse.
    Bytes bad;
    Put(bad, 250);
    Put(bad, 20);
    Put(bad, 7);
    Put(bad, -4);
    Put(bad, 99999);
    CTransactionPacket negative;
    EXPECT_FALSE(negative.ParseBuffer(bad));
}

TEST(WireMessage, EveryFieldHasItsOwnIdAndRoundTrips) {
    CTransactionPacket packet;
    packet.SetTransactionCode(10);
    const auto& fields = fwd::WireFields();
    for (std::size_t i = 0; i < fields.size(); ++i)
        packet.SetText(static_cast<int>(i), std::string(fields[i].name));
    ASSERT_GT(packet.Serialize(), 0);
    CTransactionPacket back;
    EXPECT_TRUE(back.ParseBuffer(packet.GetBuffer()));
    for (std::size_t i = 0; i < fields.size(); ++i) {
        EXPECT_EQ(fields[i].name, back.Text(static_cast<int>(i)));
        EXPECT_EQ(static_cast<int>(i), fwd::TextFieldIndexOfId(fields[i].id));
        EXPECT_EQ(static_cast<int>(i), fwd::TextFieldIndexOfName(fields[i].name));
    }
    EXPECT_EQ(-1, fwd::TextFieldIndexOfId(5));
    EXPECT_EQ(1, fwd::TextFieldIndexOfName("ApprovalCode"));
}

}  // namespace
