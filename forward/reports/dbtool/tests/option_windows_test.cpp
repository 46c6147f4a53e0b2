// The export and purge option windows, the settings sheet and the progress window's Cancel, each
// opened from the main window in this process under a virtual display.
#include <gtest/gtest.h>
#include <time.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/notebook.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "dbtool/database_utility.h"
#include "dbtool/option_dialogs.h"
#include "dbtool/progress.h"
#include "dbtool_fixture.h"
#include "win32/clock.h"
#include "windows/dbtool_windows.h"

namespace {

constexpr long kFirstRow = 900000000;  // 1998-07-09, local

win32::clock::LocalDateTime Local(long epoch) {
    const time_t t = epoch;
    tm parts{};
    localtime_r(&t, &parts);
    return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour,
            parts.tm_min,         parts.tm_sec,     parts.tm_wday};
}

void Press(wxWindow& top, int id) {
    wxWindow* button = top.FindWindow(id);
    ASSERT_NE(nullptr, button) << id;
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
}

void Choose(wxWindow& top, int id) {
    auto* radio = dynamic_cast<wxRadioButton*>(top.FindWindow(id));
    ASSERT_NE(nullptr, radio) << id;
    radio->SetValue(true);
    wxCommandEvent e(wxEVT_RADIOBUTTON, id);
    e.SetEventObject(radio);
    e.SetInt(1);
    radio->GetEventHandler()->ProcessEvent(e);
}

void Tick(wxWindow& top, int id) {
    auto* box = dynamic_cast<wxCheckBox*>(top.FindWindow(id));
    ASSERT_NE(nullptr, box) << id;
    box->SetValue(true);
    wxCommandEvent e(wxEVT_CHECKBOX, id);
    e.SetEventObject(box);
    e.SetInt(1);
    box->GetEventHandler()->ProcessEvent(e);
}

wxString Text(wxWindow& top, int id) {
    wxWindow* w = top.FindWindow(id);
    if (auto* edit = dynamic_cast<wxTextCtrl*>(w)) return edit->GetValue();
    return w ? w->GetLabel() : wxString("<none>");
}

void Type(wxWindow& top, int id, const char* text) {
    auto* edit = dynamic_cast<wxTextCtrl*>(top.FindWindow(id));
    ASSERT_NE(nullptr, edit) << id;
    edit->ChangeValue(text);
}

wxDialog* Shown(const wxString& title) {
    for (wxWindow* w : wxTopLevelWindows)
        if (w->IsShown() && w->GetLabel() == title) return dynamic_cast<wxDialog*>(w);
    return nullptr;
}

// Runs `act` on the window titled `title` once the loop that shows it is idle.
void WhenShown(const wxString& title, std::function<void(wxDialog&)> act) {
    wxTheApp->CallAfter([title, act] {
        wxDialog* dialog = Shown(title);
        ASSERT_NE(nullptr, dialog) << title;
        act(*dialog);
    });
}

class OptionWindows : public dbtool_test::UtilityTest {
  protected:
    void SetUp() override {
        UtilityTest::SetUp();
        MakeTables();
        win32::clock::use_manual(Local(kFirstRow + 100));
        app_.LoadSettingsDefaults();
        app_.Settings().SetExportDefaultDirectory(folder_);
    }
    void TearDown() override {
        fwd::CCancelProgressDlg::SetEventPump({});
        app_.DisconnectDatabase();
        win32::clock::use_real();
        UtilityTest::TearDown();
    }
    // Connects, runs `drive` on the main window, then closes it.
    void OnMainWindow(std::function<void(wxDialog&)> drive) {
        WhenShown("Tessaro Database Utilities", [this, drive](wxDialog& main) {
            Press(main, 1004);
            boxes_.clear();
            drive(main);
            main.EndModal(wxID_CANCEL);
        });
        fwd::ShowMainWindow(app_);
    }
    std::size_t Lines(const std::string& file) const {
        const std::string bytes = ReadFile(file);
        std::size_t n = 0;
        for (std::size_t at = bytes.find("\r\n"); at != std::string::npos;
             at = bytes.find("\r\n", at + 2))
            ++n;
        return n;
    }

    fwd::CDatabaseUtilityApp app_{[](fwd::CDatabaseLoginDlg& d) {
        d.OnInitDialog();
        d.user_name = "tess";
        d.password = "secret";
        for (std::size_t i = 0; i < d.data_sources.size(); ++i)
            if (d.data_sources[i] == "TessaroDB") d.selection = static_cast<int>(i);
        return d.OnOk();
    }};
};

TEST_F(OptionWindows, ExportWindowShowsTheDefaultsAndRefusesAnEndBeforeTheStart) {
    AddTransactions(3, kFirstRow);
    const fwd::CExportOptionsDlg ids;
    std::vector<wxString> seen;
    bool enabledBefore = true, enabledAfter = false, openAfterRefusal = false;
    OnMainWindow([&](wxDialog& main) {
        WhenShown("Export Options", [&](wxDialog& options) {
            for (int id : {ids.ids.startDate, ids.ids.startTime, ids.ids.endDate, ids.ids.endTime})
                seen.push_back(Text(options, id));
            seen.push_back(Text(options, 1008));
            seen.push_back(dynamic_cast<wxCheckBox*>(options.FindWindow(1014))->GetValue() ? "purge"
                                                                                         : "keep");
            seen.push_back(dynamic_cast<wxRadioButton*>(options.FindWindow(ids.ids.startOldest))
                                   ->GetValue() &&
                                   dynamic_cast<wxRadioButton*>(options.FindWindow(ids.ids.endNewest))
                                       ->GetValue()
                               ? "oldest-newest"
                               : "selected");
            enabledBefore = options.FindWindow(ids.ids.startDate)->IsEnabled() ||
                            options.FindWindow(ids.ids.endTime)->IsEnabled();
            Choose(options, ids.ids.startSelected);
            Choose(options, ids.ids.endSelected);
            enabledAfter = options.FindWindow(ids.ids.startDate)->IsEnabled() &&
                           options.FindWindow(ids.ids.endTime)->IsEnabled();
            Type(options, ids.ids.startDate, "07/09/1998");
            Type(options, ids.ids.endDate, "07/08/1998");
            Press(options, wxID_OK);
            openAfterRefusal = options.IsModal();
            Press(options, wxID_CANCEL);
        });
        Press(main, 1002);
    });
    EXPECT_EQ(seen, (std::vector<wxString>{"07/08/1998", "12:00:00 AM", "07/09/1998",
                                           "12:00:00 AM", folder_ + "/data.yvd", "keep",
                                           "oldest-newest"}));
    EXPECT_FALSE(enabledBefore);
    EXPECT_TRUE(enabledAfter);
    EXPECT_TRUE(openAfterRefusal);
    EXPECT_EQ(boxes_, (std::vector<std::string>{"Starting time must be before the ending time"}));
    EXPECT_FALSE(std::filesystem::exists(folder_ + "/data.yvd"));
}

TEST_F(OptionWindows, PurgeWindowRefusesAnEndBeforeTheStartAndPurgesNothing) {
    AddTransactions(3, kFirstRow);
    const fwd::CPurgeOptionsDlg ids;
    std::vector<wxString> seen;
    bool openAfterRefusal = false;
    OnMainWindow([&](wxDialog& main) {
        WhenShown("Purge Options", [&](wxDialog& options) {
            for (int id : {ids.ids.startDate, ids.ids.startTime, ids.ids.endDate, ids.ids.endTime})
                seen.push_back(Text(options, id));
            Choose(options, ids.ids.startSelected);
            Choose(options, ids.ids.endSelected);
            Type(options, ids.ids.startTime, "12:00:01 AM");
            Type(options, ids.ids.endDate, "07/08/1998");
            Press(options, wxID_OK);
            openAfterRefusal = options.IsModal();
            Press(options, wxID_CANCEL);
        });
        Press(main, 1007);
    });
    EXPECT_EQ(seen, (std::vector<wxString>{"07/08/1998", "12:00:00 AM", "07/09/1998",
                                           "12:00:00 AM"}));
    EXPECT_TRUE(openAfterRefusal);
    EXPECT_EQ(boxes_, (std::vector<std::string>{"Starting time must be before the ending time"}));
    EXPECT_EQ(Query("select count(*) from YV_TRANSACTION"), "3\n");
}

TEST_F(OptionWindows, SettingsSheetKeepsOpenOnANonNumberAndWritesTheOpenedPages) {
    app_.Settings().SetUtilizeVolume(0);
    wxString shownDirectory;
    bool openAfterRefusal = false, volumeEditsOn = false;
    OnMainWindow([&](wxDialog& main) {
        WhenShown("Tessaro Database Utility Setttings", [&](wxDialog& sheet) {
            Tick(sheet, 1019);
            volumeEditsOn = sheet.FindWindow(1017)->IsEnabled() && sheet.FindWindow(1018)->IsEnabled();
            Type(sheet, 1017, "x");
            Press(sheet, wxID_OK);
            openAfterRefusal = sheet.IsModal();
            Type(sheet, 1017, "30000");
            dynamic_cast<wxNotebook*>(sheet.FindWindow(107)->GetParent())->SetSelection(1);
            shownDirectory = Text(sheet, 1025);
            Press(sheet, wxID_OK);
        });
        Press(main, 1008);
    });
    EXPECT_TRUE(volumeEditsOn);
    EXPECT_TRUE(openAfterRefusal);
    EXPECT_EQ(shownDirectory, folder_);
    fwd::CServerSettings& s = app_.Settings();
    EXPECT_EQ(s.GetUtilizeVolume(), 1);
    EXPECT_EQ(s.GetVolumeWarn(), 30000);
    EXPECT_EQ(s.GetExportDefaultDirectory(), folder_);
    EXPECT_EQ(Shown("Tessaro Database Utility Setttings"), nullptr);
}

TEST_F(OptionWindows, CancelInTheProgressWindowStopsTheExportPartWay) {
    constexpr int kRows = 50, kCancelAt = 10;
    AddTransactions(kRows, kFirstRow);
    int steps = 0;
    wxString caption, button;
    // The click is queued, so only the progress window's own yield can deliver it.
    fwd::CCancelProgressDlg::SetEventPump([&](fwd::CCancelProgressDlg&) {
        if (++steps != kCancelAt) return;
        wxDialog* progress = dynamic_cast<wxDialog*>(wxWindow::FindWindowById(114));
        ASSERT_NE(nullptr, progress);
        caption = progress->GetLabel();
        wxWindow* cancel = progress->FindWindow(2);
        ASSERT_NE(nullptr, cancel);
        button = cancel->GetLabel();
        auto* click = new wxCommandEvent(wxEVT_BUTTON, 2);
        click->SetEventObject(cancel);
        cancel->GetEventHandler()->QueueEvent(click);
    });
    OnMainWindow([&](wxDialog& main) {
        WhenShown("Export Options", [&](wxDialog& options) {
            Tick(options, 1014);
            Press(options, wxID_OK);
        });
        Press(main, 1002);
    });
    EXPECT_EQ(caption, "Tessaro DBToolity Progress");
    EXPECT_EQ(button, "Cancel");
    const std::size_t written = Lines(folder_ + "/data.yvd");
    EXPECT_GT(written, 0u);
    EXPECT_LT(written, static_cast<std::size_t>(kRows));
    EXPECT_EQ(boxes_.back(), "User cancelled export.");
    EXPECT_EQ(std::count(boxes_.begin(), boxes_.end(), std::string("Export Successful\n\n")), 0);
    // The purge ticked in the window never runs after a cancelled export.
    EXPECT_EQ(Query("select count(*) from YV_TRANSACTION"), std::to_string(kRows) + "\n");
    EXPECT_EQ(wxWindow::FindWindowById(114), nullptr);
}

}  // namespace
