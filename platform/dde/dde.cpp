#include "dde/dde.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <asio.hpp>
#include <cctype>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>

#include "dde/frames.h"
#include "net/ui_loop.h"

namespace dde {

namespace {

using Stream = asio::local::stream_protocol;

std::mutex g_setting_lock;
std::string g_folder;

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// String and data handles may be made and read from any thread.
struct Handles {
    std::mutex lock;
    std::uintptr_t next = 1;
    std::map<Hsz, std::string> strings;
    std::map<Hddedata, std::string> data;
};
Handles& H() {
    static Handles* handles = new Handles;
    return *handles;
}

struct Instance;

struct Conv : std::enable_shared_from_this<Conv> {
    explicit Conv(asio::io_context& context) : socket(context) {}
    Instance* owner = nullptr;
    Stream::socket socket;
    Hconv id = 0;
    Peer peer;
    Hsz topic = 0;
    bool connected = false;
    frames::Reader reader;
    std::array<char, 4096> buffer{};
    std::deque<frames::Frame> waiting;
    std::optional<frames::Frame> held;
    bool inCallback = false;
    bool enableAsked = false;
};

struct Name {
    explicit Name(asio::io_context& context) : acceptor(context) {}
    Instance* owner = nullptr;
    Stream::acceptor acceptor;
    std::string path;
};

struct Instance {
    std::uint32_t id = 0;
    Callback callback;
    std::map<std::string, std::shared_ptr<Name>> names;
    std::map<Hconv, std::shared_ptr<Conv>> conversations;
    const Peer* peer = nullptr;
};

std::map<std::uint32_t, std::unique_ptr<Instance>>& Instances() {
    static auto* instances = new std::map<std::uint32_t, std::unique_ptr<Instance>>;
    return *instances;
}
std::uint32_t g_next_instance = 1;
Hconv g_next_conv = 1;

Instance* Find(std::uint32_t id) {
    auto found = Instances().find(id);
    return found == Instances().end() ? nullptr : found->second.get();
}

std::string SocketPath(std::string_view service) { return name_folder() + "/" + Lower(service); }

Hddedata Call(Instance& instance, Conv& conv, unsigned type, unsigned format, Hsz hsz1, Hsz hsz2,
              std::uintptr_t data1, Hddedata data = 0) {
    const Peer* outer = instance.peer;
    instance.peer = &conv.peer;
    conv.inCallback = true;
    Hddedata result =
        instance.callback
            ? instance.callback(type, format, conv.connected ? conv.id : 0, hsz1, hsz2, data, data1,
                                0)
            : 0;
    conv.inCallback = false;
    instance.peer = outer;
    return result;
}

void Send(Conv& conv, const frames::Frame& frame) {
    const std::string bytes = frames::Encode(frame);
    asio::error_code error;
    asio::write(conv.socket, asio::buffer(bytes), error);
}

void Close(Conv& conv) {
    asio::error_code ignored;
    conv.socket.close(ignored);
    if (conv.owner != nullptr) {
        Instance& instance = *conv.owner;
        conv.owner = nullptr;
        if (conv.connected && instance.callback) {
            const Peer* outer = instance.peer;
            instance.peer = &conv.peer;
            instance.callback(kXtypDisconnect, 0, conv.id, 0, 0, 0, 0, 0);
            instance.peer = outer;
        }
        DdeFreeStringHandle(instance.id, conv.topic);
        instance.conversations.erase(conv.id);
    }
}

void Drain(const std::shared_ptr<Conv>& conv);

// One request through the callback; a blocked one is held until DdeEnableCallback.
void Deliver(const std::shared_ptr<Conv>& conv, const frames::Frame& frame) {
    Instance* instance = conv->owner;
    if (instance == nullptr) return;
    const bool execute = frame.kind == frames::kExecute;
    const Hsz item = execute ? 0 : DdeCreateStringHandle(instance->id, frame.item);
    const Hddedata command =
        execute ? DdeCreateDataHandle(instance->id, frame.data->data(),
                                      std::uint32_t(frame.data->size()), 0, frame.format)
                : 0;
    conv->enableAsked = false;
    const Hddedata result = Call(*instance, *conv, execute ? kXtypExecute : kXtypRequest,
                                 frame.format, conv->topic, item, 0, command);
    if (item) DdeFreeStringHandle(instance->id, item);
    if (command) DdeFreeDataHandle(command);
    if (conv->owner == nullptr) return;
    if (result == kCbrBlock) {
        conv->held = frame;
        // Enabled while it ran: the library takes the request again at once.
        if (conv->enableAsked) DdeEnableCallback(instance->id, conv->id, kEcEnableAll);
        return;
    }
    frames::Frame answer;
    answer.kind = frames::kData;
    if (execute) {
        // An execute's answer is only whether it was taken.
        if (result == kDdeFack) answer.data = "";
    } else if (result != 0) {
        answer.data = DdeGetData(result);
        DdeFreeDataHandle(result);
    }
    Send(*conv, answer);
}

void Connect(const std::shared_ptr<Conv>& conv, const frames::Frame& frame) {
    Instance& instance = *conv->owner;
    ConvContext context;
    if (frame.context) {
        context.flags = frame.context->flags;
        context.country = frame.context->country;
        context.codePage = frame.context->codePage;
        context.language = frame.context->language;
        context.security = frame.context->security;
    }
    conv->topic = DdeCreateStringHandle(instance.id, frame.topic);
    const Hsz service = DdeCreateStringHandle(instance.id, frame.service);
    const Hddedata accepted = Call(instance, *conv, kXtypConnect, 0, conv->topic, service,
                                   frame.context ? reinterpret_cast<std::uintptr_t>(&context) : 0);
    if (conv->owner == nullptr) {
        DdeFreeStringHandle(instance.id, service);
        return;
    }
    frames::Frame answer;
    answer.kind = frames::kConnectAnswer;
    answer.accepted = accepted != 0;
    if (answer.accepted) {
        conv->connected = true;
        Call(instance, *conv, kXtypConnectConfirm, 0, conv->topic, service, 0);
    }
    DdeFreeStringHandle(instance.id, service);
    Send(*conv, answer);
    if (!answer.accepted) Close(*conv);
}

void Drain(const std::shared_ptr<Conv>& conv) {
    while (conv->owner != nullptr && !conv->inCallback && !conv->held && !conv->waiting.empty()) {
        const frames::Frame frame = conv->waiting.front();
        conv->waiting.pop_front();
        if (!conv->connected) {
            if (frame.kind != frames::kConnect) return Close(*conv);
            Connect(conv, frame);
        } else if (frame.kind == frames::kRequest || frame.kind == frames::kExecute) {
            Deliver(conv, frame);
        } else {
            return Close(*conv);
        }
    }
}

void Read(const std::shared_ptr<Conv>& conv) {
    conv->socket.async_read_some(asio::buffer(conv->buffer),
                                 [conv](const asio::error_code& error, std::size_t size) {
                                     if (conv->owner == nullptr) return;
                                     if (error) return Close(*conv);
                                     conv->reader.Feed(conv->buffer.data(), size);
                                     while (auto body = conv->reader.Next()) {
                                         auto frame = frames::Decode(*body);
                                         if (!frame) return Close(*conv);
                                         conv->waiting.push_back(std::move(*frame));
                                     }
                                     if (conv->reader.Broken()) return Close(*conv);
                                     Read(conv);
                                     Drain(conv);
                                 });
}

void Accept(const std::shared_ptr<Name>& name) {
    name->acceptor.async_accept([name](const asio::error_code& error, Stream::socket socket) {
        if (name->owner == nullptr || error == asio::error::operation_aborted) return;
        if (!error) {
            Instance& instance = *name->owner;
            auto conv = std::make_shared<Conv>(net::UiLoop::Main().context());
            conv->socket = std::move(socket);
            conv->owner = &instance;
            conv->id = g_next_conv++;
            ucred credentials{};
            socklen_t size = sizeof credentials;
            if (::getsockopt(conv->socket.native_handle(), SOL_SOCKET, SO_PEERCRED, &credentials,
                             &size) == 0) {
                conv->peer = Peer{credentials.pid, credentials.uid, credentials.gid};
            }
            instance.conversations[conv->id] = conv;
            Read(conv);
        }
        Accept(name);
    });
}

// Whether a server answers on the socket; a dead one's file is only in the way.
bool Answers(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    const bool live = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return live;
}

void Unregister(Instance& instance, const std::string& key) {
    auto found = instance.names.find(key);
    if (found == instance.names.end()) return;
    std::shared_ptr<Name> name = found->second;
    instance.names.erase(found);
    name->owner = nullptr;
    asio::error_code ignored;
    name->acceptor.close(ignored);
    ::unlink(name->path.c_str());
}

}  // namespace

std::string name_folder() {
    std::lock_guard<std::mutex> hold(g_setting_lock);
    if (!g_folder.empty()) return g_folder;
    if (const char* folder = std::getenv("ZOV_DDE_DIR"); folder != nullptr && *folder != '\0')
        return folder;
    return "/tmp/zov-dde";
}

void set_name_folder(std::string folder) {
    std::lock_guard<std::mutex> hold(g_setting_lock);
    g_folder = std::move(folder);
}

unsigned DdeInitialize(std::uint32_t* instance, Callback callback, std::uint32_t) {
    if (instance == nullptr || !callback) return kDmlErrInvalidParameter;
    auto made = std::make_unique<Instance>();
    made->id = g_next_instance++;
    made->callback = std::move(callback);
    *instance = made->id;
    Instances()[made->id] = std::move(made);
    return kDmlErrNoError;
}

bool DdeUninitialize(std::uint32_t id) {
    Instance* instance = Find(id);
    if (instance == nullptr) return false;
    while (!instance->names.empty()) Unregister(*instance, instance->names.begin()->first);
    auto conversations = instance->conversations;
    for (auto& [handle, conv] : conversations) {
        conv->owner = nullptr;
        DdeFreeStringHandle(id, conv->topic);
        asio::error_code ignored;
        conv->socket.close(ignored);
    }
    Instances().erase(id);
    return true;
}

Hsz DdeCreateStringHandle(std::uint32_t, std::string_view text) {
    Handles& h = H();
    std::lock_guard<std::mutex> hold(h.lock);
    const Hsz handle = h.next++;
    h.strings[handle] = std::string(text);
    return handle;
}

bool DdeFreeStringHandle(std::uint32_t, Hsz hsz) {
    Handles& h = H();
    std::lock_guard<std::mutex> hold(h.lock);
    return h.strings.erase(hsz) != 0;
}

std::optional<std::string> DdeQueryString(std::uint32_t, Hsz hsz) {
    Handles& h = H();
    std::lock_guard<std::mutex> hold(h.lock);
    auto found = h.strings.find(hsz);
    if (found == h.strings.end()) return std::nullopt;
    return found->second;
}

int DdeCmpStringHandles(Hsz a, Hsz b) {
    const std::string left = Lower(DdeQueryString(0, a).value_or(""));
    const std::string right = Lower(DdeQueryString(0, b).value_or(""));
    return left < right ? -1 : (left == right ? 0 : 1);
}

Hddedata DdeCreateDataHandle(std::uint32_t, const void* data, std::uint32_t size, Hsz, unsigned) {
    Handles& h = H();
    std::lock_guard<std::mutex> hold(h.lock);
    const Hddedata handle = h.next++;
    h.data[handle] = data != nullptr ? std::string(static_cast<const char*>(data), size)
                                     : std::string(size, '\0');
    return handle;
}

std::optional<std::string> DdeGetData(Hddedata data) {
    Handles& h = H();
    std::lock_guard<std::mutex> hold(h.lock);
    auto found = h.data.find(data);
    if (found == h.data.end()) return std::nullopt;
    return found->second;
}

bool DdeFreeDataHandle(Hddedata data) {
    Handles& h = H();
    std::lock_guard<std::mutex> hold(h.lock);
    return h.data.erase(data) != 0;
}

Hddedata DdeNameService(std::uint32_t id, Hsz service, Hsz, unsigned command) {
    Instance* instance = Find(id);
    const auto name = DdeQueryString(id, service);
    if (instance == nullptr || !name || name->empty()) return 0;
    const std::string key = Lower(*name);
    if (command == kDnsUnregister) {
        if (instance->names.count(key) == 0) return 0;
        Unregister(*instance, key);
        return 1;
    }
    if (command != kDnsRegister) return 0;
    if (instance->names.count(key) != 0) return 1;
    const std::string folder = name_folder();
    // Shared by every user's servers, as /tmp is: each may remove only its own names.
    if (::mkdir(folder.c_str(), 0700) == 0) ::chmod(folder.c_str(), 01777);
    const std::string path = SocketPath(*name);
    if (Answers(path)) return 0;
    ::unlink(path.c_str());
    auto made = std::make_shared<Name>(net::UiLoop::Main().context());
    made->path = path;
    asio::error_code error;
    made->acceptor.open(Stream(), error);
    if (!error) made->acceptor.bind(Stream::endpoint(path), error);
    if (!error) made->acceptor.listen(asio::socket_base::max_listen_connections, error);
    if (error) return 0;
    // Anyone may connect; the server's connect check decides who is served.
    ::chmod(path.c_str(), 0666);
    made->owner = instance;
    instance->names[key] = made;
    Accept(made);
    return 1;
}

bool DdeEnableCallback(std::uint32_t id, Hconv conversation, unsigned command) {
    Instance* instance = Find(id);
    if (instance == nullptr || command != kEcEnableAll) return false;
    std::vector<std::shared_ptr<Conv>> targets;
    for (auto& [handle, conv] : instance->conversations)
        if (conversation == 0 || handle == conversation) targets.push_back(conv);
    if (conversation != 0 && targets.empty()) return false;
    for (auto& conv : targets) {
        conv->enableAsked = true;
        // Taken again from the loop, never inside the caller's own callback.
        net::UiLoop::Main().Post([conv] {
            if (conv->owner == nullptr || conv->inCallback || !conv->held) return;
            frames::Frame frame = *conv->held;
            conv->held.reset();
            Deliver(conv, frame);
            Drain(conv);
        });
    }
    return true;
}

const Peer* DdeCallbackPeer(std::uint32_t id) {
    Instance* instance = Find(id);
    return instance == nullptr ? nullptr : instance->peer;
}

}  // namespace dde
