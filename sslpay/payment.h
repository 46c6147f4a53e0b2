#pragma once
// The payment of one order: the signed merchant and consumer blocks built from the order form,
// posted as a form to the payment service over HTTPS, and the proof of purchase written back
// under "_payment_" keys. Everything here lives for one Execute call.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "com/com.h"
#include "order_form.h"

namespace sslpay {

// The component's settings, as its properties hold them.
struct Settings {
    std::string zrid, secret, method, hostLocation, proxyPassword, proxyUsername, serverPassword,
        serverUsername, currencyCode = "usd";
    std::int16_t currencyDigits = 2;
    std::int32_t verifyCertificate = 1;
    std::int16_t applyWhen = 2;
    // Installation settings beside Secret and HostLocation, not properties: how long one post
    // may take in all, and the longest answer read (a longer one fails the post).
    long timeoutSeconds = kDefaultTimeoutSeconds;
    std::size_t maxAnswerBytes = kDefaultMaxAnswerBytes;
    static constexpr long kDefaultTimeoutSeconds = 60;
    static constexpr std::size_t kDefaultMaxAnswerBytes = std::size_t{1} << 20;
};

class CMerchant {
  public:
    CMerchant(std::string id, std::string secret)
        : id_(std::move(id)), secret_(std::move(secret)) {}
    const std::string& id() const { return id_; }
    const std::string& secret() const { return secret_; }

  private:
    std::string id_, secret_;
};

class CPaymentService {
  public:
    // Index 0 proxy password, 1 proxy user name, 2 server password, 3 server user name, 4 currency
    // code, 5 currency digits (decimal text), 7 host location, 8 version; E_INVALIDARG otherwise.
    com::HRESULT Set(int index, std::string_view text);
    // Index 6, the verify flag, only.
    com::HRESULT Set(int index, std::int32_t value);
    // The whole post's time limit and the longest answer taken; a service that accepts and
    // never answers, or answers at length, fails the post with the time-out or the
    // unparsable-answer text.
    void SetLimits(long timeoutSeconds, std::size_t maxAnswerBytes) {
        timeoutSeconds_ = timeoutSeconds, maxAnswerBytes_ = maxAnswerBytes;
    }

    // Posts the body to the address and fills the answer; network failures append their texts
    // to the error text. False on failure.
    bool PostForm(const std::string& address, const std::string& body, std::string& response,
                  std::string& error) const;

    const std::string& currencyCode() const { return currencyCode_; }
    std::int16_t currencyDigits() const { return currencyDigits_; }
    const std::string& hostLocation() const { return hostLocation_; }
    const std::string& version() const { return version_; }

  private:
    std::string proxyPassword_, proxyUsername_, serverPassword_, serverUsername_, currencyCode_;
    std::int16_t currencyDigits_ = 0;
    std::int32_t verify_ = 1;
    std::string hostLocation_, version_;
    long timeoutSeconds_ = Settings::kDefaultTimeoutSeconds;
    std::size_t maxAnswerBytes_ = Settings::kDefaultMaxAnswerBytes;
};

// The text appended to the error text for a network error number: " \n\nInternet Error:  "
// and its message, or nothing for the numbers that end a post quietly.
std::string InternetErrorText(std::uint32_t error);

// "%s %.*f" of the code, the digits and the total in minor units.
std::string FormatPrice(std::string_view code, int digits, std::int32_t total);
// The month as given, "/", the last two characters of the year.
std::string FormatExpiry(std::string_view month, std::string_view year);
// The host location with "/" ensured, "cardin.cgi" and "/" + the merchant id when there is one.
std::string PaymentAddress(std::string_view hostLocation, std::string_view merchantId);

// The service's answer into the order form: the raw text, the authorization code decided from
// the status (or "DENIED"), also given in authCode, and the answer's pairs under "_payment_",
// none over a key written here and each name once; E_FAIL, with the error text filled, when it
// holds no status.
com::HRESULT ProcessResponse(CMSCSOrderForm& order, const std::string& response,
                             std::string& error, std::string& authCode);

// Runs the payment: E_FAIL, with the error text filled, on any failure; else the authorization
// code decided, "DENIED" for a refusal.
com::HRESULT RunPayment(CMSCSOrderForm& order, const CMerchant& merchant,
                        const CPaymentService& service, std::string& error,
                        std::string& authCode);

// The whole pipeline step: error level 1 (paid or nothing to do) or 3 (failed or refused); the
// result S_OK or S_FALSE. versionText is "mo.version"'s value.
com::HRESULT ExecutePayment(const Settings& settings, const std::string& versionText,
                            com::Object* orderForm, com::Object* context, std::int32_t& errorLevel);

}  // namespace sslpay
