#pragma once
// For tests of the web host: one request by curl ("-s -i" and the arguments given), and what it
// printed: the status line, the headers and the body.
#include <cstdio>
#include <string>

namespace webtest {

inline std::string Curl(const std::string& arguments) {
    std::string out;
    if (FILE* p = ::popen(("curl -s -i " + arguments).c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;)
            out.append(buffer, n);
        ::pclose(p);
    }
    return out;
}

}  // namespace webtest
