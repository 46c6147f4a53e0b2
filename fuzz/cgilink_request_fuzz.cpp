// A CGI request: the input is split at zero bytes into the query, the cookie header, the content
// type, the path and the body. The request is read and looked up, and the response built; no
// read may pass the texts, and a look-up by name finds the first query pair of that name.
#include <strings.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "cgilink.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> parts(5);
    std::size_t part = 0;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0 && part + 1 < parts.size())
            ++part;
        else
            parts[part] += static_cast<char>(data[i]);
    }
    std::string body = parts[4];
    std::map<std::string, std::string> env{{"REQUEST_METHOD", body.empty() ? "GET" : "POST"},
                                           {"QUERY_STRING", parts[0]},
                                           {"HTTP_COOKIE", parts[1]},
                                           {"CONTENT_TYPE", parts[2]},
                                           {"PATH_INFO", parts[3]},
                                           {"CONTENT_LENGTH", std::to_string(body.size())}};
    std::FILE* in = body.empty() ? std::fopen("/dev/null", "rb")
                                 : fmemopen(body.data(), body.size(), "rb");
    std::FILE* out = std::fopen("/dev/null", "wb");
    {
        CCGILINK link(env, in, out);
        link.Init();
        nvpstruct* query = ParseNVPText(parts[0].data(), parts[0].size());
        // The request's look-up finds the first pair of each name, value or none.
        for (const nvpstruct* p = query; p; p = p->next) {
            const nvpstruct* first = query;
            while (strcasecmp(first->name, p->name) != 0) first = first->next;
            const char* found = link.QSLookUp(p->name);
            if ((found == nullptr) != (first->value == nullptr)) std::abort();
            if (found && (std::strcmp(found, first->value) != 0 ||
                          std::strlen(found) > parts[0].size()))
                std::abort();
        }
        FreeNameValuePairs(query);
        CNVP all;
        link.Extract(all);
        link.CLookUp(parts[1].c_str());
        link.LookUp(parts[3].c_str());
        link.SetRedirect(parts[3].c_str());
        link.AddHTTPHeader(parts[1].c_str());
        link << parts[0].c_str();
        char path[64];
        std::size_t length = sizeof path;
        NormalizePath(parts[3].c_str(), path, &length);
        if (length >= sizeof path || std::strlen(path) != length) std::abort();
    }
    std::fclose(in);
    std::fclose(out);
    return 0;
}
