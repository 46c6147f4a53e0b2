#include "util/url.h"

#include <strings.h>

#include <climits>
#include <cstring>

namespace {

constexpr std::size_t kMaxURL = 1000;

// The leading decimal digits; none gives 0.
int Port(const std::string& text) {
    long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        value = value * 10 + (c - '0');
        if (value > INT_MAX) value = INT_MAX;
    }
    return static_cast<int>(value);
}

}  // namespace

int CVKLURL::Parse(const char* url) {
    if (url == nullptr || *url == '\0' || std::strlen(url) > kMaxURL) return 0;
    m_URL = url;
    const std::size_t colon = m_URL.find(':');
    if (colon == std::string::npos) return 0;
    m_Scheme = m_URL.substr(0, colon);
    if (strcasecmp(m_Scheme.c_str(), "http") != 0 || m_URL.compare(colon + 1, 2, "//") != 0) {
        return 0;
    }
    const std::string rest = m_URL.substr(colon + 3);
    const std::size_t portColon = rest.find(':');
    if (portColon == std::string::npos) {
        const std::size_t slash = rest.find('/');
        m_HostName = rest.substr(0, slash);
        m_URLPath = slash == std::string::npos ? "/" : rest.substr(slash);
        m_nPort = 80;
    } else {
        m_HostName = rest.substr(0, portColon);
        const std::string after = rest.substr(portColon + 1);
        const std::size_t slash = after.find('/');
        m_nPort = Port(after.substr(0, slash));
        m_URLPath = slash == std::string::npos ? "/" : after.substr(slash);
    }
    return 1;
}
