#include "certs/registration_form.h"

#include <gtest/gtest.h>

namespace {

TEST(RegistrationForm, SizedToItsFields) {
    const certs::FormLayout three = certs::LayoutRegistrationForm(3, 4000);
    EXPECT_EQ(682, three.width);
    EXPECT_EQ(226, three.height);
    EXPECT_EQ(160, three.ok.y);
    EXPECT_EQ(160, three.cancel.y);
    EXPECT_EQ(354, three.cancel.x);
    EXPECT_EQ(132, three.group.height);
    ASSERT_EQ(3u, three.edits.size());
    EXPECT_EQ(104, three.edits[2].y);
    EXPECT_EQ(4002, three.edit_ids[2]);
    EXPECT_EQ(21u, certs::LayoutRegistrationForm(30, 2000).labels.size());

    std::vector<certs::FormField> fields = {{"Name", 30, "old"}, {"City", 0, ""}};
    certs::AcceptRegistrationForm(fields, {"Ann", "Springfield"});
    EXPECT_EQ(19, fields[0].value_type);
    EXPECT_EQ("Ann", fields[0].value);
    EXPECT_EQ("Springfield", fields[1].value);
}

}  // namespace
