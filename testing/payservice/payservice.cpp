#include "payservice.h"

#include <openssl/evp.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "masked_card.h"

#ifndef PAYSERVICE_PKI_DIR
#error PAYSERVICE_PKI_DIR names testing/setpki
#endif

namespace payservice {

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

std::string Unescape(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() + 0 &&
                   std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
                   std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

Pairs ParseForm(const std::string& text) {
    Pairs pairs;
    std::stringstream in(text);
    std::string segment;
    while (std::getline(in, segment, '&')) {
        const std::size_t eq = segment.find('=');
        if (eq == std::string::npos) continue;
        pairs.emplace_back(Unescape(segment.substr(0, eq)), Unescape(segment.substr(eq + 1)));
    }
    return pairs;
}

std::string Find(const Pairs& pairs, const std::string& name) {
    for (const auto& [n, v] : pairs)
        if (n == name) return v;
    return {};
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return in ? std::string(std::istreambuf_iterator<char>(in), {}) : std::string();
}

}  // namespace

std::string Signature(const Pairs& pairs, const std::string& prefix, const std::string& secret) {
    Pairs selected;
    for (const auto& p : pairs)
        if (p.first.rfind(prefix + ".", 0) == 0 && p.first != prefix + ".sign")
            selected.push_back(p);
    std::sort(selected.begin(), selected.end());
    std::string text = secret;
    for (const auto& p : selected) text += p.second;
    text += secret;
    std::erase_if(text, [](unsigned char c) { return std::isspace(c); });
    unsigned char digest[16];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr);
    unsigned char out[32];
    const int n = EVP_EncodeBlock(out, digest, 16);
    return std::string(reinterpret_cast<char*>(out), static_cast<std::size_t>(n));
}

bool PayService::LoadCertificate(Certificate certificate, std::string& key, std::string& chain) {
    const char* name = certificate == Certificate::kValid       ? "tls-server"
                       : certificate == Certificate::kWrongName ? "tls-wrongname"
                                                                : "tls-expired";
    const std::string dir = PAYSERVICE_PKI_DIR;
    key = ReadFile(dir + "/" + name + ".key");
    chain = ReadFile(dir + "/" + name + ".pem");
    return !key.empty() && !chain.empty();
}

PayService::PayService(std::string secret, Certificate certificate) : secret_(std::move(secret)) {
    web::CgiHost::Options options;
    options.serverSoftware = "zov-payservice/1.0";
    LoadCertificate(certificate, options.tlsKey, options.tlsCertificate);
    host_ = std::make_unique<web::CgiHost>(options);
    AddPath("/cgi-bin/cardin.cgi");
}

void PayService::AddPath(const std::string& path) {
    host_->AddHandler(path, [this](const web::CgiRequest& r) { return Handle(r); });
}

bool PayService::Start(std::uint16_t port) { return host_->Start(port); }

void PayService::SetAnswer(Answer answer) {
    std::lock_guard lock(mutex_);
    answer_ = std::move(answer);
}

std::vector<Received> PayService::received() const {
    std::lock_guard lock(mutex_);
    return received_;
}

web::CgiResponse PayService::Handle(const web::CgiRequest& request) {
    Received got;
    got.path = request.scriptName + request.pathInfo;
    for (const auto& [name, value] : request.rawHeaders) got.headers.push_back(name + ": " + value);
    got.body = testing_tools::MaskedCardNumbers(request.body);
    const Pairs outer = ParseForm(request.body);
    const Pairs mo = ParseForm(Find(outer, "MO")), cpi = ParseForm(Find(outer, "CPI"));
    got.moSigned =
        !Find(mo, "mo.sign").empty() && Find(mo, "mo.sign") == Signature(mo, "mo", secret_);
    got.cpiSigned =
        !Find(cpi, "cpi.sign").empty() && Find(cpi, "cpi.sign") == Signature(cpi, "cpi", secret_);
    Answer answer;
    {
        std::lock_guard lock(mutex_);
        answer = answer_;
        received_.push_back(got);
    }
    // Only the service's own address redirects; the target answers as the service does.
    if (answer.kind == Answer::kRedirect && got.path.rfind("/cgi-bin/cardin.cgi", 0) != 0)
        answer = Answer{};
    web::CgiResponse response;
    response.headers.emplace_back("Content-Type", "text/plain");
    switch (answer.kind) {
        case Answer::kText:
            response.body = answer.text;
            break;
        case Answer::kServerError:
            response.status = 500;
            response.body = answer.text;
            break;
        case Answer::kRedirect:
            response.status = 302;
            response.headers.emplace_back("Location", answer.text);
            break;
        case Answer::kUnauthorized: {
            std::string expected;
            {
                unsigned char out[512];
                const int n = EVP_EncodeBlock(
                    out, reinterpret_cast<const unsigned char*>(answer.text.data()),
                    static_cast<int>(std::min<std::size_t>(answer.text.size(), 300)));
                expected = "Basic " +
                           std::string(reinterpret_cast<char*>(out), static_cast<std::size_t>(n));
            }
            const auto it = request.headers.find("authorization");
            if (it == request.headers.end() || it->second != expected) {
                response.status = 401;
                response.headers.emplace_back("WWW-Authenticate", "Basic realm=\"payments\"");
                response.body = "Authorization required\n";
                break;
            }
            answer.text = "pop.auth-code=AB1234";
            [[fallthrough]];
        }
        case Answer::kProof:
            if (answer.refuse || !got.moSigned || !got.cpiSigned)
                response.body =
                    "pop.status=failure&pop.error-message=" +
                    std::string(got.moSigned && got.cpiSigned ? "Card+refused" : "Bad+signature") +
                    "&pop.order-id=" + Find(mo, "mo.order-id");
            else
                response.body = "pop.status=success&" + answer.text;
            break;
    }
    return response;
}

}  // namespace payservice
