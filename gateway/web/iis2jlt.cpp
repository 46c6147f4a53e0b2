#include "iis2jlt.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "com/registration.h"
#include "eventlog/eventlog.h"
#include "iis2jlt_site.h"
#include "jlt_msg.h"
#include "jw_talking_socket.h"
#include "registry/registry.h"
#include "web_common.h"
#include "win32/file_names.h"
#include "win32/resource_module.h"

namespace iis2jlt {

namespace {

constexpr auto kHive = registry::Hive::LocalMachine;
constexpr int kDefaultTimeout = 10;
constexpr std::size_t kMaxText = 260;

eventlog::EventSource& Events() {
    static const eventlog::MessageTable table = [] {
        jltweb::LoadMessagesBeside("IIS2JLT.dll", reinterpret_cast<const void*>(&Events));
        eventlog::MessageTable t;
        if (const auto* module = win32::find_module("IIS2JLT.dll"))
            for (const auto& [id, text] : module->messages()) t.Add(id, text);
        return t;
    }();
    static eventlog::EventSource source("IIS2JLT", table);
    return source;
}

std::optional<std::string> Text(const char* name) {
    return registry::read_string(kHive, kKey, name);
}

// The site library's hooks; each is null when the library or the function is missing.
struct Site {
    Iis2JltConvert convert = nullptr;
    Iis2JltPaymentId paymentId = nullptr;
    Iis2JltOrderInfo orderInfo = nullptr;
    Iis2JltTransactionInfo transactionInfo = nullptr;
    Iis2JltComplete complete = nullptr;
    Iis2JltFinish finish = nullptr;
};

// Libraries stay loaded once opened, as the settings are read again on every request.
void* OpenLibrary(const std::string& file) {
    static std::mutex mutex;
    static std::map<std::string, void*> libraries;
    const std::string path = com::ModuleFileName(win32::map_file_name(file));
    std::lock_guard lock(mutex);
    void*& handle = libraries[path];
    if (!handle) handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    return handle;
}

Site LoadSite() {
    Site site;
    const auto file = Text("APIName");
    if (!file || file->empty()) return site;
    void* library = OpenLibrary(*file);
    if (!library) return site;
    const auto hook = [&](const char* value) -> void* {
        const auto name = Text(value);
        return name && !name->empty() ? ::dlsym(library, name->c_str()) : nullptr;
    };
    site.convert = reinterpret_cast<Iis2JltConvert>(hook("ConvertName"));
    site.paymentId = reinterpret_cast<Iis2JltPaymentId>(hook("PaymentIDName"));
    site.orderInfo = reinterpret_cast<Iis2JltOrderInfo>(hook("OrderInfoName"));
    site.transactionInfo = reinterpret_cast<Iis2JltTransactionInfo>(hook("TransactionInfoName"));
    site.complete = reinterpret_cast<Iis2JltComplete>(hook("CompleteName"));
    site.finish = reinterpret_cast<Iis2JltFinish>(hook("FinishName"));
    return site;
}

// Data that convert may have replaced with a buffer of the site's; release hands it back.
struct Data {
    unsigned char* bytes;
    unsigned long length;
};

bool Convert(const Site& site, WebExtensionBlock* block, Data& data, int direction) {
    return !site.convert || site.convert(block, &data.bytes, &data.length, direction);
}

void Release(const Site& site, WebExtensionBlock* block, Data& data) {
    if (site.finish) site.finish(block, &data.bytes, &data.length);
}

void Respond(WebExtensionBlock* block, const std::string& contentType, const char* status,
             const unsigned char* body, unsigned long length) {
    char head[kMaxText + 64];
    std::snprintf(head, sizeof head, "Content-Type: %s\r\nContent-Length: %lu\r\n\r\n",
                  contentType.substr(0, kMaxText).c_str(), length);
    block->SendHeaders(block, status, head, static_cast<unsigned long>(std::strlen(head)));
    unsigned long n = length;
    if (n) block->WriteClient(block, body, &n);
}

// A failure the wallet is told of: the text as a server error, so that no client takes it for
// a SET answer.
void Fail(WebExtensionBlock* block, const char* text) {
    Respond(block, "text/plain", "500 Internal Server Error",
            reinterpret_cast<const unsigned char*>(text),
            static_cast<unsigned long>(std::strlen(text)));
}

// Sends the message and reads the answer frame; nothing after telling the client why.
std::optional<std::string> Exchange(WebExtensionBlock* block, CMessage& request) {
    const auto port = registry::read_integer(kHive, kKey, "Port");
    if (!port) {
        Fail(block, kNoPort);
        return std::nullopt;
    }
    const auto host = Text("Host");
    if (!host) {
        Fail(block, kNoHost);
        return std::nullopt;
    }
    auto timeout = registry::read_integer(kHive, kKey, "Timeout");
    if (!timeout) {
        // Written to the event log: in the response it would spoil the answer.
        Events().Report(eventlog::Type::kWarning, 212);
        timeout = kDefaultTimeout;
    }
    const unsigned long total = request.ulGetTotalCMessageLen();
    std::vector<char> buffer(total);
    unsigned long length = 0;
    request.vWrite(buffer.data(), length);
    JwTalkingSocket socket(host->substr(0, kMaxText), static_cast<std::uint16_t>(*port));
    if (!socket.Open()) {
        Fail(block, kOpenFailed);
        return std::nullopt;
    }
    if (!socket.bWriteIPC(buffer.data(), length)) {
        Fail(block, kSendFailed);
        return std::nullopt;
    }
    unsigned char* raw = nullptr;
    unsigned long received = 0;
    const int read = socket.nReadIPC(&raw, &received, static_cast<int>(*timeout));
    std::unique_ptr<unsigned char[]> frame(raw);
    if (read == JwTalkingSocket::kReadTimeout) {
        Fail(block, kTimedOut);
        return std::nullopt;
    }
    if (read != JwTalkingSocket::kReadDone) {
        Fail(block, kReceiveFailed);
        return std::nullopt;
    }
    return std::string(reinterpret_cast<const char*>(frame.get()), received);
}

// Every body byte: what the block holds and the rest read from the client. Nothing when the
// client ends early.
std::optional<std::string> Body(WebExtensionBlock* block) {
    std::string body(reinterpret_cast<const char*>(block->data), block->available);
    while (body.size() < block->total_bytes) {
        char chunk[8192];
        unsigned long n = static_cast<unsigned long>(
            std::min<std::size_t>(sizeof chunk, block->total_bytes - body.size()));
        if (!block->ReadClient(block, chunk, &n) || n == 0) return std::nullopt;
        body.append(chunk, n);
    }
    return body;
}

void Relay(WebExtensionBlock* block) {
    const std::string contentType = block->content_type ? block->content_type : "";
    // A body past what sub-message 1 holds cannot be relayed: it is not read at all.
    if (block->total_bytes > kMaxBody) {
        Fail(block, kSendFailed);
        return;
    }
    auto body = Body(block);
    if (!body) return;
    const Site site = LoadSite();
    Data request{reinterpret_cast<unsigned char*>(body->data()),
                 static_cast<unsigned long>(body->size())};
    if (!Convert(site, block, request, 0)) {
        Fail(block, kConvertFailed);
        Release(site, block, request);
        return;
    }
    // Released on every path from here, whatever happens.
    struct ReleaseRequest {
        const Site& site;
        WebExtensionBlock* block;
        Data& data;
        ~ReleaseRequest() { Release(site, block, data); }
    } releaseRequest{site, block, request};

    if (site.paymentId) {
        if (const unsigned long id = site.paymentId(block, request.bytes, request.length)) {
            unsigned long value = 0;
            if (site.orderInfo) site.orderInfo(block, id, &value);
            if (site.transactionInfo) site.transactionInfo(block, id, &value);
        }
    }
    Events().Report(eventlog::Type::kInformation, 1004);
    CMessage message(42, pstVersion1);
    if (!message.bSetSubMessage(1, reinterpret_cast<const char*>(request.bytes), request.length)) {
        Fail(block, kSendFailed);
        return;
    }
    const auto frame = Exchange(block, message);
    if (!frame) return;
    CMessage reply(pstVersion1);
    // What the message library refuses ends the request without a body.
    try {
        reply.vRead(frame->data(), frame->size());
    } catch (const CMessageError&) {
        return;
    }
    const SubMessage* answer = reply.pstGetSubMessage(1);
    if (!answer) return;  // an error reply holds no SET answer
    Events().Report(eventlog::Type::kInformation, 1006);
    std::string answerBytes =
        answer->pcData ? std::string(answer->pcData.get(), answer->ulDataLen) : std::string();
    Data out{reinterpret_cast<unsigned char*>(answerBytes.data()),
             static_cast<unsigned long>(answerBytes.size())};
    if (!Convert(site, block, out, 1)) {
        Fail(block, kConvertFailed);
        Release(site, block, out);
        return;
    }
    Respond(block, contentType, "200 OK", out.bytes, out.length);
    if (site.complete) site.complete(block, out.bytes, out.length);
    Release(site, block, out);
}

}  // namespace

int GetExtensionVersion(WebExtensionVersion* version) {
    return jltweb::ExtensionVersion(version, kDescription);
}

int HttpExtensionProc(WebExtensionBlock* block) {
    if (!block) return WEB_EXTENSION_ERROR;
    try {
        Relay(block);
    } catch (const std::exception& e) {
        const std::string why = std::string(e.what()).substr(0, kMaxText);
        Events().Report(eventlog::Type::kError, 1008, std::span<const std::string>(&why, 1));
    }
    return WEB_EXTENSION_DONE;
}

}  // namespace iis2jlt
