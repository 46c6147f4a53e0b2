#include "http/http.h"

#include <curl/curl.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>

namespace http {

namespace {

std::mutex g_caMutex;
std::string g_caFile;
bool g_caSet = false;

int CtxIndex() {
    static const int index = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
    return index;
}

bool IsIpAddress(const std::string& host) {
    ASN1_OCTET_STRING* ip = a2i_IPADDRESS(host.c_str());
    if (!ip) return false;
    ASN1_OCTET_STRING_free(ip);
    return true;
}

}  // namespace

std::uint32_t IgnoreFlagFor(std::uint32_t error) {
    switch (error) {
        case kErrorCertDateInvalid:
            return kIgnoreCertDateInvalid;
        case kErrorCertNameInvalid:
            return kIgnoreCertNameInvalid;
        case kErrorInvalidCa:
            return kIgnoreUnknownCa;
        default:
            return 0;
    }
}

std::string ca_file() {
    std::lock_guard lock(g_caMutex);
    if (g_caSet) return g_caFile;
    const char* env = std::getenv("ZOV_HTTP_CA_FILE");
    return env ? env : "";
}

void set_ca_file(std::string path) {
    std::lock_guard lock(g_caMutex);
    g_caFile = std::move(path);
    g_caSet = !g_caFile.empty();
}

bool SplitUrl(std::string_view text, Url& url) {
    const std::size_t colon = text.find("://");
    if (colon == std::string_view::npos) return false;
    Url u;
    u.scheme = std::string(text.substr(0, colon));
    for (char& c : u.scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (u.scheme != "http" && u.scheme != "https") return false;
    std::string_view rest = text.substr(colon + 3);
    const std::size_t slash = rest.find_first_of("/?");
    std::string_view authority = rest.substr(0, slash);
    u.path = slash == std::string_view::npos ? "/" : std::string(rest.substr(slash));
    if (u.path[0] == '?') u.path.insert(0, "/");
    if (authority.find('@') != std::string_view::npos) return false;
    u.port = u.scheme == "https" ? 443 : 80;
    if (const std::size_t p = authority.rfind(':'); p != std::string_view::npos) {
        const std::string_view digits = authority.substr(p + 1);
        unsigned long port = 0;
        if (digits.empty() || digits.size() > 5) return false;
        for (const char c : digits) {
            if (c < '0' || c > '9') return false;
            port = port * 10 + static_cast<unsigned long>(c - '0');
        }
        if (port == 0 || port > 65535) return false;
        u.port = static_cast<std::uint16_t>(port);
        authority = authority.substr(0, p);
    }
    if (authority.empty()) return false;
    for (const char c : authority)
        if (static_cast<unsigned char>(c) <= ' ' || c == '/' || c == '\\') return false;
    u.host = std::string(authority);
    url = std::move(u);
    return true;
}

bool FindHeader(std::string_view headers, std::string_view name, std::string& value) {
    std::size_t start = 0;
    while (start < headers.size()) {
        std::size_t end = headers.find('\n', start);
        if (end == std::string_view::npos) end = headers.size();
        std::string_view line = headers.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.size() > name.size() && line[name.size()] == ':' &&
            ::strncasecmp(line.data(), name.data(), name.size()) == 0) {
            std::string_view v = line.substr(name.size() + 1);
            while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
            value = std::string(v);
            return true;
        }
        start = end + 1;
    }
    return false;
}

struct Session::Impl {
    CURL* curl = nullptr;
    // What the current send passes over, the host its certificate must name, and the problem
    // that ended the last handshake.
    std::uint32_t securityFlags = 0;
    std::string host;
    std::uint32_t problem = 0;
    bool nameChecked = false;

    static CURLcode SetUpContext(CURL*, void* sslCtx, void* user) {
        auto* self = static_cast<Impl*>(user);
        auto* ctx = static_cast<SSL_CTX*>(sslCtx);
        self->problem = 0;
        self->nameChecked = false;
        SSL_CTX_set_ex_data(ctx, CtxIndex(), self);
        const std::string ca = ca_file();
        if (ca.empty())
            SSL_CTX_set_default_verify_paths(ctx);
        else if (SSL_CTX_load_verify_locations(ctx, ca.c_str(), nullptr) != 1)
            return CURLE_SSL_CACERT_BADFILE;
        SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, &Impl::Verify);
        return CURLE_OK;
    }

    // One kind of problem at a time: the first that the send does not pass over ends the
    // handshake and is kept for the caller.
    static int Verify(int preverified, X509_STORE_CTX* store) {
        auto* ssl = static_cast<SSL*>(
            X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx()));
        auto* self = ssl ? static_cast<Impl*>(SSL_CTX_get_ex_data(SSL_get_SSL_CTX(ssl), CtxIndex()))
                         : nullptr;
        if (!self) return preverified;
        const auto fail = [&](std::uint32_t problem) {
            if (self->securityFlags & IgnoreFlagFor(problem)) return false;
            self->problem = problem;
            return true;
        };
        if (!preverified) {
            std::uint32_t problem = kErrorSecureChannel;
            switch (X509_STORE_CTX_get_error(store)) {
                case X509_V_ERR_CERT_HAS_EXPIRED:
                case X509_V_ERR_CERT_NOT_YET_VALID:
                    problem = kErrorCertDateInvalid;
                    break;
                case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
                case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
                case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
                case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
                case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
                case X509_V_ERR_CERT_UNTRUSTED:
                    problem = kErrorInvalidCa;
                    break;
                default:
                    break;
            }
            if (fail(problem)) return 0;
            X509_STORE_CTX_set_error(store, X509_V_OK);
        }
        if (X509_STORE_CTX_get_error_depth(store) == 0 && !self->nameChecked) {
            self->nameChecked = true;
            X509* cert = X509_STORE_CTX_get_current_cert(store);
            const bool named = IsIpAddress(self->host)
                                   ? X509_check_ip_asc(cert, self->host.c_str(), 0) == 1
                                   : X509_check_host(cert, self->host.c_str(), 0, 0, nullptr) == 1;
            if (!named && fail(kErrorCertNameInvalid)) return 0;
        }
        return 1;
    }

    static std::size_t Collect(char* data, std::size_t size, std::size_t count, void* out) {
        static_cast<std::string*>(out)->append(data, size * count);
        return size * count;
    }

    // The body up to its limit; what lies beyond is read and dropped.
    std::size_t maxBody = 0;
    bool refuseLongerBody = false;
    std::string* body = nullptr;
    static std::size_t CollectBody(char* data, std::size_t size, std::size_t count, void* user) {
        auto* self = static_cast<Impl*>(user);
        const std::size_t n = size * count;
        std::size_t keep = n;
        if (self->refuseLongerBody && self->maxBody != 0 &&
            n > self->maxBody - std::min(self->maxBody, self->body->size())) {
            self->problem = kErrorInvalidServerResponse;
            return 0;  // a short count ends the transfer
        }
        if (self->maxBody != 0)
            keep = self->body->size() >= self->maxBody
                       ? 0
                       : std::min(n, self->maxBody - self->body->size());
        self->body->append(data, keep);
        return n;
    }

    static std::uint32_t MapError(CURLcode code) {
        switch (code) {
            case CURLE_OK:
                return 0;
            case CURLE_UNSUPPORTED_PROTOCOL:
                return kErrorUnrecognizedScheme;
            case CURLE_URL_MALFORMAT:
                return kErrorInvalidUrl;
            case CURLE_COULDNT_RESOLVE_PROXY:
            case CURLE_COULDNT_RESOLVE_HOST:
                return kErrorNameNotResolved;
            case CURLE_COULDNT_CONNECT:
                return kErrorCannotConnect;
            case CURLE_OPERATION_TIMEDOUT:
                return kErrorTimeout;
            case CURLE_PEER_FAILED_VERIFICATION:
                return kErrorInvalidCa;
            case CURLE_SSL_CONNECT_ERROR:
            case CURLE_SSL_CACERT_BADFILE:
                return kErrorSecureChannel;
            case CURLE_SEND_ERROR:
            case CURLE_RECV_ERROR:
                return kErrorConnectionReset;
            case CURLE_GOT_NOTHING:
            case CURLE_WEIRD_SERVER_REPLY:
                return kErrorInvalidServerResponse;
            case CURLE_OUT_OF_MEMORY:
                return 12001;
            default:
                return kErrorInternal;
        }
    }
};

Session::Session() : impl_(std::make_unique<Impl>()) {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    impl_->curl = curl_easy_init();
}

Session::~Session() {
    if (impl_->curl) curl_easy_cleanup(impl_->curl);
}

bool Session::ok() const { return impl_->curl != nullptr; }

std::uint32_t Session::Send(const Request& request, Response& response) {
    CURL* curl = impl_->curl;
    if (!curl) return kErrorInternal;
    Url url;
    if (!SplitUrl(request.url, url)) return kErrorInvalidUrl;
    response = Response{};
    impl_->securityFlags = request.securityFlags;
    impl_->host = url.host;
    impl_->problem = 0;

    curl_slist* headers = nullptr;
    for (const std::string& h : request.headers) {
        curl_slist* next = curl_slist_append(headers, h.c_str());
        if (!next) {
            curl_slist_free_all(headers);
            return kErrorInvalidHeader;
        }
        headers = next;
    }
    // The library would otherwise wait for a go-ahead before a longer body.
    headers = curl_slist_append(headers, "Expect:");

    curl_easy_reset(curl);
    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, request.connectTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, request.timeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    if (request.method == "POST") {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(request.body.size()));
    } else {
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }
    // Certificates are checked by the context's own callback, so that each problem can be
    // passed over alone; the library's checks would refuse them all at once.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, &Impl::SetUpContext);
    curl_easy_setopt(curl, CURLOPT_SSL_CTX_DATA, impl_.get());
    if (!request.username.empty() || !request.password.empty()) {
        curl_easy_setopt(curl, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
        curl_easy_setopt(curl, CURLOPT_USERNAME, request.username.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, request.password.c_str());
    }
    if (!request.proxyUsername.empty() || !request.proxyPassword.empty()) {
        curl_easy_setopt(curl, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_BASIC));
        curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME, request.proxyUsername.c_str());
        curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD, request.proxyPassword.c_str());
    }
    switch (request.access) {
        case Access::kDirect:
            curl_easy_setopt(curl, CURLOPT_PROXY, "");
            break;
        case Access::kProxy:
            curl_easy_setopt(curl, CURLOPT_PROXY, request.proxy.c_str());
            curl_easy_setopt(curl, CURLOPT_PROXYTYPE, static_cast<long>(CURLPROXY_HTTP));
            break;
        case Access::kDefault:
            break;
    }
    if (!request.agent.empty()) curl_easy_setopt(curl, CURLOPT_USERAGENT, request.agent.c_str());
    impl_->maxBody = request.maxBody;
    impl_->refuseLongerBody = request.refuseLongerBody;
    impl_->body = &response.body;
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Impl::CollectBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, impl_.get());
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &Impl::Collect);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &response.headers);

    const CURLcode code = curl_easy_perform(curl);
    curl_slist_free_all(headers);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
    if (code != CURLE_OK) return impl_->problem ? impl_->problem : Impl::MapError(code);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
    return 0;
}

}  // namespace http
