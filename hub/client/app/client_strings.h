#pragma once
// The client program's own string table; numbers it lacks come from the hub line's shared table.
#include <string>

namespace orlen {

// String `id`: the client's, else the shared table's; empty when neither has it.
std::string ClientString(unsigned id);

inline constexpr unsigned kStrFrameTitle = 128;  // "Orlenta*Client"
inline constexpr unsigned kStrDocumentTemplate = 129;
inline constexpr unsigned kStrSetupCaption = 130;    // "Setup"
inline constexpr unsigned kStrTransactFolder = 131;  // "transact"
inline constexpr unsigned kStrSetupFile = 132;       // "setup.orl"
inline constexpr unsigned kStrBatchIndex = 133;      // "batches.bdi"
inline constexpr unsigned kStrLoadingCaption = 156;  // "Loading..."
inline constexpr unsigned kStrBatchNotInFolder = 610;
inline constexpr unsigned kStrAppTitle = 57344;  // "Orlenta"

}  // namespace orlen
