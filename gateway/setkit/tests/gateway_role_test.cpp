// The gateway role against the merchant's side of the kit: the AuthReq built as the merchant
// builds it, the CapReq and BatchAdminReq by the merchant's kit itself, and every answer read
// back as the merchant reads it.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "asn1/asn1_coder.h"
#include "asn1/der_engine.h"
#include "asn1/set_module.h"
#include "odbc/recordset.h"
#include "forward_db/data_source.h"
#include "gateway_link.h"
#include "setkit/gateway_role.h"
#include "setkit/kit_internal.h"
#include "setkit/setkit.h"

namespace {

using namespace setkit;
using Bytes = std::vector<std::uint8_t>;

const std::string kPki = SETPKI_DIR "/";

Bytes File(const std::string& name) {
    std::ifstream in(kPki + name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
Bytes Key(const std::string& name) {
    Bytes der;
    EXPECT_TRUE(setgateway::ReadPrivateKey(kPki + name, der)) << name;
    return der;
}
std::span<const std::uint8_t> View(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}
Bytes Text(std::string_view text) { return Bytes(text.begin(), text.end()); }
SetId Id(std::uint8_t fill) {
    SetId id;
    id.length = 20;
    std::memset(id.data, fill, 20);
    return id;
}
// A payment instruction of 840 * 10^2; what PaymentInstruction would refuse is built as it is.
Bytes Card(const std::string& pan, std::uint32_t amount = 1500, std::uint16_t currency = 840) {
    Bytes der = PaymentInstruction(pan, "202812", currency, amount, 2);
    EXPECT_FALSE(der.empty()) << pan;
    return der;
}
Bytes RawCard(std::string pan, std::string expiry) {
    unsigned char secret[20] = {};
    TVKLPIData data{};
    data.piHead.purchAmt = {840, 1500, 2};
    data.panData.pan = {static_cast<std::uint32_t>(pan.size()),
                        reinterpret_cast<unsigned char*>(pan.data())};
    data.panData.cardExpiry = {static_cast<std::uint32_t>(expiry.size()),
                               reinterpret_cast<unsigned char*>(expiry.data())};
    data.panData.panSecret = data.panData.exNonce = {20, secret};
    Bytes der;
    EXPECT_TRUE(vklasn::Encode(VKLPduType(eVKLPdu_PIData), &data, der, nullptr)) << pan;
    return der;
}
TextItem Item(const char* text) { return TextItem{1, static_cast<std::int32_t>(std::strlen(text)), text}; }

struct Sent {
    std::vector<Bytes> messages;
};
int Capture(ToolkitAppContext& context, void*, const std::uint8_t* bytes, std::uint32_t length) {
    static_cast<Sent*>(context.callout_context)->messages.emplace_back(bytes, bytes + length);
    return 0;
}
CapResData last_capture;
int OnCapRes(ToolkitAppContext&, Pool*, const CapResData& response, ResultBlock&) {
    last_capture = response;
    return 0;
}
BatchAdminResData last_batch;
int OnBatchAdminRes(ToolkitAppContext&, Pool*, const BatchAdminResData& response) {
    last_batch = response;
    return 0;
}

class GatewayRoleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "gwrole-XXXXXX").string();
        ASSERT_NE(nullptr, ::mkdtemp(pattern.data()));
        folder_ = pattern;
        forward_db::DataSourceOptions options;
        options.name = "GatewayRoleTest";
        ASSERT_TRUE(forward_db::WriteDataSource(folder_, folder_ + "/kit.db", options));
        ASSERT_TRUE(db_.OpenEx("DSN=GatewayRoleTest"));
        callouts_.send_message = Capture;
        callouts_.cap_res = OnCapRes;
        callouts_.batch_admin_res = OnBatchAdminRes;
        context_.hdbc = db_.m_hdbc;
        context_.callout_context = &sent_;
        context_.callouts = &callouts_;
        ASSERT_EQ(0, Install(context_, View("4711"), {1000}));
        ASSERT_EQ(0, Startup(context_, View("4711"), kit_));
        merchant_key_ = Key("merchant42.key");
        exchange_key_ = Key("merchant42x.key");
        merchant_ = File("merchant42.der");
        exchange_ = File("merchant42x.der");
        gateway_ = File("gateway.der");
        for (const char* ca : {"mca", "gca", "bca", "root"}) chain_.push_back(File(ca + std::string(".der")));
        MerchantCertificates certificates;
        certificates.key = merchant_key_;
        certificates.signature = merchant_;
        for (const auto& c : chain_) certificates.chain.emplace_back(c);
        certificates.gateway = gateway_;
        certificates.key_exchange_key = exchange_key_;
        certificates.key_exchange = exchange_;
        ASSERT_EQ(0, LoadMerchantCertificates(context_, kit_, certificates));
        std::string error;
        ASSERT_TRUE(setgateway::LoadIdentity(kPki, identity_, error)) << error;
        role_ = std::make_unique<GatewayRole>(identity_, book_);
        ASSERT_EQ(0, CreatePool(pool_));
    }
    void TearDown() override {
        DestroyPool(pool_);
        Shutdown(context_, kit_);
        db_.Close();
        std::filesystem::remove_all(folder_);
    }

    // The merchant's AuthReq for a purchase of `amount` whose payment instruction is `pi`,
    // signed with `key` and `certificates` (the merchant's when empty).
    Bytes AuthReq(const Bytes& pi, std::uint32_t amount, const SetId& auth_rrpid,
                  Bytes key = {}, std::vector<Bytes> certificates = {}) {
        if (key.empty()) {
            key = merchant_key_;
            certificates = {merchant_, chain_[0]};
        }
        const Bytes cardholder_key = Key("cardholder.key"), cardholder = File("cardholder.der"),
                    cca = File("cca.der");
        CardholderPurchase purchase;
        purchase.lid_c = Id(0x11);
        purchase.lid_m = Id(0x12);
        purchase.xid = xid_;
        purchase.rrpid = purchase.chall_c = purchase.chall_m = purchase.od_salt = Id(0x14);
        purchase.language = "en";
        purchase.brand_id = "VISA";
        purchase.bin = "411111";
        purchase.description = "Two tickets";
        purchase.currency = 840;
        purchase.amount = amount;
        purchase.exponent = 2;
        purchase.pi_data = pi;
        purchase.key = cardholder_key;
        purchase.gateway = gateway_;
        purchase.certificates = {cardholder, cca};
        Bytes preq_body;
        EXPECT_TRUE(EncodePReq(purchase, preq_body));
        TVKLPReqDualSigned* preq = nullptr;
        TVKLOIData* oi = nullptr;
        EXPECT_EQ(0, internal::DecodeInto(pool_, VKLMessageBodyType(2), preq_body, preq));
        EXPECT_EQ(0, internal::DecodeInto(pool_, VKLPduType(eVKLPdu_OIData),
                                          internal::Span(preq->oiDualSigned.oiData), oi));
        TVKLAuthReqData data{};
        data.authRRPID = internal::Octets(auth_rrpid);
        data.transIDs = oi->transIDs;
        data.authReqAmt = {840, static_cast<std::int32_t>(amount), 2};
        data.hPIData = preq->oiDualSigned.hPIData;
        Bytes data_der, signed_data, enveloped, pi_der, body, wrapped;
        std::vector<std::span<const std::uint8_t>> signers(certificates.begin(), certificates.end());
        EXPECT_TRUE(vklasn::Encode(VKLPduType(eVKLPdu_AuthReqData), &data, data_der, nullptr));
        EXPECT_EQ(0, internal::SignWith(key, signers, VKLASN_id_set_content_AuthReqTBS, data_der,
                                        signed_data));
        EXPECT_EQ(0, internal::Envelope(gateway_, signed_data, VKLASN_id_set_content_AuthReqTBS,
                                        enveloped));
        EXPECT_TRUE(vklasn::Encode(VKLPduType(eVKLPdu_PIDualSigned), &preq->piDualSigned, pi_der,
                                   nullptr));
        TVKLAuthReq request{0, internal::Open(enveloped), internal::Open(pi_der)};
        EXPECT_TRUE(vklasn::Encode(VKLMessageBodyType(6), &request, body, nullptr));
        WrapperHeader header;
        header.lid_m = purchase.lid_m;
        header.xid = xid_;
        header.rrpid = auth_rrpid;
        EXPECT_TRUE(EncodeWrapper(header, kAuthReq, body, wrapped));
        return wrapped;
    }

    // The AuthResData of a wrapped AuthRes, opened and verified as the merchant does.
    TVKLAuthResData* OpenAuthRes(const Bytes& wrapped) {
        int kind = 0;
        WrapperHeader header;
        std::span<const std::uint8_t> body;
        EXPECT_EQ(kWrapperDecoded, DecodeWrapper(pool_, wrapped, kind, header, &body));
        EXPECT_EQ(kAuthRes, kind);
        TVKLAuthRes* res = nullptr;
        Bytes signed_data, data_der;
        TVKLAuthResData* data = nullptr;
        if (internal::DecodeInto(pool_, VKLMessageBodyType(7), body, res) != 0 ||
            internal::OpenEnvelope(exchange_key_, exchange_, internal::Span(res->authResTBE),
                                   VKLASN_id_set_content_AuthResTBS, signed_data) != 0 ||
            internal::VerifySignedDataTo(chain_, signed_data, VKLASN_id_set_content_AuthResTBS,
                                         data_der, gateway_) != 0 ||
            internal::DecodeInto(pool_, VKLPduType(eVKLPdu_AuthResData), data_der, data) != 0)
            return nullptr;
        return data;
    }

    // What the merchant's kit last handed its send-message callout, taken.
    Bytes Taken() {
        EXPECT_FALSE(sent_.messages.empty());
        if (sent_.messages.empty()) return {};
        Bytes last = sent_.messages.back();
        sent_.messages.clear();
        return last;
    }
    // The gateway's answer to `request`, which the merchant's kit then processes.
    GatewayOutcome Round(const Bytes& request, const GatewayOptions& options = {}) {
        Bytes answer;
        GatewayOutcome outcome;
        EXPECT_TRUE(role_->Answer(request, answer, options, &outcome));
        ProcessStatus status;
        if (outcome.answer_kind != kError) {
            EXPECT_EQ(0, ProcessMessage(context_, kit_, answer, status)) << outcome.reason;
        }
        return outcome;
    }
    // A capture of the authorization `auth_rrpid` through the merchant's kit.
    // The kit holds one authorization per transaction: another authorization is another
    // transaction's.
    Bytes CapReq(const SetId& auth_rrpid, std::uint32_t amount, std::int32_t batch = -1) {
        const SetId xid = internal::SameId(auth_rrpid, issued_) ? xid_ : Id(auth_rrpid.data[0]);
        AuthRecord record;
        record.xid = xid;
        record.auth_rrpid = auth_rrpid;
        record.lid_m = Id(0x12);
        record.auth_req_amount = 1500;
        if (stored_.insert(auth_rrpid.data[0]).second) {
            EXPECT_EQ(0, StoreAuthRecord(context_, record));
        }
        CaptureRequestData request;
        request.lid_c = Id(0x11);
        request.lid_m = Id(0x12);
        request.xid = xid;
        request.auth_rrpid = auth_rrpid;
        request.language = Item("en");
        request.merchant_id = Item("MER-0042");
        request.terminal_id = Item("T1");
        request.currency = 840;
        request.amount = amount;
        request.exponent = 2;
        request.batch_id_present = batch >= 0;
        request.batch_id = batch;
        EXPECT_EQ(0, CaptureRequest(context_, kit_, request));
        return Taken();
    }
    Bytes BatchAdminReq(std::int32_t operation, std::int32_t batch) {
        BatchAdminRequestData request;
        request.operation = operation;
        request.batch_id = batch;
        request.merchant_id = Item("MER-0042");
        request.terminal_id = Item("T1");
        request.brand_id = Item("VISA");
        request.acquirer_bin = Item("42");
        EXPECT_EQ(0, BatchAdminRequest(context_, kit_, request));
        return Taken();
    }
    // An authorization the gateway approves, remembered under `auth_rrpid`.
    void Authorize(const SetId& auth_rrpid) {
        Bytes answer;
        GatewayOutcome outcome;
        ASSERT_TRUE(role_->Answer(AuthReq(Card("4111111111111111"), 1500, auth_rrpid),
                                  answer, {}, &outcome));
        ASSERT_EQ(kAuthRes, outcome.answer_kind) << outcome.reason;
        issued_ = auth_rrpid;
    }

    std::string folder_;
    gwodbc::CDatabase db_;
    Callouts callouts_;
    ToolkitAppContext context_;
    Toolkit* kit_ = nullptr;
    Sent sent_;
    Bytes merchant_key_, exchange_key_, merchant_, exchange_, gateway_;
    std::vector<Bytes> chain_;
    GatewayIdentity identity_;
    MemoryGatewayBook book_;
    std::unique_ptr<GatewayRole> role_;
    Pool* pool_ = nullptr;
    SetId xid_ = Id(0x13), issued_;
    std::set<int> stored_;
};

// The PAN's last digit decides; the merchant can open and verify every answer; only an approval
// carries a code and the amount.
TEST_F(GatewayRoleTest, AnAuthReqIsApprovedForAnOddLastDigitAndDeclinedForAnEvenOne) {
    const struct {
        const char* what;
        Bytes pi;
        GatewayOptions options;
        std::int32_t auth_code;
        const char* approval;
        std::int32_t amount;
    } cases[] = {
        {"an odd last digit", Card("4111111111111111"), {}, kAuthApproved, "123456", 1500},
        {"an even last digit", Card("4000000000000002"), {}, kAuthDeclined, nullptr, 0},
        {"a seven-character code", Card("4111111111111111"), {"1234567"}, kAuthApproved,
         "1234567", 1500},
        {"a 19-digit number", Card("4111111111111111113"), {}, kAuthApproved, "123456", 1500},
        // The merchant asks another amount than the cardholder agreed to.
        {"1400 agreed", Card("4111111111111111", 1400), {}, kAuthAmountError, nullptr, 0},
        {"another currency agreed", Card("4111111111111111", 1500, 978), {}, kAuthAmountError,
         nullptr, 0},
    };
    std::uint8_t n = 0;
    for (const auto& c : cases) {
        const SetId auth_rrpid = Id(static_cast<std::uint8_t>(0x60 + n++));
        Bytes answer;
        GatewayOutcome outcome;
        ASSERT_TRUE(role_->Answer(AuthReq(c.pi, 1500, auth_rrpid), answer, c.options, &outcome))
            << c.what;
        ASSERT_EQ(kAuthRes, outcome.answer_kind) << c.what << ": " << outcome.reason;
        const TVKLAuthResData* data = OpenAuthRes(answer);
        ASSERT_NE(nullptr, data) << c.what;
        EXPECT_EQ(c.auth_code, data->authCode) << c.what;
        EXPECT_EQ(c.amount, data->authAmt.amount) << c.what;
        EXPECT_EQ(0, std::memcmp(auth_rrpid.data, data->authRRPID.value, 20)) << c.what;
        const bool has_code = data->bit_mask & TVKLAuthResData::approvalCode_present;
        EXPECT_EQ(c.approval != nullptr, has_code) << c.what;
        if (c.approval && has_code) {
            EXPECT_EQ(c.approval, std::string(reinterpret_cast<const char*>(data->approvalCode.value),
                                              data->approvalCode.length));
        }
        // Only approvals are remembered for capture.
        IssuedAuthorization issued;
        EXPECT_EQ(c.auth_code == kAuthApproved ? BookResult::kDone : BookResult::kNo,
                  book_.FindAuthorization(auth_rrpid, issued))
            << c.what;
        // No answer carries the card number.
        const std::string bytes(answer.begin(), answer.end());
        EXPECT_EQ(std::string::npos, bytes.find("4111111111111111"));
    }
}

// A signer outside the gateway's trust, a payment instruction the gateway cannot read, and what
// is not a merchant's request are refused with an Error.
TEST_F(GatewayRoleTest, WhatTheGatewayCannotTrustOrReadIsAnsweredWithAnError) {
    const Bytes stranger_key = Key("root2.key"), stranger = File("root2.der");
    const struct {
        const char* what;
        Bytes request;
        std::int32_t error;
    } cases[] = {
        {"a signer not under the trust",
         AuthReq(Card("4111111111111111"), 1500, Id(0x70), stranger_key, {stranger}),
         kSetErrorSignature},
        {"a cardholder as the merchant",
         AuthReq(Card("4111111111111111"), 1500, Id(0x71), Key("cardholder.key"),
                 {File("cardholder.der"), File("cca.der")}),
         kSetErrorMissingCertificate},
        {"a payment instruction as text",
         AuthReq(Text("PAN 4111111111111111 EXP 202812"), 1500, Id(0x72)),
         kSetErrorDecoding},
        {"a letter in the PAN", AuthReq(RawCard("41111111111x1111", "202812"), 1500, Id(0x73)),
         kSetErrorDecoding},
        {"an 11-digit PAN", AuthReq(RawCard("41111111111", "202812"), 1500, Id(0x74)),
         kSetErrorDecoding},
        {"month 13", AuthReq(RawCard("4111111111111111", "202813"), 1500, Id(0x75)),
         kSetErrorDecoding},
    };
    for (const auto& c : cases) {
        Bytes answer;
        GatewayOutcome outcome;
        ASSERT_TRUE(role_->Answer(c.request, answer, {}, &outcome)) << c.what;
        EXPECT_EQ(kError, outcome.answer_kind) << c.what;
        EXPECT_EQ(c.error, outcome.error) << c.what << ": " << outcome.reason;
        int kind = 0;
        WrapperHeader header;
        EXPECT_EQ(kWrapperDecoded, DecodeWrapper(pool_, answer, kind, header));
        EXPECT_EQ(kError, kind) << c.what;
    }
    Bytes answer;
    GatewayOutcome outcome;
    EXPECT_FALSE(role_->Answer(View("not a wrapper"), answer, {}, &outcome));
    EXPECT_TRUE(answer.empty());
    // A message the merchant receives, not sends.
    GatewayAuthorization res;
    res.lid_c = res.lid_m = res.xid = res.auth_rrpid = Id(1);
    res.language = "en";
    res.key = identity_.signature_key;
    res.merchant = exchange_;
    res.certificates = {gateway_};
    Bytes body, wrapped;
    ASSERT_TRUE(EncodeAuthRes(res, body));
    ASSERT_TRUE(EncodeWrapper(WrapperHeader{}, kAuthRes, body, wrapped));
    ASSERT_TRUE(role_->Answer(wrapped, answer, {}, &outcome));
    EXPECT_EQ(kSetErrorNotSupported, outcome.error);
}

// The merchant's kit captures an authorization the gateway issued and one it never saw; the
// kit accepts both answers.
TEST_F(GatewayRoleTest, ACaptureIsAcceptedOnlyForAnAuthorizationThisGatewayIssued) {
    Authorize(Id(0x80));
    GatewayOutcome outcome = Round(CapReq(Id(0x80), 1200));
    EXPECT_EQ(kCapRes, outcome.answer_kind);
    EXPECT_EQ(0, last_capture.capture_code);
    EXPECT_EQ(1200u, last_capture.captured_amount);
    EXPECT_EQ(1, last_capture.batch_number_present);
    EXPECT_NE(0, last_capture.batch_number);
    const std::int32_t first_batch = last_capture.batch_number;

    outcome = Round(CapReq(Id(0x81), 1200));
    EXPECT_EQ(kCapRes, outcome.answer_kind);
    EXPECT_NE(0, last_capture.capture_code);
    EXPECT_EQ(0u, last_capture.captured_amount);

    // Within a batch the merchant opened, a capture goes under that batch's number.
    const GatewayOutcome opened = Round(BatchAdminReq(kBatchOpen, 7));
    ASSERT_EQ(0, opened.code);
    Round(CapReq(Id(0x80), 300, 7));
    EXPECT_EQ(opened.batch_number, last_capture.batch_number);
    EXPECT_NE(first_batch, last_capture.batch_number);
}

TEST_F(GatewayRoleTest, BatchesOpenAndCloseOnceAndAnErrorOptionChangesNone) {
    const struct {
        std::int32_t operation, batch;
        GatewayOptions options;
        std::int32_t error;
    } steps[] = {
        {kBatchOpen, 7, {}, 0},
        {kBatchOpen, 7, {}, kBatchAlreadyOpen},
        {kBatchOpen, 8, {}, 0},
        {kBatchClose, 7, {}, 0},
        {kBatchClose, 7, {}, kBatchNotOpen},
        {kBatchClose, 9, {}, kBatchNotOpen},
        {kBatchClose, 8, {"123456", false, 14}, 14},  // refused: batch 8 stays open
        {kBatchClose, 8, {}, 0},
    };
    for (const auto& s : steps) {
        last_batch = BatchAdminResData{};
        last_batch.error_code = -1;
        const GatewayOutcome outcome = Round(BatchAdminReq(s.operation, s.batch), s.options);
        EXPECT_EQ(kBatchAdminRes, outcome.answer_kind);
        EXPECT_EQ(s.error, last_batch.error_code) << s.operation << " " << s.batch;
        EXPECT_EQ(s.batch, last_batch.batch_id);
    }
}

// A replayed CapRes: the second answer carries the first one's RRPID.
TEST_F(GatewayRoleTest, TheRepeatOptionGivesLaterCapResTheFirstOnesRrpid) {
    Authorize(Id(0x90));
    GatewayOptions options;
    options.repeat_cap_rrpid = true;
    std::vector<SetId> rrpids;
    for (int i = 0; i < 2; ++i) {
        Bytes answer;
        ASSERT_TRUE(role_->Answer(CapReq(Id(0x90), 100), answer, options));
        int kind = 0;
        WrapperHeader header;
        ASSERT_EQ(kWrapperDecoded, DecodeWrapper(pool_, answer, kind, header));
        rrpids.push_back(header.rrpid);
    }
    EXPECT_TRUE(internal::SameId(rrpids[0], rrpids[1]));
}

// The instruction reads back as made, with a fresh secret and nonce each time; what is not a
// card is neither made nor read.
TEST(PaymentInstruction, RoundTripsAndRefusesWhatIsNotACard) {
    const Bytes der = PaymentInstruction("4111111111111111111", "202812", 978, 1999, -2);
    CardInstruction card;
    ASSERT_TRUE(ReadPaymentInstruction(der, card));
    EXPECT_EQ("4111111111111111111", card.pan);
    EXPECT_EQ("202812", card.expiry);
    EXPECT_EQ(978, card.currency);
    EXPECT_EQ(1999u, card.amount);
    EXPECT_EQ(-2, card.exponent);
    EXPECT_NE(der, PaymentInstruction("4111111111111111111", "202812", 978, 1999, -2));
    for (const auto& [pan, expiry] : std::vector<std::pair<std::string, std::string>>{
             {"41111111111", "202812"},
             {"41111111111111111111", "202812"},
             {"41111111111x1111", "202812"},
             {"4111111111111111", "2812"},
             {"4111111111111111", "202800"},
             {"4111111111111111", "202813"},
             {"4111111111111111", "2028 1"}}) {
        EXPECT_TRUE(PaymentInstruction(pan, expiry, 840, 1, 2).empty()) << pan << " " << expiry;
        if (pan.size() <= 19 && expiry.size() == 6) {
            EXPECT_FALSE(ReadPaymentInstruction(RawCard(pan, expiry), card)) << pan << " " << expiry;
        }
    }
    EXPECT_FALSE(ReadPaymentInstruction(View("PAN 4111111111111111 EXP 2812"), card));
    Bytes trailing = der;
    trailing.push_back(0);
    EXPECT_FALSE(ReadPaymentInstruction(trailing, card));
    EXPECT_TRUE(card.pan.empty());
}

}  // namespace
