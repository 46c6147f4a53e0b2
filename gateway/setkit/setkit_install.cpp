// setkit_install CONNECT-STRING [--pin-file FILE] [--schema FILE] [--iterations N] [--acquirer]
//     [--merchant-key FILE --merchant-cert FILE --gateway-cert FILE [--ca-cert FILE]...
//      [--exchange-key FILE --exchange-cert FILE]]
// setkit_install CONNECT-STRING --acquirer [...] [--gateway-key FILE --gateway-cert FILE
//     [--ca-cert FILE]... [--exchange-key FILE --exchange-cert FILE] [--trust-cert FILE]...
//     [--merchant-cert FILE]...]
//
// Makes the SET kit's tables in the service database and seals its key material under the
// merchant's PIN (with --acquirer: the acquirer's tables, under the acquirer's PIN); with
// --schema it first runs the service tables' script. With the merchant's
// signature key (PEM or DER) and certificate (DER), the certificates above it and the payment
// gateway's encryption certificate, the kit is given what it signs and envelopes with; with the
// merchant's key-exchange key and certificate, what the gateway's answers open with. Keys are
// kept sealed under the kit's master key. The acquirer is given the gateway's signature key and
// certificate with the chain above it, its key-exchange key and certificate, the CAs it trusts
// and the merchants' key-exchange certificates it answers to; its keys are sealed under the
// PIN in the Config row. The PIN comes from an owner-only file, or else from the first line of
// standard input; it is never an argument and never printed. Exit 0 done, 1 refused or failed, 2
// usage.
#include <fcntl.h>
#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "odbc/database.h"
#include "setkit/acquirer_kit.h"
#include "setkit/pin_input.h"
#include "setkit/setkit.h"

namespace {

using Pin = setkit::PinText;

void CutLineEnd(std::string& text) {
    const std::size_t end = text.find_first_of("\r\n");
    if (end != std::string::npos) {
        OPENSSL_cleanse(text.data() + end, text.size() - end);
        text.resize(end);
    }
}

// The file must be a regular file of this user that nobody else may read or write.
bool ReadPinFile(const char* path, Pin& pin) {
    const int fd = ::open(path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        std::fprintf(stderr, "setkit_install: %s cannot be opened: %s\n", path,
                     std::strerror(errno));
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
        (st.st_mode & 077) != 0) {
        std::fprintf(stderr, "setkit_install: %s must be a file of its owner only (mode 0600)\n",
                     path);
        ::close(fd);
        return false;
    }
    char buffer[256];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        pin.text.append(buffer, static_cast<std::size_t>(n));
        if (pin.text.size() > 4096) break;
    }
    OPENSSL_cleanse(buffer, sizeof buffer);
    ::close(fd);
    CutLineEnd(pin.text);
    return true;
}

std::string ReadBytes(const char* path, bool& ok) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    ok = static_cast<bool>(file);
    if (!ok) std::fprintf(stderr, "setkit_install: %s cannot be read\n", path);
    return text.str();
}

// A private key file (PEM or DER) as PKCS #8 DER; empty when it holds none.
std::string KeyAsPkcs8(const std::string& bytes) {
    BIO* in = BIO_new_mem_buf(bytes.data(), static_cast<int>(bytes.size()));
    EVP_PKEY* key = in ? PEM_read_bio_PrivateKey(in, nullptr, nullptr, nullptr) : nullptr;
    BIO_free(in);
    if (!key) {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data());
        key = d2i_AutoPrivateKey(nullptr, &p, static_cast<long>(bytes.size()));
    }
    std::string der;
    PKCS8_PRIV_KEY_INFO* info = key ? EVP_PKEY2PKCS8(key) : nullptr;
    unsigned char* out = nullptr;
    const int n = info ? i2d_PKCS8_PRIV_KEY_INFO(info, &out) : -1;
    if (n > 0) der.assign(reinterpret_cast<char*>(out), static_cast<std::size_t>(n));
    if (out) OPENSSL_clear_free(out, static_cast<std::size_t>(n));
    PKCS8_PRIV_KEY_INFO_free(info);
    EVP_PKEY_free(key);
    return der;
}

std::span<const std::uint8_t> Span(const std::string& bytes) {
    return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

int Usage() {
    std::fprintf(stderr,
                 "Usage: setkit_install CONNECT-STRING [--pin-file FILE] [--schema FILE] "
                 "[--iterations N] [--acquirer]\n"
                 "       [--merchant-key FILE --merchant-cert FILE --gateway-cert FILE "
                 "[--ca-cert FILE]...\n"
                 "        [--exchange-key FILE --exchange-cert FILE]]\n"
                 "       --acquirer [--gateway-key FILE --gateway-cert FILE [--ca-cert FILE]...\n"
                 "        [--exchange-key FILE --exchange-cert FILE] [--trust-cert FILE]...\n"
                 "        [--merchant-cert FILE]...]\n"
                 "The PIN is read from FILE (mode 0600) or from the first line of standard "
                 "input.\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // A file the driver makes for a missing database holds the kit's sealed keys: owner-only.
    ::umask(077);
    if (argc < 2 || argv[1][0] == '-') return Usage();
    const char* connect = argv[1];
    const char* pin_file = nullptr;
    const char* schema = nullptr;
    const char *merchant_key = nullptr, *merchant_cert = nullptr, *gateway_cert = nullptr;
    const char *exchange_key = nullptr, *exchange_cert = nullptr, *gateway_key = nullptr;
    std::vector<const char*> ca_certs, trust_certs, merchant_certs;
    setkit::InstallOptions options;
    bool acquirer = false;
    for (int i = 2; i < argc; ++i) {
        const std::string flag = argv[i];
        if (flag == "--acquirer") {
            acquirer = true;
            continue;
        }
        if (i + 1 >= argc) return Usage();
        if (flag == "--pin-file") {
            pin_file = argv[++i];
        } else if (flag == "--schema") {
            schema = argv[++i];
        } else if (flag == "--merchant-key") {
            merchant_key = argv[++i];
        } else if (flag == "--merchant-cert") {
            merchant_cert = argv[++i];
            merchant_certs.push_back(merchant_cert);
        } else if (flag == "--gateway-key") {
            gateway_key = argv[++i];
        } else if (flag == "--trust-cert") {
            trust_certs.push_back(argv[++i]);
        } else if (flag == "--gateway-cert") {
            gateway_cert = argv[++i];
        } else if (flag == "--exchange-key") {
            exchange_key = argv[++i];
        } else if (flag == "--exchange-cert") {
            exchange_cert = argv[++i];
        } else if (flag == "--ca-cert") {
            ca_certs.push_back(argv[++i]);
        } else if (flag == "--iterations") {
            char* end = nullptr;
            const unsigned long n = std::strtoul(argv[++i], &end, 10);
            if (!end || *end || n == 0 || n > 0x7FFFFFFFul) return Usage();
            options.iterations = static_cast<unsigned>(n);
        } else {
            return Usage();
        }
    }

    const bool certificates = merchant_key || merchant_cert || gateway_cert || !ca_certs.empty() ||
                              exchange_key || exchange_cert || gateway_key || !trust_certs.empty();
    if (!exchange_key != !exchange_cert) return Usage();
    if (acquirer) {
        if (merchant_key || (certificates && !(gateway_key && gateway_cert))) return Usage();
    } else if (gateway_key || !trust_certs.empty() || merchant_certs.size() > 1 ||
               (certificates && !(merchant_key && merchant_cert && gateway_cert))) {
        return Usage();
    }

    Pin pin;
    if (pin_file) {
        if (!ReadPinFile(pin_file, pin)) return 1;
    } else {
        setkit::ReadPinLine(pin, ::isatty(STDIN_FILENO) ? "PIN: " : nullptr);
        CutLineEnd(pin.text);
    }
    if (pin.text.empty()) {
        std::fprintf(stderr, "setkit_install: no PIN given\n");
        return 1;
    }

    gwodbc::CDatabase database;
    try {
        database.OpenEx(connect, gwodbc::CDatabase::useCursorLib | gwodbc::CDatabase::noOdbcDialog);
        if (schema) {
            std::ifstream file(schema, std::ios::binary);
            if (!file) {
                std::fprintf(stderr, "setkit_install: %s cannot be read\n", schema);
                return 1;
            }
            std::stringstream text;
            text << file.rdbuf();
            database.ExecuteScript(text.str());
        }
    } catch (const gwodbc::CDBException& e) {
        std::fprintf(stderr, "setkit_install: %s", e.m_strError.c_str());
        return 1;
    }
    std::string error;
    if (acquirer) {
        setkit::GatewayIdentity identity;
        if (certificates) {
            bool read = true;
            auto bytes = [&](const char* path) {
                bool ok = true;
                const std::string text = ReadBytes(path, ok);
                read = read && ok;
                return std::vector<std::uint8_t>(text.begin(), text.end());
            };
            auto key_of = [&](const char* path) {
                std::string der = KeyAsPkcs8(ReadBytes(path, read));
                if (der.empty() && read)
                    std::fprintf(stderr, "setkit_install: %s holds no private key\n", path);
                std::vector<std::uint8_t> key(der.begin(), der.end());
                OPENSSL_cleanse(der.data(), der.size());
                return key;
            };
            identity.signature_key = key_of(gateway_key);
            identity.certificates.push_back(bytes(gateway_cert));
            for (const char* path : ca_certs) identity.certificates.push_back(bytes(path));
            if (exchange_key) {
                identity.exchange_key = key_of(exchange_key);
                identity.exchange_certificate = bytes(exchange_cert);
            }
            for (const char* path : trust_certs) identity.trust.push_back(bytes(path));
            for (const char* path : merchant_certs) identity.merchants.push_back(bytes(path));
            if (!read || identity.signature_key.empty() ||
                (exchange_key && identity.exchange_key.empty()))
                return 1;
        }
        const int r = setkit::InstallAcquirer(
            database.m_hdbc,
            {reinterpret_cast<const std::uint8_t*>(pin.text.data()), pin.text.size()}, options,
            &error, certificates ? &identity : nullptr);
        for (auto* key : {&identity.signature_key, &identity.exchange_key})
            if (!key->empty()) OPENSSL_cleanse(key->data(), key->size());
        if (r != setkit::kOk) {
            std::fprintf(stderr, "setkit_install: the acquirer's tables were not made (%d) %s\n", r,
                         error.c_str());
            return 1;
        }
        std::printf("setkit_install: the acquirer's %zu tables and its Config row are made\n",
                    setkit::AcquirerTables().size() + 1);
        return 0;
    }
    setkit::ToolkitAppContext context;
    context.hdbc = database.m_hdbc;
    const int r = setkit::Install(
        context, {reinterpret_cast<const std::uint8_t*>(pin.text.data()), pin.text.size()}, options,
        &error);
    if (r != setkit::kOk) {
        std::fprintf(stderr, "setkit_install: the kit's tables were not made (%d) %s\n", r,
                     error.c_str());
        return 1;
    }
    std::printf("setkit_install: the kit's 14 tables and its Config row are made\n");
    if (!certificates) return 0;

    bool ok = true, read = true;
    std::string key = KeyAsPkcs8(ReadBytes(merchant_key, read));
    ok = ok && read;
    const std::string merchant = ReadBytes(merchant_cert, read);
    ok = ok && read;
    const std::string gateway = ReadBytes(gateway_cert, read);
    ok = ok && read;
    std::string exchange_private, exchange;
    if (exchange_key) {
        exchange_private = KeyAsPkcs8(ReadBytes(exchange_key, read));
        ok = ok && read;
        exchange = ReadBytes(exchange_cert, read);
        ok = ok && read;
    }
    std::vector<std::string> chain;
    for (const char* path : ca_certs) {
        chain.push_back(ReadBytes(path, read));
        ok = ok && read;
    }
    if (!ok) return 1;
    if (key.empty() || (exchange_key && exchange_private.empty())) {
        std::fprintf(stderr, "setkit_install: %s holds no private key\n",
                     key.empty() ? merchant_key : exchange_key);
        OPENSSL_cleanse(key.data(), key.size());
        return 1;
    }
    setkit::Toolkit* kit = nullptr;
    int loaded = setkit::Startup(
        context, {reinterpret_cast<const std::uint8_t*>(pin.text.data()), pin.text.size()}, kit);
    if (loaded == setkit::kOk) {
        setkit::MerchantCertificates files;
        files.key = Span(key);
        files.signature = Span(merchant);
        files.gateway = Span(gateway);
        files.key_exchange_key = Span(exchange_private);
        files.key_exchange = Span(exchange);
        for (const auto& der : chain) files.chain.push_back(Span(der));
        loaded = setkit::LoadMerchantCertificates(context, kit, files);
        setkit::Shutdown(context, kit);
    }
    OPENSSL_cleanse(key.data(), key.size());
    OPENSSL_cleanse(exchange_private.data(), exchange_private.size());
    if (loaded != setkit::kOk) {
        std::fprintf(stderr, "setkit_install: the merchant's certificates were not loaded (%d)\n",
                     loaded);
        return 1;
    }
    std::printf("setkit_install: the merchant's key and %zu certificates are loaded\n",
                chain.size() + (exchange_key ? 3 : 2));
    return 0;
}
