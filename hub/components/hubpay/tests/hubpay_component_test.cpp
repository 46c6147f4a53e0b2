// The pipeline component as a store's pipeline runs it against a hub on a loopback port: the
// record each order sends, what the order form gets back, its stream and its page's checks.
#include "hubpay_component.h"

#include <gtest/gtest.h>

#include <map>

#include "fake_hub.h"

namespace hubpay::testing {
namespace {

using Order = std::map<std::string, com::Variant>;

struct Outcome {
    com::HRESULT result = 0;
    std::int32_t level = 0;
    std::string code;  // "_payment_auth_code", "(none)" when not written
    std::vector<std::string> sent;
};

Outcome Execute(const Order& order, const std::map<std::string, com::Variant>& properties,
                std::optional<std::string> answer = "KifaRT002011\tAUTH=654321\tSTAT=1\x1E",
                bool hubUp = true) {
    auto hub = std::make_unique<FakeHub>();
    hub->Answer({answer});
    const std::uint16_t port = hub->Port();
    if (!hubUp) hub.reset();
    auto component = com::MakeObject<CHubPayComponent>();
    component->InitNew();
    std::vector<com::Variant> args{com::Variant(std::int32_t(port))};
    component->Invoke("SrvrPort", com::DispatchKind::kPut, args, nullptr);
    args = {com::Variant(std::string("127.0.0.1"))};
    component->Invoke("SrvrIPName", com::DispatchKind::kPut, args, nullptr);
    for (const auto& [name, value] : properties) {
        args = {value};
        component->Invoke(name, com::DispatchKind::kPut, args, nullptr);
    }
    auto form = pipeline::NewOrderForm();
    for (const auto& [key, value] : order) form->PutValue(key, value);
    Outcome run;
    run.result = component->Execute(form.get(), nullptr, 0, &run.level);
    com::Variant code;
    form->GetValue("_payment_auth_code", code);
    run.code = code.empty() ? "(none)" : std::string();
    if (!code.empty()) com::ToText(code, run.code);
    if (hub) run.sent = hub->Received();
    return run;
}

Order Card(std::int32_t total = 2500) {
    return {{"_cc_number", com::Variant(std::string("5500000000000004"))},
            {"_cc_expmonth", com::Variant(std::string("3"))},
            {"_cc_expyear", com::Variant(std::string("2001"))},
            {"_total_total", com::Variant(total)},
            {"_tax_total", com::Variant(std::int32_t(125))},
            {"_shipping_total", com::Variant(std::int32_t(0))},
            {"order_id", com::Variant(std::string("O-7"))},
            {"bill_to_street", com::Variant(std::string("1 Main"))},
            {"bill_to_zip", com::Variant(std::string("02110"))}};
}

TEST(HubPayComponent, AnOrderIsSentAsOneRecordAndItsCodeWrittenBack) {
    const Outcome run = Execute(Card(), {{"StoreName", com::Variant(std::string("WEB"))}});
    EXPECT_EQ(run.result, com::S_OK);
    EXPECT_EQ(run.level, 1);
    EXPECT_EQ(run.code, "654321");
    ASSERT_EQ(run.sent.size(), 1u);
    EXPECT_EQ(
        run.sent[0],
        "KifaIT002011\tTYPE=NA\tPANN=5500000000000004\tEXPD=0301\tAMNT=25.00\tINVN=O-7\tTAXA=1.25"
        "\tTIPA=0.00\tMRCH=WEB\x1E");
}

TEST(HubPayComponent, SettingsAndOrderValuesShapeTheRecord) {
    struct Case {
        std::map<std::string, com::Variant> properties;
        Order changes;
        std::vector<std::string> has, lacks;
    } const cases[] = {
        {{{"TransType", com::Variant(std::string("Sale & Desposit"))}}, {}, {"\tTYPE=NA\t"}, {}},
        {{{"TransType", com::Variant(std::string("Sale & Deposit"))}}, {}, {"\tTYPE=NA\t"}, {}},
        {{{"TransType", com::Variant(std::string("Auth Only NO DEPOSIT"))}},
         {},
         {"\tTYPE=AO\t"},
         {}},
        {{},
         {{"_cc_expmonth", com::Variant(std::string("12"))},
          {"_cc_expyear", com::Variant(std::string("00"))}},
         {"\tEXPD=1200\t"},
         {}},
        {{{"AddrVerify", com::Variant(std::string("Yes"))}},
         {},
         {"\tAVSA=1 Main\t", "\tAVSZ=02110\t"},
         {}},
        {{{"AddrVerify", com::Variant(std::string("yes"))}}, {}, {}, {"AVSA", "AVSZ"}},
        {{},
         {{"_total_total", com::Variant(std::int32_t(1999))},
          {"_shipping_total", com::Variant(std::int32_t(500))}},
         {"\tAMNT=19.99\t", "\tTIPA=5.00\x1E"},
         {}},
    };
    for (const Case& c : cases) {
        Order order = Card();
        for (const auto& [key, value] : c.changes) order[key] = value;
        const Outcome run = Execute(order, c.properties);
        ASSERT_EQ(run.sent.size(), 1u);
        for (const std::string& part : c.has)
            EXPECT_NE(run.sent[0].find(part), std::string::npos) << run.sent[0];
        for (const std::string& part : c.lacks)
            EXPECT_EQ(run.sent[0].find(part), std::string::npos) << run.sent[0];
    }
}

TEST(HubPayComponent, OrdersTheHubDoesNotAuthorizeAreDenied) {
    struct Case {
        const char* what;
        Order order;
        std::optional<std::string> answer;
        bool hubUp;
        std::string code;
        std::size_t sent;
    } const cases[] = {
        {"unreachable hub", Card(), "", false, "denied", 0},
        {"no reply", Card(), std::nullopt, true, "denied", 1},
        {"reply without AUTH", Card(), "KifaRT002011\tSTAT=4\tRSPT=DECLINED\x1E", true, "denied",
         1},
        {"total 0", Card(0), "", true, "(none)", 0},
        {"no card",
         [] {
             Order o = Card();
             o.erase("_cc_number");
             return o;
         }(),
         "", true, "(none)", 0},
        {"street with a TAB",
         [] {
             Order o = Card();
             o["bill_to_street"] = com::Variant(std::string("1\tMain"));
             return o;
         }(),
         "", true, "denied", 0},
    };
    for (const Case& c : cases) {
        const Outcome run =
            Execute(c.order, {{"AddrVerify", com::Variant(std::string("Yes"))}}, c.answer, c.hubUp);
        EXPECT_EQ(run.result, com::S_FALSE) << c.what;
        EXPECT_EQ(run.level, 3) << c.what;
        EXPECT_EQ(run.code, c.code) << c.what;
        EXPECT_EQ(run.sent.size(), c.sent) << c.what;
    }
}

TEST(HubPayComponent, StreamHoldsTheFiveFieldsIn382Bytes) {
    auto component = com::MakeObject<CHubPayComponent>();
    std::uint64_t size = 0;
    EXPECT_EQ(component->GetSizeMax(&size), com::S_OK);
    EXPECT_EQ(size, kStreamSize);
    EXPECT_EQ(component->GetSizeMax(nullptr), com::E_INVALIDARG);
    component->InitNew();
    EXPECT_EQ(component->IsDirty(), com::S_FALSE);
    const auto get = [&](const char* name) {
        std::vector<com::Variant> none;
        com::Variant v;
        component->Invoke(name, com::DispatchKind::kGet, none, &v);
        std::string text;
        com::ToText(v, text);
        return text;
    };
    EXPECT_EQ(get("SrvrPort"), "0");
    EXPECT_EQ(get("TransType"), "Sale & Deposit");
    EXPECT_EQ(get("AddrVerify"), "No");
    std::vector<com::Variant> args{com::Variant(std::string(18, 'S'))};
    component->Invoke("StoreName", com::DispatchKind::kPut, args, nullptr);
    args = {com::Variant(std::int32_t(54321))};
    component->Invoke("srvrport", com::DispatchKind::kPut, args, nullptr);
    EXPECT_EQ(component->IsDirty(), com::S_OK);
    auto stream = com::MakeObject<com::MemoryStream>();
    ASSERT_EQ(component->Save(stream.get(), true), com::S_OK);
    EXPECT_EQ(component->IsDirty(), com::S_FALSE);
    ASSERT_EQ(stream->bytes().size(), kStreamSize);
    EXPECT_EQ(stream->bytes().substr(18, 15), "Sale & Deposit" + std::string(1, '\0'));
    EXPECT_EQ(stream->bytes().substr(123, 4), std::string("\x31\xD4\0\0", 4));

    auto loaded = com::MakeObject<CHubPayComponent>();
    stream->Rewind();
    ASSERT_EQ(loaded->Load(stream.get()), com::S_OK);
    std::vector<com::Variant> none;
    com::Variant name, port;
    loaded->Invoke("StoreName", com::DispatchKind::kGet, none, &name);
    loaded->Invoke("SrvrPort", com::DispatchKind::kGet, none, &port);
    std::string text;
    com::ToText(name, text);
    EXPECT_EQ(text, std::string(18, 'S'));
    com::ToText(port, text);
    EXPECT_EQ(text, "54321");
    auto shortStream = com::MakeObject<com::MemoryStream>(std::string(381, '\0'));
    EXPECT_NE(loaded->Load(shortStream.get()), com::S_OK);
    std::vector<com::Guid> pages;
    EXPECT_EQ(component->GetPages(pages), com::S_OK);
    EXPECT_EQ(pages, std::vector<com::Guid>{CLSID_HubPayPpg});
}

TEST(HubPayComponent, ThePageRefusesPortsAndTextsOutOfRange) {
    const CHubPayPropertyPage::Boxes good{"WEB", "Sale & Desposit", "No", "127.0.0.1", "54321"};
    EXPECT_EQ(CHubPayPropertyPage::Check(good), "");
    for (const char* port : {"0", "65536", "", "12a", "-1"}) {
        CHubPayPropertyPage::Boxes boxes = good;
        boxes.port = port;
        EXPECT_NE(CHubPayPropertyPage::Check(boxes), "") << port;
    }
    CHubPayPropertyPage::Boxes longName = good;
    longName.storeName = std::string(19, 'x');
    EXPECT_EQ(CHubPayPropertyPage::Check(longName), "Enter no more than 18 characters.");

    auto component = com::MakeObject<CHubPayComponent>();
    component->InitNew();
    CHubPayPropertyPage page;
    page.SetObjects({component});
    EXPECT_EQ(page.Fill().transType, "Sale & Deposit");
    EXPECT_EQ(page.Apply(good), "");
    EXPECT_EQ(page.Fill().port, "54321");
    EXPECT_EQ(page.Fill().storeName, "WEB");
    EXPECT_NE(page.Apply(longName), "");
    EXPECT_EQ(page.Fill().storeName, "WEB") << "a refused page changes nothing";
}

}  // namespace
}  // namespace hubpay::testing
