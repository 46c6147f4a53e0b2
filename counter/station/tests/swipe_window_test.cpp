// A multi-user client station as start-up opens it, its master played by the test through the
// request directory, and a card track typed through the X server as a keyboard-wedge reader
// types it. Runs under a virtual display.
#include <gtest/gtest.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>

#include "client_station.h"
#include "form/card_swipe_input.h"
#include "form/windows/form_menus.h"
#include "form/windows/form_window.h"
#include "program/windows/main_window.h"
#include "registry/registry.h"
#include "shell/station_app.h"
#include "shell/station_strings.h"
#include "win32/clock.h"
#include "win32/message_box.h"
#include "win32/resource_module.h"

namespace station {
namespace {

namespace fs = std::filesystem;

// Keys of a US keyboard that need Shift.
bool NeedsShift(char c) {
    return std::isupper(static_cast<unsigned char>(c)) ||
           std::string("~!@#$%^&*()_+{}|:\"<>?").find(c) != std::string::npos;
}

// The key that types c: the unshifted character of its key.
int KeyOf(char c) {
    static const std::map<char, char> shifted = {
        {'~', '`'}, {'!', '1'},  {'@', '2'}, {'#', '3'},  {'$', '4'}, {'%', '5'}, {'^', '6'},
        {'&', '7'}, {'*', '8'},  {'(', '9'}, {')', '0'},  {'_', '-'}, {'+', '='}, {'{', '['},
        {'}', ']'}, {'|', '\\'}, {':', ';'}, {'"', '\''}, {'<', ','}, {'>', '.'}, {'?', '/'}};
    if (const auto it = shifted.find(c); it != shifted.end()) return it->second;
    return std::tolower(static_cast<unsigned char>(c));
}

TEST(SwipeWindow, TrackTypedThroughTheXServerFillsTheClientStationsSale) {
    ClientStation station;
    // The sample's sale with only its account and expiry (type 0) and amount (type 5), at 0-2,
    // beside its cardholder display.
    ASSERT_NO_FATAL_FAILURE(station.Make("zov-swipe",
                                         "DELETE FROM DisplayTable WHERE TransactionCode = 'C1' "
                                         "AND FieldIndex BETWEEN 3 AND 98;\n"));
    const fs::path dir = station.folder.dir;
    std::vector<std::string>& boxes = station.folder.boxes;
    const std::vector<std::string>& seen = station.seen;
    {
        CZOVgui32App app(registry::Profile("ZOVWIN20", "ZOVGUI32"));
        int status = -5;
        MainWindow* window =
            OpenStation(app, "-E " + (dir / "install").string(), fs::current_path(), status);
        ASSERT_NE(nullptr, window) << (boxes.empty() ? "" : boxes[0]);
        EXPECT_TRUE(window->Frame().Settings().m_bMultiUser);
        EXPECT_FALSE(app.m_bEngineReady);  // a client station leaves the engine to its master
        TransactionFormView& view = window->FormView();
        ASSERT_EQ(0, view.CurrentListKind());
        ASSERT_EQ("C1", view.GetCurrentPage()->m_strCode);
        CTransEntryDlg* sale = view.PageDialog(view.GetCurrentPage());
        ASSERT_NE(nullptr, sale);
        window->Show();
        window->Raise();
        window->Layout();
        RunUntil([&] { return window->Form()->PageWindow(0) != nullptr; });
        wxWindow* page = window->Form()->PageWindow(0);
        ASSERT_NE(nullptr, page);
        auto* account =
            dynamic_cast<wxTextCtrl*>(page->FindWindow(sale->FieldByCode("ACT")->controlId));
        auto* expiry =
            dynamic_cast<wxTextCtrl*>(page->FindWindow(sale->FieldByCode("EXP")->controlId));
        ASSERT_TRUE(account && expiry);

        // The pointer on the account field, a click for the focus, then the reader's keys.
        // The X server delivers to the field only once the window is mapped there.
        wxUIActionSimulator sim;
        bool clicked = false;
        account->Bind(wxEVT_LEFT_DOWN, [&](wxMouseEvent& event) {
            clicked = true;
            event.Skip();
        });
        const wxRect r = account->GetScreenRect();
        for (int attempt = 0; attempt < 100 && !clicked; ++attempt) {
            sim.MouseMove(r.GetLeft() + r.GetWidth() / 2 + attempt % 2,
                          r.GetTop() + r.GetHeight() / 2);
            sim.MouseClick();
            RunUntil([&] { return clicked; });
        }
        ASSERT_TRUE(clicked);
        ASSERT_TRUE(RunUntil([&] { return wxWindow::FindFocus() == account; }));
        const std::string track = "%B4111111111111111^DOE/JOHN^2812101?";
        for (char c : track) sim.Char(KeyOf(c), NeedsShift(c) ? wxMOD_SHIFT : wxMOD_NONE);
        sim.Char(WXK_RETURN);
        EXPECT_TRUE(RunUntil([&] { return expiry->GetValue() == "12/28"; }))
            << std::string(expiry->GetValue().utf8_str());
        EXPECT_EQ("4111111111111111", std::string(account->GetValue().utf8_str()));
        EXPECT_EQ(track, view.m_cardData.m_strTrack1);
        EXPECT_EQ(track, sale->m_strRawTrack);
        // The page model holds what the window shows; the amount has the focus.
        EXPECT_EQ("12/28", sale->Control(sale->FieldByCode("EXP")->controlId)->text);
        PageField* amount = sale->FieldByCode("AMT");
        EXPECT_EQ(amount->controlId, sale->focusedId);
        EXPECT_TRUE(RunUntil([&] {
            return wxWindow::FindFocus() && wxWindow::FindFocus()->GetId() == amount->controlId;
        }));
        // Slow typing after the swipe is plain typing in the focused field.
        auto* amountEdit = dynamic_cast<wxTextCtrl*>(page->FindWindow(amount->controlId));
        ASSERT_NE(nullptr, amountEdit);
        amountEdit->SelectAll();
        win32::clock::advance_ms(5000);
        sim.Text("1234");
        EXPECT_TRUE(RunUntil([&] { return amountEdit->GetValue() == "1234"; }))
            << std::string(amountEdit->GetValue().utf8_str());
        EXPECT_EQ("1234", sale->Control(amount->controlId)->text);
        // A sentinel typed by hand opens a capture; the pause after it makes it typing, put
        // back where the caret was.
        amountEdit->SetSelection(2, 2);
        win32::clock::advance_ms(5000);
        sim.Char('5', wxMOD_SHIFT);
        sim.Char('b', wxMOD_SHIFT);
        ASSERT_TRUE(RunUntil([&] { return WedgeCapture().RecordCount() == 2; }));
        EXPECT_EQ("1234", std::string(amountEdit->GetValue().utf8_str()));
        win32::clock::advance_ms(1001);
        sim.Char('7');
        EXPECT_TRUE(RunUntil([&] { return amountEdit->GetValue() == "12%B734"; }))
            << std::string(amountEdit->GetValue().utf8_str());
        EXPECT_EQ("12%B734", sale->Control(amount->controlId)->text);
        // The form's keys: Shift+Tab and Tab move through its focus order on the screen.
        sim.Char(WXK_TAB, wxMOD_SHIFT);
        EXPECT_TRUE(RunUntil([&] { return wxWindow::FindFocus() == expiry; }));
        sim.Char(WXK_TAB);
        EXPECT_TRUE(RunUntil([&] { return wxWindow::FindFocus() == amountEdit; }));
        // The screen keys' changes of menus 3 and 5 are on the bar: this processor sends no
        // off-line group and the retail line has no inventory tools.
        wxMenuBar* bar = window->GetMenuBar();
        EXPECT_EQ(12u, bar->GetMenu(3)->GetMenuItemCount());
        EXPECT_EQ(nullptr, bar->GetMenu(3)->FindChildItem(cmd::kTransmitGroup));
        EXPECT_EQ(11u, bar->GetMenu(5)->GetMenuItemCount());
        EXPECT_EQ(FormMenuSignature(view.m_menus[5]),
                  FormMenuSignature(ReadFormMenus(*bar, [](int id) { return id; })[5]));
        // With the amount 1234, Submit (F9) sends the sale to the master in station 3's
        // request file, the expiry carrying the swiped track.
        amountEdit->SelectAll();
        win32::clock::advance_ms(5000);
        sim.Text("1234");
        ASSERT_TRUE(RunUntil([&] { return amountEdit->GetValue() == "1234"; }));
        const std::string sentSale =
            "\"C1\",\"4111111111111111\",\"2812B4111111111111111^DOE/JOHN^2812101?\",\"12.34\"";
        sim.Char(WXK_F9);
        EXPECT_TRUE(RunUntil([&] {
            return std::find(seen.begin(), seen.end(), sentSale) != seen.end();
        })) << ::testing::PrintToString(seen);
        // Every start question went to the master as station 3's request.
        EXPECT_NE(std::find(seen.begin(), seen.end(), "\"UI\",\"11\""), seen.end())
            << ::testing::PrintToString(seen);
        window->Close(true);
        wxTheApp->ProcessPendingEvents();
    }
}

}  // namespace
}  // namespace station
