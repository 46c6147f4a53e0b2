#include "web/extension_host.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace web {

namespace {

struct Exchange {
    const CgiRequest* request = nullptr;
    std::size_t read = 0;  // body bytes handed out so far
    std::string stream;    // everything the extension sent, header block first
    bool headersSent = false, answered = false;
    std::string status = "200 OK";
};

Exchange& Of(WebExtensionBlock* block) { return *static_cast<Exchange*>(block->host); }

int WriteClient(WebExtensionBlock* block, const void* bytes, unsigned long* length) {
    if (!block || !length || (*length && !bytes)) return 0;
    Exchange& e = Of(block);
    e.stream.append(static_cast<const char*>(bytes), *length);
    e.answered = true;
    return 1;
}

int ReadClient(WebExtensionBlock* block, void* buffer, unsigned long* length) {
    if (!block || !length || (*length && !buffer)) return 0;
    Exchange& e = Of(block);
    const std::string& body = e.request->body;
    const std::size_t n = std::min<std::size_t>(*length, body.size() - e.read);
    if (n) std::memcpy(buffer, body.data() + e.read, n);
    e.read += n;
    *length = static_cast<unsigned long>(n);
    return 1;
}

int SendHeaders(WebExtensionBlock* block, const char* status, const char* headers,
                unsigned long length) {
    if (!block || (length && !headers)) return 0;
    Exchange& e = Of(block);
    if (e.headersSent) return 0;
    e.headersSent = e.answered = true;
    if (status) e.status = status;
    // The header block leads the response, whatever was written before it.
    e.stream.insert(0, headers ? std::string(headers, length) : std::string());
    return 1;
}

CgiResponse Unanswered() {
    CgiResponse r;
    r.status = 500;
    r.reason = "Internal Server Error";
    return r;
}

}  // namespace

CgiResponse CallExtension(WebHttpExtensionProc proc, const CgiRequest& request,
                          std::size_t readAhead) {
    Exchange exchange;
    exchange.request = &request;
    exchange.read = std::min(readAhead, request.body.size());
    const auto header = [&](const char* name) {
        const auto it = request.headers.find(name);
        return it == request.headers.end() ? std::string() : it->second;
    };
    const std::string contentType = header("content-type");
    WebExtensionBlock block{};
    block.size = sizeof block;
    block.host = &exchange;
    block.method = request.method.c_str();
    block.query = request.query.c_str();
    block.path_info = request.pathInfo.c_str();
    block.content_type = contentType.c_str();
    block.total_bytes = static_cast<unsigned long>(request.body.size());
    block.available = static_cast<unsigned long>(exchange.read);
    block.data = reinterpret_cast<const unsigned char*>(request.body.data());
    block.WriteClient = &WriteClient;
    block.ReadClient = &ReadClient;
    block.SendHeaders = &SendHeaders;
    proc(&block);
    if (!exchange.answered) return Unanswered();

    CgiResponse response;
    if (!exchange.headersSent) {
        response.body = std::move(exchange.stream);
        return response;
    }
    const std::string_view status = exchange.status;
    char* end = nullptr;
    const long code = std::strtol(exchange.status.c_str(), &end, 10);
    if (end == exchange.status.c_str() || code < 100 || code > 599) return Unanswered();
    std::size_t bodyStart = 0;
    if (!ParseHeaderBlock(exchange.stream, response.headers, bodyStart)) return Unanswered();
    response.status = static_cast<int>(code);
    const std::size_t blank = status.find(' ');
    response.reason = blank == std::string_view::npos ? "" : std::string(status.substr(blank + 1));
    response.body = exchange.stream.substr(bodyStart);
    return response;
}

bool MountExtension(CgiHost& host, const std::string& path, const std::string& library,
                    std::string* error, std::string* description) {
    const auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    void* handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = ::dlerror();
        return fail(why ? why : library);
    }
    const auto version =
        reinterpret_cast<WebGetExtensionVersion>(::dlsym(handle, "GetExtensionVersion"));
    const auto proc = reinterpret_cast<WebHttpExtensionProc>(::dlsym(handle, "HttpExtensionProc"));
    if (!version || !proc) {
        ::dlclose(handle);
        return fail(library + ": not a web extension (GetExtensionVersion, HttpExtensionProc)");
    }
    WebExtensionVersion v{};
    if (!version(&v)) {
        ::dlclose(handle);
        return fail(library + ": the extension refused to start");
    }
    v.description[sizeof v.description - 1] = '\0';
    if (description) *description = v.description;
    // The library stays loaded for the process's life: the host's handler calls into it.
    host.AddHandler(path,
                    [proc](const CgiRequest& request) { return CallExtension(proc, request); });
    return true;
}

}  // namespace web
