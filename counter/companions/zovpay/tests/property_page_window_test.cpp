// The property page's window under a virtual display: filled from the control, applied to it,
// a refused value shown and the rest left.
#include <gtest/gtest.h>
#include <wx/app.h>

#include "win32/message_box.h"
#include "windows/property_page_dialog.h"

namespace {

std::string Text(zovpay::CZovPayCtrl& c, const char* name) {
    com::Variant v;
    c.Get(name, v);
    std::string t;
    com::ToText(v, t);
    return t;
}

TEST(PropertyPageWindow, FillsAppliesAndShowsARefusal) {
    std::vector<std::string> boxes;
    win32::set_message_box_handler([&](const win32::MessageBoxRequest& r) {
        boxes.push_back(r.text);
        return win32::kIdOk;
    });
    auto control = com::MakeObject<zovpay::CZovPayCtrl>();
    control->Put("Req_Dir", "/srv/req");
    control->Put("Merch_Code", "M1");
    control->Put("AVS_Mode", std::int32_t{2});
    zovpay::CZovPayPropSheet1 page;
    page.SetObjects({com::Ptr<com::Object>(control)});
    {
        auto* dialog = new zovpay::PropertyPageDialog(nullptr, page);
        EXPECT_EQ("Processing Properties", std::string(dialog->GetTitle().utf8_str()));
        EXPECT_EQ("/srv/req", std::string(dialog->Box(203)->GetValue().utf8_str()));
        EXPECT_EQ("2", std::string(dialog->Box(206)->GetValue().utf8_str()));
        dialog->Box(202)->SetValue("C6");
        dialog->Box(206)->SetValue("3");
        EXPECT_TRUE(page.dirty());
        EXPECT_EQ(com::S_OK, dialog->Apply());
        EXPECT_FALSE(page.dirty());
        EXPECT_EQ("C6", Text(*control, "Tran_Code"));
        EXPECT_EQ("3", Text(*control, "AVS_Mode"));

        dialog->Box(201)->SetValue("");
        dialog->Box(207)->SetValue("kept out");
        EXPECT_EQ(-1026, dialog->Apply());
        ASSERT_EQ(1u, boxes.size());
        EXPECT_EQ("ZOV-1026 Merchant code cannot be an empty string.", boxes[0]);
        EXPECT_EQ("M1", Text(*control, "Merch_Code"));
        EXPECT_EQ("", Text(*control, "Comment_Field"));
        dialog->Destroy();
        wxTheApp->ProcessPendingEvents();
    }
    win32::set_message_box_handler({});
}

}  // namespace
