// The record loop of a settlement pass, the finishing of each record for its processor, the
// answer to a record and the end of the records with the upload hand-off.
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "config/entry_form.h"
#include "host/transfer_blocks.h"
#include "hostmsg/classify.h"
#include "hostmsg/prompts_options.h"
#include "hostmsg/reply_interpret.h"
#include "hostmsg/stored_answer_walk.h"
#include "program/batch_file.h"
#include "program/settle_batch.h"
#include "program/settle_records.h"
#include "record/amounts_dates.h"
#include "record/field_values.h"
#include "record/record_helpers.h"
#include "record/record_line.h"
#include "runtime/messages.h"
#include "runtime/numbered_files.h"
#include "runtime/str_runtime.h"

namespace zov {
namespace {

const Str& kFs = kFieldSeparatorText;
constexpr std::int32_t kMsgUploadFailed = 146, kMsgNoAnswer = 104, kMsgCommError = 113,
                       kMsgErrorWord = 5, kMsgSettledWord = 180, kMsgAutoNoAnswer = 181;
constexpr std::int32_t kClosingLimit = 2;  // closing records built before the pass fails

// The processor groups the record loop asks about at every record, as bits by letter.
enum : std::uint8_t { kTypeAfter = 1, kTypeBefore = 2, kNoBlank = 4, kToFile = 8 };
constexpr std::array<std::uint8_t, 256> kGroups = [] {
    std::array<std::uint8_t, 256> t{};
    const auto mark = [&t](std::string_view letters, std::uint8_t bit) {
        for (const char c : letters) t[static_cast<unsigned char>(c)] |= bit;
    };
    mark("hILnf", kTypeAfter);
    mark("MNrbBVFGkmv3", kTypeBefore);
    mark("9qAcID", kNoBlank);
    mark("9A", kToFile);
    return t;
}();
bool InGroup(char c, std::uint8_t group) {
    return (kGroups[static_cast<unsigned char>(c)] & group) != 0;
}

// The letters of a message text, up to a character 0 it may hold.
bool InText(char c, const Str& letters) {
    return c != 0 && std::string_view(letters.c_str()).find(c) != std::string_view::npos;
}
Str Blanks(std::int32_t n) { return n > 0 ? Str(static_cast<std::size_t>(n), ' ') : Str(); }

char Processor() { return static_cast<char>(G().BatchProcessorCode); }

void SetStatus(std::string_view text) {
    auto& g = G();
    g.ExtensionValue3.assign(text);
    g.ExtensionValue3Length = static_cast<std::int32_t>(text.size());
}

// Far below the stream's buffer, so that what the batch file writes to the same stream
// between two records never sets off a flush of the buffer's own.
constexpr std::size_t kFlushEvery = 2048;

bool CloseChecked(SettleModuleState& s, std::int32_t& fileNumber) {
    if (fileNumber == 0) return true;
    const Str name = NumberedFilePath(fileNumber);
    std::FILE* f = FileStream(fileNumber);
    const bool flushed = f != nullptr && std::fflush(f) == 0 && !std::ferror(f);
    const bool synced = flushed && FileSyncClose(fileNumber);
    if (fileNumber != 0) FileClose(fileNumber);
    fileNumber = 0;
    if (!synced && s.outputFailure.empty()) s.outputFailure = name;
    return synced;
}

void CloseWalk() {
    std::int32_t mode = kWalkClose, none = 0;
    Str text;
    StoredAnswerWalk(mode, text, none, none, text, none, none, text, none, text, text, text, text,
                     none, none);
}

// Opens the pass input file for the builder's walk (first: its first line); false when it
// cannot be opened.
bool OpenWalk(SettleModuleState& s, Str& first) {
    auto& g = G();
    const Str kept = g.StoredAnswerFile;
    g.StoredAnswerFile = s.outputBase + MsgText(kMsgSettleInput);
    std::int32_t mode = kWalkOpen, none = 0;
    Str text;
    StoredAnswerWalk(mode, first, none, none, text, none, none, text, none, text, text, text, text,
                     none, none);
    g.StoredAnswerFile = kept;
    return mode != kWalkFailed;
}

bool OpenWalk(SettleModuleState& s) {
    Str first;
    return OpenWalk(s, first);
}

// Gives the pass up after a failed exchange or output (the answer step's sections 12 and 13).
void GiveUp(SettleModuleState& s, std::int32_t responseKind) {
    EntryFormTablesSettle();
    auto& g = G();
    s.hostResult = 0;
    s.passOk = 0;
    s.responseClass = 0;
    SetTxnDateTime();
    g.ExtensionValue4 = "S";
    g.ExtensionValue5.clear();
    g.SettlementPhase = 0;
    CloseWalk();
    std::int32_t upload = s.uploadFile, rewrite = s.rewriteFile;
    if (upload != 0) FileClose(upload);
    if (rewrite != 0) FileClose(rewrite);
    s.uploadFile = s.rewriteFile = 0;
    if (g.ProgramChain.empty() &&
        (responseKind == -1 || (g.OptionsField2Mode >= 0 && g.MenuSettleFlag == 0))) {
        s.queued = kRecordsEarlyFinish;
        return;
    }
    s.passResultText = StrLeft(g.ExtensionValue3, g.ExtensionValue3Length);
    s.queued = kRecordsPassEnd;
}

// A file write that failed: the pass fails with the file's name, nothing is handed on.
void OutputFailed(SettleModuleState& s) {
    // The result is read in the pass processor's terms, as a host's answer to it would be, not
    // in those of the card the walk read last.
    G().CurrentProcessorCode = G().BatchProcessorCode;
    s.settleMsgNo = kMsgUploadFailed;
    SetStatus(MsgText(kMsgUploadFailed) + ": " + s.outputFailure);
    GiveUp(s, 0);
    s.passResultText = StrLeft(G().ExtensionValue3, G().ExtensionValue3Length);
    s.queued = kRecordsPassEnd;
}

// The settlement output of an "SX" pass: a listed processor appends to the file the request
// names; any other writes a work file that starts as a copy of that file's lines and takes its
// place at the close. Opened again at each attempt, so a pass sent again starts from the copy.
bool OpenSxOutput(SettleModuleState& s) {
    Str name = s.settleOutputName;
    if (s.listed != 0) return OpenSettleFile(s, name, s.uploadFile, kOpenAppend);
    Str temp = s.outputBase + MsgText(kMsgSettleTemp);
    if (!OpenSettleFile(s, temp, s.uploadFile, kOpenWrite)) return false;
    if (FileExists(s.settleOutputName) == 0) return true;
    std::int32_t mode = kOpenRead, in = 0, status = 0;
    FileOpen(name, mode, in, status);
    if (status != 0 || in == 0) return true;  // nothing to copy
    bool written = true;
    while (written && FileEof(in) == 0) {
        Str line;
        std::int32_t whole = 1;
        FileReadItem(in, line, whole);
        written = WriteSettleBytes(s, s.uploadFile, line + "\r\n");
    }
    FileClose(in);
    return written;
}

// The start of the pass's transmission (again from here when a pass is sent again).
bool TransmissionStart(SettleModuleState& s) {
    auto& g = G();
    const char processor = Processor();
    s.slotText2 = StrStore5x12(2, s.passSlot);
    s.slotText4 = StrStore5x12(4, s.passSlot);
    g.SettlementHeaderText = s.slotText4 + kFs;
    s.extendedFormat = StrLeft(StrStore3x2A(s.passSlot, 1, 0), 1) == "X" ? -1 : 0;
    s.savedRecord = g.SettlementHeaderText;
    s.recordLength = 200 - StrLen(g.SettlementHeaderText);
    s.builderResult = 1;
    g.WorkString.clear();
    s.continuation.clear();
    s.sequenceFilter = 0;
    s.passOk = -1;
    s.pending = -1;
    s.closingBuilt = 0;
    s.blockNumber = 0;
    s.headerNumber = 0;
    SetStatus("");
    s.recordCounter = InText(processor, MsgText(353)) ? -1 : 0;
    s.settleBlock = s.netDisplay;
    s.uploadFile = s.rewriteFile = 0;
    if (s.kindSX && !OpenSxOutput(s)) return false;
    const std::int32_t sxOutput = s.uploadFile;
    if (!BuildBatchHeader(s)) return false;
    if (sxOutput != 0 && s.uploadFile != sxOutput) {
        // The processor's header opened an upload file of its own: the copy is complete.
        std::int32_t kept = s.uploadFile;
        s.uploadFile = sxOutput;
        const bool closed = CloseChecked(s, s.uploadFile);
        s.uploadFile = kept;
        if (!closed) return false;
    }
    if (s.kindSX && s.listed != 0) {
        s.keptRecord = s.settleBlock;
        s.settleBlock.clear();
        s.recordCounter = 0;
    }
    s.batchCounter = LetterIn(processor, "9A") ? 1 : 0;
    s.endOfBatch = 0;
    Str first;
    if (!OpenWalk(s, first)) return false;
    if (s.kindSX) {
        // An "SX" run writes every transaction again, with its answer, to the carry-over file
        // that the close puts in place of the settled file; it starts with the batch date.
        Str name = s.outputBase + MsgText(kMsgSettleCarryOver);
        if (!OpenSettleFile(s, name, s.rewriteFile, kOpenWrite)) return false;
        if (!WriteSettleBytes(s, s.rewriteFile, "\"" + first + "\"\r\n")) return false;
    }
    return true;
}

void RecordLoop(SettleModuleState& s, bool fromBuilder);

void PlaceTypeAndBlank(SettleModuleState& s) {
    const char p = Processor();
    if (InGroup(p, kTypeAfter)) {
        if (s.recordType != "11") s.settleBlock += s.recordType;
    } else if (InGroup(p, kTypeBefore)) {
        s.settleBlock.insert(0, s.recordType);
    }
    if (!InGroup(p, kNoBlank)) s.settleBlock.insert(0, 1, ' ');
}

void EndOfRecords(SettleModuleState& s);

// The record loop; fromBuilder enters at the builder call without the loop test.
void RecordLoop(SettleModuleState& s, bool fromBuilder) {
    auto& g = G();
    for (;;) {
        if (!fromBuilder && ((s.endOfBatch != 0 && s.pending == 0) || s.passOk == 0 ||
                             g.ExtensionValue3Length != 0))
            return EndOfRecords(s);
        fromBuilder = false;
        BuildSettlementRecords(s);
        // A walk that parsed a record took its own form; one that did not leaves the tables held.
        EntryFormTablesSettle();
        if (!s.outputFailure.empty()) return OutputFailed(s);  // a detail the builder wrote
        if (s.builderResult == kNoMoreRecords) return EndOfRecords(s);
        if (s.builderResult == kAuthorizationQueued) {
            s.queued = kRecordsQueued;
            return;
        }
        if (s.kindSX && s.listed != 0) {
            s.settleBlock = s.keptRecord;
            g.SettlementPhase = -1;
        }
        s.recordEmpty = s.settleBlock.empty() ? -1 : 0;
        g.MessageKind = 0;
        const char p = Processor();
        // Rows that never clear the pending-output flag would send their closing record for
        // ever to a host that takes it without a word: it is built at most twice.
        if (s.recordEmpty != 0 && s.endOfBatch != 0 && ++s.closingBuilt > kClosingLimit) {
            SetStatus(MsgText(kMsgNoAnswer));
            return GiveUp(s, 0);
        }
        if (!FinishSettlementRecord(s)) return EndOfRecords(s);
        // A processor without a closing record has nothing more to send once the batch ended;
        // its pending-output flag would otherwise hold the loop for ever.
        if (s.recordEmpty != 0 && s.endOfBatch != 0 && s.settleBlock.empty())
            return EndOfRecords(s);
        if (s.pending == 0) g.SettlementPhase = 2;
        PlaceTypeAndBlank(s);
        SetStatus("");
        g.AnswerText.clear();
        // A "9" or "A" record goes to the file and its answer is taken without a reader of the
        // form tables before the walk's next record, which takes its own form back: the restored
        // form's tables are held until then, or put in at every other way out of the loop.
        const bool toFile = InGroup(p, kToFile);
        SaveRestoreTxnFields(1, s.kind, s.passSlot, &s.restoreForm, toFile);
        // The upload files of "9", "A" and "D" are opened for writing at every pass; that of
        // "q" and its saved copy are appended to, so each of their records is flushed whole.
        if (toFile) {
            if (!WriteSettleBytes(s, s.uploadFile, s.settleBlock, false)) return OutputFailed(s);
            ++s.batchCounter;
        } else if (p == 'D') {
            if (!WriteSettleBytes(s, s.uploadFile, s.settleBlock + "\r\n", false))
                return OutputFailed(s);
        } else if (p == 'q') {
            const Str record = StrLeft(s.settleBlock + Blanks(132), 132);
            if (!WriteSettleBytes(s, s.uploadFile, record)) return OutputFailed(s);
            ++s.batchCounter;
            if (!WriteSettleBytes(s, s.rewriteFile, record)) return OutputFailed(s);
        } else {
            g.CurrentProcessorCode = g.BatchProcessorCode;
            // The host message step reads the record type code as the message's code.
            g.HostTxnCode = s.recordType;
            g.SendText = s.settleBlock;
            g.OutgoingLength = StrLen(s.settleBlock);
            g.ProgramChain.insert(0, "C SC");
            s.queued = kRecordsQueued;
            return;
        }
        if (!AnswerToRecord(s, true)) return;
    }
}

// The pass is sent again from its settlement proper, with the values of the new attempt.
void Restart(SettleModuleState& s) {
    EntryFormTablesSettle();
    CloseWalk();
    std::int32_t upload = s.uploadFile, rewrite = s.rewriteFile;
    if (upload != 0) FileClose(upload);
    if (rewrite != 0) FileClose(rewrite);
    s.uploadFile = s.rewriteFile = 0;
    if (!SettlementProperValues(s)) {
        s.queued = kRecordsPassEnd;
        return;
    }
    if (!TransmissionStart(s)) {
        if (!s.outputFailure.empty()) return OutputFailed(s);
        SetStatus(MsgText(kMsgUploadFailed));
        return GiveUp(s, 0);
    }
    RecordLoop(s, false);
}

}  // namespace

// The answer to a record (entry "C", and at once after a record written to the upload file).
// False when the pass was given up or sent again (s.queued says what follows); true when the
// record loop goes on.
namespace {
// StrFind(answer, MsgText(kMsgErrorWord)), read in place: every record's answer is searched.
std::int32_t ErrorWordAt(const Str& answer) {
    std::string_view word;
    if (!MsgTextView(kMsgErrorWord, word)) return StrFind(answer, MsgText(kMsgErrorWord));
    const std::size_t at = std::string_view(answer).find(word);
    return at == std::string_view::npos ? 0 : static_cast<std::int32_t>(at + 1);
}
}  // namespace

bool AnswerToRecord(SettleModuleState& s, bool fieldsRestored) {
    auto& g = G();
    const char p = Processor();
    // The restore gives what it gave just before when its form memo holds the form in force
    // (the same form again, the same kept fields over it); a copy form or a build without the
    // memo is set up anew.
    if (!(fieldsRestored && s.restoreForm.held && s.restoreForm.inPlace))
        SaveRestoreTxnFields(1, s.kind, s.passSlot, &s.restoreForm);
    std::int32_t kind = -1;
    CheckSpecialReply(kind);
    const Str answer = StrLeft(g.ExtensionValue3, g.ExtensionValue3Length);
    const std::int32_t errorAt = ErrorWordAt(answer);
    if (kind == 0 && !(errorAt >= 1 && errorAt <= 9) && s.passOk != 0) {
        if (g.SettlementPhase != 2) g.SettlementPhase = 1;
        bool piece = true;
        if (p == 'T' && s.pending == 0 && g.ExtensionValue3Length == 0) {
            if (s.retryCounter < 3) {
                ++s.retryCounter;
                Restart(s);
                return false;
            }
            SetStatus(MsgText(kMsgNoAnswer));
            piece = false;
        }
        if (piece) {
            Str text = answer;
            bool changed = false;
            const bool dOption = g.TrainingMode != 0;
            if (p == 'Y' && s.pending != 0 &&
                (dOption ||
                 (s.extendedFormat != 0 && StrMid(text, 52, 1) != "E" &&
                  StrMid(text, 17, 3) == "007") ||
                 (s.extendedFormat == 0 && StrMid(text, 4, 2) == "00"))) {
                if (s.recordCounter == -1) {
                    text += Str(46, '9');
                    s.recordPrefix = StrMid(text, s.extendedFormat != 0 ? 42 : 6, 5);
                    s.recordCounter = 0;
                }
                text.clear();
                changed = true;
            } else if (p == 'r' && s.endOfBatch != 0 && StrLeft(text, 1) == "1") {
                s.sequenceFilter = StrValInt(StrMid(text, 4, 3));
                s.replyCode = StrMid(text, 9, 1) + "N";
                s.recordCounter = StrValInt(s.batchNumber);
                SetStatus("");
                s.settleBlock.clear();
                s.continuation.clear();
                s.pending = -1;
                s.endOfBatch = 0;
                OpenWalk(s);
                return true;
            } else if (g.SettlementPhase != 2 &&
                       ((p == '4' && StrMid(text, 3, 2) == "OK") || p == 'k' ||
                        (p == 'u' && StrLeft(text, 5) == "A 901") || (p == 'E' && text == "OK") ||
                        (p == 'P' && text == "A") || (p == 'Q' && StrLeft(text, 1) == "0"))) {
                text.clear();
                changed = true;
            }
            if (changed) SetStatus(text);
        }
        if (LetterIn(p, "pD") || (p == 'q' && !s.continuation.empty())) {
            const std::size_t cut = s.continuation.find('\xff');
            s.settleBlock = s.continuation.substr(0, cut);
            s.continuation = cut == Str::npos ? Str() : s.continuation.substr(cut + 1);
        } else {
            s.settleBlock.clear();
        }
        return true;
    }
    if (s.passOk == 0 && g.ExtensionValue3Length == 0) SetStatus(MsgText(kMsgCommError));
    s.passOk = 0;
    if (s.retryCounter != 0 && kind != -1) {
        s.retryCounter = 0;
        Restart(s);
        return false;
    }
    GiveUp(s, kind);
    return false;
}

namespace {

void ResultTail(SettleModuleState& s) {
    auto& g = G();
    if (Processor() != 'D' && s.hostResult != 0) {
        g.ExtensionValue3 = StrLeft(g.ExtensionValue3, g.ExtensionValue3Length) + s.nextBatchNumber;
        g.ExtensionValue3Length += StrLen(s.nextBatchNumber);
    }
    s.passResultText = StrLeft(g.ExtensionValue3, g.ExtensionValue3Length);
    g.ProgramChain = "CESS" + g.ProgramChain;
    s.queued = kRecordsQueued;
}

void EndOfRecords(SettleModuleState& s) {
    EntryFormTablesSettle();
    auto& g = G();
    const char p = Processor();
    CloseWalk();
    // Both are closed whatever the first gives; the first that fails is the one named.
    const bool uploadClosed = CloseChecked(s, s.uploadFile);
    const bool rewriteClosed = CloseChecked(s, s.rewriteFile);
    if (!uploadClosed || !rewriteClosed) return OutputFailed(s);
    if (g.MenuSettleFlag != 0 && g.ExtensionValue3Length == 0) SetStatus(MsgText(kMsgAutoNoAnswer));
    s.hostResult = g.ExtensionValue3Length != 0 ? -1 : 0;
    if (s.hostResult != 0) {
        g.CurrentProcessorCode = g.BatchProcessorCode;
        g.WorkString = s.kind;
        s.responseClass = -2;
        Str message, data;
        InterpretHostResponse(message, s.responseClass, data);
        s.hostResult = s.responseClass;
        s.settleBlock = message;
    }
    if (s.kindSX) g.ReviewFlag = 0;
    if (LetterIn(p, "9AD")) {
        g.ProgramChain = "XsS1" + g.ProgramChain;
        s.passResultText.clear();
        s.queued = kRecordsQueued;
        return;
    }
    if (p == 'q') {
        SetStatus("OK " + MsgText(kMsgSettledWord));
        s.hostResult = -1;
    }
    ResultTail(s);
}

}  // namespace

bool WriteSettleBytes(SettleModuleState& s, std::int32_t fileNumber, const Str& bytes,
                      bool eachRecord) {
    std::FILE* f = FileStream(fileNumber);
    // A numbered file belongs to the engine's one thread: the stream is not locked per write.
    bool ok = f != nullptr && fwrite_unlocked(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (ok) {
        if (f != s.unflushedStream) {
            s.unflushedStream = f;
            s.unflushedBytes = 0;
        }
        s.unflushedBytes += bytes.size();
        if (eachRecord || s.unflushedBytes >= kFlushEvery) {
            s.unflushedBytes = 0;
            ok = std::fflush(f) == 0;
        } else {
            ok = std::ferror(f) == 0;
        }
    }
    if (ok) return true;
    if (s.outputFailure.empty()) s.outputFailure = NumberedFilePath(fileNumber);
    return false;
}

bool OpenSettleFile(SettleModuleState& s, Str& name, std::int32_t& fileNumber, std::int32_t mode) {
    std::int32_t status = 0, number = 0;
    const Str kept = name;
    FileOpen(name, mode, number, status);
    if (status != 0 || number == 0) {
        s.outputFailure = kept;
        return false;
    }
    fileNumber = number;
    return true;
}

void SettlementRecords(char entry) {
    SettleModuleState& s = SettleState();
    auto& g = G();
    s.queued = kRecordsPassEnd;
    switch (entry) {
        case 'F':
            s.builderResult = kContinueCall;
            RecordLoop(s, true);
            return;
        case 'C':
            if (AnswerToRecord(s)) RecordLoop(s, false);
            return;
        case '1':
            s.hostResult = g.TransferDoneFlag != 0 ? -1 : 0;
            ResultTail(s);
            return;
        default:
            s.retryCounter = 0;
            if (!TransmissionStart(s)) {
                if (!s.outputFailure.empty()) return OutputFailed(s);
                s.passOk = 0;
                s.hostResult = 0;
                s.settleMsgNo = kMsgUploadFailed;
                s.passResultText = MsgText(kMsgUploadFailed);
                return;
            }
            RecordLoop(s, false);
            return;
    }
}

}  // namespace zov
