#include "certs/request_dialog.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

namespace {

class RequestDialog : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "requests-XXXXXX").string();
        ASSERT_NE(nullptr, ::mkdtemp(pattern.data()));
        folder_ = pattern;
        ::setenv("ZOV_REGISTRY_ROOT", folder_.c_str(), 1);
        wakeup_.brands = {"Cirrus", "Atlas", "Borealis"};
    }
    void TearDown() override {
        ::unsetenv("ZOV_REGISTRY_ROOT");
        std::filesystem::remove_all(folder_);
    }
    // Every byte the profile holds.
    std::string Stored() const {
        std::string all;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_)) {
            all += entry.path().string() + "\n";
            if (!entry.is_regular_file()) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            all.append(std::istreambuf_iterator<char>(in), {});
        }
        return all;
    }
    std::string folder_;
    certs::WakeupMessage wakeup_;
};

TEST_F(RequestDialog, EveryFormOffersTheWakeupBrandsSortedTheFirstSelected) {
    registry::Profile profile("Vostrane\\QVN", "certdesk");
    for (int form : {138, 139, 140, 141, 142, 143, 163, 164, 165}) {
        ASSERT_NE(nullptr, certs::RequestForm(form)) << form;
        certs::RequestDialog dialog(form, wakeup_);
        dialog.Open(profile);
        ASSERT_TRUE(dialog.Has(certs::kBrandBox)) << form;
        EXPECT_EQ((std::vector<std::string>{"Atlas", "Borealis", "Cirrus"}),
                  dialog.Control(certs::kBrandBox)->entries)
            << form;
        EXPECT_EQ("Atlas", dialog.Text(certs::kBrandBox)) << form;
    }
    EXPECT_EQ(nullptr, certs::RequestForm(150));
    EXPECT_STREQ("Add Merchant Brand to Merchant", certs::RequestForm(163)->caption);
    EXPECT_TRUE(certs::RequestDialog(163, wakeup_).Has(certs::kCommName));
    EXPECT_FALSE(certs::RequestDialog(165, wakeup_).Has(certs::kCommName));
}

TEST_F(RequestDialog, TheKeySetBoxOnlyWithoutANewKeySet) {
    registry::Profile profile("Vostrane\\QVN", "certdesk");
    {
        certs::RequestDialog dialog(140, wakeup_);
        dialog.Open(profile);
        EXPECT_TRUE(dialog.key_set_enabled());
        dialog.Control(certs::kKeySetBox)->text = "77";
        EXPECT_EQ(77, dialog.Number(certs::kKeySetBox));
        dialog.SetAddNewKeySet(true);
        EXPECT_FALSE(dialog.key_set_enabled());
        EXPECT_EQ("", dialog.Text(certs::kKeySetBox));
        dialog.Ok(profile);
    }
    certs::RequestDialog again(140, wakeup_);
    again.Open(profile);
    EXPECT_EQ(1, again.Check(certs::kAddNewKeySet));
    EXPECT_FALSE(again.key_set_enabled());
    again.Control(certs::kKeySetBox)->text = "12x";
    EXPECT_EQ(0, again.Number(certs::kKeySetBox));
    EXPECT_EQ(0, again.Number(certs::kPanBox));
}

TEST_F(RequestDialog, CardNumbersAndExpiryDatesAreNeverRemembered) {
    registry::Profile profile("Vostrane\\QVN", "certdesk");
    for (int form : {139, 142}) {
        certs::RequestDialog dialog(form, wakeup_);
        dialog.Open(profile);
        dialog.Control(certs::kPanBox)->text = "4111111111111111";
        dialog.Control(certs::kExpiryBox)->text = "202912";
        dialog.Ok(profile);
        EXPECT_EQ("4111111111111111", dialog.Text(certs::kPanBox));

        certs::RequestDialog again(form, wakeup_);
        again.Open(profile);
        EXPECT_EQ("", again.Text(certs::kPanBox));
        EXPECT_TRUE(again.Control(certs::kExpiryBox)->entries.empty());
    }
    const std::string stored = Stored();
    EXPECT_EQ(std::string::npos, stored.find("4111111111111111"));
    EXPECT_EQ(std::string::npos, stored.find("202912"));
    EXPECT_EQ(std::string::npos, stored.find("-2071"));
    EXPECT_EQ(std::string::npos, stored.find("-2072"));
    // The brand is remembered as usual.
    EXPECT_NE(std::string::npos, stored.find("Atlas"));
}

}  // namespace
