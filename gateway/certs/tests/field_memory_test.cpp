#include "certs/field_memory.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

namespace {

class FieldMemory : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "fields-XXXXXX").string();
        ASSERT_NE(nullptr, ::mkdtemp(pattern.data()));
        folder_ = pattern;
        ::setenv("ZOV_REGISTRY_ROOT", folder_.c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("ZOV_REGISTRY_ROOT");
        std::filesystem::remove_all(folder_);
    }
    std::string folder_;
};

TEST_F(FieldMemory, CombosRememberTenEntriesNewestFirstAndSecretsAreNeverKept) {
    registry::Profile profile("Vostrane\\QVN", "certdesk");
    using C = certs::DialogControl;
    for (int round = 0; round < 12; ++round) {
        std::vector<C> controls = {{C::kDropDownCombo, 2030, "", {}, 0},
                                   {C::kPassword, 2019, "secret", {}, 0},
                                   {C::kPassword, 2001, "1234", {}, 0},
                                   {C::kEdit, 2018, "user", {}, 0},
                                   {C::kButton, 2040, "", {}, 1}};
        certs::RestoreDialogControls(profile, 134, controls);
        controls[0].text = "source" + std::to_string(round);
        controls[3].text = "user";
        controls[4].check = 1;
        certs::SaveDialogControls(profile, 134, controls);
    }
    // An entry chosen again moves to the top instead of showing twice.
    std::vector<C> again = {{C::kDropDownCombo, 2030, "", {}, 0}};
    certs::RestoreDialogControls(profile, 134, again);
    again[0].text = "source5";
    certs::SaveDialogControls(profile, 134, again);

    std::vector<C> controls = {{C::kDropDownCombo, 2030, "", {}, 0},
                               {C::kPassword, 2019, "", {}, 0},
                               {C::kPassword, 2001, "", {}, 0},
                               {C::kEdit, 2018, "", {}, 0},
                               {C::kButton, 2040, "", {}, 0},
                               {C::kSimpleCombo, 2031, "", {}, 0}};
    certs::RestoreDialogControls(profile, 134, controls);
    EXPECT_EQ("source5", controls[0].text);
    EXPECT_EQ(std::vector<std::string>({"source5", "source11", "source10", "source9", "source8",
                                        "source7", "source6", "source4", "source3", "source2"}),
              controls[0].entries);
    EXPECT_EQ("", controls[1].text);
    EXPECT_EQ("", controls[2].text);
    EXPECT_EQ("user", controls[3].text);
    EXPECT_EQ(1, controls[4].check);
    EXPECT_EQ("absent", profile.get_string("Dialog controls", "134-2019", "absent"));
    EXPECT_EQ("absent", profile.get_string("Dialog controls", "134-2001", "absent"));
    EXPECT_EQ("absent", profile.get_string("Dialog controls", "134-2031", "absent"));
}

}  // namespace
