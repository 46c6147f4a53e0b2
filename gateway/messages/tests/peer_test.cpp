// The 1987 profile against a second, independent packer (testing/iso8583_peer).
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

#include "iso_fixture.h"
#include "jw_iso.h"

namespace {

// The peer's standard output, its trailing newline taken off; "" when it fails.
std::string Peer(const std::string& command, const std::string& argument) {
    const std::string line = "node " ZOV_ISO_PEER "/peer.js " + command + " '" + argument + "'";
    std::FILE* pipe = ::popen(line.c_str(), "r");
    if (!pipe) return "";
    std::string out;
    char buffer[512];
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    if (::pclose(pipe) != 0) return "";
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

std::string Bytes(const std::string& hex) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

const std::map<int, std::string> kFields = {
    {2, "4761739001010119"}, {3, "000000"},   {4, "000000005000"}, {7, "0911131411"},
    {11, "000001"},          {41, "12345678"}, {49, "404"},
};

std::string Json() {
    std::string json = "{\"0\":\"0200\"";
    for (const auto& [number, value] : kFields)
        json += ",\"" + std::to_string(number) + "\":\"" + value + "\"";
    return json + "}";
}

TEST_F(IsoTest, The1987ProfilePacksAsTheIndependentPackerDoes) {
    JwIsoFmtMsg format(*log_);
    ASSERT_EQ(format.eGetFile(Fixture("iso1987.ini").c_str()), GT_SUCCESS);
    JwIsoMsg message(*log_, &format);
    message.stGetHeader()[0].eSetString("0200");
    for (const auto& [number, value] : kFields) {
        message.stGetData()[number - 1].eSetString(value.c_str());
        EXPECT_TRUE(message.stGetData()[number - 1].bIsValid()) << number;
    }
    unsigned char packed[256];
    const int length = message.nPack(packed, sizeof packed);
    ASSERT_GT(length, 0);

    const std::string theirs = Peer("pack", Json());
    ASSERT_FALSE(theirs.empty()) << "the peer did not run (scripts/install-deps installs it)";
    EXPECT_EQ(Hex(packed, length), theirs);

    // Each side reads the other's bytes.
    EXPECT_EQ(Peer("unpack", Hex(packed, length)), Json());
    const std::string bytes = Bytes(theirs);
    JwIsoMsg read(*log_, &format);
    ASSERT_EQ(read.nUnpack(reinterpret_cast<const unsigned char*>(bytes.data()),
                           static_cast<int>(bytes.size())),
              static_cast<int>(bytes.size()));
    EXPECT_EQ(read.stGetHeader()[0].pszGetString(), "0200");
    for (int i = 2; i <= 128; ++i) {
        const auto it = kFields.find(i);
        if (it == kFields.end())
            EXPECT_FALSE(read.stGetData()[i - 1].bIsSet()) << i;
        else
            EXPECT_EQ(read.stGetData()[i - 1].pszGetString(), it->second) << i;
    }
}

TEST_F(IsoTest, TheVipProfileTranslatesAndPacksDigitsAsBcd) {
    JwVipFmtMsg format(*log_);
    ASSERT_EQ(format.eGetFile(Fixture("vip.ini").c_str()), GT_SUCCESS);
    JwIsoMsg message(*log_, &format);
    message.stGetHeader()[0].eSetString("0100");
    message.stGetData()[1].eSetString("4761739001010119");
    message.stGetData()[2].eSetString("000000");
    message.stGetData()[6].eSetString("0911131411");
    message.stGetData()[40].eSetString("TERM0001");
    unsigned char packed[128];
    const int length = message.nPack(packed, sizeof packed);
    ASSERT_EQ(length, 2 + 8 + 9 + 3 + 5 + 8);
    EXPECT_EQ(Hex(packed, length), "0100" "6200000000800000" "104761739001010119" "000000"
                                   "0911131411" "E3C5D9D4F0F0F0F1");
    JwIsoMsg read(*log_, &format);
    ASSERT_EQ(read.nUnpack(packed, length), length);
    EXPECT_EQ(read.stGetData()[40].pszGetString(), "TERM0001");
    EXPECT_EQ(read.stGetData()[6].pszGetString(), "0911131411");
    EXPECT_EQ(read.stGetData()[1].pszGetString(), "4761739001010119");
}

}  // namespace
