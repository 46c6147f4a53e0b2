#pragma once
// The SET transport's peers for tests and benchmarks: a party of the front-end service, and a
// scriptable acquirer gateway that greets, checks an authentication response and answers each
// set-payment message as it is told.
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "jw_listening_socket.h"
#include "jw_talking_socket.h"
#include "mime_frame.h"
#include "win32/events.h"

namespace setpeers {

// A party of the front-end service: reads the greeting (up to its zero byte), then speaks MIME.
struct MimeParty {
    JwTalkingSocket socket;
    std::string greeting;

    explicit MimeParty(std::uint16_t port) : socket("127.0.0.1", port) {
        if (!socket.Open()) return;
        unsigned char c = 0;
        unsigned long got = 0;
        while (socket.nReadNBytes(&c, 1, &got, 10, 0) == JwTalkingSocket::kReadDone && got == 1) {
            greeting += static_cast<char>(c);
            if (c == 0) break;
        }
    }
    bool Send(CMimeFramerObj& mime) { return mime.bMimeEncode() && mime.bWriteMimeMsgToSocket(socket); }
    bool Payment(const std::string& body, const char* tag) {
        CMimeFramerObj mime;
        return mime.bSetSETPaymentFields(body.data(), body.size(), "binary", tag) && Send(mime);
    }
    bool Control(const char* control, const char* body) {
        CMimeFramerObj mime;
        return mime.bSetSETTransportFields(body, control, "7bit") && Send(mime);
    }
    // The next message, decoded; false when the service closed or sent no MIME.
    bool Receive(CMimeFramerObj& mime) {
        return mime.nReadMimeMsgFromSocket(socket, 20) == JwTalkingSocket::kReadDone &&
               mime.bMimeDecode();
    }
    bool Closed() {
        unsigned char c;
        unsigned long got = 0;
        return socket.nReadNBytes(&c, 1, &got, 20, 0) != JwTalkingSocket::kReadDone || got == 0;
    }
};

// An acquirer's gateway for the gateway interface service: greets each connection with `greeting`, checks an
// authentication response when `reply` is set, then answers each set-payment by `answer`
// (empty: silence). Everything the gateway receives is kept.
struct ScriptedGateway {
    JwListeningSocket listener;
    std::string greeting = "+OK|Gateway ready|\n";
    std::string reply;  // the authentication reply, after a challenge
    std::function<std::string(const std::string&, const std::string&)> answer =
        [](const std::string& tag, const std::string& body) {
            CMimeFramerObj mime;
            const std::string text = "ANS:" + body;
            mime.bSetSETPaymentFields(text.data(), text.size(), "binary", tag.c_str());
            mime.bMimeEncode();
            return mime.RawMessage();
        };
    std::mutex mutex;
    std::vector<std::string> received;  // "connection#: what" lines
    std::atomic<int> connections{0};
    win32::Event stop{true, false};
    win32::Event ended{true, false};  // a session has ended
    std::thread thread;

    ScriptedGateway() { listener.Open("127.0.0.1", 0); }
    void Start() { thread = std::thread([this] { Serve(); }); }
    ~ScriptedGateway() {
        stop.Set();
        if (thread.joinable()) thread.join();
    }
    void Keep(int n, const std::string& what) {
        std::lock_guard lock(mutex);
        received.push_back(std::to_string(n) + ": " + what);
    }
    std::vector<std::string> Received() {
        std::lock_guard lock(mutex);
        return received;
    }
    void Serve() {
        win32::Event accept(false, false);
        listener.BindEvent(accept);
        std::vector<std::thread> sessions;
        win32::Waitable* objects[] = {&stop, &accept};
        while (win32::wait_for_any(objects, win32::kInfinite) == 1) {
            const int fd = listener.Accept();
            if (fd < 0) continue;
            const int n = ++connections;
            sessions.emplace_back([this, fd, n] { Session(fd, n); });
        }
        for (auto& session : sessions) session.join();
        listener.Close();
    }
    void Session(int fd, int n) {
        JwTalkingSocket socket(fd, nullptr);
        socket.bWrite(greeting.data(), static_cast<unsigned long>(greeting.size()));
        if (!reply.empty()) {
            std::string response(200, '\0');
            unsigned long got = 0;
            if (socket.nReadNBytes(reinterpret_cast<unsigned char*>(response.data()), 200, &got, 10, 0) != 3)
                return;
            Keep(n, "auth " + response.substr(0, got));
            socket.bWrite(reply.data(), static_cast<unsigned long>(reply.size()));
        }
        std::string carry;
        while (!stop.IsSet()) {
            CMimeFramerObj mime;
            const int read = mime.nReadMimeMsgFromSocket(socket, 1, &carry);
            if (read == JwTalkingSocket::kReadTimeout) continue;
            if (read != JwTalkingSocket::kReadDone || !mime.bMimeDecode()) break;
            const std::string type = mime.pszGetContentType();
            if (type == "set-transport") {
                Keep(n, std::string(mime.pszGetControl()) + " " + mime.Body() + " " +
                            mime.pszGetContentTransferEncoding());
                continue;
            }
            Keep(n, type + " " + mime.pszGetMsgTag() + " " + mime.pszGetContentTransferEncoding() +
                        " " + mime.Body());
            const std::string out = answer(mime.pszGetMsgTag(), mime.Body());
            if (!out.empty()) socket.bWrite(out.data(), static_cast<unsigned long>(out.size()));
        }
        Keep(n, "closed");
        ended.Set();
    }
};

}  // namespace setpeers
