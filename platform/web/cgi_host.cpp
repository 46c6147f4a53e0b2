#include "web/cgi_host.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <mutex>

extern char** environ;

namespace web {

namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string trim(std::string_view s) {
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string_view::npos) return {};
    const auto e = s.find_last_not_of(" \t\r");
    return std::string(s.substr(b, e - b + 1));
}

}  // namespace

std::vector<std::string> CgiEnvironment(const CgiRequest& r) {
    std::vector<std::string> env;
    const auto set = [&](const char* name, const std::string& value) {
        env.push_back(std::string(name) + "=" + value);
    };
    const auto header = [&](const char* name, const char* variable) {
        if (const auto it = r.headers.find(name); it != r.headers.end()) set(variable, it->second);
    };
    if (!r.body.empty() || r.headers.count("content-length"))
        set("CONTENT_LENGTH", std::to_string(r.body.size()));
    header("content-type", "CONTENT_TYPE");
    set("SERVER_SOFTWARE", r.serverSoftware);
    set("GATEWAY_INTERFACE", "CGI/1.1");
    set("SERVER_PROTOCOL", "HTTP/1.1");
    set("SERVER_PORT", std::to_string(r.serverPort));
    set("REQUEST_METHOD", r.method);
    header("accept", "HTTP_ACCEPT");
    if (!r.pathInfo.empty()) set("PATH_INFO", r.pathInfo);
    set("SCRIPT_NAME", r.scriptName);
    set("QUERY_STRING", r.query);
    set("REMOTE_ADDR", r.remoteAddr);
    set("REMOTE_HOST", r.remoteAddr);
    set("SERVER_NAME", "127.0.0.1");
    header("user-agent", "HTTP_USER_AGENT");
    header("cookie", "HTTP_COOKIE");
    header("referer", "HTTP_REFERER");
    header("set-pdu-type", "HTTP_SET_PDU_TYPE");
    return env;
}

bool ParseHeaderBlock(std::string_view text,
                      std::vector<std::pair<std::string, std::string>>& headers,
                      std::size_t& bodyStart) {
    headers.clear();
    std::size_t pos = 0;
    while (true) {
        const std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) return false;
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) break;
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) return false;
        std::string name(line.substr(0, colon));
        const std::string key = lower(name);
        if (key == "content-length" || key == "content-transfer-encoding") continue;
        headers.emplace_back(std::move(name), trim(line.substr(colon + 1)));
    }
    bodyStart = pos;
    return true;
}

bool ParseCgiOutput(std::string_view out, CgiResponse& response) {
    response = {};
    std::vector<std::pair<std::string, std::string>> headers;
    std::size_t bodyStart = 0;
    if (!ParseHeaderBlock(out, headers, bodyStart)) return false;
    bool location = false, status = false;
    for (auto& [name, value] : headers) {
        const std::string key = lower(name);
        if (key == "status") {
            const std::size_t blank = value.find(' ');
            response.status = std::atoi(value.substr(0, blank).c_str());
            response.reason = blank == std::string::npos ? "" : trim(value.substr(blank + 1));
            if (response.status < 100 || response.status > 599) return false;
            status = true;
            continue;
        }
        if (key == "location") location = true;
        response.headers.emplace_back(std::move(name), std::move(value));
    }
    if (location && !status) {
        response.status = 302;
        response.reason = "Found";
    }
    response.body = std::string(out.substr(bodyStart));
    return true;
}

bool RunCgi(const std::string& program, const CgiRequest& request, std::string& output) {
    std::vector<std::string> env = CgiEnvironment(request);
    // The host's own settings (registry root, event log, library paths) reach the programs too;
    // nothing of the request does but the CGI variables.
    for (char** e = environ; *e; ++e) {
        const std::string_view v = *e;
        if (v.starts_with("PATH=") || v.starts_with("ZOV_") || v.starts_with("LD_LIBRARY_PATH=") ||
            v.starts_with("ASAN_OPTIONS=") || v.starts_with("UBSAN_OPTIONS=") ||
            v.starts_with("HOME=") || v.starts_with("XDG_CONFIG_HOME="))
            env.emplace_back(v);
    }
    std::vector<char*> envp;
    for (auto& s : env) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string argv0 = program;
    char* argv[] = {argv0.data(), nullptr};

    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0) return false;
    if (::pipe2(out, O_CLOEXEC) != 0) {
        ::close(in[0]);
        ::close(in[1]);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    if (rc != 0) {
        ::close(in[1]);
        ::close(out[0]);
        return false;
    }
    // Body in and output out at once: a program may answer before it has read everything.
    std::size_t written = 0;
    int toChild = in[1];
    if (request.body.empty()) {
        ::close(toChild);
        toChild = -1;
    } else {
        ::fcntl(toChild, F_SETFL, O_NONBLOCK);
    }
    output.clear();
    char buffer[65536];
    while (true) {
        pollfd fds[2] = {{out[0], POLLIN, 0}, {toChild, POLLOUT, 0}};
        if (::poll(fds, toChild >= 0 ? 2 : 1, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (toChild >= 0 && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP))) {
            const ssize_t n = ::write(toChild, request.body.data() + written,
                                      request.body.size() - written);
            if (n > 0) written += static_cast<std::size_t>(n);
            if (n < 0 && errno != EAGAIN) written = request.body.size();
            if (written >= request.body.size()) {
                ::close(toChild);
                toChild = -1;
            }
        }
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            const ssize_t n = ::read(out[0], buffer, sizeof buffer);
            if (n > 0) {
                output.append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                break;
            }
        }
    }
    if (toChild >= 0) ::close(toChild);
    ::close(out[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return true;
}

struct CgiHost::Impl {
    Options options;
    std::mutex mutex;
    std::map<std::string, std::string> programs;
    std::map<std::string, Handler> handlers;
    std::atomic<long> connections{0}, requests{0};
    MHD_Daemon* daemon = nullptr;
    std::uint16_t port = 0;

    struct Connection {
        std::string uri;
        std::string body;
        bool tooLarge = false;
        bool headersSeen = false;
    };

    static void* logUri(void*, const char* uri, MHD_Connection*) {
        return new Connection{uri ? uri : "", {}, false, false};
    }
    static void completed(void*, MHD_Connection*, void** state, MHD_RequestTerminationCode) {
        delete static_cast<Connection*>(*state);
        *state = nullptr;
    }
    static void notify(void* cls, MHD_Connection*, void**, MHD_ConnectionNotificationCode code) {
        if (code == MHD_CONNECTION_NOTIFY_STARTED) ++static_cast<Impl*>(cls)->connections;
    }
    static MHD_Result collectHeader(void* cls, MHD_ValueKind, const char* key, const char* value) {
        auto* request = static_cast<CgiRequest*>(cls);
        if (key) {
            request->headers[lower(key)] = value ? value : "";
            request->rawHeaders.emplace_back(key, value ? value : "");
        }
        return MHD_YES;
    }
    static MHD_Result reply(MHD_Connection* c, unsigned status, const std::string& body,
                            const std::vector<std::pair<std::string, std::string>>& headers = {}) {
        MHD_Response* r = MHD_create_response_from_buffer(body.size(), const_cast<char*>(body.data()),
                                                          MHD_RESPMEM_MUST_COPY);
        for (const auto& [name, value] : headers)
            MHD_add_response_header(r, name.c_str(), value.c_str());
        const MHD_Result rc = MHD_queue_response(c, status, r);
        MHD_destroy_response(r);
        return rc;
    }

    static MHD_Result handle(void* cls, MHD_Connection* c, const char* url, const char* method,
                             const char*, const char* upload, std::size_t* uploadSize,
                             void** state) {
        auto* self = static_cast<Impl*>(cls);
        auto* conn = static_cast<Connection*>(*state);
        // The first call brings the headers only; the body follows in later calls.
        if (!conn->headersSeen) {
            conn->headersSeen = true;
            return MHD_YES;
        }
        if (*uploadSize) {
            if (conn->body.size() + *uploadSize > self->options.maxBody)
                conn->tooLarge = true;
            else
                conn->body.append(upload, *uploadSize);
            *uploadSize = 0;
            return MHD_YES;
        }
        if (conn->tooLarge) return reply(c, 413, "Request body too large\n");

        CgiRequest request;
        request.method = method;
        const std::string path = url;
        std::string program;
        Handler handler;
        {
            std::lock_guard lock(self->mutex);
            const auto matches = [&](const std::string& prefix) {
                if (path != prefix && !(path.starts_with(prefix) && path[prefix.size()] == '/'))
                    return false;
                request.scriptName = prefix;
                request.pathInfo = path.substr(prefix.size());
                return true;
            };
            for (const auto& [prefix, file] : self->programs)
                if (matches(prefix)) program = file;
            for (const auto& [prefix, h] : self->handlers)
                if (matches(prefix)) handler = h, program.clear();
        }
        if (program.empty() && !handler) return reply(c, 404, "Not found\n");
        if (const auto q = conn->uri.find('?'); q != std::string::npos)
            request.query = conn->uri.substr(q + 1);
        MHD_get_connection_values(c, MHD_HEADER_KIND, collectHeader, &request);
        request.body = std::move(conn->body);
        request.serverPort = self->port;
        request.serverSoftware = self->options.serverSoftware;
        if (const auto* info = MHD_get_connection_info(c, MHD_CONNECTION_INFO_CLIENT_ADDRESS)) {
            char text[INET6_ADDRSTRLEN] = "";
            const auto* in = reinterpret_cast<const sockaddr_in*>(info->client_addr);
            ::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
            request.remoteAddr = text;
        }
        ++self->requests;
        if (handler) {
            const CgiResponse response = handler(request);
            return reply(c, static_cast<unsigned>(response.status), response.body,
                         response.headers);
        }
        std::string output;
        CgiResponse response;
        if (!RunCgi(program, request, output) || !ParseCgiOutput(output, response))
            return reply(c, 500, "The program gave no response\n");
        return reply(c, static_cast<unsigned>(response.status), response.body, response.headers);
    }
};

CgiHost::CgiHost() : CgiHost(Options{}) {}
CgiHost::CgiHost(Options options) : impl_(std::make_unique<Impl>()) {
    impl_->options = std::move(options);
}
CgiHost::~CgiHost() { Stop(); }

void CgiHost::AddProgram(std::string path, std::string program) {
    std::lock_guard lock(impl_->mutex);
    impl_->programs[std::move(path)] = std::move(program);
}

void CgiHost::AddHandler(std::string path, Handler handler) {
    std::lock_guard lock(impl_->mutex);
    impl_->handlers[std::move(path)] = std::move(handler);
}

long CgiHost::connections() const { return impl_->connections.load(); }
long CgiHost::requests() const { return impl_->requests.load(); }

bool CgiHost::Start(std::uint16_t port) {
    Stop();
    // A program that ends before reading its whole body must not end the host.
    ::signal(SIGPIPE, SIG_IGN);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    impl_->connections = 0;
    impl_->requests = 0;
    const Options& o = impl_->options;
    const bool tls = !o.tlsKey.empty() && !o.tlsCertificate.empty();
    unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_THREAD_PER_CONNECTION;
    if (tls) flags |= MHD_USE_TLS;
    // The TLS options are given only when used: a plain host passes an empty option in their place.
    const MHD_OptionItem tlsOptions[] = {
        {tls ? MHD_OPTION_HTTPS_MEM_KEY : MHD_OPTION_END, 0, const_cast<char*>(o.tlsKey.c_str())},
        {MHD_OPTION_HTTPS_MEM_CERT, 0, const_cast<char*>(o.tlsCertificate.c_str())},
        {MHD_OPTION_END, 0, nullptr}};
    impl_->daemon = MHD_start_daemon(
        flags, port, nullptr, nullptr, &Impl::handle, impl_.get(), MHD_OPTION_SOCK_ADDR, &address,
        MHD_OPTION_URI_LOG_CALLBACK, &Impl::logUri, nullptr, MHD_OPTION_NOTIFY_COMPLETED,
        &Impl::completed, nullptr, MHD_OPTION_NOTIFY_CONNECTION, &Impl::notify, impl_.get(),
        MHD_OPTION_ARRAY, tlsOptions, MHD_OPTION_END);
    if (!impl_->daemon) return false;
    const auto* info = MHD_get_daemon_info(impl_->daemon, MHD_DAEMON_INFO_BIND_PORT);
    port_ = impl_->port = info ? info->port : port;
    return true;
}

void CgiHost::Stop() {
    if (impl_ && impl_->daemon) {
        MHD_stop_daemon(impl_->daemon);
        impl_->daemon = nullptr;
    }
}

}  // namespace web
