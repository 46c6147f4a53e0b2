#pragma once
// Splits an http URL into scheme, host, port and path. The parts are kept whole: only the URL's
// own length (1000 characters) is limited.
#include <string>

class CVKLURL {
public:
    // 1 when the text is an http URL of at most 1000 characters; a failed parse leaves the
    // fields set as far as it got.
    int Parse(const char* url);

    const char* GetScheme() const { return m_Scheme.c_str(); }
    const char* GetHostName() const { return m_HostName.c_str(); }
    const char* GetURLPath() const { return m_URLPath.c_str(); }
    const char* GetURL() const { return m_URL.c_str(); }
    int GetPort() const { return m_nPort; }

private:
    std::string m_Scheme;
    std::string m_HostName;
    std::string m_URLPath;
    std::string m_URL;
    int m_nPort = 0;
};
