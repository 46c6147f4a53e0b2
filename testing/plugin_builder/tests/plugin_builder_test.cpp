#include "plugin_builder/plugin_builder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "plugin_builder/sample.h"
#include "shared/plugin_file.h"

namespace orlen::builder {
namespace {

using namespace std::string_literals;

TEST(PluginBuilder, HeaderAndTextOperandsAsTheEngineReadsThem) {
    PluginFile f;
    f.Add("ScrP", -2, "Auth", Script().Say("ABC").Exit().bytes(), 0x01020304);
    const std::string& b = f.bytes();
    ASSERT_EQ(b.size(), 44u + 8u);
    EXPECT_EQ(b.substr(0, 12), "ScrP\xFE\xFF\x08\x00\x04\x03\x02\x01"s);
    EXPECT_EQ(b.substr(12, 5), "Auth\0"s);
    // Say: opcode 5, the text at byte 2, padded to an even length; then Exit.
    EXPECT_EQ(b.substr(44),
              "\x05\x00\x03"
              "ABC"
              "\x01\x00"s);
    EXPECT_EQ(Script().Tag(9).bytes(), "\x0E\x00\xFE\xFE\xFE\xFE\x09\x00"s);
    EXPECT_EQ(Script().NumIf(2, 0x0801, kGreater, -1).bytes(),
              "\x10\x00\x02\x00\x01\x08\x04\x00\xFF\xFF\xFF\xFF"s);
}

TEST(PluginBuilder, CheckedInSampleIsTheBuildersOutput) {
    std::ifstream in(ORLEN_SAMPLE_PLUGIN, std::ios::binary);
    ASSERT_TRUE(in) << ORLEN_SAMPLE_PLUGIN;
    const std::string file{std::istreambuf_iterator<char>(in), {}};
    EXPECT_TRUE(file == SamplePlugin())
        << "run orlen-plugin-build on its source to renew " << ORLEN_SAMPLE_PLUGIN;

    // What the engine takes from it.
    PluginResourceTable t;
    t.LoadBytes(file);
    EXPECT_EQ(t.agency_count(), 1);
    int size = 0;
    const std::uint8_t* agency = t.Get("AgcY", kSampleAgency, &size);
    ASSERT_NE(agency, nullptr);
    ASSERT_GE(size, 66);
    EXPECT_EQ(agency[28], 2);  // error limit
    EXPECT_EQ(agency[64], 0x03);
    EXPECT_EQ(agency[65], 1);  // block check
    unsigned char name[kPluginNameSize];
    t.Info("AgcY", kSampleAgency, &size, name);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "North");
    const std::uint8_t* issuer = t.Get("Issu", 1, &size);
    ASSERT_NE(issuer, nullptr);
    EXPECT_EQ(issuer[13], 0);  // no expiry check
    const std::uint8_t* range = t.Get("Rang", kSampleAgency, &size);
    ASSERT_EQ(size, 2 + 18);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(range) + 6, 2),
              "\x01"
              "4");
    const std::uint8_t* request = t.Get("PacK", kSampleRequestTemplate, &size);
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request[0], 0x02);
    EXPECT_EQ(request[size - 6], kDirEnd);
}

}  // namespace
}  // namespace orlen::builder
