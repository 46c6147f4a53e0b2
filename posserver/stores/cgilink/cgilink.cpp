#include "cgilink.h"

#include <pwd.h>
#include <strings.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>

#include "registry/registry.h"

extern char** environ;

const char* const kCgiVariableNames[kCgiVariableCount] = {
    "CONTENT_LENGTH", "CONTENT_TYPE",    "SERVER_SOFTWARE", "GATEWAY_INTERFACE", "SERVER_PROTOCOL",
    "SERVER_PORT",    "REQUEST_METHOD",  "HTTP_ACCEPT",     "PATH_INFO",         "PATH_TRANSLATED",
    "SCRIPT_NAME",    "QUERY_STRING",    "REMOTE_HOST",     "REMOTE_ADDR",       "AUTH_TYPE",
    "REMOTE_USER",    "REMOTE_IDENT",    "SERVER_NAME",     "HTTP_USER_AGENT",   "HTTP_COOKIE",
    "HTTP_REFERER",   "HTTP_SET_PDU_TYPE"};

namespace {

bool sameName(const char* a, const char* b) { return ::strcasecmp(a, b) == 0; }

char* copy(const char* text) {
    if (!text) return nullptr;
    const std::size_t n = std::strlen(text) + 1;
    char* out = static_cast<char*>(std::malloc(n));
    if (out) std::memcpy(out, text, n);
    return out;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The characters that end a name ("=", "~", "&") or a value ("&"), and those that decode.
struct CharClass {
    bool stop[256] = {};
    bool special[256] = {};
    explicit CharClass(std::string_view stops) {
        for (const char c : stops) {
            stop[static_cast<unsigned char>(c)] = true;
            special[static_cast<unsigned char>(c)] = true;
        }
        special[static_cast<unsigned char>('+')] = true;
        special[static_cast<unsigned char>('%')] = true;
    }
};
const CharClass kNameEnd("=~&");
const CharClass kValueEnd("&");

// Decodes one name or value from text[pos] up to a stop character or the end.
std::size_t decode(const char* text, std::size_t length, std::size_t pos, const CharClass& cls,
                   std::string& out) {
    out.clear();
    while (pos < length) {
        // Plain characters are taken as a run.
        std::size_t run = pos;
        while (run < length && !cls.special[static_cast<unsigned char>(text[run])]) ++run;
        out.append(text + pos, run - pos);
        pos = run;
        if (pos >= length || cls.stop[static_cast<unsigned char>(text[pos])]) break;
        const char c = text[pos];
        if (c == '+') {
            out += ' ';
            ++pos;
        } else if (pos + 2 < length && hexValue(text[pos + 1]) >= 0 &&
                   hexValue(text[pos + 2]) >= 0) {
            out += static_cast<char>(hexValue(text[pos + 1]) * 16 + hexValue(text[pos + 2]));
            pos += 3;
        } else {
            // A "%" without two hex digits after it stands for itself.
            out += c;
            ++pos;
        }
    }
    return pos;
}

// Strips line ends so that a text cannot add header lines.
std::string oneLine(const char* text, std::size_t max = std::string::npos) {
    std::string out;
    if (!text) return out;
    for (const char* p = text; *p; ++p)
        if (*p != '\r' && *p != '\n') out += *p;
    return out.substr(0, max);
}

}  // namespace

nvpstruct* AddToNVPList(nvpstruct* list, const char* name, const char* value) {
    if (!name || !value) return list;
    auto* node = static_cast<nvpstruct*>(std::malloc(sizeof(nvpstruct)));
    if (!node) return list;
    node->name = copy(name);
    node->value = copy(value);
    if (!node->name || !node->value) {
        std::free(node->name);
        std::free(node->value);
        std::free(node);
        return list;
    }
    node->next = list;
    return node;
}

const char* GetValueFromNVP(const nvpstruct* list, const char* name) {
    if (!name) return nullptr;
    for (; list; list = list->next)
        if (sameName(list->name, name)) return list->value;
    return nullptr;
}

void FreeNameValuePairs(nvpstruct* list) {
    while (list) {
        nvpstruct* next = list->next;
        std::free(list->name);
        std::free(list->value);
        std::free(list);
        list = next;
    }
}

nvpstruct* ParseNVPText(const char* text, std::size_t length) {
    nvpstruct* head = nullptr;
    nvpstruct** tail = &head;
    std::size_t pos = 0;
    std::string name, value;
    while (pos < length) {
        while (pos < length && (text[pos] == '&' || text[pos] == ' ' || text[pos] == '\t' ||
                                text[pos] == '\r' || text[pos] == '\n'))
            ++pos;
        if (pos >= length) break;
        pos = decode(text, length, pos, kNameEnd, name);
        bool hasValue = false;
        if (pos < length && (text[pos] == '=' || text[pos] == '~')) {
            pos = decode(text, length, pos + 1, kValueEnd, value);
            hasValue = true;
        }
        auto* node = static_cast<nvpstruct*>(std::malloc(sizeof(nvpstruct)));
        if (!node) break;
        node->name = copy(name.c_str());
        node->value = hasValue ? copy(value.c_str()) : nullptr;
        node->next = nullptr;
        if (!node->name || (hasValue && !node->value)) {
            std::free(node->name);
            std::free(node->value);
            std::free(node);
            continue;
        }
        *tail = node;
        tail = &node->next;
    }
    return head;
}

CNVP& CNVP::operator=(const CNVP& other) {
    if (this != &other) CopyToSelf(other);
    return *this;
}

int CNVP::Add(const char* name, const char* value) {
    if (!name || !value) return 0;
    Node* node = new (std::nothrow) Node{name, value, head_};
    if (!node) return 0;
    head_ = node;
    return 1;
}

const char* CNVP::GetValue(const char* name) const {
    if (!name) return nullptr;
    for (const Node* n = head_; n; n = n->next)
        if (sameName(n->name.c_str(), name)) return n->value.c_str();
    return nullptr;
}

void CNVP::GetFirst(const char** name, const char** value) {
    cursor_ = head_;
    GetNext(name, value);
}

void CNVP::GetNext(const char** name, const char** value) {
    *name = cursor_ ? cursor_->name.c_str() : nullptr;
    *value = cursor_ ? cursor_->value.c_str() : nullptr;
    if (cursor_) cursor_ = cursor_->next;
}

void CNVP::FreeNameValuePairs() {
    while (head_) {
        Node* next = head_->next;
        delete head_;
        head_ = next;
    }
    cursor_ = nullptr;
}

void CNVP::CopyToSelf(const CNVP& other) {
    FreeNameValuePairs();
    Node** tail = &head_;
    for (const Node* n = other.head_; n; n = n->next) {
        *tail = new Node{n->name, n->value, nullptr};
        tail = &(*tail)->next;
    }
}

CWSINT::~CWSINT() { FreeNameValuePairs(query_); }

int CWSINT::Init() {
    const char* method = variable(kRequestMethod);
    method_ = 0;
    if (method) {
        if (!std::strncmp(method, "GET", 3)) method_ = 1;
        else if (!std::strncmp(method, "POST", 4)) method_ = 2;
        else if (!std::strncmp(method, "PUT", 3)) method_ = 3;
        else if (!std::strncmp(method, "HEAD", 4)) method_ = 4;
    }
    ParseCookies();
    FreeNameValuePairs(query_);
    query_ = nullptr;
    if (const char* q = variable(kQueryString)) query_ = ParseNVPText(q, std::strlen(q));
    return 1;
}

const char* CWSINT::EnvLookUp(const char* name) const {
    if (!name) return nullptr;
    for (int v = 0; v < kHttpSetPduType; ++v)
        if (!std::strcmp(kCgiVariableNames[v], name)) return variable(static_cast<CgiVariable>(v));
    return nullptr;
}

void CWSINT::Error() {
    headers_.str({});
    cookieLines_.str({});
    body_.str({});
    mimeType_ = "text/html";
}

void CWSINT::AddHTTPCookie(const char* text) {
    if (text) cookieLines_ << "set-cookie: " << oneLine(text) << "\r\n";
}
void CWSINT::AddHTTPHeader(const char* text) {
    if (text) headers_ << oneLine(text) << "\r\n";
}
void CWSINT::SetMIMEHeader(const char* type) { mimeType_ = oneLine(type, 255); }
void CWSINT::SetRedirect(const char* location) {
    result_ = HTTP_REDIRECT;
    location_ = oneLine(location, 255);
}
void CWSINT::SetAuthRequired(const char* realm) {
    result_ = HTTP_AUTH_REQUIRED;
    realm_ = oneLine(realm, 255);
}

CWSINT& CWSINT::operator<<(const char* text) {
    if (text) body_ << text;
    return *this;
}
CWSINT& CWSINT::operator<<(char c) {
    body_ << c;
    return *this;
}
CWSINT& CWSINT::operator<<(int n) {
    body_ << n;
    return *this;
}
CWSINT& CWSINT::operator<<(unsigned n) {
    body_ << n;
    return *this;
}
CWSINT& CWSINT::operator<<(long n) {
    body_ << n;
    return *this;
}
CWSINT& CWSINT::operator<<(float f) {
    body_ << static_cast<double>(f);
    return *this;
}

void CWSINT::write(const void* bytes, std::size_t length) {
    const auto* b = static_cast<const std::uint8_t*>(bytes);
    binaryBody_.assign(b, b + (bytes ? length : 0));
    hasBinary_ = bytes != nullptr;
}

void CWSINT::BuildResponse(std::ostream& out) const {
    out << "Status: ";
    switch (result_) {
        case HTTP_REDIRECT: out << "302 Moved Temporarily\r\nLocation: " << location_; break;
        case HTTP_AUTH_REQUIRED:
            out << "401 Unauthorized\r\nWWW-Authenticate: Basic Realm=\"" << realm_ << '"';
            break;
        case HTTP_ERROR: out << "500 Internal Server Error"; break;
        default: out << "200 OK"; break;
    }
    out << "\r\nMIME-Version: 1.0\r\nContent-type:" << mimeType_ << "\r\n";
    if (noCache_ == 0) out << "Pragma: No-Cache\r\n";
    out << headers_.view() << cookieLines_.view();
    const std::size_t length = body_.view().empty() ? binaryBody_.size() : body_.view().size();
    out << "Content-Length: " << length << "\r\nContent-Transfer-Encoding: binary\r\n\r\n"
        << body_.view();
}

void CWSINT::ParseCookies() {
    cookies_.FreeNameValuePairs();
    const char* header = variable(kHttpCookie);
    if (!header) return;
    std::string text = header;
    std::vector<std::string> tokens;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = text.find_first_of("=;", start);
        tokens.push_back(text.substr(start, end == std::string::npos ? end : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    for (std::size_t i = 0; i + 1 < tokens.size(); i += 2) {
        std::string& name = tokens[i];
        name.erase(0, name.find_first_not_of(' '));
        if (!name.empty()) cookies_.Add(name.c_str(), tokens[i + 1].c_str());
    }
}

CCGILINK::CCGILINK() : in_(stdin), out_(stdout) {
    for (int v = 0; v < kCgiVariableCount; ++v)
        if (const char* value = std::getenv(kCgiVariableNames[v])) vars_[v] = value;
}

CCGILINK::CCGILINK(const std::map<std::string, std::string>& environment, std::FILE* in,
                   std::FILE* out)
    : in_(in), out_(out) {
    for (int v = 0; v < kCgiVariableCount; ++v)
        if (const auto it = environment.find(kCgiVariableNames[v]); it != environment.end())
            vars_[v] = it->second;
}

CCGILINK::~CCGILINK() {
    std::ostringstream response;
    BuildResponse(response);
    const std::string_view text = response.view();
    std::fwrite(text.data(), 1, text.size(), out_);
    if (!binaryBody_.empty()) std::fwrite(binaryBody_.data(), 1, binaryBody_.size(), out_);
    std::fflush(out_);
    FreeNameValuePairs(form_);
}

std::size_t CCGILINK::MaxFormBody() {
    const auto value = registry::read_integer(registry::Hive::LocalMachine,
                                              "SOFTWARE\\Kestrane\\mTIL", "MaxFormBody");
    return value && *value > 0 ? static_cast<std::size_t>(*value) : std::size_t{1} << 20;
}

bool CCGILINK::readBody(std::size_t length, std::vector<std::uint8_t>& into) {
    into.resize(length);
    return std::fread(into.data(), 1, length, in_) == length;
}

int CCGILINK::Init() {
    contentLength_ = 0;
    if (const char* length = variable(kContentLength); length && *length) {
        const char* end = length + std::strlen(length);
        const auto [p, ec] = std::from_chars(length, end, contentLength_);
        if (ec != std::errc() || p != end || contentLength_ < 0) return 0;
    }
    for (CgiVariable v : {kPathInfo, kScriptName})
        if (vars_[v] && !vars_[v]->empty() && vars_[v]->back() == '/') vars_[v]->pop_back();
    const char* method = variable(kRequestMethod);
    if (!method) return 0;
    if (!std::strncmp(method, "POST", 4)) {
        const char* type = variable(kContentType);
        if (!type) return 0;
        const auto length = static_cast<std::size_t>(contentLength_);
        if (!std::strcmp(type, "application/x-www-form-urlencoded")) {
            if (length > MaxFormBody()) return 0;
            std::vector<std::uint8_t> body;
            if (!readBody(length, body)) return 0;
            FreeNameValuePairs(form_);
            form_ = ParseNVPText(reinterpret_cast<const char*>(body.data()), body.size());
        } else if (!std::strcmp(type, "application/set-payment-initiation") ||
                   !std::strcmp(type, "application/set-payment")) {
            if (!readBody(length, rawBody_)) return 0;
        }
    }
    return CWSINT::Init();
}

const char* CCGILINK::LookUp(const char* name) {
    for (const nvpstruct* n = form_; n && name; n = n->next)
        if (sameName(n->name, name)) return n->value;
    return QSLookUp(name);
}

void CCGILINK::WLookUp(CNVP& list, const char* prefix) {
    if (!prefix || !*prefix) return;
    const std::size_t n = std::strlen(prefix);
    for (const nvpstruct* p = form_; p; p = p->next)
        if (!::strncasecmp(p->name, prefix, n) && p->value) list.Add(p->name, p->value);
}

void CCGILINK::Extract(CNVP& list) {
    for (int v = 0; v < kHttpSetPduType; ++v) {
        if (!vars_[v]) continue;
        const std::string name =
            std::string("cgi.") + (v == kServerPort ? "REQUEST_PORT" : kCgiVariableNames[v]);
        list.Add(name.c_str(), vars_[v]->c_str());
    }
    const char *name = nullptr, *value = nullptr;
    for (cookies_.GetFirst(&name, &value); name; cookies_.GetNext(&name, &value))
        list.Add(name, value);
    for (const nvpstruct* p = form_; p; p = p->next) list.Add(p->name, p->value ? p->value : "");
    for (const nvpstruct* p = query_; p; p = p->next)
        list.Add(p->name, p->value ? p->value : "");
}

void NormalizePath(const char* path, char* buffer, std::size_t* size) {
    if (!buffer || !size) return;
    std::memset(buffer, 0, *size);
    if (!path || std::strlen(path) + 2 > *size) {
        *size = 0;
        return;
    }
    std::size_t n = std::strlen(path);
    std::memcpy(buffer, path, n);
    if (n == 0 || buffer[n - 1] != '/') buffer[n++] = '/';
    buffer[n] = '\0';
    *size = n;
}

void ReplaceCRLFWithNull(char* text) {
    if (!text) return;
    const std::size_t n = std::strlen(text);
    std::size_t j = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (text[i] == '\r') continue;
        text[j++] = text[i] == '\n' ? '\0' : text[i];
    }
    text[j] = '\0';
}

int CheckAccess(const CWSINT& request, const char* user) {
    const char* software = request.EnvLookUp("SERVER_SOFTWARE");
    const char* remote = request.EnvLookUp("REMOTE_USER");
    const bool noRemote = !remote || !*remote;
    std::string compared;
    if (software && !std::strncmp(software, "Microsoft-IIS", 13)) {
        if (noRemote) return 1;
        const passwd* account = ::getpwuid(::geteuid());
        if (!account || !account->pw_name) return 3;
        compared = std::string(account->pw_name).substr(0, 250);
    } else {
        if (noRemote) return 2;
        compared = remote;
    }
    return user && sameName(user, compared.c_str()) ? 0 : 3;
}
