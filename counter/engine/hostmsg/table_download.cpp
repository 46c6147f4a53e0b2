// A table of processor "X" fetched block by block into the work file, then put in place as the
// data directory's "G.000", the table before it kept as "G.SAV".
#include "hostmsg/host_message_state.h"
#include "record/amounts_dates.h"
#include "record/field_values.h"
#include "record/file_names.h"
#include "record/questions.h"
#include "record/record_helpers.h"
#include "record/record_line.h"
#include "runtime/file_copy.h"
#include "runtime/messages.h"
#include "runtime/numbered_files.h"
#include "runtime/str_runtime.h"

namespace zov {

namespace {
constexpr char kFs = kFieldSeparator;
}

HostSection TableDownloadAnswer(EngineGlobals& g, HostMessageModuleState& s) {
    g.WorkString = "GA";
    Str rest = CurrentReply(g);
    const std::int32_t length = StrLen(rest);
    Str fields[3];
    for (int pass = 0; pass < 3; ++pass) {
        const std::size_t at = rest.find(kFs);
        if (at == Str::npos) continue;
        fields[pass] = rest.substr(0, at);
        const std::int32_t keep = length - static_cast<std::int32_t>(at) - 1;
        rest = StrLeft(rest.substr(at + 1), keep < 0 ? 0 : keep);
        if (pass == 0) {
            if (StrLen(fields[0]) < 5) {
                SetTxnDateTime();
            } else {
                Str date = fields[0];
                if (StrLen(date) == 5) date = "0" + date;
                g.ExtensionValue1 = DateFromMMDDYY(date);
            }
        } else if (pass == 1) {
            const Str& t = fields[1];
            g.ExtensionValue2 = StrLeft(t, 2) + ":" + StrMid(t, 3, 2) + ":" + StrRight(t, 2);
        }
    }
    const Str block = rest;
    if (block != "*END") {
        for (auto& v : g.FieldValueArray) v.clear();
        g.WorkString = "DOWNLOAD";
        const Str counter = StrZeroPadInt(s.downloadBlock, 3);
        g.ExtensionValue6 = counter;
        g.FieldValueArray[0] = counter;
        g.FieldValueArray[1] = StrMid(block, 2, 1 << 20);
        const std::size_t fs = block.find(kFs);
        g.FieldValueArray[2] =
            fs == Str::npos ? Str() : StrMid(block, 3, static_cast<std::int32_t>(fs) - 2);
        g.FieldValueArray[3] = " ";
        g.FieldValueArray[4] = fs == Str::npos ? block : block.substr(fs + 1);
        SetReply(g, MsgText(597) + " " + fields[2]);
        g.ExtensionValue6 = "000" + g.ExtensionValue6;
        g.ExtensionValue4 = "A";
        Str work = MsgText(537);
        std::int32_t extension = -1;
        FileAppendRecord(work, extension);
        ShowMessage(MsgText(122) + " " + g.ExtensionValue6 + " " + fields[2], 0, 0);
        g.WorkString = "GD";
        ++s.downloadBlock;
        s.a.MessageText = " " + g.HostTxnCode + Str(1, kFs) + StrZeroPadInt(s.downloadBlock, 3);
        return HostSection::Finish;
    }
    // One durable rename each: the old table first, then the whole new one.
    Str table = g.DataFileBase + "G.000", saved = g.DataFileBase + "G.SAV";
    Str work = MsgText(537);
    Str check = table;
    std::int32_t missing = 0;
    FileCheckExists(check, missing);
    if (missing == 0) CopyTextFile(table, saved);
    Str savedCheck = saved;
    std::int32_t savedMissing = 0;
    FileCheckExists(savedCheck, savedMissing);
    bool ok = missing != 0 || savedMissing == 0;
    Str tablePath = table, workPath = work;
    ExpandMessageText(tablePath, 0, kDirData);
    ExpandMessageText(workPath, 0, kDirData);
    if (ok) ok = FileReplace(workPath, tablePath);
    g.BatchSendFlag1 = s.savedFlag1;
    if (!ok) {
        SetReply(g, MsgText(131));
        s.result = 0;
        s.outcome = -1;
        return HostSection::Exit;
    }
    SetReply(g, " " + MsgText(132));
    s.result = -1;
    s.outcome = -1;
    return HostSection::Exit;
}

}  // namespace zov
