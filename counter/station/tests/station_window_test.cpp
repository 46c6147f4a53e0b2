// The main window as start-up opens it, on a copy of the sample installation and the real
// engine, in a process started from another folder. Runs under a virtual display.
#include <gtest/gtest.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/frame.h>

#include <filesystem>
#include <fstream>

#include "ui/window_picture.h"
#include "common/screen_templates.h"
#include "common/trans_list.h"
#include "common/windows/banner_windows.h"
#include "common/windows/trans_list_window.h"
#include "common/windows/zq_dialog.h"
#include "dialogs/merchants.h"
#include "dialogs/windows/report_windows.h"
#include "form/windows/accel_controls.h"
#include "form/windows/form_window.h"
#include "program/windows/main_window.h"
#include "registry/registry.h"
#include "shell/station_app.h"
#include "shell/station_strings.h"
#include "win32/message_box.h"
#include "win32/resource_module.h"
#include "window_test_folder.h"

namespace station {
namespace {

namespace fs = std::filesystem;

TEST(StationWindow, OpensOnTheRealEngineAndSavesItsSettingsOnClose) {
    WindowTestFolder folder;
    ASSERT_NO_FATAL_FAILURE(folder.Make("zov-window"));
    const fs::path dir = folder.dir;
    std::vector<std::string>& boxes = folder.boxes;
    const fs::path previous = folder.StartInElsewhere();

    {
        CZOVgui32App app(registry::Profile("ZOVWIN20", "ZOVGUI32"));
        int status = -5;
        MainWindow* window =
            OpenStation(app, "-E " + (dir / "install").string(), fs::current_path(), status);
        ASSERT_NE(nullptr, window) << (boxes.empty() ? "" : boxes[0]);
        EXPECT_EQ(0, status);
        EXPECT_TRUE(boxes.empty());
        EXPECT_TRUE(app.m_bEngineReady);
        // The tip of the day follows the finished start-up and waits for nobody.
        wxTheApp->ProcessPendingEvents();
        wxDialog* tip = nullptr;
        for (wxWindow* child : window->GetChildren())
            if (auto* d = dynamic_cast<ZQDialog*>(child); d && d->TemplateId() == 5001) tip = d;
        ASSERT_NE(nullptr, tip);
        EXPECT_TRUE(tip->IsShown());
        EXPECT_FALSE(tip->IsModal());
        EXPECT_EQ("VANDRELL", std::string(window->GetTitle().utf8_str()));
        EXPECT_EQ(S(12124), window->LogText());
        // The sample set file's business type and credit processor, from the engine's answers.
        EXPECT_EQ((ScreenKeys{'R', 'V', '-', '-'}), window->View().CurrentScreenKeys());

        // Those keys built the credit pages from the template database: a tab per shown
        // template of the sample group, no debit or check-guarantee pages, the retail line.
        TransactionFormView& view = window->FormView();
        const ScreenKeys keys = view.CurrentScreenKeys();
        std::vector<TransactionTemplate> templates;
        ASSERT_EQ(0, LoadScreenTemplates('C', keys[1], keys[0], 9, templates));
        std::size_t shownTemplates = 0;
        for (const auto& t : templates) shownTemplates += t.display;
        ASSERT_NE(nullptr, view.GetPageSet(0));
        EXPECT_EQ(shownTemplates, view.m_tabs[0].tabs.size());
        // No tab takes a letter of the menu bar's mnemonics.
        ASSERT_FALSE(view.menuBarTexts.empty());
        for (const auto& tab : view.m_tabs[0].tabs) {
            const char letter = GetMnemonicChar(tab.first);
            if (letter == ' ') continue;
            for (const std::string& menu : view.menuBarTexts)
                EXPECT_NE(std::toupper(GetMnemonicChar(menu)), std::toupper(letter))
                    << tab.first << " " << menu;
        }
        EXPECT_TRUE(view.m_tabs[1].tabs.empty() && view.m_tabs[2].tabs.empty());
        EXPECT_EQ(S(12200), view.m_status.m_strLine1);
        EXPECT_EQ(0, view.CurrentListKind());
        EXPECT_EQ("Sale", view.GetPageSet(0)->m_mapNameByCode["C1"]);
        EXPECT_EQ(0u, view.GetPageSet(0)->m_mapColumnsByLabel["Account"].rfind("_C1ACT", 0));

        // On the screen: the credit tabs with their page windows and the status lines; the
        // picture is kept where the test keeps its pictures.
        FormWindow* form = window->Form();
        ASSERT_NE(nullptr, form);
        window->Show();
        window->Layout();
        for (int i = 0; i < 20; ++i) wxTheApp->Yield(true);
        EXPECT_EQ(shownTemplates, form->Tabs()->GetPageCount());
        EXPECT_EQ(std::string(S(12200)), form->StatusLine(0));
        EXPECT_TRUE(form->Tabs()->GetPage(0)->FindWindow(
                        view.PageDialog(view.m_tabs[0].tabs[0].second)->fields[0].controlId) !=
                    nullptr);
        const CTransEntryDlg& sale = *view.PageDialog(view.m_tabs[0].tabs[0].second);
        for (const auto& [id, control] : sale.controls)
            EXPECT_EQ(control.enabled, form->Tabs()->GetPage(0)->FindWindow(id)->IsThisEnabled())
                << id;
        // Choosing a tab on the screen makes it the form's current one; Alt and a tab's letter
        // choose it from the keyboard.
        form->Tabs()->SetSelection(2);
        EXPECT_EQ(2, view.m_nTab);
        const char saleLetter = GetMnemonicChar(view.m_tabs[0].tabs[0].first);
        ASSERT_NE(' ', saleLetter);
        EXPECT_TRUE(form->TranslateKey(std::toupper(saleLetter), true));
        EXPECT_EQ(0, view.m_nTab);
        EXPECT_EQ(0, form->Tabs()->GetSelection());
        EXPECT_FALSE(form->TranslateKey(std::toupper(saleLetter), false));
        EXPECT_TRUE(ui::SaveWindowPicture(*window, PicturePath(dir, "transaction_form.png")));

        // A data file as the engine writes it: its date line, then each record's main line of
        // 22 fields and its continuation line, ending in LF.
        const std::string blanks = ",\"\"";
        std::string record = "\"C1\",\"4111111111111111\",\"0512\",\"1.00\"";
        for (int i = 0; i < 18; ++i) record += blanks;
        std::ofstream(dir / "install" / "vandrela.000", std::ios::binary)
            << "\"12-28-2026\"\n"
            << record << "\n"
            << "\"12-28-2026\",\"10:15:00\",\"123456\",\"A\",\"\",\"41\"\n";
        view.m_dataFiles.m_strDataDir = (dir / "install").string() + "/";
        view.m_dataFiles.m_strSecondDir = (dir / "install").string();
        view.m_dataFiles.m_strBatchLetters = "A";
        CTransListCtrl list;
        list.SetupColumns(0, &view);
        ASSERT_EQ(1, list.GetItemCount());
        EXPECT_EQ("Sale", list.GetItemText(0, 1));
        EXPECT_EQ(S(12010) + "  12-28-2026  10:15:00", list.GetItemText(0, 0));

        // On the screen: the rows, and the widths kept when the window goes.
        list.m_strRegistryKey = "Software\\ZOVWIN20\\ZOVGUI32\\Lists\\Credit";
        auto* shown = new TransListWindow(window, list);
        EXPECT_EQ(1, shown->GetItemCount());
        EXPECT_EQ(list.GetColumnCount(), shown->GetColumnCount());
        // The account column is as wide as its heading: the masked number ends in dots until
        // the column is widened.
        const std::string cut = std::string(shown->GetItemText(0, 3).utf8_str());
        EXPECT_EQ("...", cut.substr(cut.size() - 3));
        EXPECT_EQ(0u, std::string("411111111111XXXX").rfind(cut.substr(0, cut.size() - 3), 0));
        shown->SetColumnWidth(3, 400);
        EXPECT_EQ("411111111111XXXX", std::string(shown->GetItemText(0, 3).utf8_str()));
        shown->Destroy();
        wxTheApp->ProcessPendingEvents();
        EXPECT_EQ(60, registry::read_integer(registry::Hive::CurrentUser, list.m_strRegistryKey,
                                             "Column0"));
        EXPECT_EQ(400, registry::read_integer(registry::Hive::CurrentUser, list.m_strRegistryKey,
                                              "Column3"));

        // A run-time control reports its focus to the view.
        int reports = 0;
        SetControlFocusTarget([&](unsigned, ui::Window*) { return ui::LResult{++reports}; });
        auto* edit = new WxAccelEdit(window, 3200);
        EXPECT_TRUE(IsWindowClass(&edit->Model(), kClassEdit));
        edit->Behaviour().OnSetFocus();
        EXPECT_EQ(1, reports);
        SetControlFocusTarget({});
        edit->Destroy();
        // Only the checked radio button of a page is a stop of its focus order.
        auto* page = new wxFrame(nullptr, wxID_ANY, "page");
        auto* first = new WxAccelRadioButton(page, 3201, "a", wxRB_GROUP);
        auto* second = new WxAccelRadioButton(page, 3202, "b");
        second->SetValue(true);
        CFocusOrder order;
        order.AddWindow(&first->Model());
        order.AddWindow(&second->Model());
        EXPECT_TRUE(IsRadioButton(&first->Model()));
        EXPECT_EQ(&second->Model(), order.Next());
        EXPECT_EQ(&second->Model(), order.Next());
        page->Destroy();

        // The credit report dialog proposes today as start and end date.
        {
            CReportCriteriaDlg report(window, window->Frame(), ReportKind::Credit);
            const std::string today = ReportDateToday();
            EXPECT_EQ(today, std::string(report.Text(6011)->GetValue().utf8_str()));
            EXPECT_EQ(today, std::string(report.Text(6012)->GetValue().utf8_str()));
            EXPECT_EQ(S(11395), std::string(report.GetTitle().utf8_str()));
        }
        // The real engine knows no merchant 0009: the code dialog is refused.
        {
            std::string code = "0009", name;
            bool stayOpen = true;
            boxes.clear();
            EXPECT_FALSE(MerchantCodeOk(window->Frame(), code, name, stayOpen));
            EXPECT_FALSE(stayOpen);
            EXPECT_EQ(std::vector<std::string>{S(12038)}, boxes);
            EXPECT_EQ("", code + name);
        }
        // The logo beside the status lines shows for the credit list and goes with installments.
        CAnimationDlg* logo = form->Logo();
        ASSERT_NE(nullptr, logo);
        EXPECT_EQ(5034, logo->TemplateId());
        EXPECT_EQ(form, logo->GetParent());
        EXPECT_TRUE(logo->IsShown() && logo->IsEnabled());
        EXPECT_EQ(form->FindWindow(kStatusTemplateId)->GetScreenPosition() + wxPoint(150, 7),
                  logo->GetPosition());
        view.SelectListKind(3);
        wxTheApp->ProcessPendingEvents();
        ASSERT_EQ(3, view.CurrentListKind());
        EXPECT_FALSE(logo->IsShown());
        view.SelectListKind(0);
        wxTheApp->ProcessPendingEvents();
        EXPECT_TRUE(logo->IsShown());
        window->Close(true);
        wxTheApp->ProcessPendingEvents();
    }
    EXPECT_EQ("OFF", registry::read_string(registry::Hive::CurrentUser,
                                           "Software\\ZOVWIN20\\ZOVGUI32\\Station", "MultiUser"));
    fs::current_path(previous);
    win32::set_message_box_handler({});
    registry::set_root({});
    fs::remove_all(dir);
}

}  // namespace
}  // namespace station
