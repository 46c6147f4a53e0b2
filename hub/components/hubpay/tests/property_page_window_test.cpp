// HubPay's property page under a virtual display: filled from the component, applied to it, and
// a refused port shown with nothing set.
#include <gtest/gtest.h>
#include <wx/app.h>

#include "win32/message_box.h"
#include "windows/property_page_dialog.h"

namespace {

std::string Get(hubpay::CHubPayComponent& c, const char* name) {
    std::vector<com::Variant> none;
    com::Variant v;
    c.Invoke(name, com::DispatchKind::kGet, none, &v);
    std::string t;
    com::ToText(v, t);
    return t;
}

TEST(HubPayPageWindow, FillsAppliesAndShowsARefusal) {
    std::vector<std::string> boxes;
    win32::set_message_box_handler([&](const win32::MessageBoxRequest& r) {
        boxes.push_back(r.text);
        return win32::kIdOk;
    });
    auto component = com::MakeObject<hubpay::CHubPayComponent>();
    component->InitNew();
    hubpay::CHubPayPropertyPage page;
    page.SetObjects({com::Ptr<com::Object>(component)});
    {
        auto* dialog = new hubpay::PropertyPageDialog(nullptr, page);
        EXPECT_EQ("HubPay Payment", std::string(dialog->GetTitle().utf8_str()));
        EXPECT_EQ("No", std::string(dialog->List(1013)->GetStringSelection().utf8_str()));
        EXPECT_EQ("Sale & Deposit",
                  std::string(dialog->List(1012)->GetStringSelection().utf8_str()));
        dialog->Edit(1014)->SetValue("WEB");
        dialog->Edit(1003)->SetValue("127.0.0.1");
        dialog->Edit(1002)->SetValue("54321");
        dialog->List(1012)->SetStringSelection("Auth Only NO DEPOSIT");
        EXPECT_TRUE(dialog->Apply());
        EXPECT_EQ("WEB", Get(*component, "StoreName"));
        EXPECT_EQ("54321", Get(*component, "SrvrPort"));
        EXPECT_EQ("Auth Only NO DEPOSIT", Get(*component, "TransType"));

        dialog->Edit(1002)->SetValue("65536");
        dialog->Edit(1014)->SetValue("kept out");
        EXPECT_FALSE(dialog->Apply());
        ASSERT_EQ(1u, boxes.size());
        EXPECT_EQ("Please enter an integer between 1 and 65535.", boxes[0]);
        EXPECT_EQ("WEB", Get(*component, "StoreName"));
        dialog->Destroy();
        wxTheApp->ProcessPendingEvents();
    }
    win32::set_message_box_handler({});
}

}  // namespace
