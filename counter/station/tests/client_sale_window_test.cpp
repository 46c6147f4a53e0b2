// Sales at a multi-user client station as start-up opens it, its master played by the test
// through the request directory: the tip after an answer that offers one, and demonstration
// cards sold one after another. Runs under a virtual display.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "form/card_swipe_input.h"
#include "form/form_keys.h"
#include "form/windows/form_window.h"
#include "registry/registry.h"
#include "shell/station_app.h"
#include "shell/station_strings.h"
#include "shell/windows/main_window.h"
#include "win32/clock.h"
#include "win32/message_box.h"
#include "window_test_folder.h"

namespace station {
namespace {

namespace fs = std::filesystem;

template <class Done>
bool RunUntil(Done done) {
    for (int i = 0; i < 2000 && !done(); ++i) wxTheApp->Yield(true);
    return done();
}

// A client station (number 3) on a copy of the sample installation; the master takes each
// request file and answers it at once: the start questions from a table, each sale with the
// next of `saleAnswers` ("N" when none is left), each correction with "YOK".
struct ClientStation {
    WindowTestFolder folder;
    fs::path share, previous;
    std::vector<std::string> seen;
    std::deque<std::string> saleAnswers;

    void Make(const std::string& prefix) {
        ASSERT_NO_FATAL_FAILURE(folder.Make(prefix));
        share = folder.dir / "share";
        fs::create_directories(share);
        registry::Profile settings("ZOVWIN20", "ZOVGUI32");
        settings.write_string(S(11640), S(11644), "ON");
        settings.write_int(S(11640), S(11645), 3);
        settings.write_string(S(11640), S(11646), share.string());
        settings.write_string(S(11640), S(11648), "F");
        win32::clock::use_manual({2026, 12, 28, 10, 0, 0, 1}, 100000);
        win32::clock::set_manual_wait_hook([this] { Answer(); });
        previous = folder.StartInElsewhere();
        ResetWedgeCapture();
    }

    void Answer() {
        static const std::map<std::string, std::string> settings = {
            {"\"UI\",\"11\"", "YR"},      {"\"UI\",\"26\"", "Y1000000"},
            {"\"UI\",\"12\"", "Y1"},      {"\"UI\",\"32\"", "YV"},
            {"\"UI\",\"33\"", "Y-"},      {"\"UI\",\"34\"", "Y-"},
            {"\"UI\",\"56\"", "Y1"},      {"\"UI\",\"29\"", "Y0"},
            {"\"UI\",\"27\"", "Y0"},      {"\"UI\",\"28\"", "Y0"},
            {"\"UI\",\"30\"", "Y0"},      {"\"UI\",\"1\"", "YSHOP"},
            {"\"UI\",\"2\"", "YMAIN ST"}, {"\"UI\",\"3\"", "YTOWN"},
            {"\"UI\",\"4\"", "YTHANKS"}};
        const fs::path request = share / "vandr003.req", reply = share / "vandr003.ans";
        if (!fs::exists(request)) return;
        std::ifstream in(request, std::ios::binary);
        std::string line, answer = "N";
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.empty()) continue;
            seen.push_back(line);
            if (const auto it = settings.find(line); it != settings.end()) {
                answer = it->second;
            } else if (line.rfind("\"C1\",", 0) == 0) {
                answer = saleAnswers.empty() ? "N" : saleAnswers.front();
                if (!saleAnswers.empty()) saleAnswers.pop_front();
            } else if (line.rfind("\"TU\",", 0) == 0) {
                answer = "YOK";
            }
        }
        in.close();
        fs::remove(request);
        std::ofstream(reply, std::ios::binary) << "\"" << answer << "\"\r\n";
    }

    std::vector<std::string> Sent(const std::string& code) const {
        std::vector<std::string> lines;
        for (const std::string& line : seen)
            if (line.rfind("\"" + code + "\",", 0) == 0) lines.push_back(line);
        return lines;
    }

    ~ClientStation() {
        fs::current_path(previous);
        win32::clock::set_manual_wait_hook({});
        win32::clock::use_real();
        win32::set_message_box_handler({});
        registry::set_root({});
        fs::remove_all(folder.dir);
    }
};

TEST(ClientSaleWindow, ATipTakenAfterAQAnswerIsSentAsTheCorrection) {
    ClientStation station;
    ASSERT_NO_FATAL_FAILURE(station.Make("zov-tip"));
    station.saleAnswers = {"Q123456"};
    // The clerk's tip dialog: the amount typed, then OK.
    int tipsAsked = 0;
    auto answerTip = [&](wxIdleEvent& event) {
        event.Skip();
        for (wxWindow* top : wxTopLevelWindows) {
            auto* dialog = dynamic_cast<wxDialog*>(top);
            if (!dialog || !dialog->IsModal()) continue;
            auto* edit = dynamic_cast<wxTextCtrl*>(dialog->FindWindow(3000));
            for (wxWindow* child : dialog->GetChildren())
                if (!edit) edit = dynamic_cast<wxTextCtrl*>(child);
            wxWindow* ok = dialog->FindWindow(wxID_OK);
            if (!edit || !ok) continue;
            ++tipsAsked;
            edit->SetValue("2.50");
            wxCommandEvent click(wxEVT_BUTTON, wxID_OK);
            click.SetEventObject(ok);
            ok->ProcessWindowEvent(click);
            return;
        }
        event.RequestMore();
    };
    wxTheApp->Bind(wxEVT_IDLE, answerTip);
    {
        CZOVgui32App app(registry::Profile("ZOVWIN20", "ZOVGUI32"));
        int status = -5;
        MainWindow* window = OpenStation(app, "-E " + (station.folder.dir / "install").string(),
                                         fs::current_path(), status);
        ASSERT_NE(nullptr, window) << (station.folder.boxes.empty() ? "" : station.folder.boxes[0]);
        TransactionFormView& view = window->FormView();
        ASSERT_EQ("C1", view.GetCurrentPage()->m_strCode);
        CTransEntryDlg& sale = *view.PageDialog(view.GetCurrentPage());
        window->Show();
        RunUntil([&] { return window->Form()->PageWindow(0) != nullptr; });
        wxWindow* page = window->Form()->PageWindow(0);
        auto type = [&](const char* code, const char* text) {
            auto* edit =
                dynamic_cast<wxTextCtrl*>(page->FindWindow(sale.FieldByCode(code)->controlId));
            ASSERT_NE(nullptr, edit) << code;
            edit->SetValue(text);
        };
        type("ACT", "4111111111111111");
        type("EXP", "12/28");
        type("AMT", "10.00");
        FormWindow* form = window->Form();
        wxCommandEvent click(wxEVT_BUTTON, kSubmitButtonId);
        click.SetEventObject(form->SubmitButton());
        form->SubmitButton()->ProcessWindowEvent(click);
        EXPECT_EQ(1, tipsAsked);
        // The sale as sent, then the same request under "TU" with the tip in the tip field.
        const std::string sent =
            "\"4111111111111111\",\"2812\",\"10.00\",\"\",\"\",\"\",\"\",\"0.00\"";
        EXPECT_EQ(std::vector<std::string>{"\"C1\"," + sent + ",\"\""}, station.Sent("C1"));
        EXPECT_EQ(std::vector<std::string>{"\"TU\"," + sent + ",\"2.50\""}, station.Sent("TU"));
        EXPECT_NE(std::string::npos, view.StatusLog().find(S(kTipLine) + S(kTipAccepted)))
            << view.StatusLog();
        window->Close(true);
        wxTheApp->ProcessPendingEvents();
    }
    wxTheApp->Unbind(wxEVT_IDLE, answerTip);
}

TEST(ClientSaleWindow, DemonstrationCardsSoldOneAfterAnother) {
    ClientStation station;
    ASSERT_NO_FATAL_FAILURE(station.Make("zov-demo"));
    // The first sale is declined, the others approved.
    station.saleAnswers = {"NDECLINED", "Y111111", "Y222222", "Y333333"};
    {
        CZOVgui32App app(registry::Profile("ZOVWIN20", "ZOVGUI32"));
        int status = -5;
        MainWindow* window = OpenStation(app, "-E " + (station.folder.dir / "install").string(),
                                         fs::current_path(), status);
        ASSERT_NE(nullptr, window) << (station.folder.boxes.empty() ? "" : station.folder.boxes[0]);
        TransactionFormView& view = window->FormView();
        ASSERT_EQ("C1", view.GetCurrentPage()->m_strCode);
        CTransEntryDlg& sale = *view.PageDialog(view.GetCurrentPage());
        window->Show();
        window->Raise();
        RunUntil([&] { return window->Form()->PageWindow(0) != nullptr; });
        wxWindow* page = window->Form()->PageWindow(0);
        auto* account =
            dynamic_cast<wxTextCtrl*>(page->FindWindow(sale.FieldByCode("ACT")->controlId));
        auto* amount =
            dynamic_cast<wxTextCtrl*>(page->FindWindow(sale.FieldByCode("AMT")->controlId));
        ASSERT_TRUE(account && amount);
        // A click on the form for the X server's focus.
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
        const char* amounts[] = {"1.00", "2.00", "3.00", "4.00"};
        for (int n = 0; n < 4; ++n) {
            SCOPED_TRACE(n);
            // View, Demo card; the amount typed on the keyboard; F9 submits.
            wxCommandEvent demo(wxEVT_MENU, keys::kDemoAccount);
            window->ProcessWindowEvent(demo);
            wxTheApp->ProcessPendingEvents();
            EXPECT_EQ("4111111111111111", std::string(account->GetValue().utf8_str()));
            EXPECT_TRUE(RunUntil([&] { return wxWindow::FindFocus() == amount; }));
            win32::clock::advance_ms(5000);
            sim.Text(amounts[n]);
            EXPECT_TRUE(RunUntil([&] { return amount->GetValue() == amounts[n]; }))
                << std::string(amount->GetValue().utf8_str());
            win32::clock::advance_ms(5000);
            sim.Char(WXK_F9);
            EXPECT_TRUE(RunUntil([&] { return station.Sent("C1").size() == n + 1u; }))
                << ::testing::PrintToString(station.Sent("C1"));
            if (station.Sent("C1").size() == n + 1u) {
                EXPECT_NE(std::string::npos,
                          station.Sent("C1").back().find(std::string(",\"") + amounts[n] + "\","))
                    << station.Sent("C1").back();
            }
        }
        window->Close(true);
        wxTheApp->ProcessPendingEvents();
    }
}

}  // namespace
}  // namespace station
