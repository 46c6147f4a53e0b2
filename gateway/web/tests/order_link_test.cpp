#include "order_link.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "com/custom_interface.h"
#include "com/registration.h"
#include "registry/registry.h"
#include "web_common.h"

namespace {

namespace fs = std::filesystem;
using com::Variant;

class OrderLink : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "orderlink-XXXXXX").string();
        ASSERT_NE(nullptr, ::mkdtemp(pattern.data()));
        folder_ = pattern;
        ::setenv("ZOV_EVENTLOG_FILE", (folder_ / "events").c_str(), 1);
        registry::set_root((folder_ / "registry").string());
        order_ = pipeline::NewOrderForm();
    }
    void TearDown() override {
        ::unsetenv("ZOV_EVENTLOG_FILE");
        registry::set_root("");
        fs::remove_all(folder_);
    }
    // The order's items, each a dictionary of the named values (an empty text: no such field).
    void Items(const std::vector<std::vector<std::pair<std::string, Variant>>>& items) {
        auto list = com::MakeObject<pipeline::SimpleList>();
        for (const auto& fields : items) {
            auto item = com::MakeObject<pipeline::Dictionary>();
            for (const auto& [name, value] : fields) item->PutValue(name, value);
            list->Add(Variant(com::Ptr<com::Object>(item)));
        }
        order_->PutValue("Items", Variant(com::Ptr<com::Object>(list)));
    }
    std::int32_t Run(com::HRESULT expected = com::S_OK) {
        std::int32_t level = 0;
        EXPECT_EQ(link_.Execute(order_.get(), nullptr, 0, &level), expected);
        return level;
    }
    std::string Description() {
        Variant v;
        order_->GetValue("jlt_order_desc", v);
        return v.text() ? *v.text() : "(none)";
    }
    // The error records logged since the last call, as "id" or "id text".
    std::vector<std::string> Errors() {
        std::ifstream in(folder_ / "events");
        std::vector<std::string> errors;
        for (std::string line; std::getline(in, line);)
            if (line[0] == 'E')
                errors.push_back(std::to_string(std::stoul(line.substr(2, 10), nullptr, 16)));
        in.close();
        fs::remove(folder_ / "events");
        return errors;
    }

    fs::path folder_;
    com::Ptr<pipeline::Dictionary> order_;
    orderlink::COrderLink link_;
};

TEST_F(OrderLink, StoresTheItemTableInBase64) {
    order_->PutValue("jlt_order_attribs", Variant(std::string("sku,qty")));
    Items({{{"sku", Variant(std::string("S1"))}, {"qty", Variant(std::int32_t{2})}},
           {{"sku", Variant(std::string("S2"))}, {"qty", Variant(std::string("5"))}}});
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(Description(), "UzEJMgkNClMyCTUJDQo=");
    EXPECT_EQ(jltweb::DecodeBase64(Description()), "S1\t2\t\r\nS2\t5\t\r\n");
    EXPECT_EQ(Errors(), std::vector<std::string>{});

    // A field an item lacks gives nothing, not even its TAB.
    Items({{{"sku", Variant(std::string("S1"))}, {"qty", Variant(std::int32_t{2})}},
           {{"sku", Variant(std::string("S2"))}}});
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(jltweb::DecodeBase64(Description()), "S1\t2\t\r\nS2\t\r\n");
    EXPECT_EQ(Errors(), std::vector<std::string>{"43"});
}

TEST_F(OrderLink, AnOrderItCannotDescribeIsAFailureAtLevelThree) {
    // Each value is cut to 260 characters: many items pass the buffer, one long value does not.
    const std::vector<std::vector<std::pair<std::string, Variant>>> many(
        orderlink::kTableBuffer / 250 + 1, {{"sku", Variant(std::string(250, 'w'))}});
    const auto attribs = [&] {
        order_->PutValue("jlt_order_attribs", Variant(std::string("sku")));
    };
    struct Case {
        const char* what;
        std::function<void()> set;
        const char* error;
    } cases[] = {
        {"no field list",
         [&] {
             Items({{{"sku", Variant(std::string("S1"))}}});
         },
         "94"},
        {"no items", attribs, "41"},
        {"an item that is no dictionary",
         [&] {
             attribs();
             auto list = com::MakeObject<pipeline::SimpleList>();
             list->Add(Variant(std::string("S1")));
             order_->PutValue("Items", Variant(com::Ptr<com::Object>(list)));
         },
         "40"},
        {"an empty list",
         [&] {
             attribs();
             Items({});
         },
         "17"},
        {"past the buffer",
         [&] {
             attribs();
             Items(many);
         },
         "17"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        order_ = pipeline::NewOrderForm();
        c.set();
        std::int32_t level = 0;
        EXPECT_TRUE(com::Failed(link_.Execute(order_.get(), nullptr, 0, &level)));
        EXPECT_EQ(level, 3);
        EXPECT_EQ(Description(), "(none)");
        EXPECT_EQ(Errors(), std::vector<std::string>{c.error});
    }
    order_ = pipeline::NewOrderForm();
    attribs();
    Items({{{"sku", Variant(std::string(1000, 'w'))}}});
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(jltweb::DecodeBase64(Description()), std::string(260, 'w') + "\t\r\n");
    EXPECT_EQ(link_.Execute(nullptr, nullptr, 0, nullptr), com::E_INVALIDARG);
    EXPECT_EQ(Errors(), std::vector<std::string>{"82"});
}

TEST_F(OrderLink, RegistersAndRunsInThePipelineByProgId) {
    ASSERT_TRUE(com::RegisterServerDll(ZOV_ORDERLINK).Succeeded());
    const std::string key = "CLSID\\" + com::ToString(orderlink::CLSID_OrderLink);
    std::string value;
    EXPECT_TRUE(com::ReadClassValue(key + "\\AuxUserType\\2", "", value));
    EXPECT_EQ(value, "OPP OrderLink");
    EXPECT_TRUE(com::ReadClassValue(key + "\\InProcServer32", "ThreadingModel", value));
    EXPECT_EQ(value, "both");
    for (const com::Guid& category : {orderlink::CATID_PipelineA, orderlink::CATID_PipelineB}) {
        std::vector<com::Guid> classes;
        com::ClassesImplementing(category, classes);
        EXPECT_EQ(classes, std::vector<com::Guid>{orderlink::CLSID_OrderLink});
    }
    com::Ptr<com::Object> page;
    ASSERT_EQ(com::CreateInstance("OPP.OrderLinkPpg.1", page), com::S_OK);
    EXPECT_NE(com::Query<com::IPropertyPage>(page), nullptr);

    com::Ptr<com::Object> component;
    ASSERT_EQ(com::CreateInstance("OPP.OrderLink.1", component), com::S_OK);
    std::vector<com::Guid> pages;
    ASSERT_NE(com::Query<com::ISpecifyPropertyPages>(component), nullptr);
    com::Query<com::ISpecifyPropertyPages>(component)->GetPages(pages);
    EXPECT_EQ(pages, std::vector<com::Guid>{orderlink::CLSID_OrderLinkPpg});
    com::Guid clsid;
    com::Query<com::IPersistStreamInit>(component)->GetClassID(clsid);
    EXPECT_EQ(clsid, orderlink::CLSID_OrderLink);
    component.reset();
    page.reset();

    order_->PutValue("jlt_order_attribs", Variant(std::string("sku")));
    Items({{{"sku", Variant(std::string("S1"))}}});
    std::int32_t level = 0;
    EXPECT_EQ(pipeline::RunPipeline({"OPP.OrderLink.1"}, order_.get(), nullptr, level), com::S_OK);
    EXPECT_EQ(level, 1);
    EXPECT_EQ(jltweb::DecodeBase64(Description()), "S1\t\r\n");

    EXPECT_TRUE(com::UnregisterServerDll(ZOV_ORDERLINK).Succeeded());
    EXPECT_EQ(com::CreateInstance("OPP.OrderLink.1", component), com::REGDB_E_CLASSNOTREG);
}

}  // namespace
