// zov-setwallet [--pan N] [--expiry YYMM] [--order ID] [--shopper ID] [--pki DIR] URL
// A shopper's wallet: fetches the wake-up message at URL (IISNUDGE's, the shopper's id added as
// ShopperID), posts the PInitReq and then the PReq to the message's SET-SET-URL as
// application/set-payment, and prints what the merchant's PInitRes and PRes say. Exit status 0
// approved, 2 declined, 1 when the purchase could not be made.
#include <cstdio>
#include <cstring>
#include <string>

#include "http/http.h"
#include "masked_card.h"
#include "setkit/setkit.h"
#include "wallet.h"

namespace {

constexpr char kContentType[] = "application/set-payment";

int Usage() {
    std::fprintf(stderr,
                 "usage: zov-setwallet [--pan N] [--expiry YYMM] [--order ID] [--shopper ID] "
                 "[--pki DIR] URL\n");
    return 1;
}

int Fail(const std::string& what) {
    std::printf("setwallet: %s\n", what.c_str());
    return 1;
}

// Posts a SET message; false with the reason when no SET answer came back.
bool Post(http::Session& session, const std::string& url, const std::vector<std::uint8_t>& body,
          std::string& answer, std::string& error) {
    http::Request request;
    request.url = url;
    request.headers = {std::string("Content-Type: ") + kContentType};
    request.body.assign(body.begin(), body.end());
    request.timeoutSeconds = 30;
    http::Response response;
    if (const std::uint32_t r = session.Send(request, response); r != 0) {
        error = "posting to " + url + " failed: " + http::ErrorText(r);
        return false;
    }
    if (response.status != 200) {
        error = "the merchant answered " + std::to_string(response.status) + ": " + response.body;
        return false;
    }
    answer = response.body;
    return true;
}

std::span<const std::uint8_t> Bytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

int main(int argc, char** argv) {
    std::string pan = "4111111111111111", expiry = "2812", order, shopper, url;
    std::string pki = ZOV_SETPKI_DIR;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        if (arg == "--pan" ? !value(pan)
            : arg == "--expiry" ? !value(expiry)
            : arg == "--order" ? !value(order)
            : arg == "--shopper" ? !value(shopper)
            : arg == "--pki" ? !value(pki)
            : !url.empty() || arg.starts_with("--") ? true
                                                    : (url = arg, false))
            return Usage();
    }
    if (url.empty() || pan.size() < 13 || pan.find_first_not_of("0123456789") != std::string::npos ||
        expiry.size() != 4 || expiry.find_first_not_of("0123456789") != std::string::npos)
        return Usage();
    if (!shopper.empty()) url += (url.find('?') == std::string::npos ? "?" : "&") + std::string("ShopperID=") + shopper;

    setwallet::Cardholder cardholder;
    std::string error;
    if (!setwallet::LoadCardholder(pki, cardholder, error)) return Fail(error);

    http::Session session;
    if (!session.ok()) return Fail("no HTTP session");
    http::Request fetch;
    fetch.method = "GET";
    fetch.url = url;
    http::Response wake;
    if (const std::uint32_t r = session.Send(fetch, wake); r != 0)
        return Fail("fetching " + url + " failed: " + http::ErrorText(r));
    std::string type;
    http::FindHeader(wake.headers, "Content-Type", type);
    if (wake.status != 200 || type != "application/set-payment-initiation")
        return Fail("no wake-up message at " + url + " (status " + std::to_string(wake.status) +
                    ", type \"" + type + "\")");
    setwallet::WakeUp wake_up;
    if (!setwallet::ParseWakeUp(wake.body, wake_up, error)) return Fail(error);
    std::printf("setwallet: wake-up message from %s: LID-M %s, amount %u (currency %03u, power of ten %d), brand \"%s\", order description \"%s\"\n",
                url.c_str(), setkit::IdText(wake_up.lid_m).c_str(), wake_up.amount,
                wake_up.currency, wake_up.exponent, wake_up.brand.c_str(),
                wake_up.description.c_str());

    setwallet::Purchase purchase(cardholder, wake_up, pan, expiry);
    const std::vector<std::uint8_t> pinit_req = purchase.Start();
    if (pinit_req.empty()) return Fail("the PInitReq could not be made");
    std::string answer;
    if (!Post(session, wake_up.set_url, pinit_req, answer, error)) return Fail(error);
    std::vector<std::uint8_t> preq;
    if (const int r = purchase.Continue(Bytes(answer), preq); r != setkit::kOk)
        return Fail("the merchant's answer to the PInitReq is no PInitRes the wallet accepts (" +
                    std::to_string(r) + ")");
    const setkit::MerchantInitiation& initiation = purchase.initiation();
    std::printf("setwallet: PInitRes: XID %s, merchant \"%s\", acquirer BIN %s\n",
                setkit::IdText(initiation.xid).c_str(), initiation.merchant_id.c_str(),
                initiation.acquirer_bin.c_str());
    std::printf("setwallet: PReq%s%s with card %s, expiry %s\n", order.empty() ? "" : " for order ",
                order.c_str(), testing_tools::MaskedCardNumbers(pan).c_str(), expiry.c_str());
    if (!Post(session, wake_up.set_url, preq, answer, error)) return Fail(error);
    setkit::MerchantCompletion completion;
    if (const int r = purchase.Finish(Bytes(answer), completion); r != setkit::kOk)
        return Fail("the merchant's answer to the PReq is no PRes the wallet accepts (" +
                    std::to_string(r) + ")");
    std::printf("setwallet: PRes: LID-M %s, XID %s, RRPID %s, completion code %d\n",
                setkit::IdText(completion.lid_m).c_str(), setkit::IdText(completion.xid).c_str(),
                setkit::IdText(completion.rrpid).c_str(), completion.completion_code);
    const bool approved = completion.completion_code == 0;
    std::printf("setwallet: %s%s%s\n", order.empty() ? "" : "order ", order.empty() ? "" : (order + " ").c_str(),
                approved ? "approved" : "declined");
    return approved ? 0 : 2;
}
