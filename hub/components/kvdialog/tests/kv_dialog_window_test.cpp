// Dialog 102 of the built library as platform/ui shows it: the controls of the template with
// their states, and a picture of it kept beside the test.
#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/radiobut.h>

#include "ui/dialog_window.h"
#include "ui/window_picture.h"
#include "win32/resource_module.h"

namespace {

TEST(KvDialogWindow, ServicesShowsItsControls) {
    std::string error;
    const auto module = win32::ResourceModule::read_library(KV_DIALOG_LIBRARY, &error);
    ASSERT_NE(module, nullptr) << error;
    wxDialog* dialog = ui::CreateTemplateDialog(nullptr, *module->dialog(102));
    dialog->Show();
    wxYield();
    EXPECT_EQ(dialog->GetTitle(), "Services");
    auto* ces = dynamic_cast<wxRadioButton*>(dialog->FindWindow(1007));
    auto* ncp = dynamic_cast<wxRadioButton*>(dialog->FindWindow(1026));
    auto* amex = dynamic_cast<wxCheckBox*>(dialog->FindWindow(1011));
    ASSERT_NE(ces, nullptr);
    ASSERT_NE(ncp, nullptr);
    ASSERT_NE(amex, nullptr);
    EXPECT_FALSE(ncp->IsEnabled());
    EXPECT_FALSE(amex->IsEnabled());
    EXPECT_TRUE(dialog->FindWindow(1024)->IsEnabled());
    // One group: choosing another network clears the first.
    ces->SetValue(true);
    dynamic_cast<wxRadioButton*>(dialog->FindWindow(1023))->SetValue(true);
    EXPECT_FALSE(ces->GetValue());
    EXPECT_EQ(dialog->GetFont().GetPointSize(), 8);
    EXPECT_TRUE(ui::SaveWindowPicture(*dialog, "kvDialog-102.png"));
    dialog->Destroy();
}

}  // namespace
