#pragma once
// Web extensions on the loopback host: a library found by path serves every request to the URL
// path it is mounted at, through the block of web/extension.h.
#include <cstddef>
#include <string>

#include "web/cgi_host.h"
#include "web/extension.h"

namespace web {

// How much of a posted body the block holds at once; ReadClient hands out the rest.
inline constexpr std::size_t kExtensionReadAhead = 16384;

// One request through an extension's entry. The response is what the extension wrote; a request
// it left unanswered, or answered with a header block that cannot be read, is 500 with no body.
CgiResponse CallExtension(WebHttpExtensionProc proc, const CgiRequest& request,
                          std::size_t readAhead = kExtensionReadAhead);

// Loads the library (kept loaded), asks for its version and serves it at the path ("/x": more
// of the URL becomes its path_info). False with the reason in error when the library cannot be
// loaded, lacks an entry or refuses; description gets its version's description.
bool MountExtension(CgiHost& host, const std::string& path, const std::string& library,
                    std::string* error = nullptr, std::string* description = nullptr);

}  // namespace web
