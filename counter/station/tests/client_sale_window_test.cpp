// Sales at a multi-user client station as start-up opens it, its master played by the test
// through the request directory: the tip after an answer that offers one, and demonstration
// cards sold one after another. Runs under a virtual display.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <filesystem>

#include "client_station.h"
#include "form/form_keys.h"
#include "form/windows/form_window.h"
#include "program/windows/main_window.h"
#include "registry/registry.h"
#include "shell/station_app.h"
#include "shell/station_strings.h"
#include "win32/clock.h"
#include "win32/message_box.h"

namespace station {
namespace {

namespace fs = std::filesystem;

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
