#include "setca.h"

#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <fstream>
#include <iterator>

namespace setca {

namespace certmsg = setkit::certmsg;
using certmsg::Bytes;

namespace {

bool ReadFile(const std::string& path, Bytes& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !bytes.empty();
}

// A PEM private key as PKCS #8 DER.
bool ReadKey(const std::string& path, Bytes& key) {
    Bytes pem;
    if (!ReadFile(path, pem)) return false;
    BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    EVP_PKEY* pkey = bio ? PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr) : nullptr;
    BIO_free(bio);
    unsigned char* der = nullptr;
    const int size = pkey ? i2d_PrivateKey(pkey, &der) : -1;
    if (size > 0) key.assign(der, der + size);
    OPENSSL_clear_free(der, size > 0 ? static_cast<std::size_t>(size) : 0);
    EVP_PKEY_free(pkey);
    return !key.empty();
}

}  // namespace

bool SetCa::LoadAuthority(const std::string& directory) {
    const std::string d = directory + "/";
    std::lock_guard guard(lock_);
    authority_ = ReadFile(d + "root.der", root_) && ReadFile(d + "bca.der", brand_ca_) &&
                 ReadFile(d + "gca.der", geo_ca_) && ReadKey(d + "cca.key", cardholder_ca_.key) &&
                 ReadFile(d + "cca.der", cardholder_ca_.certificate) &&
                 ReadFile(d + "cardholder.der", cardholder_ca_.template_certificate) &&
                 ReadKey(d + "mca.key", merchant_ca_.key) &&
                 ReadFile(d + "mca.der", merchant_ca_.certificate) &&
                 ReadFile(d + "merchant.der", merchant_ca_.template_certificate) &&
                 ReadKey(d + "pca.key", gateway_ca_.key) &&
                 ReadFile(d + "pca.der", gateway_ca_.certificate) &&
                 ReadFile(d + "gateway.der", gateway_ca_.template_certificate) &&
                 ReadKey(d + "gateway.key", gateway_.key) &&
                 ReadFile(d + "gateway.der", gateway_.certificate);
    return authority_;
}

namespace {

// A certificate like the CA's own end-entity template, for `spki` and named `name`: a fresh
// serial, the key's own identifier and, for a key-exchange key, key encipherment as its usage.
Bytes Issue(const Bytes& ca_key, const Bytes& model, const Bytes& spki, const std::string& name,
            bool exchange) {
    Bytes out;
    const unsigned char* p = model.data();
    X509* base = d2i_X509(nullptr, &p, static_cast<long>(model.size()));
    X509* c = base ? X509_dup(base) : nullptr;
    p = spki.data();
    EVP_PKEY* key = d2i_PUBKEY(nullptr, &p, static_cast<long>(spki.size()));
    p = ca_key.data();
    EVP_PKEY* signer = d2i_AutoPrivateKey(nullptr, &p, static_cast<long>(ca_key.size()));
    BIGNUM* serial = BN_new();
    X509_NAME* subject = base ? X509_NAME_dup(X509_get_subject_name(base)) : nullptr;
    bool ok = c && key && signer && serial && subject &&
              BN_rand(serial, 63, BN_RAND_TOP_ONE, BN_RAND_BOTTOM_ANY) == 1 &&
              BN_to_ASN1_INTEGER(serial, X509_get_serialNumber(c)) && X509_set_pubkey(c, key) == 1;
    if (ok) {
        const int at = X509_NAME_get_index_by_NID(subject, NID_commonName, -1);
        if (at >= 0) X509_NAME_ENTRY_free(X509_NAME_delete_entry(subject, at));
        ok = X509_NAME_add_entry_by_NID(subject, NID_commonName, MBSTRING_ASC,
                                        reinterpret_cast<const unsigned char*>(name.c_str()), -1,
                                        -1, 0) == 1 &&
             X509_set_subject_name(c, subject) == 1;
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned size = 0;
    if (ok && X509_pubkey_digest(c, EVP_sha1(), digest, &size) == 1) {
        ASN1_OCTET_STRING* id = ASN1_OCTET_STRING_new();
        ok = id && ASN1_OCTET_STRING_set(id, digest, static_cast<int>(size)) == 1 &&
             X509_add1_ext_i2d(c, NID_subject_key_identifier, id, 0, X509V3_ADD_REPLACE) == 1;
        ASN1_OCTET_STRING_free(id);
    }
    if (ok && exchange) {
        ASN1_BIT_STRING* usage = ASN1_BIT_STRING_new();
        ok = usage && ASN1_BIT_STRING_set_bit(usage, 2, 1) == 1 &&
             X509_add1_ext_i2d(c, NID_key_usage, usage, 1, X509V3_ADD_REPLACE) == 1;
        ASN1_BIT_STRING_free(usage);
    }
    if (ok && X509_sign(c, signer, EVP_sha1()) > 0) {
        unsigned char* der = nullptr;
        const int n = i2d_X509(c, &der);
        if (n > 0) out.assign(der, der + n);
        OPENSSL_free(der);
    }
    X509_NAME_free(subject);
    BN_free(serial);
    EVP_PKEY_free(signer);
    EVP_PKEY_free(key);
    X509_free(c);
    X509_free(base);
    return out;
}

}  // namespace

bool SetCa::Respond(const std::string& posted, std::string& answer) {
    std::lock_guard guard(lock_);
    if (!authority_) return false;
    const Bytes message(posted.begin(), posted.end());
    int kind = 0;
    Bytes body, content, signed_body, reply;
    if (!certmsg::Unwrap(message, kind, body)) return false;
    auto find = [&](const Bytes& lid) -> Pending* {
        for (auto& [key, pending] : pending_)
            if (key == lid) return &pending;
        return nullptr;
    };
    auto begin = [&](const Bytes& lid) -> Pending& {
        if (Pending* old = find(lid)) return *old = Pending{};
        pending_.emplace_back(lid, Pending{});
        return pending_.back().second;
    };
    const Party* ca = nullptr;
    int answer_kind = 0;
    switch (kind) {
        case certmsg::kCardCInitReq: {
            certmsg::InitRequest request;
            if (!certmsg::DecodeCardInit(body, request)) return false;
            Pending& p = begin(request.ids.lid_ee);
            p.lid_ca = certmsg::Random(20);
            p.chall_ca = certmsg::Random(20);
            p.request_type = 1;
            p.entity = 1;
            certmsg::InitAnswer a{request.ids};
            a.ids.lid_ca = p.lid_ca;
            if (!certmsg::Encode(a, content)) return false;
            ca = &cardholder_ca_;
            answer_kind = certmsg::kCardCInitRes;
            break;
        }
        case certmsg::kRegFormReq: {
            certmsg::RegFormRequest request;
            Pending* p = nullptr;
            if (!certmsg::Decode(body, request) || !(p = find(request.ids.lid_ee)) ||
                p->lid_ca != request.ids.lid_ca || p->entity != 1)
                return false;
            certmsg::FormAnswer a;
            a.ids = request.ids;
            a.ids.chall_ca = p->chall_ca;
            a.request_type = request.request_type;
            a.form_id = 1;
            for (const std::string& name : kFormFields) a.fields.push_back({name, ""});
            if (!certmsg::Encode(a, content)) return false;
            ca = &cardholder_ca_;
            answer_kind = certmsg::kRegFormRes;
            break;
        }
        case certmsg::kMeAqCInitReq: {
            certmsg::InitRequest request;
            if (!certmsg::DecodeMeAqInit(body, request)) return false;
            Pending& p = begin(request.ids.lid_ee);
            p.lid_ca = certmsg::Random(20);
            p.chall_ca = certmsg::Random(20);
            p.request_type = request.request_type;
            p.entity = request.entity;
            certmsg::FormAnswer a;
            a.ids = request.ids;
            a.ids.lid_ca = p.lid_ca;
            a.ids.chall_ca = p.chall_ca;
            a.request_type = request.request_type;
            a.form_id = 2;
            for (const std::string& name : kFormFields) a.fields.push_back({name, ""});
            // A Me-AqCInitRes's content differs from a RegFormRes's only by its type.
            if (!certmsg::Encode(a, content)) return false;
            ca = request.entity == certmsg::kAcquirerEntity ? &gateway_ca_ : &merchant_ca_;
            answer_kind = certmsg::kMeAqCInitRes;
            break;
        }
        case certmsg::kCertReq: {
            certmsg::CertRequest request;
            Pending* p = nullptr;
            if (!certmsg::Decode(body, request) || !(p = find(request.ids.lid_ee)) ||
                p->lid_ca != request.ids.lid_ca || p->chall_ca != request.ids.chall_ca)
                return false;
            ca = p->entity == 1 ? &cardholder_ca_
                 : p->entity == certmsg::kAcquirerEntity ? &gateway_ca_
                                                          : &merchant_ca_;
            std::vector<Bytes> issued;
            if (request.request_type != certmsg::kExchange || request.public_e.empty())
                issued.push_back(
                    Issue(ca->key, ca->template_certificate, request.public_s, request.id_data, false));
            if (!request.public_e.empty())
                issued.push_back(
                    Issue(ca->key, ca->template_certificate, request.public_e, request.id_data, true));
            for (const Bytes& c : issued)
                if (c.empty()) return false;
            issued_ = issued;
            certmsg::CertAnswer a{request.ids, 0, "Certificate issued."};
            if (!certmsg::Encode(a, content)) return false;
            answer_kind = certmsg::kCertRes;
            break;
        }
        case certmsg::kPCertReq: {
            std::vector<Bytes> carried;
            certmsg::GatewayRequest request;
            if (certmsg::Verify(kind, body, {root_}, content, carried) != 0 ||
                !certmsg::Decode(content, request))
                return false;
            certmsg::GatewayAnswer a{request.ids, 0};
            if (!certmsg::Encode(a, content)) return false;
            ca = &gateway_;
            answer_kind = certmsg::kPCertRes;
            break;
        }
        default:
            return false;
    }
    std::vector<std::span<const std::uint8_t>> chain{ca->certificate};
    if (ca == &gateway_) chain.emplace_back(gateway_ca_.certificate);
    chain.emplace_back(geo_ca_);
    chain.emplace_back(brand_ca_);
    if (answer_kind == certmsg::kCertRes)
        for (const Bytes& c : issued_) chain.emplace_back(c);
    if (!certmsg::Sign(answer_kind, ca->key, chain, content, signed_body) ||
        !certmsg::Wrap(answer_kind, signed_body, reply))
        return false;
    answer.assign(reply.begin(), reply.end());
    return true;
}

SetCa::SetCa() {
    host_.AddHandler("/wakeup", [this](const web::CgiRequest& r) { return Answer(r, true); });
    host_.AddHandler("/setcert", [this](const web::CgiRequest& r) { return Answer(r, false); });
}

SetCa::~SetCa() { host_.Stop(); }

bool SetCa::Start(std::uint16_t port) { return host_.Start(port); }

std::string SetCa::wakeup_address() const {
    return "http://127.0.0.1:" + std::to_string(port()) + "/wakeup";
}

std::string SetCa::set_address() const {
    return "http://127.0.0.1:" + std::to_string(port()) + "/setcert";
}

void SetCa::SetWakeup(std::vector<std::string> brands, std::string set_address) {
    std::lock_guard guard(lock_);
    brands_ = std::move(brands);
    set_address_ = std::move(set_address);
}

std::string SetCa::WakeupMessage() const {
    std::lock_guard guard(lock_);
    std::string text;
    for (const std::string& brand : brands_) text += "X-SET-Brand: " + brand + "\r\n";
    text += "X-SET-SET-URL: " + (set_address_.empty() ? set_address() : set_address_) + "\r\n\r\n";
    return text;
}

void SetCa::SetReply(Reply reply) {
    std::lock_guard guard(lock_);
    fixed_ = true;
    reply_ = std::move(reply);
}

std::vector<Received> SetCa::received() const {
    std::lock_guard guard(lock_);
    return received_;
}

web::CgiResponse SetCa::Answer(const web::CgiRequest& request, bool wakeup) {
    web::CgiResponse response;
    if (wakeup) {
        response.headers.emplace_back("Content-Type", "application/set-wakeup");
        response.body = WakeupMessage();
    }
    std::unique_lock guard(lock_);
    received_.push_back({request.method, request.scriptName, request.rawHeaders, request.body});
    if (wakeup) return response;
    if (authority_ && !fixed_) {
        guard.unlock();
        std::string answer;
        if (!Respond(request.body, answer)) {
            response.status = 400;
            response.reason = "Bad Request";
            response.headers.emplace_back("Content-Type", "text/plain");
            response.body = "not a certificate request";
            return response;
        }
        int kind = 0;
        setkit::certmsg::Bytes body;
        const bool payment =
            setkit::certmsg::Unwrap(setkit::certmsg::Bytes(answer.begin(), answer.end()), kind, body) &&
            kind == setkit::certmsg::kPCertRes;
        response.headers.emplace_back("Content-Type", payment ? "application/set-payment"
                                                              : "application/set-registration");
        response.body = std::move(answer);
        return response;
    }
    response.status = reply_.status;
    response.reason = reply_.status == 200 ? "OK" : "Error";
    if (!reply_.content_type.empty()) response.headers.emplace_back("Content-Type", reply_.content_type);
    response.body = reply_.body;
    return response;
}

}  // namespace setca
