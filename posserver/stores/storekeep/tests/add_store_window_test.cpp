// The Add Store dialog's window under a virtual display: its controls carry the model's ids and
// the name field shows only what the model took.
#include "windows/add_store_window.h"

#include <gtest/gtest.h>
#include <wx/textctrl.h>

namespace {

using storekeep::AddStoreDialog;

TEST(AddStoreWindow, ControlsFollowTheModel) {
    AddStoreDialog model(nullptr, "", false, nullptr);
    auto* window = new storekeep::AddStoreWindow(nullptr, model);
    for (int id : {1039, 1046, 1016, 1017, 1018, 1019, 201, 202, 1041, 1024, 206, 1, 2})
        EXPECT_NE(window->Control(id), nullptr) << id;
    EXPECT_EQ(std::string(window->GetTitle().utf8_str()), "Add Store");
    auto* name = static_cast<wxTextCtrl*>(window->Control(1016));
    name->SetValue("ABcdefghijkl");
    EXPECT_EQ(name->GetValue(), "abcdefghij");
    EXPECT_EQ(model.StoreName(), "abcdefghij");
    EXPECT_FALSE(window->Control(1)->IsEnabled());
    window->Destroy();
}

}  // namespace
