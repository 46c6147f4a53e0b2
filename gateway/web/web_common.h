#pragma once
// What the web store's components and extensions share: Base64 text, the check that keeps a
// shopper's file inside its folder, and their log texts beside the library.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "web/extension.h"

class JwLog;

namespace jltweb {

// The web store components' settings and log group.
inline constexpr const char* kComponentKey =
    "SOFTWARE\\Vostrane\\JLT\\JLTComponent\\CurrentVersion";

// Standard Base64 with "=" padding; nothing for a character outside the alphabet.
std::optional<std::string> DecodeBase64(std::string_view text);
// Standard alphabet, "=" padding, no line breaks.
std::string EncodeBase64(std::string_view bytes);
// True when the shopper id can name a file in the wake-up folder and nothing outside it.
bool SafeFileName(std::string_view name);
// Loads the message module (a log's texts, "<name>.dll") from the folder of the library holding
// the address, once per process, unless a module of that name is loaded already.
void LoadMessagesBeside(const char* module, const void* address);
// An extension's answer to the version query: version 1 and its description.
int ExtensionVersion(WebExtensionVersion* version, const char* description);
// The log a component or extension makes for each call: event-log records under the name, texts
// from "<name>.dll" beside the library holding the address, the group read from the key (debug
// when it cannot be read).
std::unique_ptr<JwLog> MakeLog(const char* name, const char* groupKey, const void* address);

}  // namespace jltweb
