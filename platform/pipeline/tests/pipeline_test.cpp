#include "pipeline/pipeline.h"

#include <gtest/gtest.h>

namespace {

using pipeline::Variant;

TEST(OrderForm, DictionaryReadsAndConversions) {
    auto order = pipeline::NewOrderForm();
    order->PutValue("_cc_expyear", Variant(std::int32_t{2028}));
    order->PutValue("_cc_expmonth", Variant("MAR"));
    pipeline::IDictionary* d = nullptr;
    ASSERT_EQ(com::S_OK, pipeline::QueryDictionary(order.get(), &d));
    EXPECT_EQ(com::E_INVALIDARG, pipeline::QueryDictionary(nullptr, &d));
    std::string text;
    std::int32_t n = 0;
    EXPECT_EQ(com::S_OK, pipeline::GetDictionaryString(d, "_CC_EXPYEAR", text));
    EXPECT_EQ("2028", text);
    EXPECT_EQ(com::S_OK, pipeline::GetDictionaryInteger(d, "_cc_expyear", n));
    EXPECT_EQ(2028, n);
    EXPECT_TRUE(com::Failed(pipeline::GetDictionaryInteger(d, "_cc_expmonth", n)));
    EXPECT_TRUE(com::Failed(pipeline::GetDictionaryString(d, "missing", text)));
    Variant v;
    EXPECT_EQ(com::S_OK, pipeline::GetDictionaryValue(d, "missing", v));
    EXPECT_TRUE(v.empty());
    order->FailKey("_cc_number");
    EXPECT_EQ(com::E_FAIL, pipeline::GetDictionaryValue(d, "_cc_number", v));
    pipeline::ISimpleList* list = nullptr;
    EXPECT_EQ(com::E_UNEXPECTED, pipeline::GetDictionaryList(d, "_cc_expmonth", &list));
    EXPECT_EQ(com::S_OK, pipeline::GetDictionaryList(d, "_Purchase_Errors", &list));
}

TEST(OrderForm, AddOrderErrorAppendsTheManagersText) {
    auto order = pipeline::NewOrderForm();
    auto context = pipeline::NewContext();
    ASSERT_EQ(com::S_OK, pipeline::AddOrderError(order.get(), "_Purchase_Errors", context.get(),
                                                 "pur_badpayment"));
    pipeline::ISimpleList* list = nullptr;
    pipeline::IDictionary* d = com::Query<pipeline::IDictionary>(order);
    ASSERT_EQ(com::S_OK, pipeline::GetDictionaryList(d, "_Purchase_Errors", &list));
    ASSERT_EQ(1, list->Count());
    Variant item;
    list->Item(0, item);
    EXPECT_EQ("Unable to authorize payment.", *item.text());
    EXPECT_EQ(com::E_INVALIDARG,
              pipeline::AddOrderError(order.get(), "_Purchase_Errors", nullptr, "pur_badpayment"));
    EXPECT_EQ(com::E_INVALIDARG,
              pipeline::AddOrderError(order.get(), "_Purchase_Errors", context.get(), "no_such"));
    auto bare = com::MakeObject<pipeline::Dictionary>();
    EXPECT_EQ(com::E_UNEXPECTED, pipeline::AddOrderError(order.get(), "_Purchase_Errors",
                                                         bare.get(), "pur_badpayment"));
    EXPECT_EQ(1, list->Count());
    std::string text;
    Variant manager;
    com::Query<pipeline::IDictionary>(context)->GetValue("MessageManager", manager);
    EXPECT_EQ(com::S_OK, pipeline::GetManagerMessage(manager.object(), "pur_badpayment", text));
    EXPECT_EQ(com::E_NOINTERFACE, pipeline::GetManagerMessage(order.get(), "pur_badpayment", text));
}

}  // namespace
