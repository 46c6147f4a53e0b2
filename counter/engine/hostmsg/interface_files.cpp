#include "hostmsg/interface_files.h"

#include <algorithm>
#include <filesystem>

#include "devices/pin_pad_link.h"
#include "hostmsg/classify.h"
#include "hostmsg/transaction_snapshots.h"
#include "record/card_tracks.h"
#include "record/file_date_fields.h"
#include "record/questions.h"
#include "record/record_helpers.h"
#include "record/record_line.h"
#include "runtime/keyboard.h"
#include "runtime/messages.h"
#include "runtime/numbered_files.h"
#include "runtime/str_runtime.h"
#include "win32/file_names.h"

namespace zov {

namespace {

constexpr char kEscape = 27;

bool Cancelled() { return G().CancelRequested.load(std::memory_order_relaxed) == 1; }

void Fail(EngineGlobals& g, std::int32_t& result, std::int32_t& status) {
    result = 0;
    g.ExtensionValue3.clear();
    g.ExtensionValue3Length = 0;
    status = -1;
}

// Writes the record as the request file's one line: under a work name, readable by owner and
// group only, then renamed in, so that the outside program never sees half a request.
bool WriteRequestFile(const Str& name) {
    const Str work = name + "~";
    Str open = work;
    std::int32_t mode = kOpenWrite, number = 0, status = 0;
    FileOpen(open, mode, number, status);
    if (status != 0) return false;
    std::int32_t extension = 0, scramble = 0;
    WriteRecord(number, extension, scramble);
    FileClose(number);
    std::error_code ec;
    std::filesystem::permissions(
        win32::map_file_name(work),
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
            std::filesystem::perms::group_read | std::filesystem::perms::group_write,
        ec);
    return FileReplace(work, name);
}

void SkipLine(std::int32_t number) {
    Str line;
    std::int32_t whole = 1;
    std::int32_t n = number;
    FileReadItem(n, line, whole);
}

Str ReadItem(std::int32_t number) {
    Str item;
    std::int32_t one = 0;
    std::int32_t n = number;
    FileReadItem(n, item, one);
    return item;
}

Str Account(const EngineGlobals& g) {
    const std::int32_t a = g.AccountFieldIndex;
    return a >= 0 && a < 27 ? g.FieldValueArray[static_cast<std::size_t>(a)] : Str();
}

}  // namespace

Str InterfaceRequestFileName() {
    const EngineGlobals& g = G();
    return g.StationRequestDirectory + "VANDR" + g.StationId + "." + MsgText(532);
}

void ExchangeThroughInterfaceFiles(std::int32_t& result, std::int32_t& status) {
    EngineGlobals& g = G();
    ShowPromptMessage(kMsgInterfaceWaiting, 0);

    const Str station = StrRight(g.InterfaceStationText, 12);
    const Str tag = StrMid(station, 5, 4);
    Str& field0 = g.FieldValueArray[0];
    const Str base = FileDirectoryBase();
    if (!station.empty() && StrUpper(StrLeft(station, 4)) == StrLeft(base, 4) &&
        StrUpper(tag) != StrMid(base, 5, 4) && field0.find('~') == Str::npos)
        field0 += "~" + tag + "~";

    const Str requestFile = InterfaceRequestFileName(), answerFile = g.AnswerFileName;
    DeleteFileRetry(answerFile);
    if (g.AccountFPrefix != 0 && g.AccountFieldIndex >= 0 && g.AccountFieldIndex < 27)
        g.FieldValueArray[static_cast<std::size_t>(g.AccountFieldIndex)].insert(0, "F");
    const Str requestCode = g.WorkString, requestAccount = Account(g);
    if (!WriteRequestFile(requestFile)) {
        Fail(g, result, status);
        return;
    }

    Str timer;
    RtTicksSince(timer);
    std::int32_t number = 0;
    for (;;) {
        Str key;
        KbdWaitKey(std::max(kInterfaceMinPollTicks, g.InterfaceWaitTicks), key, -1);
        const bool requestThere = FileExists(requestFile) != 0;
        const std::int32_t allowance = g.SettlementPhase != 0 ? kInterfaceSettleAllowance : 0;
        const bool timedOut = RtTicksSince(timer) > allowance + kInterfaceTimeoutTicks;
        if (!requestThere && !timedOut) {
            ShowMessageNum(kMsgInterfaceTaken, 0, 0);
        } else {
            if (key != Str(1, kEscape) && g.EntryScreenFlag != 0) KbdInkey(key, 0);
            if (RtTicksSince(timer) > allowance + kInterfaceAskTicks || key == Str(1, kEscape)) {
                const std::int32_t answer = AskClerk(kMsgInterfaceAbandon);
                // No one to answer: a timed-out wait, or the caller's cancel, gives up.
                const bool giveUp =
                    answer == kClerkYes || (answer == 0 && (timedOut || Cancelled())) ||
                    (g.MenuRunFlag != 0 && timedOut && g.StationKindLetter == 'B');
                if (giveUp && (timedOut || requestThere)) {
                    FileKill(requestFile.c_str());
                    ErrTakeFlag();
                    Fail(g, result, status);
                    return;
                }
                if (answer != 0) {
                    timer.clear();
                    RtTicksSince(timer);
                }
            }
        }
        Str name = answerFile;
        std::int32_t mode = kOpenRead, openStatus = 0;
        FileOpen(name, mode, number, openStatus);
        if (openStatus == 0) break;
        ErrTakeFlag();
    }

    if (FileLof(number) == 0) {
        FileClose(number);
        ShowMessageNum(kMsgInterfaceEmpty, -1, 1);
        Fail(g, result, status);
        return;
    }

    std::int32_t hostFlag = g.CardHasHost, keep = 0;
    SaveRestoreContext(keep, result, hostFlag);
    Str reply;
    bool wholeRecord = false;
    if (g.ExchangeKind == 0 || g.ExchangeKind == 2) {
        std::int32_t mode = kReadContinuation;
        ReadRecord(number, mode);
        if (StrLen(g.WorkString) == 2 && !g.ExtensionValue2.empty()) {
            // A whole transaction record answers only the request it names.
            wholeRecord = g.WorkString == requestCode && Account(g) == requestAccount;
            if (!wholeRecord) {
                std::int32_t restore = 1;
                SaveRestoreContext(restore, result, hostFlag);
                g.CardHasHost = hostFlag;
                FileClose(number);
                DeleteFileRetry(answerFile);
                Fail(g, result, status);
                return;
            }
        } else {
            if (StrLen(g.WorkString) == 2) {
                reply = g.ExtensionValue1;
                g.ExchangeKind = 1;
            } else {
                reply = g.WorkString;
                g.ExchangeKind = -1;
            }
            std::int32_t restore = 1;
            SaveRestoreContext(restore, result, hostFlag);
            g.CardHasHost = hostFlag;
            g.ExtensionValue3 = reply;
        }
    } else {
        if (g.ExchangeKind == 1) SkipLine(number);
        reply = ReadItem(number);
        if (g.ExchangeKind == -1 && reply == g.WorkString) {
            SkipLine(number);
            reply = ReadItem(number);
            g.ExchangeKind = 1;
        }
        g.ExtensionValue3 = reply;
    }
    if (!wholeRecord) g.ExtensionValue3Length = StrLen(g.ExtensionValue3);
    FileClose(number);
    DeleteFileRetry(answerFile);
    ForgetDebitCardData(g);

    const bool dated = !g.ExtensionValue1.empty();
    if (!dated && !(g.FormKind == 5 && g.AuxDeviceMode == 1)) SetTxnDateTime();
    Str& flags = g.ExtensionValue4;
    if (flags.empty() || (flags[0] != 'X' && flags[0] != 'N')) {
        if (flags.empty())
            flags = "A";
        else
            flags[0] = 'A';
    }
    if (g.ExchangeKind != 0) {
        if (StrLeft(g.ExtensionValue3, 1) == "N") {
            result = 0;
            flags[0] = 'N';
        } else {
            result = -1;
        }
        if (!g.ExtensionValue3.empty()) g.ExtensionValue3.erase(0, 1);
        g.ExtensionValue3Length = StrLen(g.ExtensionValue3);
    } else if (StrLeft(g.ExtensionValue3, g.ExtensionValue3Length) == "OK" ||
               g.ExtensionValue3 == "OK") {
        result = -1;
    } else {
        ClassifyHostResponse(result);
        if (result == 0) flags = "N";
    }
    status = 0;
}

}  // namespace zov
