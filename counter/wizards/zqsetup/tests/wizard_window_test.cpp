// The setup wizard's dialog walked to Finish with its own buttons, under a virtual display.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/dialog.h>

#include <functional>
#include <string>
#include <vector>

#include "setup_app.h"
#include "setup_fixture.h"
#include "standard_error_capture.h"
#include "win32/message_box.h"
#include "windows/setup_windows.h"

namespace zqsetup::testing {
namespace {

wxDialog* OpenWizard() {
    for (wxWindow* top : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<wxDialog*>(top); dialog && dialog->IsModal()) return dialog;
    return nullptr;
}

wxButton* ButtonLabelled(wxWindow* parent, const wxString& label) {
    for (wxWindow* child : parent->GetChildren()) {
        if (auto* button = dynamic_cast<wxButton*>(child);
            button && button->IsShown() && button->GetLabel() == label)
            return button;
        if (wxButton* inner = ButtonLabelled(child, label)) return inner;
    }
    return nullptr;
}

void Press(wxButton* button) {
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->ProcessWindowEvent(click);
}

TEST_F(SetupTest, TheWizardReachesFinishWithoutAToolkitComplaint) {
    std::vector<std::string> boxes;
    const auto previous = win32::set_message_box_handler([&](const win32::MessageBoxRequest& r) {
        boxes.push_back(r.text);
        return win32::kIdYes;
    });
    WxSetupWindows windows;
    CSetupApp app(data.dataDirectory, windows, [](const std::string&) { return false; });
    auto owned = std::make_unique<SetupData>(Fresh());
    owned->startupMarker = 1;

    ui::testing::StandardErrorCapture standardError;
    // Each step presses the page's "Skip >>" when it has one (the processor screens are left
    // empty), else Next, until Finish ends the dialog.
    int steps = 0;
    std::vector<std::string> labels;
    std::function<void()> step = [&] {
        wxDialog* wizard = OpenWizard();
        if (!wizard || ++steps > 40) {
            if (wizard) wizard->EndModal(wxID_CANCEL);
            return;
        }
        wxButton* button = ButtonLabelled(wizard, "Skip >>");
        if (!button) button = dynamic_cast<wxButton*>(wizard->FindWindow(wxID_FORWARD));
        ASSERT_NE(nullptr, button);
        labels.push_back(std::string(button->GetLabel().utf8_str()));
        wizard->CallAfter(step);
        Press(button);
    };
    wxTheApp->CallAfter(step);
    EXPECT_FALSE(windows.RunWizard(app, owned));
    const std::vector<std::string> complaints = standardError.Complaints();
    win32::set_message_box_handler(previous);

    // Introduction, selection, processor (skipped), merchant, modem, printers, final page.
    EXPECT_EQ((std::vector<std::string>{"&Next >", "&Next >", "Skip >>", "&Next >", "&Next >",
                                        "&Next >", "Finish"}),
              labels);
    EXPECT_EQ(std::vector<std::string>{}, boxes);
    EXPECT_EQ(std::vector<std::string>{}, complaints);
}

}  // namespace
}  // namespace zqsetup::testing
