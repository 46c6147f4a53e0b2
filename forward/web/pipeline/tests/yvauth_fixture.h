#pragma once
// A machine with the store "Web" served by the server stand-in, an order form and a context
// whose message manager knows the component's message names.
#include <gtest/gtest.h>

#include <memory>

#include "common/store_information.h"
#include "forward_client_folder.h"
#include "payment_ccauth.h"
#include "pipeline/pipeline.h"
#include "scripted_peer.h"

namespace yvauth_test {

struct Component : ::testing::Test {
    testing_support::ClientFolder folder;
    std::unique_ptr<fwdsim::ScriptedPeer> peer;
    com::Ptr<yvauth::CPaymentCCAuth> component = com::MakeObject<yvauth::CPaymentCCAuth>();
    com::Ptr<pipeline::Dictionary> order = pipeline::NewOrderForm();
    com::Ptr<pipeline::Dictionary> context = pipeline::NewContext();

    void SaveStore(const std::string& name, int port) {
        fwd::CStoreInformation store;
        store.SetStoreName(name);
        store.SetMerchantNumber("999999999911");
        store.SetStoreNumber("0011");
        store.SetServerAddress("127.0.0.1");
        store.SetServerPort(port);
        ASSERT_EQ(1, store.Save());
    }
    void Serve(std::string_view script) {
        fwdsim::Script s;
        ASSERT_TRUE(s.Parse(script));
        peer = std::make_unique<fwdsim::ScriptedPeer>(std::move(s));
        SaveStore("Web", peer->port());
        std::vector<com::Variant> name{com::Variant("Web")};
        component->Invoke("StoreName", com::DispatchKind::kPut, name, nullptr);
        Variant("yvr_err_badstorename", "We cannot find the store.");
        Variant("yvr_err_session_timeout", "Your session has timed out.");
    }
    void Variant(const char* name, const char* text) {
        com::Variant manager;
        context->GetValue("MessageManager", manager);
        static_cast<pipeline::MessageManager*>(manager.object())->AddMessage(name, text);
    }
    void CardOrder() {
        order->PutValue("_payment_method", "CREDITCARD");
        order->PutValue("_cc_number", "4111111111111111");
        order->PutValue("_cc_expmonth", std::int32_t{12});
        order->PutValue("_cc_expyear", std::int32_t{2028});
        order->PutValue("_total_total", "1999");
        order->PutValue("bill_to_zip", "12345");
    }
    std::int32_t Execute(com::HRESULT* hr = nullptr) {
        std::int32_t level = 0;
        const com::HRESULT r = component->Execute(order.get(), context.get(), 0, &level);
        if (hr) *hr = r;
        return level;
    }
    std::string Key(const char* key) {
        com::Variant v;
        order->GetValue(key, v);
        if (v.empty()) return "(none)";
        std::string t;
        if (com::Failed(com::ToText(v, t))) {
            auto* list = com::Query<pipeline::ISimpleList>(v.object());
            for (int i = 0; list && i < list->Count(); ++i) {
                com::Variant item;
                list->Item(i, item);
                t += (i ? "|" : "") + *item.text();
            }
        }
        return t;
    }
};

}  // namespace yvauth_test
