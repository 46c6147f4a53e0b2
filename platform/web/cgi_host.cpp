#include "web/cgi_host.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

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

// A whole positive number of the environment; the fallback when it is unset or unreadable.
unsigned Setting(const char* name, unsigned fallback) {
    const char* text = std::getenv(name);
    if (!text || *text < '1' || *text > '9') return fallback;
    char* end = nullptr;
    errno = 0;
    const unsigned long value = std::strtoul(text, &end, 10);
    if (*end || errno || value > 1000000) return fallback;
    return static_cast<unsigned>(value);
}

constexpr unsigned kDefaultMaxConnections = 10000;
constexpr unsigned kDefaultHeaderTimeout = 10;
constexpr unsigned kDefaultIdleTimeout = 30;
// Descriptors left for what requests open besides their connection (programs' pipes, the
// extensions' own sockets and files) and for the rest of the process.
constexpr unsigned kReservedDescriptors = 256;
// Requests worked on at once (handlers, extensions, programs); further ones wait their turn.
constexpr std::size_t kMaxWorkers = 64;

// The soft descriptor limit, raised first towards the hard one when it is below wanted.
rlim_t DescriptorRoom(rlim_t wanted) {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return 1024;
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < wanted) {
        rlimit raised = limit;
        raised.rlim_cur =
            limit.rlim_max == RLIM_INFINITY ? wanted : std::min(wanted, limit.rlim_max);
        if (raised.rlim_cur > limit.rlim_cur && ::setrlimit(RLIMIT_NOFILE, &raised) == 0)
            limit = raised;
    }
    return limit.rlim_cur;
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
    using Clock = std::chrono::steady_clock;

    Options requested;  // as the program gave them
    Options options;    // in force since Start
    std::mutex mutex;
    std::map<std::string, std::string> programs;
    std::map<std::string, Handler> handlers;
    std::atomic<long> connections{0}, requests{0};
    MHD_Daemon* daemon = nullptr;
    std::uint16_t port = 0;

    // One request, from its request line until it is answered.
    struct Connection {
        std::string uri;
        std::string body;
        bool tooLarge = false;
        bool headersSeen = false;
        bool dispatched = false, answered = false;
        CgiResponse response;
    };

    // One connection while it is open. It is due while it owes the host a header block; the
    // sweeper shuts down the socket of one that is overdue, and the polling thread then closes it.
    struct Link;
    using Deadlines = std::multimap<Clock::time_point, Link*>;
    struct Link {
        int fd = -1;
        bool due = false;
        Deadlines::iterator at;
    };
    std::mutex linksMutex;
    std::condition_variable linksChanged;
    Deadlines deadlines;
    bool sweeperQuit = false;
    std::thread sweeper;

    // Requests are answered off the polling thread, so that a slow program holds up no other
    // connection: the connection is suspended meanwhile and resumed with its answer.
    struct Job {
        MHD_Connection* connection = nullptr;
        Connection* state = nullptr;
        CgiRequest request;
        std::string program;
        Handler handler;
    };
    std::mutex jobsMutex;
    std::condition_variable jobsReady, jobsDone;
    std::deque<Job> jobs;
    std::vector<std::thread> workers;
    std::size_t idleWorkers = 0, running = 0;
    bool refusing = false, workersQuit = false;

    void Disarm(Link& link) {
        if (link.due) deadlines.erase(link.at);
        link.due = false;
    }
    void Arm(Link& link) {
        std::lock_guard lock(linksMutex);
        Disarm(link);
        link.at =
            deadlines.emplace(Clock::now() + std::chrono::seconds(options.headerTimeout), &link);
        link.due = true;
        if (link.at == deadlines.begin()) linksChanged.notify_one();
    }
    static Link* LinkOf(MHD_Connection* c) {
        const auto* info = MHD_get_connection_info(c, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
        return info ? static_cast<Link*>(info->socket_context) : nullptr;
    }

    void Sweep() {
        std::unique_lock lock(linksMutex);
        while (!sweeperQuit) {
            if (deadlines.empty()) {
                linksChanged.wait(lock);
                continue;
            }
            const auto [when, first] = *deadlines.begin();
            if (when > Clock::now()) {
                linksChanged.wait_until(lock, when);
                continue;
            }
            Link& link = *first;
            Disarm(link);
            // The descriptor is still the connection's: it is closed only after the closing
            // notice, which takes this lock.
            ::shutdown(link.fd, SHUT_RDWR);
        }
    }

    // false when the host is stopping and takes no more work.
    bool Dispatch(Job job) {
        std::lock_guard lock(jobsMutex);
        if (refusing) return false;
        jobs.push_back(std::move(job));
        if (jobs.size() > idleWorkers && workers.size() < kMaxWorkers)
            workers.emplace_back([this] { Work(); });
        else
            jobsReady.notify_one();
        return true;
    }
    void Work() {
        std::unique_lock lock(jobsMutex);
        while (true) {
            ++idleWorkers;
            jobsReady.wait(lock, [this] { return !jobs.empty() || workersQuit; });
            --idleWorkers;
            if (jobs.empty()) return;
            Job job = std::move(jobs.front());
            jobs.pop_front();
            ++running;
            lock.unlock();
            job.state->response = Answer(job);
            job.state->answered = true;
            MHD_resume_connection(job.connection);
            lock.lock();
            --running;
            jobsDone.notify_all();
        }
    }
    static CgiResponse Answer(const Job& job) {
        if (job.handler) return job.handler(job.request);
        std::string output;
        CgiResponse response;
        if (!RunCgi(job.program, job.request, output) || !ParseCgiOutput(output, response)) {
            response = {};
            response.status = 500;
            response.body = "The program gave no response\n";
        }
        return response;
    }

    static void* logUri(void*, const char* uri, MHD_Connection*) {
        return new Connection{uri ? uri : "", {}, false, false, false, false, {}};
    }
    static void completed(void* cls, MHD_Connection* c, void** state,
                          MHD_RequestTerminationCode code) {
        delete static_cast<Connection*>(*state);
        *state = nullptr;
        // A connection kept alive owes the next request's header block in time too.
        if (code == MHD_REQUEST_TERMINATED_COMPLETED_OK)
            if (Link* link = LinkOf(c)) static_cast<Impl*>(cls)->Arm(*link);
    }
    static void notify(void* cls, MHD_Connection* c, void** context,
                       MHD_ConnectionNotificationCode code) {
        auto* self = static_cast<Impl*>(cls);
        if (code == MHD_CONNECTION_NOTIFY_STARTED) {
            ++self->connections;
            const auto* info = MHD_get_connection_info(c, MHD_CONNECTION_INFO_CONNECTION_FD);
            if (!info) return;
            auto* link = new Link;
            link->fd = info->connect_fd;
            *context = link;
            self->Arm(*link);
        } else if (auto* link = static_cast<Link*>(*context)) {
            {
                std::lock_guard lock(self->linksMutex);
                self->Disarm(*link);
            }
            delete link;
            *context = nullptr;
        }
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
            if (Link* link = LinkOf(c)) {
                std::lock_guard lock(self->linksMutex);
                self->Disarm(*link);
            }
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
        if (conn->answered)
            return reply(c, static_cast<unsigned>(conn->response.status), conn->response.body,
                         conn->response.headers);
        if (conn->dispatched) return MHD_YES;
        if (conn->tooLarge) return reply(c, 413, "Request body too large\n");

        Job job;
        CgiRequest& request = job.request;
        request.method = method;
        const std::string path = url;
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
                if (matches(prefix)) job.program = file;
            for (const auto& [prefix, h] : self->handlers)
                if (matches(prefix)) job.handler = h, job.program.clear();
        }
        if (job.program.empty() && !job.handler) return reply(c, 404, "Not found\n");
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
        job.connection = c;
        job.state = conn;
        // Suspended before the job can resume it; a stopping host answers here instead.
        MHD_suspend_connection(c);
        conn->dispatched = true;
        if (self->Dispatch(std::move(job))) return MHD_YES;
        conn->response = {};
        conn->response.status = 503;
        conn->response.body = "The server is stopping\n";
        conn->answered = true;
        MHD_resume_connection(c);
        return MHD_YES;
    }
};

CgiHost::CgiHost() : CgiHost(Options{}) {}
CgiHost::CgiHost(Options options) : impl_(std::make_unique<Impl>()) {
    impl_->requested = std::move(options);
    impl_->options = impl_->requested;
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
const CgiHost::Options& CgiHost::options() const { return impl_->options; }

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
    Options& o = impl_->options;
    const Options& asked = impl_->requested;
    o = asked;
    o.headerTimeout = asked.headerTimeout
                          ? asked.headerTimeout
                          : Setting("ZOV_WEB_HEADER_TIMEOUT", kDefaultHeaderTimeout);
    o.idleTimeout = asked.idleTimeout ? asked.idleTimeout
                                      : Setting("ZOV_WEB_IDLE_TIMEOUT", kDefaultIdleTimeout);
    o.maxConnections =
        asked.maxConnections ? asked.maxConnections : Setting("ZOV_WEB_MAX_CONNECTIONS", 0);
    // Idle connections cost a descriptor each (no thread), so the default is what they leave.
    const rlim_t room =
        DescriptorRoom(rlim_t{o.maxConnections ? o.maxConnections : kDefaultMaxConnections} +
                       kReservedDescriptors);
    if (!o.maxConnections)
        o.maxConnections = static_cast<unsigned>(
            std::clamp<rlim_t>(room > kReservedDescriptors ? room - kReservedDescriptors : 0, 16,
                               kDefaultMaxConnections));

    const bool tls = !o.tlsKey.empty() && !o.tlsCertificate.empty();
    unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_ALLOW_SUSPEND_RESUME;
    if (tls) flags |= MHD_USE_TLS;
    // The TLS options are given only when used: a plain host passes an empty option in their place.
    const MHD_OptionItem tlsOptions[] = {
        {tls ? MHD_OPTION_HTTPS_MEM_KEY : MHD_OPTION_END, 0, const_cast<char*>(o.tlsKey.c_str())},
        {MHD_OPTION_HTTPS_MEM_CERT, 0, const_cast<char*>(o.tlsCertificate.c_str())},
        {MHD_OPTION_END, 0, nullptr}};
    {
        std::lock_guard lock(impl_->jobsMutex);
        impl_->refusing = impl_->workersQuit = false;
    }
    impl_->sweeperQuit = false;
    impl_->sweeper = std::thread([impl = impl_.get()] { impl->Sweep(); });
    // At the limit the library stops accepting: further clients wait in the listen queue.
    impl_->daemon = MHD_start_daemon(
        flags, port, nullptr, nullptr, &Impl::handle, impl_.get(), MHD_OPTION_SOCK_ADDR, &address,
        MHD_OPTION_CONNECTION_LIMIT, o.maxConnections, MHD_OPTION_CONNECTION_TIMEOUT, o.idleTimeout,
        MHD_OPTION_URI_LOG_CALLBACK, &Impl::logUri, nullptr, MHD_OPTION_NOTIFY_COMPLETED,
        &Impl::completed, impl_.get(), MHD_OPTION_NOTIFY_CONNECTION, &Impl::notify, impl_.get(),
        MHD_OPTION_ARRAY, tlsOptions, MHD_OPTION_END);
    if (!impl_->daemon) {
        Stop();
        return false;
    }
    const auto* info = MHD_get_daemon_info(impl_->daemon, MHD_DAEMON_INFO_BIND_PORT);
    port_ = impl_->port = info ? info->port : port;
    return true;
}

void CgiHost::Stop() {
    if (!impl_) return;
    Impl& i = *impl_;
    if (i.daemon) {
        // Every suspended connection is resumed before the library lets go of them.
        {
            std::unique_lock lock(i.jobsMutex);
            i.refusing = true;
            i.jobsDone.wait(lock, [&] { return i.jobs.empty() && i.running == 0; });
        }
        MHD_stop_daemon(i.daemon);
        i.daemon = nullptr;
    }
    {
        std::lock_guard lock(i.jobsMutex);
        i.workersQuit = true;
    }
    i.jobsReady.notify_all();
    for (auto& worker : i.workers) worker.join();
    i.workers.clear();
    if (i.sweeper.joinable()) {
        {
            std::lock_guard lock(i.linksMutex);
            i.sweeperQuit = true;
        }
        i.linksChanged.notify_all();
        i.sweeper.join();
    }
}

}  // namespace web
