#pragma once
// A group's "GroupStores" text: decimal store indices each ended by ":", in order, each once.
// The server reads it to grant stores; the administrator reads and writes it.
#include <string>
#include <string_view>
#include <vector>

namespace fwd {

// Pieces between ":" (a last one without a colon counts too); each non-empty piece is a number
// (0 when it is none), kept the first time it comes.
std::vector<long> ParseGroupStores(std::string_view text);
// "%ld:" per store, in order.
std::string FormatGroupStores(const std::vector<long>& stores);

}  // namespace fwd
