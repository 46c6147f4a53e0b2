// The login window in this process under a virtual display: what is typed reaches the dialog's
// logic, OK connects, Cancel ends it.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <wx/app.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>

#include <filesystem>
#include <functional>

#include "common/odbc_connection.h"
#include "common/login_dialog.h"
#include "forward_db/data_source.h"
#include "win32/message_box.h"
#include "windows/dbtool_windows.h"

namespace {

// Runs `act` on the open dialog once the modal loop is idle.
void WhenShown(std::function<void(wxDialog&)> act) {
    wxTheApp->CallAfter([act] {
        auto* user = dynamic_cast<wxTextCtrl*>(wxWindow::FindWindowById(1100));
        ASSERT_NE(nullptr, user);
        act(*dynamic_cast<wxDialog*>(wxGetTopLevelParent(user)));
    });
}

void Press(wxDialog& dialog, int id) {
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(dialog.FindWindow(id));
    dialog.GetEventHandler()->ProcessEvent(click);
}

TEST(LoginWindow, TypedEntriesConnectAndCancelEnds) {
    char pattern[] = "/tmp/dbtool-window-XXXXXX";
    const std::string folder = ::mkdtemp(pattern);
    ASSERT_TRUE(forward_db::WriteDataSource(folder, folder + "/tessaro.db"));
    std::vector<std::string> boxes;
    win32::set_message_box_handler([&](const win32::MessageBoxRequest& r) {
        boxes.push_back(r.text);
        return win32::kIdOk;
    });
    fwd::CODBCConnection connection(fwd::WrapperVariant::kUtility);
    fwd::CDatabaseLoginDlg model(connection, fwd::LoginRetryRule::kUntilCancel);
    model.user_name = "tess";
    model.preset_data_source = "TessaroDB";

    WhenShown([](wxDialog& dialog) {
        auto* password = dynamic_cast<wxTextCtrl*>(dialog.FindWindow(1098));
        auto* sources = dynamic_cast<wxChoice*>(dialog.FindWindow(1099));
        EXPECT_TRUE(password->HasFlag(wxTE_PASSWORD));
        EXPECT_EQ("TessaroDB", sources->GetStringSelection());
        Press(dialog, wxID_OK);  // no password yet: refused, the dialog stays
        password->SetValue("secret");
        Press(dialog, wxID_OK);
    });
    EXPECT_TRUE(fwd::ShowLoginWindow(model));
    EXPECT_EQ(std::vector<std::string>{"Please enter a password."}, boxes);
    EXPECT_TRUE(model.Connected());
    EXPECT_EQ("TessaroDB", connection.GetDataSourceName());

    WhenShown([](wxDialog& dialog) { dialog.EndModal(wxID_CANCEL); });
    EXPECT_FALSE(fwd::ShowLoginWindow(model));
    win32::set_message_box_handler({});
    connection.Disconnect();
    std::filesystem::remove_all(folder);
}

}  // namespace
