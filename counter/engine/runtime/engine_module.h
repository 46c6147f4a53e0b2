#pragma once
// Its own header so that the engine's lowest code can name the module without the request entry.

namespace zov {

// Module name of the engine's string resources.
inline constexpr const char* kEngineModule = "zovdll32";

}  // namespace zov
