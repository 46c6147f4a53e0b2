#include "com/com.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <thread>

#include "com/registration.h"
#include "registry/registry.h"

namespace {

TEST(Guids, ParseAndPrint) {
    com::Guid g;
    ASSERT_TRUE(com::ParseGuid("{d16abe8a-ad4b-47e5-a0b9-c5bfcd5e3109}", g));
    EXPECT_EQ("{D16ABE8A-AD4B-47E5-A0B9-C5BFCD5E3109}", com::ToString(g));
    EXPECT_EQ(0xD16ABE8Au, g.data1);
    for (const char* bad : {"", "{D16ABE8A-AD4B-47E5-A0B9-C5BFCD5E310}",
                            "{D16ABE8A+AD4B-47E5-A0B9-C5BFCD5E3109}", "ZovPayCtrl.ZovPayCtrl"})
        EXPECT_FALSE(com::ParseGuid(bad, g)) << bad;
}

TEST(Variants, ConversionsAsTheSystemMakesThem) {
    struct Case {
        com::Variant v;
        com::HRESULT textResult;
        std::string text;
        com::HRESULT intResult;
        std::int32_t number;
    } cases[] = {
        {com::Variant(std::int32_t{2028}), com::S_OK, "2028", com::S_OK, 2028},
        {com::Variant(12.5), com::S_OK, "12.5", com::S_OK, 12},
        {com::Variant(13.5), com::S_OK, "13.5", com::S_OK, 14},
        {com::Variant("1999"), com::S_OK, "1999", com::S_OK, 1999},
        {com::Variant("MAR"), com::S_OK, "MAR", com::DISP_E_TYPEMISMATCH, 0},
        {com::Variant(true), com::S_OK, "True", com::S_OK, -1},
        {com::Variant(), com::S_OK, "", com::S_OK, 0},
        {com::Variant(com::Ptr<com::Object>(com::MakeObject<com::MemoryStream>())),
         com::DISP_E_TYPEMISMATCH, "", com::DISP_E_TYPEMISMATCH, 0},
    };
    for (const Case& c : cases) {
        std::string text;
        std::int32_t n = 0;
        EXPECT_EQ(c.textResult, com::ToText(c.v, text));
        if (c.textResult == com::S_OK) {
            EXPECT_EQ(c.text, text);
        }
        EXPECT_EQ(c.intResult, com::ToInt32(c.v, n));
        if (c.intResult == com::S_OK) {
            EXPECT_EQ(c.number, n);
        }
    }
}

TEST(ErrorInformation, PerThreadAndTakenByTheReader) {
    const com::Guid iid = com::MakeGuid("{922940C9-395B-4984-8CBE-C892FC1E6BCD}");
    com::SetErrorInfo(com::CreateErrorInfo("first", iid, "Source.Name", 0));
    std::thread([] {
        com::Ptr<com::Object> none;
        EXPECT_EQ(com::S_FALSE, com::GetErrorInfo(none));
        EXPECT_FALSE(none);
    }).join();
    com::Ptr<com::Object> info;
    ASSERT_EQ(com::S_OK, com::GetErrorInfo(info));
    auto* e = com::Query<com::IErrorInfo>(info);
    ASSERT_NE(nullptr, e);
    std::string text, source;
    com::Guid g;
    e->GetDescription(text);
    e->GetSource(source);
    e->GetGUID(g);
    EXPECT_EQ("first", text);
    EXPECT_EQ("Source.Name", source);
    EXPECT_EQ(iid, g);
    EXPECT_EQ(com::S_FALSE, com::GetErrorInfo(info));
}

TEST(Streams, ShortReadAtTheEndAndNamedStreams) {
    auto storage = com::MakeObject<com::MemoryStorage>();
    com::Ptr<com::Object> s;
    ASSERT_EQ(com::STG_E_FILENOTFOUND, storage->OpenStream("Contents", s));
    ASSERT_EQ(com::S_OK, storage->CreateStream("Contents", s));
    auto* stream = com::Query<com::IStream>(s);
    ASSERT_NE(nullptr, stream);
    std::uint32_t n = 0;
    stream->Write("abcd", 4, &n);
    ASSERT_EQ(com::S_OK, storage->OpenStream("Contents", s));
    char buffer[8];
    EXPECT_EQ(com::S_OK, stream->Read(buffer, 3, &n));
    EXPECT_EQ(com::S_FALSE, stream->Read(buffer, 3, &n));
    EXPECT_EQ(1u, n);
    EXPECT_EQ(u"C:\\req\u00e9", com::ToUtf16("C:\\req\xc3\xa9"));
    EXPECT_EQ("C:\\req\xc3\xa9", com::FromUtf16(u"C:\\req\u00e9"));
}

TEST(Registration, ProgIdsLeadToTheirClass) {
    char pattern[] = "/tmp/com-test-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    registry::set_root(pattern);
    const com::Guid clsid = com::MakeGuid("{D16ABE8A-AD4B-47E5-A0B9-C5BFCD5E3109}");
    ASSERT_EQ(com::S_OK, com::RegisterServer(clsid, "A Class", "/nowhere/libx.so", "Both"));
    ASSERT_EQ(com::S_OK, com::RegisterProgId("X.X.1", "A Class", clsid));
    ASSERT_EQ(com::S_OK, com::RegisterProgId("X.X", "X Class", clsid, "X.X.1"));
    com::Guid found;
    EXPECT_EQ(com::S_OK, com::CLSIDFromProgID("x.x", found));
    EXPECT_EQ(clsid, found);
    std::string model;
    EXPECT_TRUE(com::ReadClassValue("CLSID\\" + com::ToString(clsid) + "\\InprocServer32",
                                    "ThreadingModel", model));
    EXPECT_EQ("Both", model);
    com::Ptr<com::Object> object;
    EXPECT_EQ(com::CO_E_ERRORINDLL, com::CreateInstance("X.X", object));  // no such library
    EXPECT_EQ(com::REGDB_E_CLASSNOTREG, com::CreateInstance("Y.Y", object));
    com::UnregisterServer(clsid);
    com::UnregisterProgId("X.X.1");
    EXPECT_EQ(com::REGDB_E_CLASSNOTREG, com::CreateInstance("X.X", object));
    registry::set_root("");
    std::filesystem::remove_all(pattern);
}

}  // namespace
