// A keyed credit sale typed into the station's window and submitted with its button, on a copy
// of the sample installation, the real engine and the simulated host on the modem line; the
// receipt goes to a file; then the batch is settled from the File menu. Runs under a virtual
// display.
#include <gtest/gtest.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/textctrl.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "form/windows/form_window.h"
#include "hostsim/hostsim.h"
#include "hostsim/processor_host.h"
#include "installments/windows/installment_windows.h"
#include "program/windows/main_window.h"
#include "registry/registry.h"
#include "serial/port_names.h"
#include "shell/station_app.h"
#include "shell/station_strings.h"
#include "standard_error_capture.h"
#include "win32/clock.h"
#include "win32/message_box.h"
#include "win32/resource_module.h"
#include "window_test_folder.h"

namespace station {
namespace {

namespace fs = std::filesystem;

TEST(SaleWindow, AKeyedCreditSaleIsApprovedItsReceiptPrintedAndTheBatchSettled) {
    WindowTestFolder folder;
    ASSERT_NO_FATAL_FAILURE(folder.Make("zov-sale"));
    const fs::path dir = folder.dir;
    std::vector<std::string>& boxes = folder.boxes;
    zov::hostsim::Simulator simulator;
    ASSERT_TRUE(simulator.ok()) << simulator.error();
    serial::set_port_path(1, simulator.slave_path());
    // The settlement's records go one by one on the line's own time, as they would to a real
    // host, so the whole session runs on the real clock.
    win32::clock::use_real();
    simulator.RunInRealTime();
    zov::hostsim::ModemScript modem;
    // The sample installation settles on its own number in processor "0"'s format.
    modem.OnDial("5551235", zov::hostsim::DialOutcome::Connect("2400"),
                 zov::hostsim::ProcessorZeroSettlementScript());
    modem.OnOtherDial(zov::hostsim::DialOutcome::Connect("2400"),
                      zov::hostsim::ProcessorHostScript({}));
    ASSERT_TRUE(simulator.StartModem(std::move(modem)));

    const fs::path previous = folder.StartInElsewhere();
    ui::testing::StandardErrorCapture standardError;
    {
        CZOVgui32App app(registry::Profile("ZOVWIN20", "ZOVGUI32"));
        int status = -5;
        MainWindow* window =
            OpenStation(app, "-E " + (dir / "install").string(), fs::current_path(), status);
        ASSERT_NE(nullptr, window) << (boxes.empty() ? "" : boxes[0]);
        TransactionFormView& view = window->FormView();
        CMainFrame& frame = window->Frame();
        frame.ChangeSettings([&](StationSettings& s) {
            s.m_strReceiptDriver = "file";
            s.m_strReceiptDevice = "receipt";
            s.m_strReceiptPort = (dir / "receipt.txt").string();
        });
        window->Show();
        for (int i = 0; i < 20; ++i) wxTheApp->Yield(true);

        FormWindow* form = window->Form();
        ASSERT_EQ(0, view.CurrentListKind());
        ASSERT_EQ("C1", view.GetCurrentPage()->m_strCode);
        CTransEntryDlg& sale = *view.PageDialog(view.GetCurrentPage());
        wxWindow* page = form->Tabs()->GetPage(0);
        auto type = [&](const char* code, const char* text) {
            auto* edit =
                dynamic_cast<wxTextCtrl*>(page->FindWindow(sale.FieldByCode(code)->controlId));
            ASSERT_NE(nullptr, edit) << code;
            edit->SetValue(text);
        };
        type("ACT", "4111111111111111");
        type("EXP", "12/28");
        type("AMT", "1.00");
        EXPECT_EQ("4111111111111111", sale.Control(sale.FieldByCode("ACT")->controlId)->text);

        wxCommandEvent click(wxEVT_BUTTON, kSubmitButtonId);
        click.SetEventObject(form->SubmitButton());
        form->SubmitButton()->ProcessWindowEvent(click);
        EXPECT_TRUE(boxes.empty()) << boxes[0];
        EXPECT_NE(std::string::npos, view.StatusLog().find(S(kApprovedText) + "123456"))
            << view.StatusLog() << "\n"
            << simulator.failure();
        EXPECT_FALSE(form->SubmitButton()->IsEnabled());
        // The credit list on the screen holds the stored sale, its account masked.
        auto* credit = dynamic_cast<wxListCtrl*>(form->TransList(0));
        ASSERT_NE(nullptr, credit);
        EXPECT_TRUE(credit->IsShown());
        EXPECT_EQ(kTransListIds[0], credit->GetId());
        ASSERT_EQ(1, credit->GetItemCount());
        EXPECT_EQ("Sale", std::string(credit->GetItemText(0, 1).utf8_str()));
        for (int c = 0; c < credit->GetColumnCount(); ++c)
            EXPECT_EQ(std::string::npos,
                      std::string(credit->GetItemText(0, c).utf8_str()).find("4111111111111111"));
        EXPECT_FALSE(form->TransList(1)->IsShown());

        std::ifstream in(dir / "receipt.txt", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        std::vector<std::string> lines;
        std::string all = text.str();
        for (std::size_t at = 0, end; at < all.size(); at = end + 2) {
            end = all.find("\r\n", at);
            if (end == std::string::npos) break;
            lines.push_back(all.substr(at, end - at));
        }
        ASSERT_LT(10u, lines.size()) << all;
        const std::string& account = lines[10];
        EXPECT_EQ("XXXXXXXXXXXX1111*", account.substr(account.size() - 17)) << account;
        EXPECT_EQ(std::string::npos, all.find("4111111111111111"));

        // File > Settle batch sends the batch to the host and shows its acceptance; the close
        // finds the batch's files in the installation, not in the working directory.
        frame.settlementDialog = [] { return true; };
        wxCommandEvent settle(wxEVT_MENU, cmd::kSettle);
        window->ProcessWindowEvent(settle);
        EXPECT_TRUE(boxes.empty()) << boxes[0];
        EXPECT_NE(std::string::npos, view.StatusLog().find(" : 00B000001"))
            << view.StatusLog() << "\n"
            << simulator.failure();
        EXPECT_NE(std::string::npos, view.StatusLog().find(S(15066))) << view.StatusLog();

        // Clear empties the page on the screen as in its model, and enables Submit again.
        wxCommandEvent clear(wxEVT_BUTTON, kClearButtonId);
        clear.SetEventObject(form->ClearButton());
        form->ClearButton()->ProcessWindowEvent(clear);
        EXPECT_TRUE(view.m_submit.enabled);
        EXPECT_TRUE(form->SubmitButton()->IsEnabled());
        EXPECT_TRUE(window->IsEnabled());
        for (const auto& [id, control] : sale.controls) {
            wxWindow* child = page->FindWindow(id);
            ASSERT_NE(nullptr, child);
            EXPECT_EQ(control.enabled, child->IsThisEnabled()) << id;
            if (auto* edit = dynamic_cast<wxTextCtrl*>(child)) {
                EXPECT_EQ(control.text, std::string(edit->GetValue().utf8_str())) << id;
            }
        }
        EXPECT_EQ("", sale.Control(sale.FieldByCode("ACT")->controlId)->text);

        // The View menu's installments command puts the installments form in the pages' place.
        wxCommandEvent installments(wxEVT_MENU, cmd::kFourth);
        window->ProcessWindowEvent(installments);
        wxTheApp->ProcessPendingEvents();
        EXPECT_EQ(3, view.CurrentListKind());
        ASSERT_NE(nullptr, window->Installments());
        EXPECT_TRUE(window->Installments()->IsShown());
        EXPECT_FALSE(form->IsShown());
        EXPECT_FALSE(view.m_submit.visible);
        wxCommandEvent creditKind(wxEVT_MENU, cmd::kCredit);
        window->ProcessWindowEvent(creditKind);
        wxTheApp->ProcessPendingEvents();
        EXPECT_EQ(0, view.CurrentListKind());
        EXPECT_FALSE(window->Installments()->IsShown());
        EXPECT_TRUE(form->IsShown());
        window->Close(true);
        wxTheApp->ProcessPendingEvents();
    }
    // No toolkit complaint nor debug line from the start through the sale to the exit.
    EXPECT_EQ(std::vector<std::string>{}, standardError.Complaints());
    simulator.Stop();
    serial::clear_port_paths();
    fs::current_path(previous);
    win32::set_message_box_handler({});
    registry::set_root({});
    fs::remove_all(dir);
}

}  // namespace
}  // namespace station
