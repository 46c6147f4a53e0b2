// The property page's window under a virtual display: the stores listed from the registry, the
// security button following the selection, the component's properties applied on OK.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>

#include "common/store_information.h"
#include "forward_client_folder.h"
#include "windows/page_windows.h"

namespace {

TEST(PageWindow, ListsTheStoresAndAppliesOnOk) {
    testing_support::ClientFolder folder;
    for (const char* name : {"Web", "Annex"}) {
        fwd::CStoreInformation s;
        s.SetStoreName(name);
        s.SetMerchantNumber("1");
        s.SetStoreNumber("2");
        s.SetServerAddress("127.0.0.1");
        ASSERT_EQ(1, s.Save());
    }
    auto component = com::MakeObject<yvauth::CPaymentCCAuth>();
    yvauth::CPaymentCCAuthPpg page;
    page.SetObjects({com::Ptr<com::Object>(component)});
    auto* dialog = new yvauth::PaymentPageDialog(nullptr, page);
    EXPECT_EQ("Tessaro Payment Component", std::string(dialog->GetTitle().utf8_str()));
    wxChoice* stores = dialog->Stores();
    ASSERT_EQ(2u, stores->GetCount());
    EXPECT_EQ("Annex", std::string(stores->GetString(0).utf8_str()));
    EXPECT_EQ(wxNOT_FOUND, stores->GetSelection());
    EXPECT_FALSE(dialog->FindWindow(yvauth::kSecurityId)->IsEnabled());
    EXPECT_TRUE(static_cast<wxCheckBox*>(dialog->FindWindow(yvauth::kAuthorizeOnlyId))->GetValue());

    stores->SetSelection(1);
    wxCommandEvent chosen(wxEVT_CHOICE, yvauth::kStoreComboId);
    chosen.SetInt(1);
    chosen.SetEventObject(stores);
    stores->GetEventHandler()->ProcessEvent(chosen);
    EXPECT_TRUE(dialog->FindWindow(yvauth::kSecurityId)->IsEnabled());
    wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
    dialog->FindWindow(wxID_OK)->GetEventHandler()->ProcessEvent(ok);
    EXPECT_EQ("Web", component->store_name());
    EXPECT_EQ(com::S_OK, component->IsDirty());
    dialog->Destroy();
    wxTheApp->ProcessPendingEvents();

    // The security dialog hides the password and enables the login with the box.
    yvauth::CStoreSecurityDlg values{"Web", "web", "pw", false};
    auto* security = new yvauth::SecurityDialog(nullptr, values);
    auto* password = static_cast<wxTextCtrl*>(security->FindWindow(1007));
    EXPECT_TRUE(password->HasFlag(wxTE_PASSWORD));
    EXPECT_FALSE(password->IsEnabled());
    auto* automatic = static_cast<wxCheckBox*>(security->FindWindow(1009));
    automatic->SetValue(true);
    security->UpdateLogin();
    EXPECT_TRUE(password->IsEnabled());
    password->SetValue("new");
    ASSERT_TRUE(security->TransferDataFromWindow());
    EXPECT_EQ("new", values.password);
    EXPECT_TRUE(values.automatic_logon);
    security->Destroy();
    wxTheApp->ProcessPendingEvents();
}

}  // namespace
