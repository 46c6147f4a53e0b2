#include "payment.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <optional>

#include "http/http.h"
#include "payservice.h"
#include "pipeline/pipeline.h"

namespace sslpay {
namespace {

using payservice::Answer;
using payservice::Certificate;
using payservice::PayService;

TEST(PaymentRequest, FormatsPriceExpiryAndAddress) {
    EXPECT_EQ("usd 12.34", FormatPrice("usd", 2, 1234));
    EXPECT_EQ("jpy 5", FormatPrice("jpy", 0, 5));
    EXPECT_EQ("usd 1.234", FormatPrice("usd", 3, 1234));
    EXPECT_EQ("7/01", FormatExpiry("7", "2001"));
    EXPECT_EQ("12/8", FormatExpiry("12", "8"));
    EXPECT_EQ("https://h/cgi-bin/cardin.cgi/M1", PaymentAddress("https://h/cgi-bin", "M1"));
    EXPECT_EQ("https://h/cgi-bin/cardin.cgi", PaymentAddress("https://h/cgi-bin/", ""));
}

TEST(PaymentService, SetterTakesItsIndexesOnly) {
    CPaymentService service;
    EXPECT_EQ(com::S_OK, service.Set(5, "3"));
    EXPECT_EQ(3, service.currencyDigits());
    EXPECT_EQ(com::E_INVALIDARG, service.Set(6, "1"));
    EXPECT_EQ(com::E_INVALIDARG, service.Set(9, "x"));
    EXPECT_EQ(com::E_INVALIDARG, service.Set(5, 1));
    EXPECT_EQ(com::S_OK, service.Set(6, 0));
}

class Payment : public ::testing::Test {
  protected:
    static constexpr const char* kSecret = "kaplu-vorn-zeba";

    void SetUp() override {
        http::set_ca_file(std::string(ZOV_SETPKI_DIR) + "/tls-ca.pem");
        Serve(Certificate::kValid);
        settings_.zrid = "M1";
        settings_.secret = kSecret;
        order_ = pipeline::NewOrderForm();
        context_ = pipeline::NewContext();
        const std::pair<const char*, const char*> values[] = {
            {"order_id", "42"},
            {"_cc_number", "4111111111111111"},
            {"_cc_expmonth", "12"},
            {"_cc_expyear", "2028"},
            {"bill_to_name", "Ada Lovelace"},
            {"bill_to_street", "1 Main St & Co"},
            {"bill_to_city", "Springfield"},
            {"bill_to_state", ""},
            {"bill_to_zip", "12345"},
            {"bill_to_country", "US"},
        };
        for (const auto& [k, v] : values) order_->PutValue(k, com::Variant(v));
        order_->PutValue("_total_total", com::Variant(std::int32_t{1999}));
    }
    void TearDown() override { http::set_ca_file(""); }

    void Serve(Certificate certificate) {
        service_ = std::make_unique<PayService>(kSecret, certificate);
        service_->AddPath("/paid");
        ASSERT_TRUE(service_->Start());
        settings_.hostLocation = Base() + "/cgi-bin/";
    }
    std::string Base() const { return "https://127.0.0.1:" + std::to_string(service_->port()); }

    com::HRESULT Run() {
        level_ = 0;
        return ExecutePayment(settings_, "XBLN SSLCreditPayment 1.0.0.1", order_.get(),
                              context_.get(), level_);
    }
    std::string Value(const char* key) {
        com::Variant v;
        order_->GetValue(key, v);
        std::string text;
        com::ToText(v, text);
        return text;
    }
    std::vector<std::string> Errors() {
        com::Variant v;
        order_->GetValue("_Purchase_Errors", v);
        auto* list = com::Query<pipeline::ISimpleList>(v.object());
        std::vector<std::string> errors;
        for (int i = 0; i < list->Count(); ++i) {
            com::Variant item;
            list->Item(i, item);
            errors.push_back(*item.text());
        }
        return errors;
    }

    Settings settings_;
    std::unique_ptr<PayService> service_;
    com::Ptr<pipeline::Dictionary> order_, context_;
    std::int32_t level_ = 0;
};

TEST_F(Payment, PaysAndWritesTheProofOfPurchase) {
    EXPECT_EQ(com::S_OK, Run());
    EXPECT_EQ(1, level_);
    EXPECT_EQ("AB1234", Value("_payment_auth_code"));
    EXPECT_EQ("success", Value("_payment_pop.status"));
    EXPECT_EQ("AB1234", Value("_payment_pop.auth-code"));
    EXPECT_EQ("pop.status=success&pop.auth-code=AB1234", Value("_payment_payment_response"));
    EXPECT_TRUE(Errors().empty());
    const auto got = service_->received();
    ASSERT_EQ(1u, got.size());
    EXPECT_EQ("/cgi-bin/cardin.cgi/M1", got[0].path);
    EXPECT_TRUE(got[0].moSigned);
    EXPECT_TRUE(got[0].cpiSigned);
    const auto has = [&](const std::string& header) {
        return std::find(got[0].headers.begin(), got[0].headers.end(), header) !=
               got[0].headers.end();
    };
    for (const char* h :
         {"Pragma: no-cache", "Accept: text/plain", "User-Agent: mirlopc.dll v1.0.0.1",
          "Content-Type: application/x-www-form-urlencoded"})
        EXPECT_TRUE(has(h)) << h;
    const std::string request = Value("_payment_payment_request");
    EXPECT_TRUE(has("Content-length: " + std::to_string(got[0].body.size())));
    // What the order form keeps shows the card's last four digits and no expiry.
    EXPECT_NE(std::string::npos, request.find("************1111"));
    EXPECT_EQ(std::string::npos, request.find("4111111111111111"));
    EXPECT_EQ(std::string::npos, request.find("card-exp"));
    EXPECT_EQ(std::string::npos, request.find("card-state"));  // empty values are left out
    EXPECT_NE(std::string::npos, got[0].body.find("card-exp"));
    EXPECT_NE(std::string::npos, got[0].body.find("usd%2b19.99"));
}

TEST_F(Payment, ARefusalIsDeniedWithEveryPairCopied) {
    Answer answer;
    answer.refuse = true;
    service_->SetAnswer(answer);
    EXPECT_EQ(com::S_FALSE, Run());
    EXPECT_EQ(3, level_);
    EXPECT_EQ("DENIED", Value("_payment_auth_code"));
    EXPECT_EQ("failure", Value("_payment_pop.status"));
    EXPECT_EQ("42", Value("_payment_pop.order-id"));
    EXPECT_EQ((std::vector<std::string>{"Unable to authorize payment.", "Card refused"}), Errors());
}

TEST_F(Payment, SkipsPaidOrdersAndOtherMethods) {
    order_->PutValue("_payment_auth_code", com::Variant("XY9"));
    EXPECT_EQ(com::S_OK, Run());
    EXPECT_EQ(1, level_);
    order_->PutValue("_payment_auth_code", com::Variant(""));
    settings_.applyWhen = 0;
    settings_.method = "Card";
    order_->PutValue("_payment_method", com::Variant("card"));
    EXPECT_EQ(com::S_OK, Run());
    EXPECT_EQ(1, level_);
    settings_.applyWhen = 1;
    EXPECT_EQ(com::S_OK, Run());
    EXPECT_EQ("AB1234", Value("_payment_auth_code"));
    EXPECT_EQ(1u, service_->received().size());
}

TEST_F(Payment, AnOrderWithoutAMethodIsSkippedUnlessAlwaysApplied) {
    const struct {
        int applyWhen;
        const char* method;                  // the component's setting
        std::optional<com::Variant> stored;  // the order form's "_payment_method", if any
        bool paid;
    } cases[] = {
        {1, "", std::nullopt, false},
        {1, "Card", std::nullopt, false},
        {0, "", std::nullopt, false},
        {0, "Card", std::nullopt, false},
        {1, "", com::Variant(), false},  // a value of no kind is no text either
        {0, "", com::Variant(""), true},  // an empty text equals an empty method
        {1, "", com::Variant(""), true},
        {1, "Card", com::Variant(std::int32_t{7}), true},
        {2, "Card", std::nullopt, true},
    };
    for (const auto& c : cases) {
        SetUp();
        settings_.applyWhen = c.applyWhen;
        settings_.method = c.method;
        if (c.stored) order_->PutValue("_payment_method", *c.stored);
        SCOPED_TRACE(testing::Message() << "ApplyWhen " << c.applyWhen << ", Method \""
                                        << c.method << "\", stored " << c.stored.has_value());
        EXPECT_EQ(com::S_OK, Run());
        EXPECT_EQ(1, level_);
        EXPECT_EQ(c.paid ? 1u : 0u, service_->received().size());
        EXPECT_EQ(c.paid ? "AB1234" : "", Value("_payment_auth_code"));
        EXPECT_EQ(c.paid, !Value("_payment_payment_request").empty());
        EXPECT_TRUE(Errors().empty());
    }
}

TEST_F(Payment, AnEmptyHostLocationListsOnlyTheSitesMessage) {
    settings_.hostLocation.clear();
    EXPECT_EQ(com::S_FALSE, Run());
    EXPECT_EQ(3, level_);
    EXPECT_EQ(std::vector<std::string>{"Unable to authorize payment."}, Errors());
}

TEST_F(Payment, AMissingTotalIsAReadingError) {
    order_->PutValue("_total_total", com::Variant());
    EXPECT_EQ(com::S_FALSE, Run());
    EXPECT_EQ((std::vector<std::string>{"Unable to authorize payment.",
                                        "Error Message:  Error reading _total_total from "
                                        "OrderForm."}),
              Errors());
    EXPECT_TRUE(service_->received().empty());
}

TEST_F(Payment, CertificateProblemsArePassedOverOnlyWhenNotVerifying) {
    const std::string name =
        "Internet Error:  The certificate returned by an SSL/PCT server is invalid because of a "
        "mismatched server name. The server name that was given by the caller does not match "
        "the common name inside the certificate.";
    const struct {
        Certificate certificate;
        const char* caFile;
        std::int32_t verify;
        long handshakes, requests;
        std::string error;  // empty: paid
    } cases[] = {
        {Certificate::kWrongName, "tls-ca.pem", 1, 1, 0, name},
        {Certificate::kWrongName, "tls-ca.pem", 0, 2, 1, ""},
        {Certificate::kExpired, "tls-ca.pem", 0, 3, 1, ""},
        {Certificate::kExpired, "tls-ca.pem", 1, 1, 0,
         "Internet Error:  ERROR_INTERNET_SEC_CERT_DATE_INVALID"},
        {Certificate::kValid, "root.pem", 1, 1, 0, "Internet Error:  ERROR_INTERNET_INVALID_CA"},
        {Certificate::kValid, "root.pem", 0, 2, 1, ""},
    };
    for (const auto& c : cases) {
        SetUp();
        Serve(c.certificate);
        http::set_ca_file(std::string(ZOV_SETPKI_DIR) + "/" + c.caFile);
        settings_.verifyCertificate = c.verify;
        const com::HRESULT hr = Run();
        SCOPED_TRACE(c.error + " verify " + std::to_string(c.verify));
        EXPECT_EQ(c.handshakes, service_->handshakes());
        EXPECT_EQ(c.requests, service_->requests());
        if (c.error.empty()) {
            EXPECT_EQ(com::S_OK, hr);
            EXPECT_EQ("AB1234", Value("_payment_auth_code"));
        } else {
            EXPECT_EQ(com::S_FALSE, hr);
            EXPECT_EQ((std::vector<std::string>{"Unable to authorize payment.", c.error}),
                      Errors());
        }
    }
}

// An answer built member by member: gcc's release build misreads the braced form inside a table.
Answer Told(Answer::Kind kind, std::string text) {
    Answer answer;
    answer.kind = kind;
    answer.text = std::move(text);
    return answer;
}

TEST_F(Payment, AnswersCredentialsAndRedirectsAndServerErrors) {
    const struct {
        Answer answer;
        std::string serverUsername;
        long requests;
        std::string error;  // empty: paid
    } cases[] = {
        {Told(Answer::kUnauthorized, "shop:pw"), "shop", 2, ""},
        {Told(Answer::kUnauthorized, "shop:pw"),
         "",
         1,
         "Error Message:  Error reading pop.status from ProofOfPurchaseBlock.\n\n"
         "Authorization required\n"},
        {Told(Answer::kRedirect, "/paid/M1"), "", 2, ""},
        {Told(Answer::kRedirect, "http://127.0.0.1:1/paid"),
         "",
         1,
         "Internet Error:  The URL is invalid."},
        {Told(Answer::kServerError, "Internal trouble"),
         "",
         1,
         "Error Message:  Error reading pop.status from ProofOfPurchaseBlock.\n\nInternal trouble"},
        {Told(Answer::kText, "an error page"),
         "",
         1,
         "Error Message:  Error reading pop.status from ProofOfPurchaseBlock.\n\nan error page"},
    };
    for (auto c : cases) {
        SetUp();
        if (c.answer.kind == Answer::kRedirect && c.answer.text[0] == '/')
            c.answer.text = Base() + c.answer.text;
        service_->SetAnswer(c.answer);
        settings_.serverUsername = c.serverUsername;
        settings_.serverPassword = c.serverUsername.empty() ? "" : "pw";
        const com::HRESULT hr = Run();
        SCOPED_TRACE(c.answer.text);
        EXPECT_EQ(c.requests, service_->requests());
        if (c.error.empty()) {
            EXPECT_EQ(com::S_OK, hr);
            EXPECT_EQ("AB1234", Value("_payment_auth_code"));
        } else {
            EXPECT_EQ(com::S_FALSE, hr);
            EXPECT_EQ((std::vector<std::string>{"Unable to authorize payment.", c.error}),
                      Errors());
        }
    }
}

TEST_F(Payment, NoPairOfTheAnswerOverwritesWhatThePaymentDecided) {
    using namespace std::string_literals;
    const struct {
        std::string answer;
        std::string authCode, status, serviceAuthCode;  // the order form's values afterwards
    } cases[] = {
        // Refused, with pairs named like the component's own keys, in any case.
        {"pop.status=failure&pop.error-message=Card+refused&auth_code=123456&AUTH_CODE=7&"
         "payment_response=x&payment_request=y",
         "DENIED", "failure", ""},
        // The first status decides and is the one shown.
        {"pop.status=failure&pop.status=success&pop.auth-code=A1", "DENIED", "failure", "A1"},
        {"pop.status=success&pop.auth-code=A1&pop.status=failure&pop.auth-code=B2", "A1",
         "success", "A1"},
        // A zero byte in a name does not end the key early.
        {"pop.status=failure&auth_code\0x=123456"s, "DENIED", "failure", ""},
    };
    for (const auto& c : cases) {
        SetUp();
        service_->SetAnswer(Told(Answer::kText, c.answer));
        const com::HRESULT hr = Run();
        SCOPED_TRACE(c.answer);
        const bool paid = c.authCode != "DENIED";
        EXPECT_EQ(paid ? com::S_OK : com::S_FALSE, hr);
        EXPECT_EQ(paid ? 1 : 3, level_);
        EXPECT_EQ(c.authCode, Value("_payment_auth_code"));
        EXPECT_EQ(c.status, Value("_payment_pop.status"));
        EXPECT_EQ(c.serviceAuthCode, Value("_payment_pop.auth-code"));
        EXPECT_EQ(c.answer, Value("_payment_payment_response"));
        EXPECT_NE("y", Value("_payment_payment_request"));
        for (const std::string& key : order_->Keys())
            EXPECT_EQ(std::string::npos, key.find('\0')) << key;
        EXPECT_EQ(!paid, !Errors().empty() && Errors()[0] == "Unable to authorize payment.");
    }
    EXPECT_EQ("123456", Value("_payment_auth_code\x08x"));
}

TEST_F(Payment, NothingListeningIsAConnectionFailure) {
    const std::string base = Base();
    service_.reset();
    settings_.hostLocation = base + "/cgi-bin";
    EXPECT_EQ(com::S_FALSE, Run());
    EXPECT_EQ((std::vector<std::string>{"Unable to authorize payment.",
                                        "Internet Error:  The attempt to connect to the server "
                                        "failed."}),
              Errors());
}

TEST_F(Payment, AServiceThatNeverAnswersTimesOut) {
    // A peer that completes the connection (the kernel accepts on its behalf) and says nothing.
    const int silent = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(silent, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(0, ::bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof address));
    ASSERT_EQ(0, ::listen(silent, 4));
    ASSERT_EQ(0, ::getsockname(silent, reinterpret_cast<sockaddr*>(&address), &length));
    settings_.hostLocation =
        "https://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/cgi-bin/";
    settings_.timeoutSeconds = 1;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(com::S_FALSE, Run());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    EXPECT_EQ(3, level_);
    EXPECT_EQ((std::vector<std::string>{"Unable to authorize payment.",
                                        "Internet Error:  The request has timed out."}),
              Errors());
    EXPECT_EQ("", Value("_payment_auth_code"));
    ::close(silent);
}

TEST_F(Payment, AnAnswerBeyondTheLimitFailsThePost) {
    settings_.maxAnswerBytes = 4096;
    const std::string head = "pop.status=success&";
    for (const std::size_t size : {std::size_t{4096}, std::size_t{4097}, std::size_t{8} << 20}) {
        SetUp();
        settings_.maxAnswerBytes = 4096;
        Answer answer;
        answer.text = "pop.auth-code=AB1234&pad=";
        answer.text += std::string(size - head.size() - answer.text.size(), 'x');
        service_->SetAnswer(answer);
        SCOPED_TRACE(size);
        if (size == 4096) {
            EXPECT_EQ(com::S_OK, Run());
            EXPECT_EQ("AB1234", Value("_payment_auth_code"));
            continue;
        }
        EXPECT_EQ(com::S_FALSE, Run());
        EXPECT_EQ("", Value("_payment_auth_code"));
        EXPECT_EQ((std::vector<std::string>{"Unable to authorize payment.",
                                            "Internet Error:  The server response could not be "
                                            "parsed."}),
                  Errors());
    }
}

}  // namespace
}  // namespace sslpay
