#pragma once
// A cardholder's wallet for the merchant's SET purchase, on the test PKI's cardholder: reads a
// wake-up message, makes the PInitReq and, from the merchant's PInitRes, the PReq whose payment
// instruction only the gateway can open, and reads the merchant's PRes. The program
// zov-setwallet and the tests that play a wallet share it.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "setkit/setkit.h"

namespace setwallet {

// What a wake-up message (its inner message, header lines then the order description) offers.
struct WakeUp {
    std::string set_url;  // where the wallet posts its messages
    std::string brand, description;
    setkit::SetId lid_m;
    std::uint16_t currency = 0;
    std::uint32_t amount = 0;
    std::int16_t exponent = 0;  // the amount's power of ten
};
// False, with the reason in `error`, when a header the purchase needs is missing or unreadable.
bool ParseWakeUp(std::string_view message, WakeUp& wake_up, std::string& error);

// The cardholder: its signature key (PKCS #8 DER), its certificate and CA, the gateway's
// key-exchange certificate the payment instruction is enveloped for, and the roots it trusts.
struct Cardholder {
    std::string key, certificate, ca, gateway;
    std::vector<std::vector<std::uint8_t>> trust;
};
// The test PKI's cardholder from its folder (cardholder.key, cardholder.der, cca.der,
// gateway.der, root.der); false with the reason in `error`.
bool LoadCardholder(const std::string& pki_folder, Cardholder& cardholder, std::string& error);

// One purchase: Start gives the PInitReq, Continue reads the PInitRes and gives the PReq, Finish
// reads the PRes. Each answer is checked against what the wallet sent (transaction, RRPID,
// challenge) and the signature against the cardholder's roots; the kit's code when it fails.
class Purchase {
  public:
    Purchase(const Cardholder& cardholder, WakeUp wake_up, std::string pan, std::string expiry);
    Purchase(const Purchase&) = delete;
    Purchase& operator=(const Purchase&) = delete;
    std::vector<std::uint8_t> Start();
    int Continue(std::span<const std::uint8_t> pinit_res, std::vector<std::uint8_t>& preq);
    int Finish(std::span<const std::uint8_t> pres, setkit::MerchantCompletion& completion);
    const setkit::MerchantInitiation& initiation() const { return initiation_; }
    const setkit::PInitReqData& request() const { return request_; }
    const setkit::CardholderPurchase& purchase() const { return purchase_; }

  private:
    const Cardholder& cardholder_;
    WakeUp wake_up_;
    std::string pan_, expiry_;
    std::vector<std::uint8_t> instruction_;
    setkit::PInitReqData request_;
    setkit::MerchantInitiation initiation_;
    setkit::CardholderPurchase purchase_;
};

}  // namespace setwallet
