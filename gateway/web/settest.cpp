// settest: posts one SET message from a file to an HTTP server and keeps the answer in a file.
//   settest INDEX URL REQ-BASE RES-BASE ACCESS [PROXY]
// reads "REQ-BASE.INDEX"; writes the body to "RES-BASE.INDEX" on status 200, else the status
// line's code and reason to "ERR.RES-BASE.INDEX". ACCESS: 0 the system's setting, 1 direct,
// 3 through PROXY. Exit 1 after an exchange, 0 after the usage text or an error.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "http/http.h"
#include "win32/durable_file.h"

namespace {

// The final status line's text after its first blank (an interim "100 Continue" comes before
// it), its line end cut; false without a blank.
bool StatusText(const std::string& headers, std::string& text) {
    std::string line;
    for (std::size_t at = 0; at < headers.size();) {
        const auto end = headers.find('\n', at);
        std::string one = headers.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (!one.empty() && one.back() == '\r') one.pop_back();
        if (one.rfind("HTTP/", 0) == 0) line = one;
        if (end == std::string::npos) break;
        at = end + 1;
    }
    const auto blank = line.find(' ');
    if (blank == std::string::npos) return false;
    text = line.substr(blank + 1);
    return true;
}

bool WriteFile(const std::string& name, const std::string& bytes) {
    // An answer may carry card data: owner-only, and whole or not at all.
    if (!win32::replace_file_durably(name, bytes, 0600)) {
        std::printf("Cannot open file '%s' for writing!\n", name.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 6 || argc > 7) {
        std::printf("Usage:\n%s [Thread Index] [URL] [REQ File] [RES File] [Internet Access Type] "
                    "[Proxy URL]\n",
                    argv[0]);
        return 0;
    }
    const std::string index = argv[1], url = argv[2];
    const std::string access = argv[5];
    http::Url parts;
    if (!http::SplitUrl(url, parts) || parts.scheme != "http") {
        std::printf("Error - Call to AfxParseURL() failed! This happened in the thread at index [%s].\n",
                    index.c_str());
        return 0;
    }
    const std::string request_file = std::string(argv[3]) + "." + index;
    std::ifstream in(request_file, std::ios::binary);
    if (!in) {
        std::printf("Cannot open file '%s' for reading!\n", request_file.c_str());
        return 0;
    }
    http::Request request;
    request.url = url;
    request.body.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (access == "3" && argc == 7) {
        request.access = http::Access::kProxy;
        request.proxy = argv[6];
    } else if (access == "1") {
        request.access = http::Access::kDirect;
    }
    request.headers = {"Content-Type: application/set-payment",
                       "Content-transfer-encoding: binary",
                       "Content-Length: " + std::to_string(request.body.size())};
    std::printf("Thread at index [%s] is about to send [%d] bytes to HTTP Server...\n", index.c_str(),
                static_cast<int>(request.body.size()));
    http::Session session;
    http::Response response;
    session.Send(request, response);
    std::printf("Thread at index [%s] received [%s] bytes from the HTTP Server.\nThe MIME header is [%s].\n",
                index.c_str(), std::to_string(response.body.size()).c_str(), response.headers.c_str());
    std::string status;
    if (StatusText(response.headers, status)) {
        // Success is the code itself, not a reason that happens to hold the digits.
        if (response.status == 200) {
            if (!WriteFile(std::string(argv[4]) + "." + index, response.body)) return 0;
        } else if (!WriteFile("ERR." + std::string(argv[4]) + "." + index, status)) {
            return 0;
        }
    }
    return 1;
}
