// StoreDesk as a user works it under a virtual display: a store added through the Store
// Information dialog, then Close and Yes: the store's key is in the registry.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <filesystem>

#include "forward_client_folder.h"
#include "registry/registry.h"
#include "common/windows/owner_draw_list_window.h"
#include "storedesk_window.h"
#include "ui/window_picture.h"
#include "win32/message_box.h"

namespace {

template <class Done>
bool RunUntil(Done done) {
    for (int i = 0; i < 2000 && !done(); ++i) wxTheApp->Yield(true);
    return done();
}

// A click where the user would click: the button's middle, until the button has seen it.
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
    return clicked;
}

// Typed into the box as keys, once the box has the focus.
bool TypeInto(wxTextCtrl* edit, const std::string& text) {
    edit->SetFocus();
    if (!RunUntil([&] { return wxWindow::FindFocus() == edit; })) return false;
    wxUIActionSimulator sim;
    sim.Text(text.c_str());
    return RunUntil([&] { return std::string(edit->GetValue().utf8_str()) == text; });
}

TEST(StoreDeskWindow, AStoreAddedAndSavedOnCloseIsInTheRegistry) {
    testing_support::ClientFolder folder;
    std::vector<std::string> boxes;
    win32::set_message_box_handler([&](const win32::MessageBoxRequest& r) {
        boxes.push_back(r.text);
        return win32::kIdYes;
    });
    bool filled = false;
    // The Store Information dialog, once it is up: its boxes typed, then OK.
    auto fill = [&](wxIdleEvent& event) {
        event.Skip();
        if (filled) return;
        for (wxWindow* top : wxTopLevelWindows) {
            auto* dialog = dynamic_cast<wxDialog*>(top);
            if (!dialog || dialog->GetId() != 129 || !dialog->IsModal() || !dialog->IsShown()) continue;
            filled = true;
            const std::pair<int, const char*> values[] = {
                {1004, "Corner Shop"}, {1005, "999999999912"}, {1006, "0012"}, {1007, "127.0.0.1"}};
            for (const auto& [id, text] : values)
                EXPECT_TRUE(TypeInto(static_cast<wxTextCtrl*>(dialog->FindWindow(id)), text)) << id;
            EXPECT_EQ(std::string(static_cast<wxTextCtrl*>(dialog->FindWindow(1008))->GetValue().utf8_str()), "1530");
            EXPECT_TRUE(ui::SaveWindowPicture(*dialog, "/work/shots/storedesk-store-information.png") ||
                        !std::filesystem::exists("/work/shots"));
            EXPECT_TRUE(Click(dialog->FindWindow(wxID_OK)));
            return;
        }
        event.RequestMore();
    };
    wxTheApp->Bind(wxEVT_IDLE, fill);
    int result = -1;
    {
        auto* window = new storedesk::StoreDeskWindow;
        window->SetPosition(wxPoint(20, 20));
        window->CallAfter([&, window] {
            EXPECT_TRUE(Click(window->FindWindow(1001)));
            EXPECT_TRUE(filled);
            EXPECT_EQ(window->Model().Rows().size(), 1u);
            EXPECT_EQ(window->List().GetItemCount(), 1);
            EXPECT_TRUE(Click(window->FindWindow(wxID_CLOSE)));
        });
        result = window->ShowModal();
        window->Destroy();
    }
    wxTheApp->Unbind(wxEVT_IDLE, fill);
    win32::set_message_box_handler({});
    EXPECT_EQ(result, win32::kIdOk);
    EXPECT_EQ(boxes, std::vector<std::string>{"Do you want to save changes?"});
    const auto stores = registry::subkeys(registry::Hive::LocalMachine, "SOFTWARE\\Tessaro\\Store Information\\");
    EXPECT_EQ(stores, std::vector<std::string>{"Corner Shop"});
    EXPECT_EQ(registry::read_string(registry::Hive::LocalMachine,
                                    "SOFTWARE\\Tessaro\\Store Information\\Corner Shop", "Merchant Number"),
              "999999999912");
}

}  // namespace
