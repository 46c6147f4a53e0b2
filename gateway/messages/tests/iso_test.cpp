#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "iso_fixture.h"
#include "jw_iso.h"

namespace {

bool Has(const std::vector<int>& ids, int id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

const char kPlainData[] =
    "[CharSet]\nInternal=(30-39)(41-5A)\nAttr=(n10)(a26)\n[Default]\nFormat=FIXED\n[Header]\nCount=2\nBitMap=2,2\n1=n4\n2=b16,BITMAP*2\n"
    "[Data]\nCount=70\n1=b0\n2=n19,LLVAR\n3=n6\n4=n12\n5=ans3,LLLVAR\n6=n6,YYMMDD\n70=n3\n";


TEST_F(IsoTest, AProfileWithoutCharacterSetLoadsUntranslatedAndOnlyBinaryAcceptsValues) {
    JwIsoFmtMsg format(*log_);
    ASSERT_EQ(format.eGetFile(Profile(
                  "[Default]\nFormat=FIXED\n[Header]\nCount=2\n1=b4\n2=ans4\n[Data]\nCount=1\n1=n2\n").c_str()),
              GT_SUCCESS);
    EXPECT_FALSE(format.stGetCharSet().bIsMappingRequired());
    EXPECT_EQ(format.nGetBitMapPos(), -1);
    JwIsoMsg message(*log_, &format);
    message.stGetHeader()[0].eSetString("AB12");
    message.stGetHeader()[1].eSetString("AB12");
    message.stGetData()[0].eSetString("12");
    EXPECT_TRUE(message.stGetHeader()[0].bIsValid());
    EXPECT_FALSE(message.stGetHeader()[1].bIsValidAttribute());
    EXPECT_FALSE(message.stGetData()[0].bIsValidAttribute());
    // Without a bitmap every field of the header and the data is read in order.
    unsigned char packed[16];
    ASSERT_EQ(message.nPack(packed, sizeof packed), 10);
    JwIsoMsg read(*log_, &format);
    EXPECT_EQ(read.nUnpack(packed, 10), 10);
    EXPECT_EQ(read.stGetData()[0].pszGetString(), "12");
}

TEST_F(IsoTest, CharacterListsTranslateBothWays) {
    std::string external;
    for (int i = 0; i < 36; ++i) {
        char code[8];
        std::snprintf(code, sizeof code, "(%02X)", 0xC0 + i);
        external += code;
    }
    const std::string head = "[CharSet]\nInternal=(30-39)(41-5A)\nAttr=(n10)(a26)\nExternal=";
    const std::string parts = "\n[Default]\nFormat=FIXED\n[Header]\nCount=1\n1=an4\n[Data]\nCount=0\n";
    JwIsoFmtMsg format(*log_);
    ASSERT_EQ(format.eGetFile(Profile(head + external + parts).c_str()), GT_SUCCESS);
    const JwIsoCharSet& set = format.stGetCharSet();
    ASSERT_TRUE(set.bIsMappingRequired());
    int translated = 0;
    for (int c = 0; c < 256; ++c)
        if (set.byMapChar(static_cast<unsigned char>(c), kMapToExternal)) ++translated;
    EXPECT_EQ(translated, 36);
    EXPECT_EQ(set.byMapChar('0', kMapToExternal), 0xC0);
    EXPECT_EQ(set.byMapChar(0xE3, kMapToInternal), 'Z');
    EXPECT_EQ(set.cGetAttr('Q'), 'a');

    JwIsoMsg message(*log_, &format);
    message.stGetHeader()[0].eSetString("A9Z0");
    unsigned char packed[4];
    ASSERT_EQ(message.nPack(packed, 4), 4);
    EXPECT_EQ(Hex(packed, 4), "CAC9E3C0");
    JwIsoMsg read(*log_, &format);
    ASSERT_EQ(read.nUnpack(packed, 4), 4);
    EXPECT_EQ(read.stGetHeader()[0].pszGetString(), "A9Z0");
    EXPECT_TRUE(read.stGetHeader()[0].bIsValid());

    JwIsoFmtMsg short_list(*log_);
    Ids();
    EXPECT_EQ(short_list.eGetFile(Profile(head + external.substr(4) + parts).c_str()),
              GT_FAILURE);
    EXPECT_TRUE(Has(Ids(), 540));
}

TEST_F(IsoTest, ProfileErrorsAreLoggedByTheirIds) {
    struct Case {
        const char* text;
        int id;
    };
    const Case cases[] = {
        {"[CharSet]\nInternal=(30-39)G\n", 537},
        {"[CharSet]\nInternal=(39-30)\n", 536},
        {"[CharSet]\nInternal=(30-39)\nAttr=(n10\n", 538},
        {"[CharSet]\nInternal=(30-39)\nAttr=(n)\n", 539},
        {"[CharSet]\nInternal=(30-39)\nAttr=(n9)\n", 520},
        {"[Header]\n1=n4\n[Data]\nCount=0\n", 521},
        {"[Header]\nCount=1\n1=zz4\n[Data]\nCount=0\n", 517},
        {"[Header]\nCount=1\n1=n4,NOSUCH\n[Data]\nCount=0\n", 518},
        {"[Header]\nCount=1\n1=n4,FIXED,FIXED\n[Data]\nCount=0\n", 516},
    };
    for (const auto& c : cases) {
        JwIsoFmtMsg format(*log_);
        EXPECT_EQ(format.eGetFile(Profile(c.text).c_str()), GT_FAILURE) << c.text;
        EXPECT_TRUE(Has(Ids(), c.id)) << c.text;
    }
    // Bad mapping entries are logged and skipped; the profile still loads.
    JwIsoFmtMsg format(*log_);
    EXPECT_EQ(format.eGetFile(Profile("[Header]\nCount=1\n1=n4\n[Data]\nCount=0\n[Mapping]\n"
                                      "Count=4\n2=n:n:n\n3=zz:n\n4=n:n,NOSUCH\n")
                                  .c_str()),
              GT_SUCCESS);
    const auto ids = Ids();
    EXPECT_TRUE(Has(ids, 522) && Has(ids, 523) && Has(ids, 524));
}

TEST_F(IsoTest, FieldDefinitionsAndRegistration) {
    JwIsoFmtMsg format(*log_);
    ASSERT_EQ(format.eGetFile(Profile("[Default]\nFormat=FIXED\n[Header]\nCount=3\n1=an\n"
                                      "2=ans3\n3=b16,BITMAP*2\n[Data]\nCount=0\n")
                                  .c_str()),
              GT_SUCCESS);
    const JwIsoFmtMsgPart& header = *format.pstGetHeaderFormat();
    EXPECT_STREQ(header[0].pstGetAttribute()->pszGetId(), "an");
    EXPECT_EQ(header[0].nGetLen(), 0);
    EXPECT_EQ(header[1].nGetLen(), 3);
    EXPECT_STREQ(header[1].pstGetFormat()->pszGetId(), "FIXED");
    EXPECT_EQ(header[2].nGetLen(), 16);
    std::FILE* dump = std::tmpfile();
    format.vDump(dump);
    std::rewind(dump);
    char text[256] = {};
    EXPECT_GT(std::fread(text, 1, sizeof text - 1, dump), 0u);
    std::fclose(dump);
    EXPECT_STREQ(text, "\nHeader:\n\n1    an0\tFIXED\n2    ans3\tFIXED\n3    b16\tBITMAP*2\n"
                       "\nData:\n\n");

    // Ten attributes are registered by the constructor: 22 more fill the list.
    for (int i = 0; i < 22; ++i)
        EXPECT_EQ(format.eAddAttribute(new JwIsoAttribute(("x" + std::to_string(i)).c_str(),
                                                          format.pstGetCharSet())),
                  GT_SUCCESS);
    EXPECT_EQ(format.eAddAttribute(new JwIsoAttribute("extra", format.pstGetCharSet())),
              GT_NOTHING_DONE);
    EXPECT_EQ(format.pstGetAttribute("extra"), nullptr);
    EXPECT_NE(format.pstGetAttribute("x21"), nullptr);
}

class PlainMessage : public IsoTest {
  protected:
    void SetUp() override {
        IsoTest::SetUp();
        format_ = std::make_unique<JwIsoFmtMsg>(*log_);
        ASSERT_EQ(format_->eGetFile(Profile(kPlainData).c_str()), GT_SUCCESS);
        message_ = std::make_unique<JwIsoMsg>(*log_, format_.get());
        message_->stGetHeader()[0].eSetString("0200");
    }
    std::string Packed() {
        unsigned char out[256];
        const int length = message_->nPack(out, sizeof out);
        return length < 0 ? "fail" : std::string(reinterpret_cast<char*>(out), length);
    }
    std::unique_ptr<JwIsoFmtMsg> format_;
    std::unique_ptr<JwIsoMsg> message_;
};

TEST_F(PlainMessage, TheBitmapGrowsToTwoOnlyWhenTheSecondIsUsed) {
    message_->stGetData()[1].eSetString("4761739001010119");
    message_->stGetData()[3].eSetString("000000005000");
    std::string packed = Packed();
    ASSERT_EQ(packed.substr(0, 4), "0200");
    EXPECT_EQ(Hex(reinterpret_cast<const unsigned char*>(packed.data()) + 4, 8),
              "5000000000000000");
    EXPECT_EQ(packed.substr(12), "164761739001010119000000005000");
    EXPECT_EQ(message_->nGetPackedLen(), static_cast<int>(packed.size()));

    message_->stGetData()[69].eSetString("301");
    packed = Packed();
    EXPECT_EQ(Hex(reinterpret_cast<const unsigned char*>(packed.data()) + 4, 16),
              "D0000000000000000400000000000000");
    JwIsoMsg read(*log_, format_.get());
    ASSERT_EQ(read.nUnpack(reinterpret_cast<const unsigned char*>(packed.data()),
                           static_cast<int>(packed.size())),
              static_cast<int>(packed.size()));
    EXPECT_EQ(read.stGetData()[1].pszGetString(), "4761739001010119");
    EXPECT_EQ(read.stGetData()[69].pszGetString(), "301");
    EXPECT_FALSE(read.stGetData()[2].bIsSet());

    JwIsoMsg copy(read);
    read.stGetData()[69].eSetString("999");
    EXPECT_EQ(copy.stGetData()[69].pszGetString(), "301");
    unsigned char again[64];
    EXPECT_EQ(copy.nPack(again, sizeof again), static_cast<int>(packed.size()));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(again), packed.size()), packed);
}

TEST_F(PlainMessage, ReceivedFieldsThatDoNotFitFail) {
    message_->stGetData()[1].eSetString("476173900101");
    message_->stGetData()[2].eSetString("000000");
    const std::string packed = Packed();
    EXPECT_EQ(packed.substr(12, 2), "12");
    Ids();
    {
        JwIsoMsg read(*log_, format_.get());
        int failing = 0;
        EXPECT_EQ(read.nUnpack(reinterpret_cast<const unsigned char*>(packed.data()),
                               static_cast<int>(packed.size()) - 2, &failing),
                  -1);
        EXPECT_EQ(failing, 2);
        EXPECT_TRUE(Has(Ids(), 528));
        EXPECT_EQ(read.stGetData()[1].pszGetString(), "476173900101");
    }
    struct Case {
        const char* prefix;
        int id;
    };
    for (const Case& c : {Case{"1 ", 541}, Case{"20", 0}}) {
        std::string bad = packed.substr(0, 12) + c.prefix + "476173900101234567890000000";
        JwIsoMsg read(*log_, format_.get());
        int failing = 0;
        EXPECT_EQ(read.nUnpack(reinterpret_cast<const unsigned char*>(bad.data()),
                               static_cast<int>(bad.size()), &failing),
                  -1);
        EXPECT_EQ(failing, 1);
        const auto ids = Ids();
        if (c.id) {
            EXPECT_TRUE(Has(ids, c.id)) << c.prefix;
        }
    }
    // A primary bitmap that announces a secondary one the buffer lacks.
    std::string cut = packed.substr(0, 12);
    cut[4] = static_cast<char>(0xD0);
    JwIsoMsg read(*log_, format_.get());
    EXPECT_EQ(read.nUnpack(reinterpret_cast<const unsigned char*>(cut.data()), 12), -1);
    EXPECT_TRUE(Has(Ids(), 527));
}

TEST_F(PlainMessage, DateMasksAndLengthChecks) {
    JwIsoField& date = message_->stGetData()[5];
    struct Case {
        const char* value;
        bool valid;
    };
    for (const Case& c : {Case{"981231", true}, Case{"981301", false}, Case{"980100", false},
                          Case{"98123", false}}) {
        date.eSetString(c.value);
        EXPECT_EQ(date.bIsValid(), c.valid) << c.value;
    }
    date.eSetString("981301");
    Ids();
    EXPECT_FALSE(date.bIsValidFormat());
    EXPECT_TRUE(Has(Ids(), 535));

    JwIsoField& pan = message_->stGetData()[1];
    pan.eSetString("1234567890123456789");
    EXPECT_TRUE(pan.bIsValid());
    pan.eSetString("12345678901234567890");
    EXPECT_FALSE(pan.bIsValidFormat());
    pan.eSetString("12A4");
    EXPECT_FALSE(pan.bIsValidAttribute());

    char out[5];
    message_->stGetData()[69].eSetString("1234");
    EXPECT_EQ(message_->stGetData()[69].pszGetString(out, 4), nullptr);
    EXPECT_STREQ(message_->stGetData()[69].pszGetString(out, 5), "1234");
    EXPECT_EQ(message_->stGetData()[69].lGetLong(), 1234);
    EXPECT_EQ(message_->stGetData()[69].nGetBuf(out, 3), -1);
}

TEST_F(PlainMessage, ValuesFromAProfileAndTheDump) {
    const std::string values = Profile(
        "[Header]\n1=\"0210\"\n[Data]\n2=4111111111111111\n3=\"\"\n70=\"301\"\n");
    JwIsoMsg message(*log_, format_.get());
    EXPECT_EQ(message.eGetFile(values.c_str()), GT_SUCCESS);
    EXPECT_EQ(message.stGetHeader()[0].pszGetString(), "0210");
    EXPECT_EQ(message.stGetData()[69].pszGetString(), "301");
    EXPECT_FALSE(message.stGetData()[2].bIsSet());
    std::FILE* dump = std::tmpfile();
    message.vDump(dump);
    std::rewind(dump);
    char text[256] = {};
    EXPECT_GT(std::fread(text, 1, sizeof text - 1, dump), 0u);
    std::fclose(dump);
    EXPECT_STREQ(text, "\nHeader Elements:\n\n1   \"0210\"\n\nData Elements:\n\n"
                       "2   \"411111******1111\"\n70  \"301\"\n");
}

TEST_F(IsoTest, AnLllvarPrefixIsTranslatedToo) {
    JwIsoFmtMsg format(*log_);
    ASSERT_EQ(format.eGetFile(Profile("[CharSet]\nInternal=(30-39)(41)\nExternal=(F0-F9)(C1)\n"
                                      "Attr=(n10)a\n[Header]\nCount=1\n1=an5,LLLVAR\n"
                                      "[Data]\nCount=0\n")
                                  .c_str()),
              GT_SUCCESS);
    JwIsoMsg message(*log_, &format);
    message.stGetHeader()[0].eSetString("A1");
    unsigned char out[8];
    ASSERT_EQ(message.nPack(out, sizeof out), 5);
    EXPECT_EQ(Hex(out, 5), "F0F0F2C1F1");
    JwIsoMsg read(*log_, &format);
    ASSERT_EQ(read.nUnpack(out, 5), 5);
    EXPECT_EQ(read.stGetHeader()[0].pszGetString(), "A1");
}

}  // namespace
