#include "certs/request_dialog.h"

#include "certs/document.h"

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

struct FakeKit : certs::RequestKit {
    int AddKeySet(certs::RoleContext&, const certs::CertificateRequest& r, long& id) override {
        calls.push_back("keyset " + r.brand.text + " " + r.pan + r.merchant_acquirer_bin +
                        r.merchant_id.text + r.acquirer_bin);
        id = 99;
        return r.role == certs::kAcquirer && r.acquirer_bin.size() != 6 ? 2462 : key_set_result;
    }
    int AddMerchantBrand(int, certs::RoleContext&, const certs::TypedText& brand,
                         const certs::TypedText& merchant_id, const std::string& bin,
                         const std::string* comm) override {
        calls.push_back("brand " + brand.text + " " + merchant_id.text + " " + bin + " " +
                        (comm ? *comm : "(none)"));
        return 0;
    }
    std::vector<std::string> calls;
    int key_set_result = 0;
};

struct Lines : certs::LogSink {
    void AppendLine(const std::string& line) override { lines.push_back(line); }
    std::vector<std::string> lines;
};

TEST_F(RequestDialog, KeySetsAndBrandsBeforeTheExchange) {
    certs::RoleContext context;
    Lines log;
    context.log = &log;
    const auto run = [&](int form, int role, std::vector<std::pair<int, std::string>> fields,
                         bool add, FakeKit& kit, certs::CertificateRequest& request) {
        certs::RequestDialog dialog(form, wakeup_);
        for (auto& [id, text] : fields) dialog.Control(id)->text = text;
        if (add) dialog.SetAddNewKeySet(true);
        return certs::PrepareCertificateRequest(kit, context, dialog, role, request);
    };
    certs::CertificateRequest request;
    {
        FakeKit kit;  // the typed key set id, no key set added
        EXPECT_TRUE(run(139, certs::kCardholder, {{certs::kKeySetBox, "55"}}, false, kit, request));
        EXPECT_EQ(55, request.key_set_id);
        EXPECT_TRUE(kit.calls.empty());
        EXPECT_FALSE(request.key_set_only);
    }
    {
        FakeKit kit;
        EXPECT_TRUE(run(142, certs::kCardholder,
                        {{certs::kBrandBox, "Atlas"}, {certs::kPanBox, "4111111111111111"}}, false,
                        kit, request));
        EXPECT_EQ((std::vector<std::string>{"keyset Atlas 4111111111111111"}), kit.calls);
        EXPECT_EQ(99, request.key_set_id);
        EXPECT_TRUE(request.key_set_only);
        EXPECT_EQ("", request.pan);
        EXPECT_EQ("Generating a new key set...", log.lines.back());
    }
    {
        FakeKit kit;
        EXPECT_TRUE(run(140, certs::kMerchant,
                        {{certs::kBrandBox, "Atlas"}, {certs::kMerchantAcquirerBin, "123456"},
                         {certs::kMerchantIdBox, "M1"}},
                        true, kit, request));
        EXPECT_EQ((std::vector<std::string>{"keyset Atlas 123456M1", "brand Atlas M1 123456 acq"}),
                  kit.calls);
        EXPECT_EQ((std::vector<std::string>{"Generating a new key set...", "Adding merchant brand...",
                                            "Finished"}),
                  std::vector<std::string>(log.lines.end() - 3, log.lines.end()));
    }
    {
        FakeKit kit;
        kit.key_set_result = 2462;
        EXPECT_FALSE(run(143, certs::kMerchant, {{certs::kMerchantIdBox, "M1"}}, false, kit, request));
        EXPECT_EQ(1u, kit.calls.size());
    }
    {
        FakeKit kit;  // a BIN of 5 characters: refused, no exchange
        EXPECT_FALSE(run(138, certs::kAcquirer, {{certs::kAcquirerBin, "12345"}}, true, kit, request));
        EXPECT_TRUE(run(141, certs::kAcquirer, {{certs::kAcquirerBin, "123456"}}, false, kit, request));
        EXPECT_EQ(2u, kit.calls.size());
    }
    FakeKit kit;
    EXPECT_EQ(0, certs::AddMerchantBrandForRole(kit, certs::kCardholder, context, {}, {}, "", nullptr));
    const std::string comm = "acq";
    EXPECT_EQ(0, certs::AddMerchantBrandForRole(kit, certs::kAcquirer, context, {19, "Atlas"},
                                                {19, "M1"}, "123456", &comm));
    EXPECT_EQ((std::vector<std::string>{"brand Atlas M1 123456 (none)"}), kit.calls);
}

}  // namespace
