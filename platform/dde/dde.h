#pragma once
// Dynamic data exchange between programs of one machine. A server registers a service name as a
// Unix socket in the name folder; each conversation is one connection to it. Every callback runs
// on the thread that polls the process's window loop (net::UiLoop::Main), so a wait that lets
// window messages run delivers requests nested inside it.
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace dde {

using Hsz = std::uintptr_t;       // string handle; 0 none
using Hconv = std::uintptr_t;     // conversation; 0 none
using Hddedata = std::uintptr_t;  // data handle; 0 no data

inline constexpr unsigned kXtypConnect = 0x1062;
inline constexpr unsigned kXtypConnectConfirm = 0x8072;
inline constexpr unsigned kXtypRequest = 0x20B0;
inline constexpr unsigned kXtypExecute = 0x4050;
inline constexpr unsigned kXtypPoke = 0x4090;
inline constexpr unsigned kXtypDisconnect = 0x80C2;

inline constexpr unsigned kCfText = 1;
inline constexpr std::int32_t kCpWinAnsi = 1004;

inline constexpr std::uint32_t kAppcmdFilterInits = 0x00000020;
inline constexpr std::uint32_t kCbfFailAdvises = 0x00004000;
inline constexpr std::uint32_t kCbfSkipRegistrations = 0x00080000;
inline constexpr std::uint32_t kCbfSkipUnregistrations = 0x00100000;

inline constexpr unsigned kDnsRegister = 1, kDnsUnregister = 2;
inline constexpr unsigned kEcEnableAll = 0;

// An execute callback's answer that takes the command (any other answer refuses it).
inline constexpr Hddedata kDdeFack = 0x8000;

// A callback's answer that holds the conversation's request until DdeEnableCallback.
inline constexpr Hddedata kCbrBlock = ~Hddedata(0);

inline constexpr unsigned kDmlErrNoError = 0;
inline constexpr unsigned kDmlErrInvalidParameter = 0x4006;

struct ConvContext {
    std::uint32_t cb = sizeof(ConvContext);
    std::uint32_t flags = 0;
    std::int32_t country = 0;
    std::int32_t codePage = kCpWinAnsi;
    std::uint32_t language = 0;
    std::uint32_t security = 0;
};

// Who is on the other end of a conversation, from its socket.
struct Peer {
    pid_t pid = 0;
    uid_t uid = 0;
    gid_t gid = 0;
};

// (type, format, conversation, hsz1, hsz2, data, data1, data2). For a connect hsz1 is the topic,
// hsz2 the service, data1 the client's ConvContext* (0 for none); for a request hsz1 is the
// topic and hsz2 the item; for an execute hsz1 is the topic and data the command (the library
// frees it after the callback). A returned data handle passes to the library.
using Callback = std::function<Hddedata(unsigned, unsigned, Hconv, Hsz, Hsz, Hddedata,
                                        std::uintptr_t, std::uintptr_t)>;

// The folder of service names: the one set_name_folder gave, else $ZOV_DDE_DIR, else
// /tmp/zov-dde.
std::string name_folder();
void set_name_folder(std::string folder);

// Instances belong to the calling thread's window loop; call every function but the string
// and data ones from that thread.
unsigned DdeInitialize(std::uint32_t* instance, Callback callback, std::uint32_t flags);
// Closes the instance's conversations and unregisters its names.
bool DdeUninitialize(std::uint32_t instance);

// Each call gives a new handle holding the text as written; comparisons ignore case.
Hsz DdeCreateStringHandle(std::uint32_t instance, std::string_view text);
bool DdeFreeStringHandle(std::uint32_t instance, Hsz hsz);
// The handle's text; none for an unknown handle.
std::optional<std::string> DdeQueryString(std::uint32_t instance, Hsz hsz);
// <0, 0, >0 as the texts compare without regard to case; unknown handles compare as empty.
int DdeCmpStringHandles(Hsz a, Hsz b);

Hddedata DdeCreateDataHandle(std::uint32_t instance, const void* data, std::uint32_t size, Hsz item,
                             unsigned format);
std::optional<std::string> DdeGetData(Hddedata data);
bool DdeFreeDataHandle(Hddedata data);

// Registers or unregisters a service; 0 on failure (a live server has the name already, or the
// folder cannot be made).
Hddedata DdeNameService(std::uint32_t instance, Hsz service, Hsz reserved, unsigned command);
// Lets blocked conversations (all when conversation is 0) take their held request again.
bool DdeEnableCallback(std::uint32_t instance, Hconv conversation, unsigned command);

// The peer of the conversation whose connect or request the callback is handling; null outside
// a callback.
const Peer* DdeCallbackPeer(std::uint32_t instance);

// The client side, blocking, for tools and tests. Not bound to a loop: use it from a thread of
// its own when the server runs in the same process.
class Conversation {
  public:
    // None when there is no such service or the server refused the connect; `why` says which.
    static std::unique_ptr<Conversation> Connect(std::string_view service, std::string_view topic,
                                                 const ConvContext* context,
                                                 std::string* why = nullptr);
    ~Conversation();
    Conversation(const Conversation&) = delete;
    Conversation& operator=(const Conversation&) = delete;

    // The answer's bytes as the server gave them; none for no data, a broken conversation or
    // no answer within the time-out.
    std::optional<std::string> Request(std::string_view item, unsigned format = kCfText,
                                       int timeout_ms = 100000);
    // Sends a command; true when the server took it within the time-out.
    bool Execute(std::string_view command, unsigned format = kCfText, int timeout_ms = 100000);

  private:
    explicit Conversation(int fd) : fd_(fd) {}
    int fd_;
};

}  // namespace dde
