// The page and its dialogs under a virtual display: filled from the model, a listed currency
// chosen, a security dialog refused until its passwords are confirmed.
#include "windows/page_window.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>

#include "win32/message_box.h"

namespace sslpay {
namespace {

TEST(PageWindow, ShowsTheSettingsAndTheDialogsStoreTheirChanges) {
    std::vector<std::string> shown;
    win32::set_message_box_handler([&](const win32::MessageBoxRequest& r) {
        shown.push_back(r.text);
        return win32::kIdOk;
    });
    SSLCreditPaymentPage page;
    page.zrid = "M1", page.hostLocation = "https://h/cgi-bin/", page.applyWhen = 2;
    page.currencyCode = "jpy", page.currencyDigits = 2, page.serverPassword = "stored";
    page.loaded = true;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "page");
    auto* window = new PageWindow(frame, page, kPlainBuild);
    EXPECT_EQ("M1", std::string(window->Edit(kZridEdit)->GetValue().utf8_str()));
    EXPECT_EQ(2, window->ApplyWhenList()->GetSelection());
    window->Edit(kMethodEdit)->SetValue("Card");
    EXPECT_TRUE(page.changed);
    window->Store();
    EXPECT_EQ("Card", page.method);
    page.changed = false;
    {
        CurrencyWindow currency(frame, page);
        EXPECT_EQ(0, currency.CurrencyList()->GetSelection());
        EXPECT_TRUE(currency.CodeCombo()->IsEnabled());
        EXPECT_EQ(2, currency.DigitsList()->GetSelection());
        currency.CurrencyList()->SetSelection(4);
        wxCommandEvent choose(wxEVT_CHOICE, 3203);
        choose.SetInt(4);
        currency.CurrencyList()->GetEventHandler()->ProcessEvent(choose);
        EXPECT_FALSE(currency.DigitsList()->IsEnabled());
        currency.Ok();
    }
    EXPECT_EQ("itl", page.currencyCode);
    EXPECT_EQ(0, page.currencyDigits);
    EXPECT_TRUE(page.changed);
    {
        SecurityWindow security(frame, page);
        EXPECT_FALSE(security.Ok());
        security.Edit(217)->SetValue("stored");
        EXPECT_TRUE(security.Ok());
    }
    EXPECT_EQ(std::vector<std::string>{"The server password and confirmation do not match.  "
                                       "Please try again."},
              shown);
    frame->Destroy();
    wxTheApp->ProcessPendingEvents();
    win32::set_message_box_handler({});
}

}  // namespace
}  // namespace sslpay
