// The main window's layout as the clerk sees it, and its help, under a virtual display.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/html/helpfrm.h>
#include <wx/notebook.h>
#include <wx/textctrl.h>

#include <cstdlib>
#include <filesystem>

#include "form/windows/form_window.h"
#include "review/batch_review.h"
#include "review/windows/review_windows.h"
#include "shell/pending_view.h"
#include "shell/station_app.h"
#include "shell/station_strings.h"
#include "shell/windows/main_window.h"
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
        EXPECT_GE(button->GetSize().x, button->GetBestSize().x) << when << " " << button->GetLabel();
        EXPECT_GE(button->GetSize().x, button->GetTextExtent(button->GetLabel()).x + 4);
    }
}

TEST(LayoutWindow, FieldsWholeLabelsShownAndHelpWithoutABrowser) {
    WindowTestFolder folder;
    ASSERT_NO_FATAL_FAILURE(folder.Make("zov-layout"));
    const fs::path dir = folder.dir;
    // No browser anywhere: the help is the program's own window.
    fs::create_directories(dir / "no-programs");
    ::unsetenv("BROWSER");
    ::setenv("PATH", (dir / "no-programs").c_str(), 1);
    fs::copy_file(fs::path(ZOV_STATION_DATA_DIR) / "ZOVGUI32.HLP", dir / "elsewhere" / "ZOVGUI32.HLP");
    const fs::path previous = folder.StartInElsewhere();
    {
        CZOVgui32App app(registry::Profile("ZOVWIN20", "ZOVGUI32"));
        int status = -5;
        MainWindow* window =
            OpenStation(app, "-E " + (dir / "install").string(), fs::current_path(), status);
        ASSERT_NE(nullptr, window) << (folder.boxes.empty() ? "" : folder.boxes[0]);
        window->Show();
        Settle();
        ExpectFieldsWhole(*window, "default size");
        window->SetSize(1024, 768);
        Settle();
        ExpectFieldsWhole(*window, "1024x768");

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

        // F1's command opens the help file in the program's own help window.
        EXPECT_EQ(nullptr, window->HelpFrame());
        wxCommandEvent help(wxEVT_MENU, wxID_HELP);
        window->ProcessWindowEvent(help);
        Settle();
        wxHtmlHelpFrame* frame = window->HelpFrame();
        ASSERT_NE(nullptr, frame);
        EXPECT_TRUE(frame->IsShown());
        EXPECT_TRUE(folder.boxes.empty()) << folder.boxes[0];
        window->Close(true);
        Settle();
    }
    fs::current_path(previous);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace station
