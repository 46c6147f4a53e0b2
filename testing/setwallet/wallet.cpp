#include "wallet.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

#include "commerce_link.h"
#include "gateway_link.h"
#include "setkit/gateway_role.h"

namespace setwallet {

namespace {

std::span<const std::uint8_t> Bytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

bool Random(setkit::SetId& id) {
    id.length = 20;
    return RAND_bytes(id.data, 20) == 1;
}

// The value of header line `name` (any case) in the header block, without its line end.
bool Header(std::string_view headers, std::string_view name, std::string& value) {
    for (std::size_t at = 0; at < headers.size();) {
        std::size_t end = headers.find('\n', at);
        if (end == std::string_view::npos) end = headers.size();
        std::string_view line = headers.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::size_t colon = line.find(':');
        if (colon == name.size() &&
            std::equal(name.begin(), name.end(), line.begin(), [](char x, char y) {
                return std::tolower(static_cast<unsigned char>(x)) ==
                       std::tolower(static_cast<unsigned char>(y));
            })) {
            std::string_view rest = line.substr(colon + 1);
            while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
            value.assign(rest);
            return true;
        }
        at = end + 1;
    }
    return false;
}

bool ReadFile(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), {});
    return true;
}

}  // namespace

bool ParseWakeUp(std::string_view message, WakeUp& wake_up, std::string& error) {
    wake_up = WakeUp{};
    std::size_t split = message.find("\r\n\r\n");
    std::size_t body = split + 4;
    if (split == std::string_view::npos) {
        split = message.find("\n\n");
        body = split + 2;
    }
    if (split == std::string_view::npos) {
        error = "the wake-up message has no header block";
        return false;
    }
    const std::string_view headers = message.substr(0, split + 2);
    std::string lid_m, amount, length;
    if (!Header(headers, "SET-SET-URL", wake_up.set_url) || wake_up.set_url.empty()) {
        error = "the wake-up message has no SET-SET-URL";
        return false;
    }
    const auto lid = Header(headers, "SET-LID_M", lid_m)
                         ? commercelink::DecodeHex(lid_m)
                         : std::optional<std::vector<std::uint8_t>>();
    if (!lid || lid->empty() || lid->size() > 20) {
        error = "the wake-up message has no readable SET-LID_M";
        return false;
    }
    wake_up.lid_m.length = static_cast<std::uint16_t>(lid->size());
    std::memcpy(wake_up.lid_m.data, lid->data(), lid->size());
    // "currency, amount, power of ten": 1999 at -2 is 19.99.
    int currency = 0, exponent = 0;
    unsigned long minor = 0;
    if (!Header(headers, "SET-PurchAmt", amount) ||
        std::sscanf(amount.c_str(), "%d, %lu, %d", &currency, &minor, &exponent) != 3 ||
        currency < 0 || currency > 999 || minor > 0xffffffffUL || exponent > 18 || exponent < -18) {
        error = "the wake-up message has no readable SET-PurchAmt";
        return false;
    }
    wake_up.currency = static_cast<std::uint16_t>(currency);
    wake_up.amount = static_cast<std::uint32_t>(minor);
    wake_up.exponent = static_cast<std::int16_t>(exponent);
    Header(headers, "SET-Brand", wake_up.brand);
    // The description is the body, its length as the Content-length line gives it.
    std::string_view description = message.substr(body);
    if (Header(headers, "Content-length", length)) {
        const unsigned long n = std::strtoul(length.c_str(), nullptr, 10);
        if (n <= description.size()) description = description.substr(0, n);
    }
    wake_up.description.assign(description);
    return true;
}

bool LoadCardholder(const std::string& pki_folder, Cardholder& cardholder, std::string& error) {
    cardholder = Cardholder{};
    const std::string folder = pki_folder + "/";
    std::string root;
    if (!ReadFile(folder + "cardholder.der", cardholder.certificate) ||
        !ReadFile(folder + "cca.der", cardholder.ca) || !ReadFile(folder + "gateway.der", cardholder.gateway) ||
        !ReadFile(folder + "root.der", root)) {
        error = "the cardholder's files are not all in " + pki_folder;
        return false;
    }
    cardholder.trust.emplace_back(root.begin(), root.end());
    std::vector<std::uint8_t> key;
    if (!setgateway::ReadPrivateKey(folder + "cardholder.key", key)) {
        error = "the cardholder's key does not read";
        return false;
    }
    cardholder.key.assign(key.begin(), key.end());
    OPENSSL_cleanse(key.data(), key.size());
    return true;
}

Purchase::Purchase(const Cardholder& cardholder, WakeUp wake_up, std::string pan,
                   std::string expiry)
    : cardholder_(cardholder),
      wake_up_(std::move(wake_up)),
      pan_(std::move(pan)),
      expiry_(std::move(expiry)) {}

std::vector<std::uint8_t> Purchase::Start() {
    request_ = setkit::PInitReqData{};
    std::vector<std::uint8_t> body, wrapped;
    if (!Random(request_.rrpid) || !Random(request_.lid_c) || !Random(request_.chall_c))
        return wrapped;
    request_.lid_m = wake_up_.lid_m;
    request_.brand_id.present = 1;
    request_.brand_id.length = static_cast<std::int32_t>(wake_up_.brand.size());
    request_.brand_id.text = wake_up_.brand.c_str();
    // The issuer's BIN: the card number's first six digits.
    std::memcpy(request_.bin, pan_.data(), std::min<std::size_t>(pan_.size(), 6));
    request_.language_length = 2;
    std::memcpy(request_.language, "en", 2);
    setkit::WrapperHeader header;
    header.lid_m = request_.lid_m;
    header.rrpid = request_.rrpid;
    if (!setkit::EncodePInitReq(request_, body) ||
        !setkit::EncodeWrapper(header, setkit::kPInitReq, body, wrapped))
        wrapped.clear();
    return wrapped;
}

int Purchase::Continue(std::span<const std::uint8_t> pinit_res, std::vector<std::uint8_t>& preq) {
    preq.clear();
    if (const int r = setkit::ReadPInitRes(pinit_res, request_, cardholder_.trust, initiation_);
        r != setkit::kOk)
        return r;
    purchase_ = setkit::CardholderPurchase{};
    purchase_.lid_c = request_.lid_c;
    purchase_.lid_m = request_.lid_m;
    purchase_.xid = initiation_.xid;
    purchase_.chall_c = request_.chall_c;
    purchase_.chall_m = initiation_.chall_m;
    if (!Random(purchase_.rrpid) || !Random(purchase_.od_salt)) return setkit::SE_Memory;
    purchase_.language = "en";
    purchase_.brand_id = wake_up_.brand;
    purchase_.bin = std::string(request_.bin);
    purchase_.description = wake_up_.description;
    purchase_.currency = wake_up_.currency;
    purchase_.amount = wake_up_.amount;
    purchase_.exponent = wake_up_.exponent;
    instruction_ = setkit::PaymentInstruction(pan_, "20" + expiry_, purchase_.currency,
                                              purchase_.amount, purchase_.exponent);
    purchase_.pi_data = instruction_;
    purchase_.key = Bytes(cardholder_.key);
    purchase_.gateway = Bytes(cardholder_.gateway);
    purchase_.certificates = {Bytes(cardholder_.certificate), Bytes(cardholder_.ca)};
    std::vector<std::uint8_t> body;
    setkit::WrapperHeader header;
    header.lid_c = purchase_.lid_c;
    header.lid_m = purchase_.lid_m;
    header.xid = purchase_.xid;
    header.rrpid = purchase_.rrpid;
    if (!setkit::EncodePReq(purchase_, body) ||
        !setkit::EncodeWrapper(header, setkit::kPReq, body, preq)) {
        preq.clear();
        return setkit::SE_ASN1Encoding;
    }
    return setkit::kOk;
}

int Purchase::Finish(std::span<const std::uint8_t> pres, setkit::MerchantCompletion& completion) {
    return setkit::ReadPRes(pres, setkit::kPRes, purchase_.rrpid, purchase_.xid, purchase_.chall_c,
                            cardholder_.trust, completion);
}

}  // namespace setwallet
