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
#include <fstream>
#include <map>
#include <sstream>

#include "form/card_swipe_input.h"
#include "form/windows/form_menus.h"
#include "form/windows/form_window.h"
#include "jet/jet.h"
#include "registry/registry.h"
#include "shell/station_app.h"
#include "shell/station_strings.h"
#include "shell/windows/main_window.h"
#include "win32/clock.h"
#include "win32/message_box.h"
#include "win32/resource_module.h"
#include "window_test_folder.h"

namespace station {
namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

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

template <class Done>
bool RunUntil(Done done) {
    for (int i = 0; i < 2000 && !done(); ++i) wxTheApp->Yield(true);
    return done();
}

TEST(SwipeWindow, TrackTypedThroughTheXServerFillsTheClientStationsSale) {
    WindowTestFolder folder;
    ASSERT_NO_FATAL_FAILURE(folder.Make("zov-swipe"));
    const fs::path dir = folder.dir;
    std::vector<std::string>& boxes = folder.boxes;
    fs::create_directories(dir / "share");
    // The sample's sale with only its account and expiry (type 0) and amount (type 5), at 0-2,
    // beside its cardholder display.
    std::string error;
    ASSERT_TRUE(jet::Database::Build((dir / "elsewhere" / "vandrell.mdb").string(),
                                     Read(fs::path(ZOV_STATION_DATA_DIR) / "vandrell.sql") +
                                         "DELETE FROM DisplayTable WHERE TransactionCode = 'C1' "
                                         "AND FieldIndex BETWEEN 3 AND 98;\n",
                                     &error))
        << error;
    const fs::path share = dir / "share";
    registry::Profile settings("ZOVWIN20", "ZOVGUI32");
    settings.write_string(S(11640), S(11644), "ON");
    settings.write_int(S(11640), S(11645), 3);
    settings.write_string(S(11640), S(11646), share.string());
    settings.write_string(S(11640), S(11648), "F");

    // The master: a request file of station 3 is taken and answered at once.
    const std::map<std::string, std::string> master = {
        {"\"UI\",\"11\"", "YR"},      {"\"UI\",\"26\"", "Y1000000"}, {"\"UI\",\"12\"", "Y1"},
        {"\"UI\",\"32\"", "YV"},      {"\"UI\",\"33\"", "Y-"},       {"\"UI\",\"34\"", "Y-"},
        {"\"UI\",\"56\"", "Y1"},      {"\"UI\",\"29\"", "Y0"},       {"\"UI\",\"27\"", "Y0"},
        {"\"UI\",\"28\"", "Y0"},      {"\"UI\",\"30\"", "Y0"},       {"\"UI\",\"1\"", "YSHOP"},
        {"\"UI\",\"2\"", "YMAIN ST"}, {"\"UI\",\"3\"", "YTOWN"},     {"\"UI\",\"4\"", "YTHANKS"}};
    std::vector<std::string> seen;
    win32::clock::use_manual({2026, 12, 28, 10, 0, 0, 1}, 100000);
    win32::clock::set_manual_wait_hook([&] {
        const fs::path request = share / "vandr003.req", reply = share / "vandr003.ans";
        if (!fs::exists(request)) return;
        std::istringstream lines(Read(request));
        std::string line, answer = "N";
        while (std::getline(lines, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.empty()) continue;
            seen.push_back(line);
            if (const auto it = master.find(line); it != master.end()) answer = it->second;
        }
        fs::remove(request);
        std::ofstream(reply, std::ios::binary) << "\"" << answer << "\"\r\n";
    });
    const fs::path previous = fs::current_path();
    fs::current_path(dir / "elsewhere");
    ResetWedgeCapture();
    {
        CZOVgui32App app(registry::Profile("ZOVWIN20", "ZOVGUI32"));
        int status = -5;
        MainWindow* window =
            OpenStation(app, "-E " + (dir / "install").string(), fs::current_path(), status);
        ASSERT_NE(nullptr, window) << (boxes.empty() ? "" : boxes[0]);
        EXPECT_TRUE(window->Frame().m_bMultiUser);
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
    fs::current_path(previous);
    win32::clock::set_manual_wait_hook({});
    win32::clock::use_real();
    win32::set_message_box_handler({});
    registry::set_root({});
    fs::remove_all(dir);
}

}  // namespace
}  // namespace station
