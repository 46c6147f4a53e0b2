#include "host.h"

#include <dirent.h>

#include <cstring>

#include "base/engine_state.h"
#include "base/queue.h"

namespace orlen {

namespace {
Host& DefaultHost() {
    // Never destroyed: the engine state's queues still unlock on their way out at exit.
    static Host* const host = new Host;
    return *host;
}

}  // namespace

FileParamBlock::~FileParamBlock() {
    if (search != nullptr) ::closedir(static_cast<DIR*>(search));
}

FileParamBlock::FileParamBlock(const FileParamBlock& other)
    : folder(other.folder), result(other.result), created(other.created), modified(other.modified) {
    std::memcpy(name, other.name, sizeof name);
}

FileParamBlock& FileParamBlock::operator=(const FileParamBlock& other) {
    if (this == &other) return *this;
    folder = other.folder;
    result = other.result;
    created = other.created;
    modified = other.modified;
    std::memcpy(name, other.name, sizeof name);
    return *this;
}

void Host::BeginAuthorizationWait() {
    const Byte empty[1] = {0};
    ShowProgressWindow(nullptr, empty, 0);
}

void Host::EndAuthorizationWait() { CloseProgressWindow(); }

Host& GetHost() {
    Host* host = E().host;
    return host != nullptr ? *host : DefaultHost();
}

void SetHost(Host* host) { E().host = host; }

void ShowProgressWindow(const void*, const Byte* text, int show) {
    E().keepRunning = -1;
    Host& host = GetHost();
    if (show != 0 && !host.HasProgressWindow()) {
        host.CreateProgressWindow(text != nullptr ? std::string(text + 1, text + 1 + text[0]) : "");
    }
}

void CloseProgressWindow() {
    E().keepRunning = 0;
    Host& host = GetHost();
    if (host.HasProgressWindow()) host.DestroyProgressWindow();
}

void SetProgressText(const Byte* text) { GetHost().SetProgressText(text); }

std::int32_t KeepRunning() { return E().keepRunning; }

void PostEngineCallback(std::uintptr_t wParam, std::intptr_t lParam) {
    GetHost().PostEngineCallback(wParam, lParam);
}

void PumpMessages() {
    if (E().engineMode == 1) return;
    GetHost().PumpMessages();
}

void EndProgram(int code) {
    auto& closers = E().closeAtEnd;
    for (auto at = closers.rbegin(); at != closers.rend(); ++at) (*at)();
    GetHost().ProgramEnd(code);
}

// The queues' locks and events, below the host, post the engine callback through their routine.
[[maybe_unused]] const bool g_callbackInPlace = (EngineCallback() = PostEngineCallback, true);

}  // namespace orlen
