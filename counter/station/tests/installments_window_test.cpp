// The installments form's window under a virtual display: a plan typed on the entry page lands
// in the list and the file; the transmit tab shows its counters.
#include <gtest/gtest.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/frame.h>

#include <filesystem>
#include <fstream>

#include "ui/window_picture.h"
#include "form/windows/form_window.h"
#include "installments/windows/installment_windows.h"
#include "registry/registry.h"
#include "shell/main_frame.h"
#include "shell/station_app.h"
#include "shell/station_strings.h"
#include "shell/station_ui.h"
#include "win32/message_box.h"
#include "win32/resource_module.h"
#include "window_test_folder.h"

namespace station {
namespace {

namespace fs = std::filesystem;

TEST(InstallmentsWindow, APlanTypedOnTheEntryPageIsListedAndKept) {
    std::string pattern = (fs::temp_directory_path() / "zov-instwin-XXXXXX").string();
    ASSERT_NE(nullptr, mkdtemp(pattern.data()));
    const fs::path dir = pattern;
    registry::set_root((dir / "registry").string());
    ASSERT_TRUE(win32::load_module(kResourceModuleName,
                                   std::string(ZOV_STATION_DATA_DIR) + "/vandrell.dll"));
    std::vector<std::string> boxes;
    win32::set_message_box_handler([&](const win32::MessageBoxRequest& r) {
        boxes.push_back(r.text);
        return win32::default_button_answer(r.style);
    });
    {
        CZOVgui32App app(registry::Profile("ZOVWIN20", "ZOVGUI32"));
        RecordingUi ui;
        CMainFrame frame(app, ui);
        frame.ChangeSettings([&](StationSettings& s) {
            s.m_strProgramDir = dir.string();
            s.m_arrClerks = {"ANN", "BOB"};
        });
        CInstallmentsForm form(&frame, nullptr);
        auto* top =
            new wxFrame(nullptr, wxID_ANY, "Installments", wxDefaultPosition, wxSize(820, 600));
        auto* window = new InstallmentsWindow(top, form);
        top->Show(true);
        wxTheApp->ProcessPendingEvents();
        InstallmentEntryWindow* entry = window->EntryPage();
        ASSERT_NE(nullptr, entry);
        EXPECT_FALSE(entry->FindWindow(inst::kAdd)->IsEnabled());
        const std::pair<int, const char*> typed[] = {{inst::kAccount, "4111111111111111"},
                                                     {inst::kExpiry, "12/28"},
                                                     {inst::kAmount, "15.00"},
                                                     {inst::kAddress, "1 MAIN ST"},
                                                     {inst::kStartDate, "03/15/2026"},
                                                     {inst::kPaymentCount, "6"}};
        for (const auto& [id, text] : typed) entry->Edit(id)->SetValue(text);
        EXPECT_TRUE(entry->FindWindow(inst::kAdd)->IsEnabled()) << "a change offers Add";
        entry->RunCommand(inst::kAdd);
        wxTheApp->ProcessPendingEvents();
        EXPECT_TRUE(boxes.empty()) << boxes[0];
        ASSERT_EQ(1, window->List()->GetItemCount());
        EXPECT_EQ("411111111111XXXX", std::string(window->List()->GetItemText(0, 2).utf8_str()));
        EXPECT_EQ("1 MAIN ST", std::string(window->List()->GetItemText(0, 5).utf8_str()));
        EXPECT_EQ("", std::string(entry->Edit(inst::kAccount)->GetValue().utf8_str()));
        std::ifstream in(dir / "VANDRELL.INS", std::ios::binary);
        const std::string file{std::istreambuf_iterator<char>(in), {}};
        EXPECT_NE(std::string::npos, file.find("\"4111111111111111\",\"12/28\",\"15.00\""));
        top->Layout();
        top->Update();
        for (int i = 0; i < 20; ++i) wxTheApp->Yield(true);
        EXPECT_TRUE(ui::SaveWindowPicture(*top, PicturePath(dir, "installments.png")));
        // A picture that cannot be saved says so to the test, not in a box waiting at exit.
        EXPECT_FALSE(ui::SaveWindowPicture(*top, (dir / "missing" / "installments.png").string()));
        EXPECT_EQ(1, window->List()->GetItemCount());

        window->Tabs()->SetSelection(1);
        wxTheApp->ProcessPendingEvents();
        EXPECT_EQ(1, form.m_nTab);
        // The window goes before the form it shows.
        delete top;
    }
    win32::set_message_box_handler({});
    registry::set_root({});
    fs::remove_all(dir);
}

}  // namespace
}  // namespace station
