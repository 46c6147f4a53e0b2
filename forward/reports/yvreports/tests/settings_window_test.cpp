// The settings sheet's window in this process under a virtual display: its pages by connection,
// a merchant added through "Merchant Information", and OK writing MERCHANT_LIST.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/notebook.h>
#include <wx/textctrl.h>

#include <functional>

#include "common/odbc_connection.h"
#include "windows/report_windows.h"
#include "yvreports/report_strings.h"
#include "yvreports/settings_sheet.h"
#include "yvreports_fixture.h"

namespace {

void WhenShown(int id, std::function<void(wxWindow&)> act) {
    wxTheApp->CallAfter([id, act] {
        wxWindow* control = wxWindow::FindWindowById(id);
        ASSERT_NE(nullptr, control);
        act(*wxGetTopLevelParent(control));
    });
}

// A click on the button itself, so that a handler of its page sees it.
void Click(wxWindow& window, int id) {
    wxWindow* button = window.FindWindow(id);
    ASSERT_NE(nullptr, button);
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
}

wxNotebook* Book(wxWindow& window) {
    for (wxWindow* child : window.GetChildren())
        if (auto* book = dynamic_cast<wxNotebook*>(child)) return book;
    return nullptr;
}

class SettingsShown : public yvreports_test::ReportsTest {};

TEST_F(SettingsShown, PagesByConnectionAndAMerchantAdded) {
    fwd::RegisterReportStrings();
    fwd::CODBCConnection connection(fwd::WrapperVariant::kReports);
    {
        fwd::CSettingsPropertySheet offline(connection, false);
        std::vector<std::string> pages;
        WhenShown(1100, [&](wxWindow& window) {
            EXPECT_EQ("Tessaro Reports Settings", window.GetLabel());
            for (std::size_t i = 0; i < Book(window)->GetPageCount(); ++i)
                pages.push_back(Book(window)->GetPageText(i).ToStdString());
            Click(window, wxID_CANCEL);
        });
        fwd::ShowSettingsSheet(offline);
        EXPECT_EQ((std::vector<std::string>{"Defaults", "Datasource"}), pages);
    }

    ASSERT_EQ(0, connection.Connect("TessaroDB", "tess", "secret"));
    fwd::CSettingsPropertySheet sheet(connection, true);
    std::size_t count = 0;
    bool added = false;
    WhenShown(1037, [&](wxWindow& window) {
        count = Book(window)->GetPageCount();
        EXPECT_FALSE(window.FindWindow(1039)->IsEnabled());
        EXPECT_FALSE(window.FindWindow(wxID_APPLY)->IsEnabled());
        WhenShown(1052, [&](wxWindow& info) {
            EXPECT_EQ("Merchant Information", info.GetLabel());
            dynamic_cast<wxTextCtrl*>(info.FindWindow(1052))->SetValue("000000000002");
            dynamic_cast<wxTextCtrl*>(info.FindWindow(1053))->SetValue("O'Neil Shoes");
            Click(info, wxID_OK);
        });
        Click(window, 1038);
        added = sheet.merchant.list.GetItemCount() == 1;
        EXPECT_TRUE(window.FindWindow(wxID_APPLY)->IsEnabled());
        Click(window, wxID_OK);
    });
    fwd::ShowSettingsSheet(sheet);
    EXPECT_EQ(4u, count);
    EXPECT_TRUE(added);
    EXPECT_TRUE(boxes_.empty()) << ::testing::PrintToString(boxes_);
    auto statement = connection.NewStatement();
    ASSERT_EQ(0, statement->Execute("SELECT MERCHANT_NAME FROM MERCHANT_LIST"));
    std::string name;
    ASSERT_EQ(0, statement->Fetch());
    statement->GetColumnText(1, name);
    EXPECT_EQ("O'Neil Shoes", name);
}

}  // namespace
