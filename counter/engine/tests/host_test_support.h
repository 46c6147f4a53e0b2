#pragma once
// A fresh engine for the host-session tests: a temporary folder for the trace, the session
// labels filled, COM1 mapped to a pseudo-terminal whose far end a scripted peer answers from
// inside the engine's waits (the manual clock's wait hook), so that no thread and no sleep is
// needed.
#include <sys/stat.h>

#include <functional>
#include <string>

#include "files_test_support.h"
#include "host/session.h"
#include "port/serial_port.h"
#include "port/trace.h"
#include "record/field_values.h"
#include "serial/port_names.h"
#include "serial/pty_pair.h"
#include "win32/clock.h"

namespace zov::testing {

// Puts a dial number, connect text and speed in every line row of the card slot, where the
// host message's line set-up takes them from, as a set file's card line does.
inline void SetLineRows(std::int32_t slot, const std::string& number, const std::string& connect,
                        std::int32_t baud) {
    auto& g = G();
    const Str keep = g.WorkString;
    for (std::int32_t mode = 0; mode < 3; ++mode) {
        g.WorkString = number;
        StrStore3x2B(-(slot + 1), mode, 0);
        g.WorkString = connect;
        StrStore3x2A(-(slot + 1), mode, 0);
        g.WorkString = std::to_string(baud);
        IntStore3x4(-(slot + 1), mode, 0);
    }
    g.WorkString = keep;
}

struct HostTest : FilesTest {
    std::string traceBase;

    void SetUp() override {
        FilesTest::SetUp();
        auto& g = G();
        for (int k = 0; k <= 18; ++k) g.SessionLabels[k] = "LABEL" + std::to_string(k);
        traceBase = root + "T";
        g.TraceBaseName = traceBase;
        g.TraceLevel = 2;
        g.LogFilePrefix = root;  // the trace level logs each message: the log stays here too
    }
    void TearDown() override {
        win32::clock::set_manual_wait_hook({});
        serial::clear_port_paths();
        for (std::int32_t p = 0; p <= 16; ++p) {
            std::int32_t port = p;
            ComSelectPort(port);
            closecom();
        }
        FilesTest::TearDown();
    }
    std::string TraceText() const { return Read("TDBG"); }

    // A session on COM1 with the given connection string, dial numbers and host letter.
    static void ConfigureSession(const Str& connect, const Str& numbers, const Str& request,
                                 int kind, char host, int wait) {
        auto& b = G().HostSessionBlock;
        b.PortNumber = 1;
        b.Kind = kind;
        b.RequestText = request;
        b.RequestLength = static_cast<std::int32_t>(request.size());
        b.AnswerWait = wait;
        b.HostCode = Str(1, host);
        b.ParityText = "N";
        b.LineBaudRates = {2400, 2400};
        b.ModemCommand = "ATDT";
        G().LineConnectTexts[0] = connect;
        G().LineNumberTexts[0] = numbers;
    }
    static void Run() {
        std::int32_t pause = 0, resume = 0;
        HostSessionRun(pause, resume);
    }
};

// The far end of COM1, answered by a script that sees everything received so far.
struct Peer {
    serial::PtyPair pty;
    std::string received;  // every byte the engine wrote
    std::size_t seen = 0;  // how much of it the script has looked at
    std::function<void(Peer&)> script;

    explicit Peer(std::function<void(Peer&)> s) : script(std::move(s)) {
        serial::set_port_path(1, pty.device_path());
        win32::clock::set_manual_wait_hook([this] { Poll(); });
    }
    void Poll() {
        received += pty.read_available();
        if (script) script(*this);
    }
    // True once text has arrived after what an earlier call consumed; consumes up to its end.
    bool Got(const std::string& text) {
        const std::size_t at = received.find(text, seen);
        if (at == std::string::npos) return false;
        seen = at + text.size();
        return true;
    }
    void Write(const std::string& bytes) { pty.write(bytes); }
};

inline std::string Bytes(std::initializer_list<int> codes) {
    std::string s;
    for (int c : codes) s += static_cast<char>(c);
    return s;
}

}  // namespace zov::testing
