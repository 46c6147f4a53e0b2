// The acquirer dialog's window under a virtual display: its controls carry the model's ids, and
// what the model refuses or enables shows in them.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/textctrl.h>

#include "windows/acquirer_window.h"

namespace {

using storekeep::AcquirerDialog;

TEST(AcquirerWindow, ControlsFollowTheModel) {
    AcquirerDialog model(205, "s1", "VISA");
    auto* window = new storekeep::AcquirerWindow(nullptr, model);
    for (int id : {213, 214, 1026, 1020, 217, 219, 1022, 1023, 1, 2}) {
        EXPECT_NE(window->Control(id), nullptr) << id;
    }
    EXPECT_EQ(std::string(window->GetTitle().utf8_str()), "Store Configuration");
    EXPECT_FALSE(window->Control(1)->IsEnabled());
    auto* bin = static_cast<wxTextCtrl*>(window->Control(1026));
    bin->SetValue("12a");
    EXPECT_EQ(bin->GetValue(), "");
    bin->SetValue("123456");
    static_cast<wxTextCtrl*>(window->Control(1020))->SetValue("42");
    static_cast<wxTextCtrl*>(window->Control(217))->SetValue("001");
    EXPECT_TRUE(window->Control(1022)->IsEnabled());
    wxCommandEvent add(wxEVT_BUTTON, 1022);
    window->GetEventHandler()->ProcessEvent(add);
    auto* list = static_cast<wxListBox*>(window->Control(219));
    ASSERT_EQ(list->GetCount(), 1u);
    EXPECT_EQ(list->GetString(0), "001");
    EXPECT_EQ(static_cast<wxTextCtrl*>(window->Control(217))->GetValue(), "");
    EXPECT_TRUE(window->Control(1)->IsEnabled());
    EXPECT_FALSE(window->Control(1023)->IsEnabled());
    window->Destroy();
}

}  // namespace
