#include "dispatch/request_pickup.h"

#include "config/station_requests.h"
#include "record/answer_files.h"
#include "record/file_date_fields.h"
#include "record/record_line.h"
#include "runtime/messages.h"
#include "runtime/numbered_files.h"
#include "runtime/str_runtime.h"
#include "setfile/set_file_load.h"

namespace zov {

bool RunsAtOnce(const Str& code, std::int32_t moreLines) {
    return code.size() >= 2 && Str(kRunAtOnceFirst).find(code[0]) != Str::npos &&
           Str(kRunAtOnceSecond).find(code[1]) != Str::npos && moreLines == 0;
}

PickupNext RequestFilePickup() {
    EngineGlobals& g = G();
    g.AnswerFileName = ConfiguredAnswerFileName();
    // An answer left from an earlier request must not be taken for this one.
    if (g.WorkString != "M0" && g.KeyboardField0Mode != 3 && g.ExchangeKind != 9 &&
        g.SwitchGPos != 0)
        DeleteFileRetry(g.AnswerFileName);
    // No leading fields are kept from a previous transaction in this build.
    if (g.SwitchGPos == 0) g.FieldValueArray.fill(Str());
    g.ExtensionValue4.clear();
    if (g.SwitchGPos == 0 && g.MenuRunFlag == 0) {
        if (g.ReloadOption != 0) {
            Str selector(1, kSelectAlternate);
            LoadSetFile(selector);
        }
        return PickupNext::SetUp;
    }
    if (g.MenuRunFlag != 0) g.WorkString.clear();
    if (!g.WorkString.empty()) return PickupNext::CodeCheck;
    if (g.MenuChoice >= 100) return PickupNext::MenuCode;

    Str name;
    RequestFileNext(g.RequestDirectory, name);
    if (name.empty()) return PickupNext::MenuCode;
    g.RequestPath = g.RequestDirectory + name;
    // A link or an oversized file is no request; removed, it cannot hold up the next poll.
    if (!PlainRequestFile(g.RequestPath)) {
        DeleteFileRetry(g.RequestPath);
        g.RequestPath.clear();
        return PickupNext::MenuCode;
    }
    std::int32_t number = 0, mode = kOpenRead, status = 0;
    Str path = g.RequestPath;
    FileOpen(path, mode, number, status);
    if (status == 0) {
        std::int32_t readMode = 0;
        ReadRecord(number, readMode);
        g.MoreLines = FileEof(number) == 0 ? -1 : 0;
        g.AnswerFileName = ResponseFileName(g.RequestPath);
        FileClose(number);
        if (RunsAtOnce(g.WorkString, g.MoreLines)) {
            DeleteFileRetry(g.RequestPath);
            g.RequestPath.clear();
            return PickupNext::CodeCheck;
        }
    } else {
        g.MoreLines = status;
    }
    g.WorkString = "xx";
    return PickupNext::HandOver;
}

Str ConfiguredAnswerFileName() {
    const EngineGlobals& g = G();
    return ResponseFileName(g.StationRequestDirectory + "VANDR" + g.StationId + "." +
                            MsgText(kMsgRequestExtension));
}

}  // namespace zov
