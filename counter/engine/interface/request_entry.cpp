#include "interface/request_entry.h"

#include <unistd.h>

#include <cctype>
#include <cstring>
#include <filesystem>

#include "config/set_file_options.h"
#include "dispatch/dispatcher.h"
#include "port/notify.h"
#include "program/main_program.h"
#include "program/settle_close.h"
#include "record/amounts_dates.h"
#include "record/file_names.h"
#include "record/questions.h"
#include "record/record_line.h"
#include "record/status.h"
#include "runtime/engine_globals.h"
#include "runtime/fatal.h"
#include "runtime/messages.h"
#include "runtime/numbered_files.h"
#include "runtime/runtime_hooks.h"
#include "win32/file_names.h"
#include "win32/last_error.h"
#include "win32/local_memory.h"
#include "win32/memory.h"
#include "win32/message_box.h"
#include "win32/string_table.h"
#include "zovdll32.h"

namespace zov {
namespace {

int g_attach_count = 0;

// The runtime reaches the engine through its table, filled when the engine's code is loaded.
void InstallRuntimeHooks() {
    RuntimeHooks h;
    h.showStatus = ShowStatus;
    h.showMessage = ShowMessage;
    h.askYesNo = AskYesNo;
    h.expandFileName = ExpandMessageText;
    h.switchArgument = SwitchArgument;
    h.cancelPoll = RtCancelPoll;
    h.waitTicksPumping = RtWaitTicksPumping;
    h.workingDirectory = WorkingDirectory;
    h.amountToCents = AmountToCents;
    h.amountDisplay = AmountDisplay;
    SetRuntimeHooks(h);
}
[[maybe_unused]] const bool g_hooks_installed = (InstallRuntimeHooks(), true);

// Constant answers handed back through lpszAnswerString.
char g_answer_yes[] = "YOK";
char g_answer_no[] = "N";

std::string ResourceText(unsigned id) {
    return win32::load_string(kEngineModule, id).value_or(std::string());
}

void InternalErrorBox(unsigned id) {
    win32::message_box(0, ResourceText(id), ResourceText(17002), win32::kMbOk | win32::kMbIconError);
}

// Cuts the next token out of the buffer in place: it starts after any run of commas and double
// quotes and ends before the next one. Nothing when only delimiters are left.
char* NextToken(char*& cursor) {
    auto delimiter = [](char c) { return c == ',' || c == '"'; };
    while (*cursor && delimiter(*cursor)) ++cursor;
    if (!*cursor) return nullptr;
    char* token = cursor;
    while (*cursor && !delimiter(*cursor)) ++cursor;
    if (*cursor) *cursor++ = '\0';
    return token;
}

void UpperCase(char* text) {
    for (; *text; ++text) *text = static_cast<char>(std::toupper(static_cast<unsigned char>(*text)));
}

// Copies the answer into the caller's buffer: at most the capacity, the rest of the capacity
// zero-filled, and the byte behind the capacity set to zero.
void CopyAnswer(ZQREQUEST* r, const Str& answer) {
    if (!r->lpszAnswerString) return;
    std::size_t capacity = r->cbAnswerStringSize & 0xFFFFu;
    std::size_t n = std::min(capacity, answer.size());
    std::memcpy(r->lpszAnswerString, answer.data(), n);
    std::memset(r->lpszAnswerString + n, 0, capacity - n + 1);
}

Str AnswerBufferText(const ZQREQUEST* r) {
    if (!r->lpszAnswerString) return Str();
    std::size_t capacity = r->cbAnswerStringSize & 0xFFFFu;
    return Str(r->lpszAnswerString, strnlen(r->lpszAnswerString, capacity));
}

int Finish(ZQREQUEST* r, int result) {
    ShowStatus(AnswerBufferText(r));
    win32::set_last_error(static_cast<std::uint32_t>(result));
    G().EngineBusy = 0;
    return result;
}

// "W2": selects the port that ComOpen uses in place of the settings' port.
int PortOverride(ZQREQUEST* r, char*& cursor) {
    auto& g = G();
    char* token = NextToken(cursor);
    std::string name = token ? token : "";
    for (auto& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));

    unsigned message = 0;
    if (name.compare(0, 3, "COM") != 0 || name.size() > 5 || name.size() < 3) {
        message = 17011;
    } else {
        auto digit = [](char c) { return c >= '0' && c <= '9'; };
        bool digits = name.size() >= 4 && digit(name[3]) && (name.size() == 4 || digit(name[4]));
        int number = digits ? std::stoi(name.substr(3)) : 0;
        if (!digits || number < 1 || number > 16) message = 17013;
    }
    if (message) {
        std::string format = ResourceText(message);
        std::string text;
        auto at = format.find("%s");
        text = at == std::string::npos ? format : format.substr(0, at) + name + format.substr(at + 2);
        win32::message_box(0, text, ResourceText(17012), win32::kMbOk | win32::kMbIconError);
        r->lpszAnswerString = g_answer_no;
        return 1;
    }
    g.PortOverrideName = name;
    g.PortOverrideActive = 1;
    r->lpszAnswerString = g_answer_yes;
    return 0;
}

int RunMainProgram(std::int32_t requestRun) {
    auto& g = G();
    g.RequestRun = requestRun;
    std::int32_t argCount = 1;
    Str argText;
    EngineMain(argCount, argText);
    return 0;
}

// The fault that ended the last initialisation run, empty when none ended it.
Str& InitialisationFault() {
    static Str fault;
    return fault;
}

// The initialisation run; 0 when it loaded a configuration, else 1.
int Initialise(char*& cursor, bool isInit) {
    auto& g = G();
    char* second = isInit ? NextToken(cursor) : nullptr;
    g.InitArguments = second ? second : "";
    FileTableClear();

    std::error_code ec;
    std::filesystem::path lock = win32::map_file_name(WorkingDirectory() + "/vandrell.lrc");
    if (std::filesystem::exists(lock, ec)) std::filesystem::remove(lock, ec);

    NotifyStatus(ResourceText(17006));
    InitialisationFault().clear();
    try {
        RunMainProgram(0);
        // Without its data directory every sale would fail at its first data file, in words
        // that do not say why.
        if (const Str fault = DataDirectoryFault(); !g.FormatSettings[1].empty() && !fault.empty()) {
            g.RtMessageText = fault;
            RtFatalError(0);
            throw EngineFatalEnd{0};
        }
    } catch (const EngineFatalEnd&) {
        // A configuration the engine cannot load (its box has been shown) is a failed
        // initialisation.
        InitialisationFault() = g.RtMessageText.empty() ? Str("?") : g.RtMessageText;
        return 1;
    }
    if (g.FormatSettings[1].empty()) return 1;
    NotifyStatus(ResourceText(17007));
    g.EngineInitialized = 1;
    return 0;
}

}  // namespace

namespace {
// Taken at the library's first attach (or first use) and kept until it is unloaded. Built on
// first use: the library's load routine may run before the module's own static objects exist.
std::string& WorkingDirectoryCache() {
    static std::string cache;
    return cache;
}
}  // namespace

const std::string& WorkingDirectory() {
    std::string& cache = WorkingDirectoryCache();
    if (cache.empty()) {
        std::error_code ec;
        auto p = std::filesystem::current_path(ec);
        cache = ec ? std::string(".") : p.string();
    }
    return cache;
}

void LibraryAttach() {
    if (++g_attach_count > 1) return;
    WorkingDirectoryCache().clear();
    WorkingDirectory();
    RegisterEngineMessages();
    win32::register_string_table(
        kEngineModule,
        {
            {17001, "D32ZQProcess: cbRequestStringSize < 0"},
            {17002, "DLL Code: Internal Error"},
            {17003, "D32ZQProcess: *lpszRequestString == 0"},
            {17004, "D32ZQProcess: cbAnswerStringSize < 0"},
            {17005, "D32ZQProcess: apszTransactionCode == NULL"},
            {17006, "Initializing DLL..."},
            {17007, "DLL successfully initialized"},
            {17008, "dtr(): Unable to set DTR or RTS.\nGetLastError() = %d"},
            {17009, "dtr(): Unable to clear DTR or RTS.\nGetLastError() = %d"},
            {17010, "flushbuffer(): Unable to flush buffer.\nGetLastError() = %d"},
            {17011, "Error in string %s, Must be COMxx"},
            {17012, "Error in W2 Request"},
            {17013, "Must be COM1 through COM16, not %s"},
        });
}

void LibraryDetach() {
    if (g_attach_count > 0) --g_attach_count;
}

int LibraryAttachCount() { return g_attach_count; }

}  // namespace zov

using namespace zov;

namespace {

int ProcessRequest(ZQREQUEST* r) {
    auto& g = G();
    g.EngineBusy = 1;
    win32::set_last_error(0);
    r->wResultLow = 0;
    r->wResultHigh = 0;
    r->pResultBlock = nullptr;
    g.CancelRequested.store(0);

    const char* request = r->lpszRequestString ? r->lpszRequestString : "";
    if (r->cbRequestStringSize < 0) InternalErrorBox(17001);
    if (*request == '\0') InternalErrorBox(17003);
    if (static_cast<std::int16_t>(r->cbAnswerStringSize & 0xFFFFu) < 0) InternalErrorBox(17004);

    char copy[256] = {};
    std::strncpy(copy, request, 255);
    char* cursor = copy;
    char* code = NextToken(cursor);
    if (!code) {
        // No transaction code (an empty request among them) is the caller's fault, not the
        // engine's: after the box that warns the developer it is refused as any request the
        // engine cannot take, in the message file's words, which the initialisation run in front
        // of a first request loads.
        InternalErrorBox(17005);
        const bool loaded = g.EngineInitialized == 1 || Initialise(cursor, false) == 0 ||
                            InitialisationFault().empty();
        CopyAnswer(r, "N" + (loaded ? MsgText(kMsgRequestRefused) : InitialisationFault()));
        return Finish(r, 1);
    }
    UpperCase(code);

    if (r->nOwner) g.OwnerValue = r->nOwner;
    if (r->nNotifyMode <= 2) {
        g.NotifyMode = static_cast<std::int32_t>(r->nNotifyMode);
        g.NotifyTarget = r->pNotifyTarget;
    } else {
        g.NotifyMode = 0;
        g.NotifyTarget = 0;
    }

    ShowStatus(request);

    const bool isInit = std::strcmp(code, "I1") == 0;
    int result = 0;
    if (isInit || g.EngineInitialized != 1) {
        if (g.EngineInitialized == 1) {
            CopyAnswer(r, "YAlready Initialized");
            return Finish(r, 0);
        }
        result = Initialise(cursor, isInit);
        if (isInit && g.EngineInitialized == 1) FinishLeftCloses();
        if (isInit) return Finish(r, result);
    }

    if (std::strcmp(code, "W1") == 0 || std::strcmp(code, "W2") == 0 ||
        std::strcmp(code, "W3") == 0) {
        int answer = 0;
        if (code[1] == '1') {
            win32::message_box(0, "Test - in W1 (use TCP/IP) processing", "Oink", win32::kMbOk);
            r->lpszAnswerString = g_answer_yes;
        } else if (code[1] == '2') {
            answer = PortOverride(r, cursor);
        } else {
            g.PortOverrideActive = 0;
            r->lpszAnswerString = g_answer_yes;
        }
        g.EngineBusy = 0;
        return answer;
    }

    if (g.EngineInitialized != 1 && !InitialisationFault().empty()) {
        // Run on a configuration that did not load, the request would answer from whatever was
        // left of it: it is refused with the fault instead.
        CopyAnswer(r, "N" + InitialisationFault());
        return Finish(r, result);
    }
    if (const Str folder = g.ProgramDirectory.substr(0, g.ProgramDirectory.size() - 1);
        g.ProgramDirectory.size() > 1 && UnreadableFileFault(folder) == " is missing") {
        // The installation was removed since it was loaded: a data file opened now would make
        // its folder again and keep the sale where nobody looks for it.
        CopyAnswer(r, "NInstallation folder " + g.ProgramDirectory + " is missing");
        return Finish(r, 1);
    }
    g.WorkString = request;
    std::int32_t fileNumber = 0, mode = 0;
    ReadRecord(fileNumber, mode);
    ResetRequestRunState();
    RunMainProgram(1);
    CopyAnswer(r, g.AnswerText);
    g.AnswerText.clear();
    g.ExtensionValue3.clear();
    g.ExtensionValue3Length = 0;
    g.CancelRequested.store(0);
    return Finish(r, result);
}

}  // namespace

extern "C" int D32ZQProcess(ZQREQUEST* r) {
    auto& g = G();
    if (g.EngineBusy == 1) return 0;
    const std::int32_t initialized = g.EngineInitialized;
    try {
        return ProcessRequest(r);
    } catch (const EngineFatalEnd&) {
        // The engine's fatal end stops this request only; the library stays usable.
        g.EngineInitialized = initialized;
        g.AnswerText.clear();
        g.CancelRequested.store(0);
        win32::set_last_error(1);
        g.EngineBusy = 0;
        return 1;
    }
}

extern "C" unsigned long D32Callback(void* data, unsigned long code) {
    if (code == 104) return static_cast<unsigned long>(D32ZQProcess(static_cast<ZQREQUEST*>(data)));
    if (code == 106 && data) {
        const char* text = *static_cast<const char* const*>(data);
        ShowStatus(text ? text : "");
    }
    return 0;
}

extern "C" unsigned long D32GetFreeSpace(void) {
    win32::set_last_error(0);
    return static_cast<unsigned long>(win32::available_physical_memory());
}

extern "C" int ZQSFreeResult(void* block) {
    if (!win32::local_is_block(block)) return -28;
    void* inner = static_cast<ZQREQUEST*>(block)->pResultBlock;
    if (!win32::local_free(block)) return -15;
    if (!win32::local_free(inner)) return -15;
    return 0;
}

// Both need the 16-bit companion, which exists only under Win32s: they fail without calling it.
extern "C" int SynSpawn(const char*, unsigned int) { return 0; }
extern "C" int SharedOpen(const char*, int, int, int) { return -1; }
