// Store management as the installer loads it, for its tests: PromptStore and RemoveStore record
// their calls and answer from $ZOV_STOREKEEP_ANSWERS ("s1=0x4281D,s2=5"; a store not named
// there gets 0x40200). The real library's dialogs are its own tests' concern.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "com/com.h"
#include "peer_log.h"

namespace {

std::int32_t Answer(const std::string& store) {
    const char* list = std::getenv("ZOV_STOREKEEP_ANSWERS");
    std::string text = list ? list : "";
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        const std::string entry = text.substr(0, comma);
        const std::size_t equals = entry.find('=');
        if (entry.substr(0, equals) == store && equals != std::string::npos)
            return std::int32_t(std::strtol(entry.c_str() + equals + 1, nullptr, 0));
        text = comma == std::string::npos ? "" : text.substr(comma + 1);
    }
    return 0x40200;
}

std::string Text(const char16_t* text) {
    std::u16string s;
    for (; text && *text; ++text) s += *text;
    return com::FromUtf16(s);
}

}  // namespace

extern "C" std::int32_t PromptStore(const char16_t* store, void*, com::Object* manager,
                                    const char16_t* secret, int sample) {
    // The secret is checked, never recorded.
    setup_peers::Record("PromptStore " + Text(store) + (manager ? " manager" : " none") +
                        (Text(secret).empty() ? " no-secret" : " secret") + " " +
                        std::to_string(sample));
    return Answer(Text(store));
}

extern "C" std::int32_t RemoveStore(const char16_t* store) {
    setup_peers::Record("RemoveStore " + Text(store));
    return Answer(Text(store));
}
