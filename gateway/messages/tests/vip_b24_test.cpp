#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "b24_link.h"
#include "iso_fixture.h"
#include "jw_iso.h"

namespace {

const char kDigits[] = "[CharSet]\nInternal=(30-39)(41-5A)\nAttr=(n10)(a26)\n"
                       "[Default]\nFormat=FIXED\n";

// Packs one value with a field definition of the given format and length.
std::string PackOne(const JwIsoFmtMsg& format, const char* name, int length, const char* value) {
    JwIsoFmtField definition;
    definition.vSetFormat(format.pstGetFormat(name));
    definition.vSetLen(length);
    JwIsoField field;
    field.vSetDef(&definition);
    field.eSetString(value);
    unsigned char out[32];
    const int packed = field.nPack(out, sizeof out);
    return packed < 0 ? "fail" : Hex(out, packed);
}

std::string UnpackOne(const JwIsoFmtMsg& format, const char* name, int length,
                      const std::string& bytes) {
    JwIsoFmtField definition;
    definition.vSetFormat(format.pstGetFormat(name));
    definition.vSetLen(length);
    JwIsoField field;
    field.vSetDef(&definition);
    std::string copy = bytes;
    auto* data = reinterpret_cast<unsigned char*>(copy.data());
    const int size = field.nMapPackedBuf(data, static_cast<int>(copy.size()), kMapToInternal);
    if (size < 0 || field.eUnpack(data, size) != GT_SUCCESS) return "fail";
    return field.pszGetString();
}

TEST_F(IsoTest, VipFormatsPackDigitsInHalfBytesAndBinaryLengths) {
    JwVipFmtMsg format(*log_);
    struct Case {
        const char* name;
        int length;
        const char* value;
        const char* packed;
    };
    const Case cases[] = {
        {"BCD", 3, "123", "0123"},          {"BCD", 4, "1234", "1234"},
        {"V1_BCD", 19, "12345", "05012345"}, {"V2", 10, "AB", "024142"},
        {"UINT*2", 5, "258", "0102"},        {"UINT*1", 3, "300", "2C"},
        {"UINT*4", 10, "4294967295", "FFFFFFFF"}, {"YYMMDD_BCD", 0, "981231", "981231"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PackOne(format, c.name, c.length, c.value), c.packed) << c.name << " " << c.value;
        std::string bytes;
        for (const char* p = c.packed; *p; p += 2)
            bytes += static_cast<char>(std::stoi(std::string(p, 2), nullptr, 16));
        const std::string back = std::string(c.name) == "UINT*1" ? "44" : c.value;
        EXPECT_EQ(UnpackOne(format, c.name, c.length, bytes), back) << c.name;
    }
    // A length byte beyond the field's maximum, or a digit count the bytes do not hold.
    EXPECT_EQ(UnpackOne(format, "V2", 1, std::string("\x02" "AB", 3)), "fail");
    EXPECT_EQ(UnpackOne(format, "V1_BCD", 19, std::string("\x05\x01\x23", 3)), "fail");
    EXPECT_EQ(UnpackOne(format, "BCD", 4, std::string("\x1A\x23", 2)), "fail");

    JwIsoFmtField date;
    date.vSetFormat(format.pstGetFormat("YYMMDD_BCD"));
    EXPECT_EQ(date.nGetLen(), 6);
    const auto month13 = reinterpret_cast<const unsigned char*>("981301");
    const auto good = reinterpret_cast<const unsigned char*>("981231");
    EXPECT_TRUE(date.bIsValidFormat(good, 6));
    Ids();
    EXPECT_FALSE(date.bIsValidFormat(month13, 6));
    const auto ids = Ids();
    EXPECT_NE(std::find(ids.begin(), ids.end(), 535), ids.end());
}

TEST_F(IsoTest, AMappingEntryGivesEveryNumericFieldTheBcdFormat) {
    JwVipFmtMsg format(*log_);
    ASSERT_EQ(format.eGetFile(Profile(std::string(kDigits) +
                                      "[Header]\nCount=2\n1=n4\n2=an2\n[Data]\nCount=2\n1=n3\n"
                                      "2=ans5,LLVAR\n[Mapping]\nCount=1\n1=n:n,BCD\n")
                                  .c_str()),
              GT_SUCCESS);
    EXPECT_STREQ((*format.pstGetHeaderFormat())[0].pstGetFormat()->pszGetId(), "BCD");
    EXPECT_STREQ((*format.pstGetHeaderFormat())[1].pstGetFormat()->pszGetId(), "FIXED");
    EXPECT_STREQ((*format.pstGetDataFormat())[0].pstGetFormat()->pszGetId(), "BCD");
    EXPECT_STREQ((*format.pstGetDataFormat())[1].pstGetFormat()->pszGetId(), "LLVAR");
    JwIsoMsg message(*log_, &format);
    message.stGetHeader()[0].eSetString("0200");
    message.stGetHeader()[1].eSetString("AB");
    message.stGetData()[0].eSetString("123");
    unsigned char out[16];
    ASSERT_EQ(message.nPack(out, sizeof out), 6);
    EXPECT_EQ(Hex(out, 6), "020041420123");
}

TEST_F(IsoTest, HexBinaryFieldsAcceptUpperCaseOnly) {
    Base24FmtMsg format(*log_);
    EXPECT_EQ(PackOne(format, "HEXBIN", 2, "\x0A\xFF"), Hex(reinterpret_cast<const unsigned char*>("0AFF"), 4));
    EXPECT_EQ(UnpackOne(format, "HEXBIN", 2, "0AFF"), "\x0A\xFF");
    EXPECT_EQ(UnpackOne(format, "HEXBIN", 2, "0aff"), "fail");
    EXPECT_EQ(UnpackOne(format, "HEXBIN", 2, "0AF"), "fail");
}

class Base24 : public IsoTest {
  protected:
    void SetUp() override {
        IsoTest::SetUp();
        format_ = std::make_unique<Base24FmtMsg>(*log_);
        ASSERT_EQ(format_->eGetFile(Fixture("base24.ini").c_str()), GT_SUCCESS);
    }
    std::unique_ptr<Base24FmtMsg> format_;
};

TEST_F(Base24, TheIpcMessageCarriesOnePackedMessage) {
    B24IPCMsg request(*log_, format_.get());
    request.SetMessage(200);
    request.stGetB24ISOHeader()[0].eSetString("ISO006000010");
    request.stGetB24ISOHeader()[1].eSetString("0200");
    request.stGetB24ISOData()[2].eSetString("000000");
    request.stGetB24ISOData()[10].eSetString("000001");
    request.stGetB24ISOData()[51].eSetString(std::string("\x01\x23\x45\x67\x89\xAB\xCD\xEF").c_str());
    std::ostringstream out;
    request.vWrite(out);
    const std::string written = out.str();
    // The bitmap as 16 characters, its first below 8: only the first bitmap is used.
    const std::string body = "ISO0060000100200" "2020000000001000" "000000000001" "0123456789ABCDEF";
    EXPECT_EQ(written, "000602000000000000" + std::string("0060") + body);

    std::istringstream in(written);
    JwIPCMsgHeader header;
    header.vRead(in);
    ASSERT_EQ(header.GetProtocol(), JwIPCMsgHeader::kBase24);
    B24IPCMsg read(header, *log_, format_.get());
    read.vRead(in);
    EXPECT_EQ(read.GetMessageA(), 200u);
    EXPECT_EQ(read.stGetB24ISOData()[10].pszGetString(), "000001");
    EXPECT_EQ(read.stGetB24ISOData()[51].pszGetString(), "\x01\x23\x45\x67\x89\xAB\xCD\xEF");
    EXPECT_EQ(read.lGetRoutingData(), 0);

    // A second bitmap: 32 characters, the first 8 or more.
    read.stGetB24ISOData()[69].eSetString("301");
    std::ostringstream again;
    read.vWrite(again);
    EXPECT_EQ(again.str().substr(38, 32), "A0200000000010000400000000000000");
}

TEST_F(Base24, AMessageTooLongForTheFrameWritesItsHeaderAlone) {
    B24IPCMsg request(*log_, format_.get());
    request.stGetB24ISOHeader()[0].eSetString("ISO006000010");
    request.stGetB24ISOHeader()[1].eSetString("0200");
    // 12 + 4 + 16 header bytes and a 3-digit prefix leave 989 bytes for field 48.
    const std::string fill(988, 'X');
    request.stGetB24ISOData()[47].eSetString(fill.c_str());
    std::ostringstream fits;
    request.vWrite(fits);
    EXPECT_EQ(fits.str().size(), 18u + 4u + 1023u);
    request.stGetB24ISOData()[47].eSetString((fill + "Y").c_str());
    std::ostringstream whole;
    request.vWrite(whole);
    EXPECT_EQ(whole.str().size(), 18u + 4u + 1024u);
    request.stGetB24ISOData()[47].eSetString((fill + "YZ").c_str());
    std::ostringstream alone;
    request.vWrite(alone);
    EXPECT_EQ(alone.str(), "000600000000000000");

    // A body longer than the reader takes counts as empty.
    std::istringstream in("9999" + std::string(9999, '0'));
    B24IPCMsg read(*log_, format_.get());
    read.vRead(in);
    EXPECT_FALSE(read.stGetB24ISOHeader()[1].bIsSet());
}

}  // namespace
