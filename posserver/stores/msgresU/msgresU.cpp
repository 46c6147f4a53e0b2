#include "msgresU/msgresU.h"

#include <errno.h>
#include <string.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>

#include "com/com.h"
#include "eventlog/eventlog.h"
#include "registry/registry.h"
#include "win32/resource_module.h"
#include "win32/string_table.h"

namespace msgres {
std::map<unsigned, std::string> StatusTexts();
}

namespace {

constexpr const char* kModule = "msgresU";
constexpr const char* kFallback = "Internal mTIL Error: Could not get error message";
constexpr std::uint32_t kEventId = 1000;
constexpr std::size_t kEntryLimit = 1024;

struct Facility {
    EStatus value;
    unsigned last_index;
    unsigned detailed_base;
    std::array<unsigned, 5> customer;  // by category
};
constexpr Facility kFacilities[] = {
    {0x41000, 152, 8000, {16016, 16017, 16018, 16019, 16020}},
    {0x41800, 18, 2000, {16000}},
    {0x42000, 23, 4000, {16032}},
    {0x42800, 54, 6000, {16048, 16049, 16050}},
};

unsigned Category(EStatus facility, unsigned index) {
    if (facility == 0x41000) {
        if (index >= 15 && index <= 17) return 3;
        if (index == 18 || index == 19) return 4;
        if (index == 47) return 1;
        if (index == 49) return 2;
    }
    if (facility == 0x42800) {
        if (index == 1) return 1;
        if (index == 3) return 2;
    }
    return 0;
}

std::optional<unsigned> StringId(EStatus code, bool detailed) {
    const EStatus facility = code & 0x4F800;
    const unsigned index = static_cast<unsigned>(code & 0x7FF);
    for (const Facility& f : kFacilities) {
        if (f.value != facility) continue;
        if (index < 1 || index > f.last_index) return std::nullopt;
        return detailed ? f.detailed_base + index : f.customer[Category(facility, index)];
    }
    return std::nullopt;
}

// Set while the library loads (and by MsgresReload), read by every call afterwards.
struct State {
    bool attached = false;  // the product key could be opened
    bool debug = false;
    std::string prefix = "mTIL";
    std::unique_ptr<eventlog::EventSource> source;
};
const eventlog::MessageTable& Table() {
    static const eventlog::MessageTable table{{kEventId, "%1"}};
    return table;
}
std::shared_mutex g_state_mutex;
State& TheState() {
    static State state;
    return state;
}

void Load(State& state) {
    state = State{};
    win32::register_string_table(kModule, msgres::StatusTexts());
    if (!registry::key_exists(registry::Hive::LocalMachine, kProductKey)) return;
    state.attached = true;
    state.debug = registry::read_integer(registry::Hive::LocalMachine, kProductKey, "DebugLog")
                      .value_or(0) != 0;
    state.source = std::make_unique<eventlog::EventSource>("mTIL", Table());
}

State& Loaded() {
    static std::once_flag once;
    std::call_once(once, [] {
        std::unique_lock lock(g_state_mutex);
        Load(TheState());
    });
    return TheState();
}

struct Slots {
    std::array<std::optional<std::u16string>, 3> texts;
};
thread_local Slots t_slots;

const std::u16string* Slot(int slot) {
    const auto& text = t_slots.texts[static_cast<std::size_t>(slot)];
    return text ? &*text : nullptr;
}

std::size_t Length(const WCHAR16* text) {
    return std::char_traits<char16_t>::length(text);
}

void CopyCut(std::u16string_view text, WCHAR16* buffer, int capacity) {
    const std::size_t n = std::min(text.size(), static_cast<std::size_t>(capacity - 1));
    std::copy_n(text.data(), n, buffer);
    buffer[n] = u'\0';
}

std::u16string ErrorText(EStatus code, bool detailed) {
    const std::u16string* argument = Slot(kTLSArgument);
    if (code <= kStatusSuccess) {
        char work[256];
        std::u16string text = com::ToUtf16(::strerror_r(code, work, sizeof work));
        if (argument) text += *argument;
        return text;
    }
    std::optional<std::string> raw;
    if (Loaded().attached) {
        if (auto id = StringId(code, detailed)) raw = win32::load_string(kModule, *id);
    }
    if (!raw) return com::ToUtf16(kFallback);
    if (argument) {
        return com::ToUtf16(win32::format_message_text(*raw, {com::FromUtf16(*argument)}));
    }
    return com::ToUtf16(*raw);
}

void Report(eventlog::Type type, std::u16string_view text) {
    State& state = Loaded();
    std::shared_lock lock(g_state_mutex);
    if (!state.source) return;
    std::u16string entry = com::ToUtf16(state.prefix).substr(0, kEntryLimit);
    entry += u"->";
    for (int slot : {kTLSContext0, kTLSContext1}) {
        if (const std::u16string* context = Slot(slot)) {
            entry += *context;
            entry += u"->";
        }
    }
    entry += text;
    entry.resize(std::min(entry.size(), kEntryLimit));
    const std::string strings[] = {com::FromUtf16(entry)};
    state.source->Report(type, kEventId, strings);
}

bool HasSource() {
    State& state = Loaded();
    std::shared_lock lock(g_state_mutex);
    return state.source != nullptr;
}

}  // namespace

void RetrieveError(EStatus code, int detailed, WCHAR16* buffer, int capacity) {
    if (!buffer || capacity <= 0) return;
    CopyCut(ErrorText(code, detailed != 0), buffer, capacity);
}

void TraceLog(const WCHAR16* text) {
    if (!text || !Loaded().debug) return;
    Report(eventlog::Type::kInformation, {text, Length(text)});
}

void ErrorLog(const WCHAR16* text) {
    if (!text) return;
    Report(eventlog::Type::kError, {text, Length(text)});
}

void ErrorLog(int string_id) {
    if (string_id < 0) return;
    auto text = win32::load_string(program_invocation_short_name, static_cast<unsigned>(string_id));
    if (!text) return;
    std::u16string wide = com::ToUtf16(*text);
    wide.resize(std::min(wide.size(), kEntryLimit));
    ErrorLog(wide.c_str());
}

void ErrorLog(EStatus code, const WCHAR16* argument, std::uint16_t type) {
    if (!HasSource()) return;
    AddToTLS(kTLSArgument, argument);
    WCHAR16 buffer[kEntryLimit + 1];
    RetrieveError(code, 1, buffer, static_cast<int>(std::size(buffer)));
    const eventlog::Type kind = type == 1   ? eventlog::Type::kError
                                : type == 2 ? eventlog::Type::kWarning
                                            : eventlog::Type::kInformation;
    Report(kind, {buffer, Length(buffer)});
}

void ErrorLog(long code, const WCHAR16* argument, std::uint16_t type) {
    ErrorLog(static_cast<EStatus>(code), argument, type);
}

void AddToTLS(eTLSIndex slot, const WCHAR16* text) {
    if (!text || slot < 0 || slot > 2) return;
    t_slots.texts[static_cast<std::size_t>(slot)] = std::u16string(text, Length(text));
}

void GetFromTLS(eTLSIndex slot, const WCHAR16*& text) {
    text = nullptr;
    if (slot < 0 || slot > 2) return;
    if (const std::u16string* held = Slot(slot)) text = held->c_str();
}

void MsgresReload() {
    Loaded();
    std::unique_lock lock(g_state_mutex);
    Load(TheState());
}
