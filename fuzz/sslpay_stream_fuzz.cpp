// A stored pipeline's stream of the payment component: Load takes or refuses it, and what it
// took saves and loads back to the same settings.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "component.h"
#include "protect/protect.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Sealed texts in the input do not open under a fresh key; no key file is ever needed.
    protect::set_key_file("/nonexistent/sslpay-fuzz.key");
    sslpay::SSLCreditPayment component;
    auto stream =
        com::MakeObject<com::MemoryStream>(std::string(reinterpret_cast<const char*>(data), size));
    if (com::Failed(component.Load(stream.get()))) return 0;
    const sslpay::Settings& s = component.settings();
    if (!s.secret.empty() || !s.proxyPassword.empty() || !s.serverPassword.empty()) return 0;
    auto saved = com::MakeObject<com::MemoryStream>();
    if (component.Save(saved.get(), true) != com::S_OK) std::abort();
    saved->Rewind();
    sslpay::SSLCreditPayment again;
    if (again.Load(saved.get()) != com::S_OK) std::abort();
    const sslpay::Settings& t = again.settings();
    if (t.zrid != s.zrid || t.method != s.method || t.hostLocation != s.hostLocation ||
        t.currencyCode != s.currencyCode || t.currencyDigits != s.currencyDigits ||
        t.verifyCertificate != s.verifyCertificate || t.applyWhen != s.applyWhen)
        std::abort();
    return 0;
}
