#include "intake/fixed_form.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "config/server_configuration.h"
#include "record/transaction_types.h"
#include "registry/registry.h"
#include "win32/clock.h"

namespace {

namespace fs = std::filesystem;
using fwd::Bytes;

struct Numbers : fwd::SequenceSource {
    std::string Next() override { return "001000000042"; }
};

struct FixedForm : ::testing::Test {
    fs::path dir;
    Numbers numbers;
    fwd::CServerConfiguration config;
    fwd::RecordContext context{&numbers, &config};

    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "tessaro-fixed-XXXXXX").string();
        ASSERT_NE(nullptr, mkdtemp(pattern.data()));
        dir = pattern;
        registry::set_root((dir / "hives").string());
        win32::clock::use_manual({2005, 3, 7, 10, 0, 0, 1});
        config.EnsureDefaults();
    }
    void TearDown() override {
        win32::clock::use_real();
        registry::set_root({});
        fs::remove_all(dir);
    }
    static Bytes Form(std::int32_t code) {
        Bytes body(fwd::kFixedFormSize, 0);
        body[3] = static_cast<std::uint8_t>(code);
        return body;
    }
    static void Put(Bytes& body, std::size_t at, std::string_view text) {
        std::memcpy(body.data() + at, text.data(), text.size());
    }
    static std::string At(const Bytes& reply, std::size_t at) {
        return reinterpret_cast<const char*>(reply.data() + at);
    }
};

TEST_F(FixedForm, APurchaseIsReadFromItsSlotsAndAnsweredInKind) {
    Bytes body = Form(20);
    Put(body, 8, "4111111111111111");
    Put(body, 40, "1228");
    Put(body, 48, "1000");
    Put(body, 64, "999999999911");
    Put(body, 80, "0011");
    Put(body, 88, "not read for a purchase");
    Put(body, 196, std::string(20, 'u'));  // no terminator inside the slot
    Put(body, 216, "second");
    auto record = fwd::CreateRecordFromFixedForm(body, context);
    ASSERT_TRUE(record);
    EXPECT_EQ(20, record->GetTransactionCode());
    EXPECT_EQ(fwd::kReplyFixedLayout, record->reply_form);
    EXPECT_EQ("4111111111111111", record->GetAccountNumber());
    EXPECT_EQ("1228", record->GetExpirationDate());
    EXPECT_EQ("0011", record->GetStoreNumber());
    EXPECT_EQ("", record->GetAddressVerificationField());
    EXPECT_EQ(std::string(20, 'u'), record->GetUserDefined1());

    record->SetState(fwd::kStateCompleted);
    record->SetPresentationResponseCode("00");
    record->SetResponseCode("00");
    record->SetApprovalCode("123456");
    record->SetCardType("VISA");
    record->SetAuthorizationResponseMessage("APPROVED");
    const auto reply = fwd::BuildFixedFormReply(*record);
    ASSERT_TRUE(reply);
    ASSERT_EQ(fwd::kFixedFormSize, reply->size());
    EXPECT_EQ(20, (*reply)[3]);
    EXPECT_EQ(0, (*reply)[7]);
    EXPECT_EQ("00", At(*reply, 120));
    EXPECT_EQ("123456", At(*reply, 124));
    EXPECT_EQ("APPROVED", At(*reply, 132));
    EXPECT_EQ("VISA", At(*reply, 168));
    EXPECT_EQ("001000000042", At(*reply, 180));
    EXPECT_EQ(std::string(19, 'u'), At(*reply, 196));
    EXPECT_EQ("second", At(*reply, 216));
    EXPECT_EQ("", At(*reply, 88));
}

TEST_F(FixedForm, AuthorizationsOfflineKindsAndBodiesNotTaken) {
    Bytes authorization = Form(10);
    Put(authorization, 64, "999999999911");
    authorization[89] = 'x';  // the slot starts with a zero byte: no address
    auto record = fwd::CreateRecordFromFixedForm(authorization, context);
    ASSERT_TRUE(record);
    EXPECT_FALSE(record->Has(fwd::TextField::AddressVerificationField));
    Put(authorization, 88, "12 MAIN ST 12345");
    EXPECT_EQ("12 MAIN ST 12345",
              fwd::CreateRecordFromFixedForm(authorization, context)->GetAddressVerificationField());

    // A return is dated today and, like an offline purchase, takes its merchant's store.
    Bytes offline_return = Form(26);
    Put(offline_return, 56, "999999999911");
    Put(offline_return, 104, "991231");
    record = fwd::CreateRecordFromFixedForm(offline_return, context);
    ASSERT_TRUE(record);
    EXPECT_EQ("050307", record->GetTransactionDate());
    EXPECT_EQ("0011", record->GetStoreNumber());
    record->SetApprovalCode("654321");
    record->SetTransactionTime("235959");
    const auto reply = fwd::BuildFixedFormReply(*record);
    ASSERT_TRUE(reply);
    EXPECT_EQ("654321", At(*reply, 96));
    EXPECT_EQ("050307", At(*reply, 104));
    EXPECT_EQ("235959", At(*reply, 112));

    Bytes offline_purchase = Form(25);
    Put(offline_purchase, 56, "999999999911");
    Put(offline_purchase, 76, "777777");
    Put(offline_purchase, 100, "001000000007");
    record = fwd::CreateRecordFromFixedForm(offline_purchase, context);
    ASSERT_TRUE(record);
    EXPECT_EQ("777777", record->GetApprovalCode());
    EXPECT_EQ("0011", record->GetStoreNumber());
    EXPECT_EQ("001000000007", At(*fwd::BuildFixedFormReply(*record), 100));
    Put(offline_purchase, 56, "123456789012");  // no store of this merchant
    EXPECT_EQ("", fwd::CreateRecordFromFixedForm(offline_purchase, context)->GetStoreNumber());

    EXPECT_FALSE(fwd::CreateRecordFromFixedForm(Form(11), context));
    const Bytes whole = Form(20);
    EXPECT_FALSE(fwd::CreateRecordFromFixedForm(std::span(whole).first(100), context));
}

}  // namespace
