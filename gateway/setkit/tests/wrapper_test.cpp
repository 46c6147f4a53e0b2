#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "setkit/setkit.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

setkit::SetId Id(std::uint8_t first, std::uint16_t length = 20) {
    setkit::SetId id;
    id.length = length;
    for (std::uint16_t i = 0; i < length; ++i) id.data[i] = static_cast<std::uint8_t>(first + i);
    return id;
}

bool Same(const setkit::SetId& a, const setkit::SetId& b) {
    return a.length == b.length && std::memcmp(a.data, b.data, a.length) == 0;
}

struct Decoded {
    int result = -1;
    int kind = 0;
    setkit::WrapperHeader header;
    Bytes body;
};

Decoded Decode(const Bytes& message) {
    setkit::Pool* pool = nullptr;
    EXPECT_EQ(0, setkit::CreatePool(pool));
    Decoded d;
    std::span<const std::uint8_t> body;
    d.result = setkit::DecodeWrapper(pool, message, d.kind, d.header, &body);
    d.body.assign(body.begin(), body.end());
    setkit::DestroyPool(pool);
    return d;
}

const Bytes kNullBody = {0x05, 0x00};

// What is written comes back: the kind from the message's tag, the identifiers it carries (and
// only those), the body's bytes.
TEST(SetWrapper, TheKindTheIdentifiersAndTheBodyComeBack) {
    setkit::WrapperHeader all;
    all.lid_c = Id(0x10);
    all.lid_m = Id(0x30);
    all.xid = Id(0x50);
    all.rrpid = Id(0x70);
    setkit::WrapperHeader rrpid_only;
    rrpid_only.rrpid = Id(0x01);
    setkit::WrapperHeader short_lid;
    short_lid.lid_m = Id(0xAA, 1);
    const struct {
        setkit::WrapperHeader header;
        int kind;
        Bytes body;
    } cases[] = {
        {all, setkit::kPInitReq, kNullBody},
        {rrpid_only, setkit::kPReq, {0x30, 0x03, 0x02, 0x01, 0x07}},
        {short_lid, setkit::kError, kNullBody},
        {setkit::WrapperHeader{}, 32, kNullBody},
    };
    for (const auto& c : cases) {
        Bytes message;
        ASSERT_TRUE(setkit::EncodeWrapper(c.header, c.kind, c.body, message)) << c.kind;
        const Decoded d = Decode(message);
        ASSERT_EQ(setkit::kWrapperDecoded, d.result) << c.kind;
        EXPECT_EQ(c.kind, d.kind);
        EXPECT_TRUE(Same(c.header.lid_c, d.header.lid_c)) << c.kind;
        EXPECT_TRUE(Same(c.header.lid_m, d.header.lid_m)) << c.kind;
        EXPECT_TRUE(Same(c.header.xid, d.header.xid)) << c.kind;
        EXPECT_TRUE(Same(c.header.rrpid, d.header.rrpid)) << c.kind;
        EXPECT_EQ(c.body, d.body) << c.kind;
    }
    Bytes message;
    EXPECT_FALSE(setkit::EncodeWrapper(all, 33, kNullBody, message));
    EXPECT_FALSE(setkit::EncodeWrapper(all, 0, kNullBody, message));
}

// Bytes that are not one whole wrapper of SET version 1 are not decoded.
TEST(SetWrapper, AnythingButOneWholeVersionOneWrapperIsNotDecoded) {
    Bytes good;
    ASSERT_TRUE(setkit::EncodeWrapper({}, setkit::kPReq, kNullBody, good));
    // 30 L 30 L 02 01 01 (version) ... A0 L A2 02 05 00: short lengths throughout.
    ASSERT_EQ(0x30, good[0]);
    ASSERT_LT(good[1], 0x80);
    ASSERT_EQ((Bytes{0x02, 0x01, 0x01}), Bytes(good.begin() + 4, good.begin() + 7));
    ASSERT_EQ(0xA2, good[good.size() - 4]);
    ASSERT_EQ(setkit::kWrapperDecoded, Decode(good).result);

    Bytes version_two = good;
    version_two[6] = 2;
    Bytes universal_body = good;
    universal_body[good.size() - 4] = 0x30;
    Bytes trailing = good;
    trailing.push_back(0);
    Bytes cut(good.begin(), good.end() - 1);
    const struct {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"nothing", {}},
        {"an empty sequence", {0x30, 0x00}},
        {"version 2", version_two},
        {"a body without its choice's tag", universal_body},
        {"a byte after it", trailing},
        {"its last byte missing", cut},
    };
    for (const auto& c : cases) {
        const Decoded d = Decode(c.bytes);
        EXPECT_EQ(setkit::kWrapperNotDecoded, d.result) << c.what;
        EXPECT_EQ(0, d.kind) << c.what;
        EXPECT_EQ(0, d.header.rrpid.length) << c.what;
    }
}

// openssl reads the wrapper whole: header, dates, tagged identifiers and the tagged body.
TEST(SetWrapper, OpensslParsesTheWrapperWhole) {
    setkit::WrapperHeader header;
    header.lid_m = Id(0x30);
    header.rrpid = Id(0x70);
    Bytes message;
    ASSERT_TRUE(setkit::EncodeWrapper(header, setkit::kPInitReq, kNullBody, message));
    const std::string path =
        (std::filesystem::temp_directory_path() / ("h-wrapper-" + std::to_string(::getpid())))
            .string();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(message.data()),
               static_cast<std::streamsize>(message.size()));
    const std::string command = "openssl asn1parse -inform DER -in " + path + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(nullptr, pipe);
    std::string out;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    EXPECT_EQ(0, ::pclose(pipe)) << out;
    std::filesystem::remove(path);
    EXPECT_NE(std::string::npos, out.find("GENERALIZEDTIME")) << out;
    EXPECT_NE(std::string::npos, out.find("VISIBLESTRING")) << out;
    EXPECT_NE(std::string::npos, out.find("cont [ 1 ]")) << out;  // the LID-M
    EXPECT_EQ(std::string::npos, out.find("Error")) << out;
}

TEST(SetIdentifiers, TwentyBytesAreTwentyEightCharactersOfBase64) {
    setkit::SetId zero;
    zero.length = 20;
    EXPECT_EQ(std::string(27, 'A') + "=", setkit::IdText(zero));
    EXPECT_EQ(28u, setkit::IdText(Id(0xF0)).size());
    EXPECT_EQ("", setkit::IdText(setkit::SetId{}));
}

}  // namespace
