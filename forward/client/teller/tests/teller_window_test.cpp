// YVCLIENT as a clerk works it under a virtual display, against the server on loopback in test
// mode through the client library: an Active Purchase keyed and sent, its answer shown; closing
// remembers the store.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/combobox.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <filesystem>
#include <fstream>

#include "common/store_information.h"
#include "forward_server/server_child.h"
#include "registry/registry.h"
#include "teller_windows/teller_frame.h"
#include "ui/window_picture.h"
#include "win32/message_box.h"
#include "win32/string_table.h"

namespace {

using namespace teller;

template <class Done>
bool RunUntil(Done done) {
    for (int i = 0; i < 3000 && !done(); ++i) wxTheApp->Yield(true);
    return done();
}

bool Click(wxWindow* button) {
    wxUIActionSimulator sim;
    bool clicked = false;
    const auto seen = [&](wxMouseEvent& e) {
        clicked = true;
        e.Skip();
    };
    const auto pressed = [&](wxCommandEvent& e) {
        clicked = true;
        e.Skip();
    };
    button->Bind(wxEVT_LEFT_DOWN, seen);
    button->Bind(wxEVT_BUTTON, pressed);
    const wxRect r = button->GetScreenRect();
    for (int attempt = 0; attempt < 50 && !clicked; ++attempt) {
        sim.MouseMove(r.GetLeft() + r.GetWidth() / 2 + attempt % 2, r.GetTop() + r.GetHeight() / 2);
        sim.MouseClick();
        for (int i = 0; i < 200 && !clicked; ++i) wxTheApp->Yield(true);
    }
    button->Unbind(wxEVT_LEFT_DOWN, seen);
    button->Unbind(wxEVT_BUTTON, pressed);
    for (int i = 0; i < 20; ++i) wxTheApp->Yield(true);  // the click's own events
    return clicked;
}

bool TypeInto(wxWindow* window, const std::string& keys, const std::string& shown) {
    auto* edit = dynamic_cast<wxTextCtrl*>(window);
    if (!edit) return false;
    edit->SetFocus();
    if (!RunUntil([&] { return wxWindow::FindFocus() == edit; })) return false;
    wxUIActionSimulator sim;
    sim.Text(keys.c_str());
    const bool typed = RunUntil([&] { return std::string(edit->GetValue().utf8_str()) == shown; });
    EXPECT_TRUE(typed) << std::string(edit->GetValue().utf8_str());
    return typed;
}

std::string Text(wxWindow* w) { return std::string(static_cast<wxTextCtrl*>(w)->GetValue().utf8_str()); }

TEST(TellerWindow, AnActivePurchaseKeyedAndSentShowsTheServersAnswer) {
    forward_server::ServerChild server{TESSARO_PROGRAM};
    ::setenv("ZOV_WINDOWS_DIR", server.Folder().c_str(), 1);
    std::ofstream(server.Folder() + "/ppaddr.ini") << "[TransactionTypes]\r\nActive Purchase=1\r\nReturn=1\r\n[Options]\r\nAutomatic Resize Window=1\r\n";
    fwd::CStoreInformation store;
    store.SetStoreName("Demonstration Store");
    store.SetMerchantNumber("999999999911");
    store.SetStoreNumber("0011");
    store.SetServerAddress("127.0.0.1");
    store.SetServerPort(server.Port());
    ASSERT_EQ(store.Save(), 1);
    ASSERT_TRUE(server.Start("Tessaro Server: Processing Transactions")) << server.Output();

    std::vector<std::string> boxes;
    win32::set_message_box_handler([&](const win32::MessageBoxRequest& r) {
        boxes.push_back(r.text);
        return win32::default_button_answer(r.style);
    });
    win32::register_string_table(kTellerModule, {{kLogoutTextId, "Logout in progress..."}});
    // No dialog is expected: one that opens fails the test and is cancelled.
    std::vector<std::string> dialogs;
    auto refuse = [&](wxIdleEvent& event) {
        event.Skip();
        for (wxWindow* top : wxTopLevelWindows)
            if (auto* d = dynamic_cast<wxDialog*>(top); d && d->IsModal()) {
                dialogs.push_back(std::string(d->GetTitle().utf8_str()));
                d->EndModal(wxID_CANCEL);
                return;
            }
        event.RequestMore();
    };
    wxTheApp->Bind(wxEVT_IDLE, refuse);
    auto* frame = new TellerFrame(LibraryExports());
    frame->Move(0, 0);
    frame->Show();
    ASSERT_TRUE(RunUntil([&] { return frame->IsShownOnScreen(); }));
    CYvclientView& view = frame->View();

    wxWindow* active = frame->BarButtonWindow(TxType::ActivePurchase);
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(frame->BarButtonWindow(TxType::OfflinePurchase), nullptr);
    ASSERT_TRUE(Click(active));
    ASSERT_TRUE(RunUntil([&] { return view.OpenedType() == TxType::ActivePurchase; }));
    EXPECT_EQ(std::string(frame->GetTitle().utf8_str()), "Tessaro Client - Active Purchase");

    // The store is picked from the list.
    auto* merchant = static_cast<wxComboBox*>(frame->ValueControl(In::MerchantName));
    ASSERT_NE(merchant->FindString("Demonstration Store"), wxNOT_FOUND);
    merchant->SetSelection(merchant->FindString("Demonstration Store"));
    wxCommandEvent picked(wxEVT_COMBOBOX, merchant->GetId());
    picked.SetEventObject(merchant);
    merchant->ProcessWindowEvent(picked);
    EXPECT_EQ(view.Value(In::MerchantName), "Demonstration Store");

    EXPECT_TRUE(TypeInto(frame->ValueControl(In::AccountNumber), "4111-111111111134", "4111111111111134"));
    EXPECT_TRUE(TypeInto(frame->ValueControl(In::ExpirationDate), "1230", "1230"));
    EXPECT_TRUE(TypeInto(frame->ValueControl(In::Amount), "1000", "1000"));
    // Leaving the boxes formats them.
    EXPECT_TRUE(RunUntil([&] { return Text(frame->ValueControl(In::ExpirationDate)) == "12/30"; }));
    std::error_code ignored;
    std::filesystem::create_directories("/work/shots", ignored);
    ASSERT_TRUE(Click(frame->FormButton(1033))) << frame->FormButton(1033)->GetScreenRect().GetTop() << " "
                                                 << frame->GetScreenRect().GetBottom();
    EXPECT_TRUE(RunUntil([&] { return Text(frame->ResultControl(Out::AuthorizationMessage)) == "DECLINE"; }))
        << Text(frame->ResultControl(Out::ReturnMessage)) << server.Output();
    EXPECT_EQ(Text(frame->ValueControl(In::Amount)), "$10.00");
    EXPECT_EQ(Text(frame->ResultControl(Out::CardType)), "VISA");
    EXPECT_EQ(Text(frame->ResultControl(Out::ReturnMessage)), "Success");
    EXPECT_EQ(Text(frame->ResultControl(Out::SequenceNumber)).rfind("001", 0), 0u);
    EXPECT_TRUE(view.Submitted());
    EXPECT_TRUE(boxes.empty()) << boxes[0];
    frame->Refresh();
    frame->Update();
    for (int i = 0; i < 200; ++i) wxTheApp->Yield(true);
    EXPECT_TRUE(ui::SaveWindowPicture(*frame, "/work/shots/yvclient-active-purchase.png"));

    EXPECT_TRUE(dialogs.empty()) << dialogs[0];
    wxTheApp->Unbind(wxEVT_IDLE, refuse);
    frame->Close(true);
    for (int i = 0; i < 20; ++i) wxTheApp->Yield(true);
    EXPECT_EQ(registry::read_string(registry::Hive::CurrentUser, "SOFTWARE\\Tessaro\\Windows Client\\Options",
                                    "MRU Merchant Name"),
              "Demonstration Store");
    win32::set_message_box_handler({});
    EXPECT_EQ(server.Stop(), 0) << server.Output();
    ::unsetenv("ZOV_WINDOWS_DIR");
}

}  // namespace
