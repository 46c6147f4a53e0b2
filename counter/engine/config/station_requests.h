#pragma once
// The request files that other stations leave for a multi-user master station in
// StationRequestDirectory. Characters 6 to 8 of a request file's name are the station number.
#include <cstdint>

#include "runtime/engine_globals.h"

namespace zov {

inline constexpr std::int32_t kMsgBadStationRequest = 148;

// The largest request file taken as a request (a request file holds a few record lines).
inline constexpr std::int64_t kMaxRequestFileBytes = 1 << 20;

// True when path names a regular file of at most kMaxRequestFileBytes; a symbolic link is never
// one. Only such files of a request directory are taken as requests.
bool PlainRequestFile(const Str& path);

// name receives the full path of the next request file to answer, or "" when none is waiting.
// The scan remembers one valid file ahead (StationRequestLookAhead); moreFlag becomes -1 when
// none is ahead and ExchangeKind is not 9, else 0. A file whose station number is not three
// digits (a name "N.." may stand when NetStationNames is set), is above StationCount, cannot be
// opened, holds fewer than 4 bytes or is no PlainRequestFile is deleted; the station-number cases
// show message 148 and the station text on the status line. ExchangeKind 9 makes no checks and sets
// AnswerFileName to name. An accepted file stays in the directory.
void StationRequestScan(Str& name, std::int32_t& moreFlag);

// name receives the next request file of directory: the listing named by name goes on while name
// holds the request extension, else a new listing of the request-file pattern starts; with
// ExchangeKind 9 name is emptied.
void RequestFileNext(const Str& directory, Str& name);

}  // namespace zov
