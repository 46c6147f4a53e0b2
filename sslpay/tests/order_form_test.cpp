#include "order_form.h"

#include <gtest/gtest.h>

namespace sslpay {
namespace {

TEST(CMSCSOrderForm, ConvertsValuesAndAddsErrors) {
    auto order = pipeline::NewOrderForm();
    auto context = pipeline::NewContext();
    order->PutValue("n", com::Variant(std::int32_t{42}));
    order->PutValue("t", com::Variant("17"));
    CMSCSOrderForm form(order.get(), context.get());
    std::string text;
    std::int32_t n = 0;
    EXPECT_EQ(com::S_OK, form.ReadText("n", text));
    EXPECT_EQ("42", text);
    EXPECT_EQ(com::S_OK, form.ReadInt("t", n));
    EXPECT_EQ(17, n);
    EXPECT_EQ(com::S_OK, form.ReadText("missing", text));
    EXPECT_EQ("", text);
    EXPECT_TRUE(com::Failed(form.ReadInt("missing", n)));

    EXPECT_EQ(com::S_OK, form.AddError("pur_badpayment", true));
    EXPECT_EQ(com::S_OK, form.AddError("line one\nline two", false));
    EXPECT_TRUE(com::Failed(form.AddError("no_such_message", true)));
    com::Variant v;
    order->GetValue("_Purchase_Errors", v);
    auto* list = com::Query<pipeline::ISimpleList>(v.object());
    ASSERT_EQ(2, list->Count());
    list->Item(1, v);
    EXPECT_EQ("line one\nline two", *v.text());

    // A context without a message manager adds nothing.
    auto bare = com::MakeObject<pipeline::Dictionary>();
    CMSCSOrderForm withoutManager(order.get(), bare.get());
    EXPECT_EQ(com::E_UNEXPECTED, withoutManager.AddError("pur_badpayment", true));
    EXPECT_EQ(2, list->Count());
    // Without a context nothing is read at all.
    CMSCSOrderForm withoutContext(order.get(), nullptr);
    EXPECT_EQ(com::E_FAIL, withoutContext.ReadText("t", text));
}

}  // namespace
}  // namespace sslpay
