#include "payment.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>

#include "http/http.h"
#include "message_block.h"

namespace sslpay {

namespace {

constexpr char kHeaders[] =
    "Pragma: no-cache\r\nAccept: text/plain\r\nUser-Agent: mirlopc.dll v1.0.0.1\r\n"
    "Content-Type: application/x-www-form-urlencoded\r\n";

std::string Format(const char* pattern, std::string_view a, std::string_view b = {}) {
    std::string out;
    const std::string first(a), second(b);
    const int n = std::snprintf(nullptr, 0, pattern, first.c_str(), second.c_str());
    out.resize(static_cast<std::size_t>(n) + 1);
    std::snprintf(out.data(), out.size(), pattern, first.c_str(), second.c_str());
    out.pop_back();
    return out;
}

void AppendMessage(std::string& error, const std::string& message) {
    error += "\n\nError Message:  " + message;
}

// The header block as separate lines, then the length.
std::vector<std::string> RequestHeaders(std::size_t length) {
    std::vector<std::string> lines;
    std::string_view block = kHeaders;
    while (!block.empty()) {
        const std::size_t end = block.find("\r\n");
        lines.emplace_back(block.substr(0, end));
        block.remove_prefix(end + 2);
    }
    lines.push_back("Content-length: " + std::to_string(length));
    return lines;
}

// A final status after a redirect as an error number.
std::uint32_t RedirectedStatusError(long status) {
    if (status == 200) return 0;
    if (status == 408 || status == 504) return http::kErrorTimeout;
    if (status >= 400 && status <= 499) return 12027;
    if (status < 200 || status >= 500) return http::kErrorCannotConnect;
    return 0;
}

std::string Masked(const std::string& card) {
    std::string out = card;
    for (std::size_t i = 0; i + 4 < out.size(); ++i) out[i] = '*';
    return out;
}

}  // namespace

com::HRESULT CPaymentService::Set(int index, std::string_view text) {
    std::string* fields[] = {&proxyPassword_, &proxyUsername_, &serverPassword_, &serverUsername_,
                             &currencyCode_};
    if (index >= 0 && index <= 4) {
        *fields[index] = std::string(text);
        return com::S_OK;
    }
    if (index == 5) {
        currencyDigits_ = static_cast<std::int16_t>(std::atoi(std::string(text).c_str()));
        return com::S_OK;
    }
    if (index == 7) {
        hostLocation_ = std::string(text);
        return com::S_OK;
    }
    if (index == 8) {
        version_ = std::string(text);
        return com::S_OK;
    }
    return com::E_INVALIDARG;
}

com::HRESULT CPaymentService::Set(int index, std::int32_t value) {
    if (index != 6) return com::E_INVALIDARG;
    verify_ = value;
    return com::S_OK;
}

bool CPaymentService::PostForm(const std::string& address, const std::string& body,
                               std::string& response, std::string& error) const {
    http::Session session;
    if (!session.ok()) {
        error += InternetErrorText(12001);
        return false;
    }
    http::Url url;
    if (!http::SplitUrl(address, url)) return false;

    http::Request request;
    request.url = address;
    request.headers = RequestHeaders(body.size());
    request.body = body;
    request.timeoutSeconds = timeoutSeconds_;
    request.connectTimeoutSeconds = std::min(request.connectTimeoutSeconds, timeoutSeconds_);
    request.maxBody = maxAnswerBytes_;
    request.refuseLongerBody = true;
    http::Response answer;
    std::uint32_t passedOver = 0;
    std::uint32_t failure = 0;
    for (;;) {
        request.username.clear(), request.password.clear();
        request.proxyUsername.clear(), request.proxyPassword.clear();
        request.url = address;
        failure = session.Send(request, answer);
        if (failure == 0 && answer.status == 401 &&
            (!serverUsername_.empty() || !serverPassword_.empty())) {
            request.username = serverUsername_, request.password = serverPassword_;
            failure = session.Send(request, answer);
        }
        if (failure == 0 && answer.status == 407 &&
            (!proxyUsername_.empty() || !proxyPassword_.empty())) {
            request.proxyUsername = proxyUsername_, request.proxyPassword = proxyPassword_;
            failure = session.Send(request, answer);
        }
        if (failure == 0 &&
            (answer.status == 301 || answer.status == 302 || answer.status == 303)) {
            std::string location;
            http::Url target;
            if (!http::FindHeader(answer.headers, "Location", location) ||
                !http::SplitUrl(location, target)) {
                failure = http::kErrorNameNotResolved;
            } else if (target.scheme != "https" && target.scheme != url.scheme) {
                // Card data never leaves a secure connection for a plain one.
                failure = http::kErrorInvalidUrl;
            } else {
                request.url = location;
                failure = session.Send(request, answer);
                if (failure == 0) failure = RedirectedStatusError(answer.status);
            }
        }
        const std::uint32_t flag = http::IgnoreFlagFor(failure);
        if (failure != 0 && verify_ == 0 && flag != 0 && !(passedOver & flag)) {
            passedOver |= flag;
            request.securityFlags |= flag;
            continue;
        }
        break;
    }
    if (failure != 0) {
        error += InternetErrorText(failure);
        return false;
    }
    response = answer.body;
    return true;
}

std::string FormatPrice(std::string_view code, int digits, std::int32_t total) {
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "%s %.*f", std::string(code).c_str(), digits,
                  static_cast<double>(total) / std::pow(10.0, digits));
    return buffer;
}

std::string FormatExpiry(std::string_view month, std::string_view year) {
    return std::string(month) + "/" +
           std::string(year.size() > 2 ? year.substr(year.size() - 2) : year);
}

std::string PaymentAddress(std::string_view hostLocation, std::string_view merchantId) {
    std::string address(hostLocation);
    if (address.empty() || address.back() != '/') address += '/';
    address += "cardin.cgi";
    if (!merchantId.empty()) address += "/" + std::string(merchantId);
    return address;
}

namespace {

com::HRESULT BuildRequest(CMSCSOrderForm& order, const CMerchant& merchant,
                          const CPaymentService& service, std::string& body, std::string& error) {
    const auto readFailed = [&](const char* key) {
        AppendMessage(error, Format("Error reading %s from %s.", key, "OrderForm"));
        return com::E_FAIL;
    };
    std::string orderId;
    std::int32_t total = 0;
    if (com::Failed(order.ReadText("order_id", orderId))) return readFailed("order_id");
    if (com::Failed(order.ReadInt("_total_total", total))) return readFailed("_total_total");

    const auto add = [&](CMessageBlock& block, const char* blockName, const char* name,
                         const std::string& value) {
        if (com::Succeeded(block.AddPair(name, value))) return true;
        AppendMessage(error, Format("Error writing %s to %s.", name, blockName));
        return false;
    };
    const auto sign = [&](CMessageBlock& block, const char* blockName, const char* prefix,
                          const char* signatureName) {
        if (com::Succeeded(block.Sign(prefix, merchant.secret(), signatureName))) return true;
        AppendMessage(error, Format("Error signing %s.", blockName));
        return false;
    };

    CMessageBlock mo;
    const char* const kMo = "MerchantOfferBlock";
    const std::pair<const char*, std::string> moPairs[] = {
        {"mo.order-id", orderId},
        {"mo.price", FormatPrice(service.currencyCode(), service.currencyDigits(), total)},
        {"mo.version", service.version()},
        {"mo.skyvellum-id", merchant.id()},
        {"mo.failure-page", "#POP#"},
        {"mo.success-page", "#POP#"},
        {"mo.signed-cpi", "yes"},
    };
    for (const auto& [name, value] : moPairs)
        if (!add(mo, kMo, name, value)) return com::E_FAIL;
    if (!sign(mo, kMo, "mo", "mo.sign")) return com::E_FAIL;

    const char* const keys[] = {"_cc_number",    "_cc_expmonth",   "_cc_expyear",
                                "bill_to_name",  "bill_to_street", "bill_to_city",
                                "bill_to_state", "bill_to_zip",    "bill_to_country"};
    std::string v[9];
    for (int i = 0; i < 9; ++i)
        if (com::Failed(order.ReadText(keys[i], v[i]))) return readFailed(keys[i]);
    CMessageBlock cpi;
    const char* const kCpi = "ConsumerPaymentBlock";
    const std::pair<const char*, std::string> cpiPairs[] = {
        {"cpi.card-number", v[0]}, {"cpi.card-exp", FormatExpiry(v[1], v[2])},
        {"cpi.card-name", v[3]},   {"cpi.card-address", v[4]},
        {"cpi.card-city", v[5]},   {"cpi.card-state", v[6]},
        {"cpi.card-zip", v[7]},    {"cpi.card-country", v[8]},
    };
    for (const auto& [name, value] : cpiPairs)
        if (!add(cpi, kCpi, name, value)) return com::E_FAIL;
    if (!sign(cpi, kCpi, "cpi", "cpi.sign")) return com::E_FAIL;

    std::string moText, cpiText;
    if (com::Failed(mo.Encode(moText))) {
        AppendMessage(error, Format("Error enoding %s.", kMo));
        return com::E_FAIL;
    }
    if (com::Failed(cpi.Encode(cpiText))) {
        AppendMessage(error, Format("Error enoding %s.", kCpi));
        return com::E_FAIL;
    }
    CMessageBlock request;
    const char* const kRequest = "PaymentRequest";
    if (!add(request, kRequest, "MO", moText) || !add(request, kRequest, "CPI", cpiText))
        return com::E_FAIL;
    if (com::Failed(request.Encode(body))) {
        AppendMessage(error, Format("Error enoding %s.", kRequest));
        return com::E_FAIL;
    }

    // The order form keeps the request for the store's pages: the card number masked to its
    // last four digits and no expiry date.
    CMessageBlock kept;
    for (const Pair& p : cpi.pairs()) {
        if (p.name == "cpi.card-exp") continue;
        kept.AddPair(p.name, p.name == "cpi.card-number" ? Masked(p.value) : p.value);
    }
    std::string keptText, keptBody;
    kept.Encode(keptText);
    CMessageBlock keptRequest;
    keptRequest.AddPair("MO", moText);
    keptRequest.AddPair("CPI", keptText);
    keptRequest.Encode(keptBody);
    if (com::Failed(order.WriteText("_payment_payment_request", keptBody))) {
        AppendMessage(error,
                      Format("Error writing %s to %s.", "_payment_payment_request", "OrderForm"));
        return com::E_FAIL;
    }
    return com::S_OK;
}

}  // namespace

com::HRESULT ProcessResponse(CMSCSOrderForm& order, const std::string& response,
                             std::string& error, std::string& authCode) {
    const char* const kPop = "ProofOfPurchaseBlock";
    const auto writeFailed = [&](const std::string& key) {
        AppendMessage(error, Format("Error writing %s to %s.", key, "OrderForm"));
    };
    if (com::Failed(order.WriteText("_payment_payment_response", response))) {
        writeFailed("_payment_payment_response");
        return com::E_FAIL;
    }
    CMessageBlock pop;
    if (com::Failed(pop.Parse(response))) {
        AppendMessage(error, Format("Error decoding %s.", kPop));
        error += "\n\n" + response;
        return com::E_FAIL;
    }
    std::string status;
    if (com::Failed(pop.ValueOf("pop.status", status))) {
        AppendMessage(error, Format("Error reading %s from %s.", "pop.status", kPop));
        error += "\n\n" + response;
        return com::E_FAIL;
    }
    authCode = "DENIED";
    if (status == "success" && com::Failed(pop.ValueOf("pop.auth-code", authCode))) {
        AppendMessage(error, Format("Error reading %s from %s.", "pop.auth-code", kPop));
        return com::E_FAIL;
    }
    if (com::Failed(order.WriteText("_payment_auth_code", authCode))) {
        writeFailed("_payment_auth_code");
        return com::E_FAIL;
    }
    // The answer's pairs are the service's word, the keys above the component's: a pair named
    // like one of those ("auth_code") is not copied, and a name given twice keeps its first
    // value, the one the decision was read from. Order-form keys ignore case.
    const auto before = [](const std::string& a, const std::string& b) {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                            [](unsigned char x, unsigned char y) {
                                                return std::tolower(x) < std::tolower(y);
                                            });
    };
    std::set<std::string, decltype(before)> written(
        {"_payment_payment_request", "_payment_payment_response", "_payment_auth_code"}, before);
    for (const Pair& p : pop.pairs()) {
        const std::string key = "_payment_" + p.name;
        if (!written.insert(key).second) continue;
        if (com::Failed(order.WriteText(key, p.value))) writeFailed(key);
    }
    return com::S_OK;
}

com::HRESULT RunPayment(CMSCSOrderForm& order, const CMerchant& merchant,
                        const CPaymentService& service, std::string& error,
                        std::string& authCode) {
    std::string body;
    if (const com::HRESULT hr = BuildRequest(order, merchant, service, body, error);
        com::Failed(hr))
        return hr;
    if (service.hostLocation().empty()) return com::E_FAIL;
    std::string response;
    if (!service.PostForm(PaymentAddress(service.hostLocation(), merchant.id()), body, response,
                          error))
        return com::E_FAIL;
    return ProcessResponse(order, response, error, authCode);
}

com::HRESULT ExecutePayment(const Settings& settings, const std::string& versionText,
                            com::Object* orderForm, com::Object* context,
                            std::int32_t& errorLevel) {
    CMSCSOrderForm order(orderForm, context);
    std::string paid;
    if (com::Succeeded(order.ReadText("_payment_auth_code", paid)) && !paid.empty()) {
        errorLevel = 1;
        return com::S_OK;
    }
    if (settings.applyWhen == 0 || settings.applyWhen == 1) {
        std::string method;
        // An order form without a method is not paid for, even when any method would do.
        const bool hasText = com::Succeeded(order.ReadStoredText("_payment_method", method));
        if (!hasText || (settings.applyWhen == 0 && method != settings.method)) {
            errorLevel = 1;
            return com::S_OK;
        }
    }
    CPaymentService service;
    service.Set(0, settings.proxyPassword);
    service.Set(1, settings.proxyUsername);
    service.Set(2, settings.serverPassword);
    service.Set(3, settings.serverUsername);
    service.Set(4, settings.currencyCode);
    service.Set(7, settings.hostLocation);
    service.Set(8, versionText);
    service.Set(5, std::to_string(settings.currencyDigits));
    service.Set(6, settings.verifyCertificate);
    service.SetLimits(settings.timeoutSeconds, settings.maxAnswerBytes);
    const CMerchant merchant(settings.zrid, settings.secret);

    std::string error, authCode;
    const bool failed = com::Failed(RunPayment(order, merchant, service, error, authCode));
    error.erase(0, error.find_first_not_of(" \t\r\n\v\f") == std::string::npos
                       ? error.size()
                       : error.find_first_not_of(" \t\r\n\v\f"));
    std::string serviceMessage;
    order.ReadText("_payment_pop.error-message", serviceMessage);
    const bool refused = failed || authCode == "DENIED";
    if (refused) order.AddError("pur_badpayment", true);
    if (!serviceMessage.empty()) order.AddError(serviceMessage, false);
    if (!error.empty()) order.AddError(error, false);
    errorLevel = refused ? 3 : 1;
    return refused ? com::S_FALSE : com::S_OK;
}

}  // namespace sslpay
