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

TEST(Registration, ComponentFileNamesAreTheLibrariesBuiltBesideThem) {
    const std::pair<const char*, const char*> cases[] = {
        {"/opt/mtil/cgi-bin/wsetupal.dll", "/opt/mtil/cgi-bin/libwsetupal.so"},
        {"STOREKEEP.DLL", "libSTOREKEEP.so"},
        {"/x/libx.so", "/x/libx.so"},
        {"/x/prog.exe", "/x/prog.exe"},
        {".dll", "lib.so"}};
    for (const auto& [name, file] : cases) EXPECT_EQ(com::ModuleFileName(name), file) << name;
    const com::SelfRegistration missing = com::RegisterServerDll("/nowhere/x.dll");
    EXPECT_FALSE(missing.loaded);
    EXPECT_FALSE(missing.Succeeded());
    EXPECT_NE(missing.error.find("libx.so"), std::string::npos) << missing.error;
}

}  // namespace

namespace growth {

TEST(Dates, CalendarFieldsOfTheDayCount) {
    struct Case {
        double days;
        com::DateParts parts;
    };
    const Case cases[] = {
        {0.0, {1899, 12, 30, 0, 0, 0}},
        {36530.0, {2000, 1, 5, 0, 0, 0}},
        {36525.0, {1999, 12, 31, 0, 0, 0}},
        {36530.75, {2000, 1, 5, 18, 0, 0}},
        // Before the epoch the fraction still counts forward from that day's midnight.
        {-1.25, {1899, 12, 29, 6, 0, 0}},
        {0.5 + 1.0 / 86400, {1899, 12, 30, 12, 0, 1}},
        {60.0, {1900, 2, 28, 0, 0, 0}},
        {61.0, {1900, 3, 1, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        com::DateParts p;
        ASSERT_TRUE(com::DateToParts({c.days}, p)) << c.days;
        EXPECT_EQ(std::tie(c.parts.year, c.parts.month, c.parts.day, c.parts.hour,
                           c.parts.minute, c.parts.second),
                  std::tie(p.year, p.month, p.day, p.hour, p.minute, p.second))
            << c.days;
        com::Date back;
        ASSERT_TRUE(com::DateFromParts(p, back));
        EXPECT_NEAR(c.days, back.days, 1e-9) << c.days;
    }
    com::Date d;
    for (const com::DateParts bad : {com::DateParts{2001, 2, 29}, com::DateParts{2000, 13, 1},
                                     com::DateParts{2000, 4, 31}, com::DateParts{99, 1, 1},
                                     com::DateParts{2000, 1, 1, 24}})
        EXPECT_FALSE(com::DateFromParts(bad, d)) << bad.year << "-" << bad.month;
    com::DateParts p;
    EXPECT_FALSE(com::DateToParts({1e9}, p));
}

TEST(Currency, ExactFromTextsAndRoundedFromNumbers) {
    struct Case {
        com::Variant v;
        com::HRESULT hr;
        std::int64_t value;
    };
    const Case cases[] = {
        {"12.345", com::S_OK, 123450},   {"-12.345", com::S_OK, -123450},
        {"19.99", com::S_OK, 199900},    {"0.00001", com::S_OK, 0},
        {" 7 ", com::S_OK, 70000},       {"1.2.3", com::DISP_E_TYPEMISMATCH, 0},
        {"", com::DISP_E_TYPEMISMATCH, 0}, {19.99, com::S_OK, 199900},
        {std::int32_t{-3}, com::S_OK, -30000},
        {"99999999999999999999", com::DISP_E_TYPEMISMATCH, 0},
    };
    for (const Case& c : cases) {
        com::Currency out{-1};
        EXPECT_EQ(c.hr, com::ToCurrency(c.v, out));
        if (c.hr == com::S_OK) {
            EXPECT_EQ(c.value, out.value);
        }
    }
    std::string text;
    ASSERT_EQ(com::S_OK, com::ToText(com::Currency{-123450}, text));
    EXPECT_EQ("-12.345", text);
    ASSERT_EQ(com::S_OK, com::ToText(com::Currency{INT64_MIN}, text));
    EXPECT_EQ("-922337203685477.5808", text);
    double d = 0;
    ASSERT_EQ(com::S_OK, com::ToDouble(com::Date{36530.5}, d));
    EXPECT_EQ(36530.5, d);
    com::Date date;
    EXPECT_EQ(com::DISP_E_TYPEMISMATCH, com::ToDate(com::Variant("36530"), date));
}

TEST(Windows1252, AsciiUnchangedAndMissingCharactersQuestioned) {
    EXPECT_EQ("Web 0011 ~", com::ToWindows1252("Web 0011 ~"));
    EXPECT_EQ("caf\xE9 \x80 \x99", com::ToWindows1252("caf\xC3\xA9 \xE2\x82\xAC \xE2\x84\xA2"));
    // A character outside the code page, also one of a surrogate pair, is one "?".
    EXPECT_EQ("a?b?c", com::ToWindows1252("a\xE4\xB8\xAD" "b\xF0\x9F\x98\x80" "c"));
    EXPECT_EQ("caf\xC3\xA9 \xE2\x82\xAC ?", com::FromWindows1252("caf\xE9 \x80 \x81"));
}

class Table : public com::Object, public com::TableDispatch {
  public:
    void* QueryInterface(const com::Guid& iid) override {
        if (iid == com::IDispatch::kIid) return static_cast<com::IDispatch*>(this);
        return Object::QueryInterface(iid);
    }
    com::HRESULT InvokeById(std::int32_t id, com::DispatchKind kind, std::vector<com::Variant>& args,
                            com::Variant* result) override {
        if (id != 7) return com::DISP_E_MEMBERNOTFOUND;
        if (kind == com::DispatchKind::kPut) value = args.at(0);
        if (kind == com::DispatchKind::kGet && result) *result = value;
        return com::S_OK;
    }
    com::Variant value;

  protected:
    std::span<const com::DispatchMember> Members() const override {
        static constexpr com::DispatchMember kMembers[] = {{7, "StoreName"}};
        return kMembers;
    }
};

TEST(TableDispatch, NamesLeadToIdsAndPagesBindToThem) {
    auto object = com::MakeObject<Table>();
    std::int32_t id = 0;
    EXPECT_EQ(com::S_OK, object->GetIdOfName("STORENAME", id));
    EXPECT_EQ(7, id);
    EXPECT_EQ(com::DISP_E_UNKNOWNNAME, object->GetIdOfName("Store", id));
    std::vector<com::Variant> none;
    EXPECT_EQ(com::DISP_E_MEMBERNOTFOUND,
              object->Invoke("Nope", com::DispatchKind::kGet, none, nullptr));

    object->value = com::Variant("Web");
    com::PropertyBinding page({"StoreName"});
    const std::vector<com::Ptr<com::Object>> objects{com::Ptr<com::Object>(object)};
    ASSERT_EQ(com::S_OK, page.Read(objects));
    ASSERT_NE(nullptr, page.Find("StoreName")->text());
    EXPECT_EQ("Web", *page.Find("StoreName")->text());
    *page.Find("StoreName") = com::Variant("Shop");
    ASSERT_EQ(com::S_OK, page.Apply(objects));
    EXPECT_EQ("Shop", *object->value.text());
    com::PropertyBinding wrong({"Other"});
    EXPECT_EQ(com::DISP_E_MEMBERNOTFOUND, wrong.Apply(objects));
}

struct TestModule {};

TEST(ModuleUsage, ObjectsAndLocksKeepTheModule) {
    using Usage = com::ModuleUsage<TestModule>;
    EXPECT_TRUE(Usage::CanUnload());
    {
        Usage one;
        EXPECT_FALSE(Usage::CanUnload());
    }
    auto factory = com::MakeObject<com::ClassFactory<Table, TestModule>>();
    EXPECT_FALSE(Usage::CanUnload());  // the factory itself is one of the module's objects
    void* out = nullptr;
    ASSERT_EQ(com::S_OK, com::HandOutFactory(factory, com::IClassFactory::kIid, &out));
    auto* raw = factory.get();
    com::Query<com::IClassFactory>(static_cast<com::Object*>(out))->LockServer(true);
    factory.reset();
    raw->Release();
    EXPECT_EQ(1, Usage::Locks());
    EXPECT_FALSE(Usage::CanUnload());
    Usage::Lock(false);
    EXPECT_TRUE(Usage::CanUnload());
}

}  // namespace growth
