#include "config/station_requests.h"

#include <sys/stat.h>

#include "record/amounts_dates.h"
#include "record/file_date_fields.h"
#include "record/request_file_layout.h"
#include "record/status.h"
#include "runtime/messages.h"
#include "runtime/numbered_files.h"
#include "runtime/str_runtime.h"
#include "win32/file_names.h"

namespace zov {
namespace {

constexpr std::int32_t kNoExchange = 9;  // the exchange kind without request files
constexpr std::int32_t kShortestRequest = 4;

// Whether the request file at path, of station text t, may be a valid request.
bool Acceptable(const Str& path, const Str& t) {
    auto& g = G();
    const std::int32_t n = StrValInt(t);
    const bool netName = g.NetStationNames != 0 && StrLeft(t, 1) == "N";
    const bool plain = PlainRequestFile(path);
    const bool station = !(plain && PaymentControlRequestFile(path));
    if ((t != StrZeroPadInt(n, 3) && !netName) || (station && n > g.StationCount) || n < 0) {
        ShowStatus(MsgText(kMsgBadStationRequest) + t);
        return false;
    }
    if (!plain) return false;
    Str name = path;
    std::int32_t mode = kOpenRead, number = 0, status = 0;
    FileOpen(name, mode, number, status);
    if (status != 0) return false;
    const bool longEnough = FileLof(number) >= kShortestRequest;
    FileClose(number);
    return longEnough;
}

}  // namespace

bool PlainRequestFile(const Str& path) {
    struct stat st;
    const std::string mapped = win32::map_file_name(path);
    return !mapped.empty() && ::lstat(mapped.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           st.st_size <= kMaxRequestFileBytes;
}

void StationRequestScan(Str& name, std::int32_t& moreFlag) {
    auto& g = G();
    Str& ahead = g.StationRequestLookAhead;
    name = ahead;
    for (;;) {
        RequestFileNext(g.StationRequestDirectory, ahead);
        if (ahead.empty()) break;
        const Str t = StrMid(ahead, 6, 3);
        if (g.ExchangeKind != kNoExchange) {
            ahead = g.StationRequestDirectory + ahead;
            if (!Acceptable(ahead, t)) {
                DeleteFileRetry(ahead);
                continue;
            }
        }
        if (!name.empty()) break;
        name = ahead;
        if (g.ExchangeKind == kNoExchange) break;
    }
    if (ahead == name) ahead.clear();
    moreFlag = ahead.empty() && g.ExchangeKind != kNoExchange ? -1 : 0;
    if (g.ExchangeKind == kNoExchange) g.AnswerFileName = name;
}

void RequestFileNext(const Str& directory, Str& name) {
    auto& g = G();
    if (g.ExchangeKind == 9) {
        name.clear();
        return;
    }
    Str tail = "." + MsgText(g.ExchangeKind == 4 ? 512 : 532);
    if (!name.empty() && StrFind(name, tail) > 0) {
        FileDir(name, Str());
        if (!name.empty()) return;
    }
    Str pattern = (g.ExchangeKind == 4 ? "VA" + MsgText(532) : Str("VANDR")) + "*" + tail;
    if (g.RequestListingCount % 2 == 1) pattern = StrLower(pattern);
    ++g.RequestListingCount;
    FileDir(name, directory + pattern);
}

}  // namespace zov
