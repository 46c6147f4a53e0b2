// The resource module file ("vandrell.dll", a text file a person edits): the input is the file.
// Every string is then formatted as the station formats its texts (with a text and a number,
// and with none), every message-table text as the system's formatter gives it, and every raw
// data block looked up.
#include <cstddef>
#include <cstdint>
#include <string>

#include "harness.h"
#include "win32/resource_module.h"
#include "win32/text_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    const auto module = win32::ResourceModule::parse(zov::fuzz::Text(data, size), &error);
    if (!module) return 0;
    for (const auto& [id, text] : module->strings()) {
        (void)win32::format_text(text, {"4111", 2147483647, -2147483647LL - 1, "x"});
        (void)win32::format_text(text, {});
        if (const auto m = module->message(id)) (void)win32::format_message_text(*m);
        (void)module->data(id);
    }
    for (unsigned id : {0u, 1u, 9000u, 9001u, 30000u, 30500u})
        if (const auto m = module->message(id)) (void)win32::format_message_text(*m);
    return 0;
}
