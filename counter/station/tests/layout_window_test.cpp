// The main window's layout as the clerk sees it, and its help, under a virtual display.
#include <gtest/gtest.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/html/helpfrm.h>
#include <wx/html/helpwnd.h>
#include <wx/html/htmlwin.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/propdlg.h>
#include <wx/statbmp.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "ui/window_picture.h"
#include "common/help_text.h"
#include "common/windows/zq_dialog.h"
#include "form/form_keys.h"
#include "form/pending_view.h"
#include "form/windows/form_window.h"
#include "form/windows/splash_window.h"
#include "program/windows/main_window.h"
#include "review/batch_review.h"
#include "review/windows/review_windows.h"
#include "shell/station_app.h"
#include "shell/station_strings.h"
#include "standard_error_capture.h"
#include "window_test_folder.h"

namespace station {
namespace {

namespace fs = std::filesystem;

void Settle() {
    for (int i = 0; i < 20; ++i) wxTheApp->Yield(true);
}

// Every field of every page lies whole inside the page's shown area and the window's client area.
void ExpectFieldsWhole(MainWindow& window, const std::string& when) {
    const wxRect client(window.GetClientAreaOrigin() + window.GetScreenPosition(),
                        window.GetClientSize());
    wxNotebook* tabs = window.Form()->Tabs();
    ASSERT_LT(0u, tabs->GetPageCount());
    for (std::size_t p = 0; p < tabs->GetPageCount(); ++p) {
        tabs->ChangeSelection(p);
        Settle();
        wxWindow* page = tabs->GetPage(p);
        const wxRect shown(page->GetScreenPosition(), page->GetClientSize());
        for (wxWindow* field : page->GetChildren()) {
            if (!field->IsShown()) continue;
            const wxRect rect(field->GetScreenPosition(), field->GetSize());
            EXPECT_TRUE(shown.Contains(rect))
                << when << ", tab " << tabs->GetPageText(p) << ": " << field->GetLabel() << " id "
                << field->GetId() << " at " << rect.y << "+" << rect.height << ", page " << shown.y
                << "+" << shown.height;
            EXPECT_TRUE(client.Contains(rect)) << when << ": " << field->GetId();
        }
    }
    tabs->ChangeSelection(0);
    for (wxButton* button : {window.Form()->HelpButton(), window.Form()->ListButton()}) {
        EXPECT_GE(button->GetSize().x, button->GetBestSize().x)
            << when << " " << button->GetLabel();
        EXPECT_GE(button->GetSize().x, button->GetTextExtent(button->GetLabel()).x + 4);
    }
}

// Every tab of the notebook shows within its width: a point of the tab row hits each.
void ExpectTabsShown(wxNotebook& book, const std::string& when) {
    std::set<int> hit;
    for (int y = 2; y < 40; y += 4)
        for (int x = 0; x < book.GetClientSize().x; x += 3) {
            const int tab = book.HitTest(wxPoint(x, y));
            if (tab != wxNOT_FOUND) hit.insert(tab);
        }
    EXPECT_EQ(book.GetPageCount(), hit.size()) << when << ": tabs shown of " << book.GetPageCount();
}


// The toolbar: ten buttons of the station's images, each a command of the frame; the indicator
// pane.
void ExpectToolbarAndIndicator(MainWindow& window) {
    wxToolBar* bar = window.GetToolBar();
    ASSERT_NE(nullptr, bar);
    std::vector<int> tools;
    for (std::size_t i = 0; i < bar->GetToolsCount(); ++i) {
        const wxToolBarToolBase* tool = bar->GetToolByPos(static_cast<int>(i));
        if (tool->IsSeparator()) continue;
        tools.push_back(tool->GetId());
        EXPECT_EQ(wxSize(42, 35), tool->GetNormalBitmap().GetSize()) << tool->GetId();
        EXPECT_FALSE(tool->GetShortHelp().empty()) << tool->GetId();
    }
    EXPECT_EQ((std::vector<int>{cmd::kCredit, cmd::kDebit, cmd::kCheck, kBatchReviewCommand,
                                kCheckOutPickCommand, cmd::kOffLineMode, cmd::kFourth, cmd::kImport,
                                keys::kPrintReceipt, wxID_HELP}),
              tools);
    // A button sends its command through the frame: off-line mode goes on, then off.
    for (const bool offLine : {true, false}) {
        wxCommandEvent click(wxEVT_TOOL, cmd::kOffLineMode);
        click.SetEventObject(bar);
        bar->ProcessWindowEvent(click);
        EXPECT_EQ(offLine, window.Frame().Settings().m_bOffLineMode);
    }

    // The indicator pane shows the cell of the state, 4 pixels in from its corner.
    wxStaticBitmap* cell = window.IndicatorCell();
    ASSERT_NE(nullptr, cell);
    wxRect pane;
    ASSERT_TRUE(window.GetStatusBar()->GetFieldRect(3, pane));
    EXPECT_EQ(pane.GetTopLeft() + wxPoint(4, 4), cell->GetPosition());
    EXPECT_EQ(wxSize(28, 13), cell->GetSize());
    EXPECT_TRUE(pane.Contains(wxRect(cell->GetPosition(), cell->GetSize())));
    const wxImage strip((fs::path(ZOV_STATION_DATA_DIR) / "indicator-132.bmp").string());
    ASSERT_TRUE(strip.IsOk());
    auto colour = [](const wxImage& image, int x) {
        return wxColour(image.GetRed(x, 6), image.GetGreen(x, 6), image.GetBlue(x, 6));
    };
    for (const int state : {1, 2, 0}) {
        window.Frame().SetStatusIndicator(state);
        Settle();
        EXPECT_EQ(colour(strip, state * 28 + 14), colour(cell->GetBitmap().ConvertToImage(), 14))
            << "state " << state;
    }
    // The first state shows no words over the cells.
    EXPECT_EQ("", window.GetStatusBar()->GetStatusText(3));
}

// Command 31932, from the menu and from the form's key, opens the merchant menu at the
// form's top-left corner, 5 pixels above it; one merchant alone opens none.
void ExpectMerchantMenu(MainWindow& window) {
    std::vector<std::pair<std::vector<std::pair<int, std::string>>, wxPoint>> popups;
    window.popupHook = [&](wxMenu& menu, const wxPoint& where) {
        std::vector<std::pair<int, std::string>> items;
        for (const wxMenuItem* item : menu.GetMenuItems())
            items.emplace_back(item->GetId(), std::string(item->GetItemLabel().utf8_str()));
        popups.emplace_back(items, where);
    };
    CMainFrame& frame = window.Frame();
    const bool multiMerchant = frame.Settings().m_bMultiMerchant;
    const std::vector<std::string> merchants = frame.Settings().m_arrMerchants;
    frame.ChangeSettings([&](StationSettings& s) {
        s.m_bMultiMerchant = true;
        s.m_arrMerchants = {"0001Here", "0002Second", "0003Third"};
    });
    wxCommandEvent merchantMenu(wxEVT_MENU, cmd::kMerchantPopup);
    window.ProcessWindowEvent(merchantMenu);
    EXPECT_TRUE(window.FormView().OnAcceleratorCommand(cmd::kMerchantPopup));
    frame.ChangeSettings([&](StationSettings& s) { s.m_arrMerchants = {"0001Here"}; });
    window.ProcessWindowEvent(merchantMenu);
    const std::vector<std::pair<int, std::string>> wanted{{300, "Second"}, {301, "Third"}};
    const wxPoint corner =
        window.ScreenToClient(window.Form()->GetScreenPosition()) - wxPoint(0, 5);
    ASSERT_EQ(2u, popups.size());
    for (const auto& [items, where] : popups) {
        EXPECT_EQ(wanted, items);
        EXPECT_EQ(corner, where);
    }
    window.popupHook = nullptr;
    frame.ChangeSettings([&](StationSettings& s) {
        s.m_bMultiMerchant = multiMerchant;
        s.m_arrMerchants = merchants;
    });
}

// F1's command opens the help file in the program's own help window, and F1 on a field that
// field's help.
void ExpectHelpWindow(MainWindow& window) {
    EXPECT_EQ(nullptr, window.HelpFrame());
    wxCommandEvent help(wxEVT_MENU, wxID_HELP);
    window.ProcessWindowEvent(help);
    Settle();
    wxHtmlHelpFrame* frame = window.HelpFrame();
    ASSERT_NE(nullptr, frame);
    EXPECT_TRUE(frame->IsShown());
    auto opened = [frame] {
        return std::string(frame->GetHelpWindow()->GetHtmlWindow()->GetOpenedPage().utf8_str());
    };
    EXPECT_NE(std::string::npos, opened().find("help.htm")) << opened();
    // F1 on a field shows that field's help in the same window.
    window.Raise();
    wxWindow* page = window.Form()->PageWindow(0);
    ASSERT_NE(nullptr, page);
    wxWindow* field = nullptr;
    for (wxWindow* child : page->GetChildren())
        if (dynamic_cast<wxTextCtrl*>(child) && child->IsEnabled() && !field) field = child;
    ASSERT_NE(nullptr, field);
    field->SetFocus();
    Settle();
    wxUIActionSimulator keys;
    keys.Char(WXK_F1);
    Settle();
    const std::string wanted =
        "field" +
        std::to_string(
            CHelpText(GetResourceModuleName(), &window.View()).GetHelpIdForControl(field->GetId()));
    EXPECT_NE(std::string::npos, opened().find(ui::HelpViewer::TopicPage(wanted)))
        << opened() << " for " << wanted;
    // The field's own help, not the fallback of a control without help.
    EXPECT_NE("field" + std::to_string(kNoTipId), wanted);
}

TEST(LayoutWindow, FieldsWholeLabelsShownAndHelpWithoutABrowser) {
    WindowTestFolder folder;
    ASSERT_NO_FATAL_FAILURE(folder.Make("zov-layout"));
    const fs::path dir = folder.dir;
    // No browser anywhere: the help is the program's own window.
    fs::create_directories(dir / "no-programs");
    ::unsetenv("BROWSER");
    ::setenv("PATH", (dir / "no-programs").c_str(), 1);
    fs::copy_file(fs::path(ZOV_STATION_DATA_DIR) / "ZOVGUI32.HLP",
                  dir / "elsewhere" / "ZOVGUI32.HLP");
    const fs::path previous = folder.StartInElsewhere();
    ui::testing::StandardErrorCapture standardError;
    // The program's bitmaps, as the program finds them beside itself.
    SetSplashPictureFolder(ZOV_STATION_DATA_DIR);
    {
        CZOVgui32App app(registry::Profile("ZOVWIN20", "ZOVGUI32"));
        int status = -5;
        MainWindow* window =
            OpenStation(app, "-E " + (dir / "install").string(), fs::current_path(), status);
        ASSERT_NE(nullptr, window) << (folder.boxes.empty() ? "" : folder.boxes[0]);
        window->Show();
        Settle();
        EXPECT_TRUE(ui::SaveWindowPicture(*window, PicturePath(dir, "layout-start.png")));

        // A dialog opened over the start-up tip is not covered by it; the tip comes back after.
        ZQDialog* tip = nullptr;
        for (wxWindow* child : window->GetChildren())
            if (auto* d = dynamic_cast<ZQDialog*>(child); d && d->TemplateId() == 5001) tip = d;
        ASSERT_NE(nullptr, tip);
        EXPECT_TRUE(tip->IsShown());
        {
            wxDialog over(window, wxID_ANY, "Over the tip");
            bool tipShownMeanwhile = true;
            over.CallAfter([&] {
                tipShownMeanwhile = tip->IsShown();
                over.EndModal(wxID_OK);
            });
            over.ShowModal();
            EXPECT_FALSE(tipShownMeanwhile);
        }
        EXPECT_TRUE(tip->IsShown());
        tip->Close();
        Settle();

        ASSERT_NO_FATAL_FAILURE(ExpectToolbarAndIndicator(*window));

        ASSERT_NO_FATAL_FAILURE(ExpectMerchantMenu(*window));
        // The credit list heads each label once.
        auto* credit = dynamic_cast<wxListCtrl*>(window->Form()->TransList(0));
        ASSERT_NE(nullptr, credit);
        std::set<std::string> headings;
        for (int c = 0; c < credit->GetColumnCount(); ++c) {
            wxListItem column;
            column.SetMask(wxLIST_MASK_TEXT);
            credit->GetColumn(c, column);
            const std::string text(column.GetText().utf8_str());
            EXPECT_TRUE(headings.insert(text).second) << "column " << c << " " << text;
            // Columns of width 0 are the hidden ones.
            if (credit->GetColumnWidth(c) != 0) {
                EXPECT_GE(credit->GetColumnWidth(c), credit->GetTextExtent(column.GetText()).x)
                    << "column " << c << " " << text;
            }
        }

        ExpectFieldsWhole(*window, "default size");
        window->SetSize(1024, 768);
        Settle();
        ExpectFieldsWhole(*window, "1024x768");
        EXPECT_TRUE(ui::SaveWindowPicture(*window, PicturePath(dir, "layout-1024.png")));

        // The settings sheet shows all its tabs.
        bool sheetSeen = false;
        window->CallAfter([&] {
            for (wxWindow* top : wxTopLevelWindows)
                if (auto* sheet = dynamic_cast<wxPropertySheetDialog*>(top)) {
                    sheetSeen = true;
                    for (int i = 0; i < 50 && !sheet->IsShownOnScreen(); ++i) Settle();
                    Settle();
                    sheet->Update();
                    auto* book = dynamic_cast<wxNotebook*>(sheet->GetBookCtrl());
                    ASSERT_NE(nullptr, book);
                    ExpectTabsShown(*book, "settings");
                    EXPECT_TRUE(ui::SaveWindowPicture(*sheet, PicturePath(dir, "layout-settings.png")));
                    sheet->EndModal(wxID_CANCEL);
                }
        });
        wxCommandEvent settings(wxEVT_MENU, cmd::kSettings);
        window->ProcessWindowEvent(settings);
        Settle();
        EXPECT_TRUE(sheetSeen);

        // The card-type boxes of the batch review are named by the library's card names.
        window->View().OnViewCommand(kBatchReviewCommand);
        Settle();
        ASSERT_NE(nullptr, window->ReviewWindow());
        const std::pair<int, unsigned> cards[] = {{review_id::kCard4, 11951},
                                                  {review_id::kCard5, 11950},
                                                  {review_id::kCard37, 11952},
                                                  {review_id::kCard38, 11953},
                                                  {review_id::kCard6, 11954}};
        for (auto [id, name] : cards) {
            auto* box = dynamic_cast<wxCheckBox*>(window->ReviewWindow()->FindWindow(id));
            ASSERT_NE(nullptr, box) << id;
            EXPECT_EQ(S(name), std::string(box->GetLabel().utf8_str()));
        }
        window->ReviewWindow()->Hide();

        ASSERT_NO_FATAL_FAILURE(ExpectHelpWindow(*window));
        EXPECT_TRUE(folder.boxes.empty()) << folder.boxes[0];
        window->Close(true);
        Settle();
    }
    // No toolkit complaint nor debug line from the start to the exit.
    EXPECT_EQ(std::vector<std::string>{}, standardError.Complaints());
    SetSplashPictureFolder("");
    fs::current_path(previous);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace station
