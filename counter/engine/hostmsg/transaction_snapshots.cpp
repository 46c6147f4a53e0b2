#include "hostmsg/transaction_snapshots.h"

#include <array>
#include <cstddef>
#include <memory>

#include "config/account_check.h"
#include "config/entry_form.h"
#include "config/set_file_options.h"
#include "record/record_line.h"
#include "record/status.h"
#include "runtime/keyboard.h"
#include "runtime/messages.h"
#include "runtime/numbered_files.h"
#include "runtime/str_runtime.h"

namespace zov {

struct TransactionSaveQueueState {
    struct Slot {
        Str key;        // "" while free
        Str record;     // the whole record, main and continuation line, in the answer-string form
        Str startTick;  // queue entries: the tick at queueing time
        Str message;    // queue entries: the answer that finishes the entry
        std::int32_t state = 0;  // 0 free, -1 snapshot, 1 to 9 queue states
        Str slotText;            // queue entries: host slot "~" key number "~" record flags
        Str fileText;            // request file "~" answer file "~" current answer file
    };
    std::array<Slot, 31> slots;
    std::int32_t QueueHead = 10;  // oldest entry
    std::int32_t QueueTail = 10;  // next slot to fill
    std::int32_t pending = 0;     // entries from QueueHead on; the ring is full at 21
};

namespace {

using State = TransactionSaveQueueState;
using Slot = TransactionSaveQueueState::Slot;

constexpr std::int32_t kSnapshotSlots = 10;
constexpr std::int32_t kFirstRingSlot = 10, kLastRingSlot = 30;
constexpr std::int32_t kRingSize = kLastRingSlot - kFirstRingSlot + 1;
constexpr std::int32_t kMsgNotFound = 5, kMsgNoAnswer = 104, kMsgCancelled = 106;

// Queue states.
constexpr std::int32_t kUnsent = 1, kSentOnce = 2, kResentOnce = 3, kResentTwice = 4,
                       kResendFromSent = 5, kResendFromResent = 6, kFailedUnanswered = 7,
                       kFailedOnAnswer = 8, kFinished = 9;
constexpr std::int32_t kSnapshotState = -1;

State& Module() {
    auto& g = G();
    if (!g.SaveQueueModule) g.SaveQueueModule = std::make_shared<State>();
    return *g.SaveQueueModule;
}

std::int32_t NextRingSlot(std::int32_t slot) {
    return slot == kLastRingSlot ? kFirstRingSlot : slot + 1;
}

bool Overdue(const Slot& slot) {
    Str mark = slot.startTick;
    return RtTicksSince(mark) > 2 * G().HostWaitTicks;
}

// The state a poll moves an entry to when it sends it (again).
std::int32_t SendState(std::int32_t state) {
    switch (state) {
        case kUnsent:
            return kSentOnce;
        case kSentOnce:
            return kResentOnce;
        case kResentOnce:
            return kResentTwice;
        case kResendFromSent:
            return kResentOnce;
        case kResendFromResent:
            return kResentTwice;
        default:
            return state;
    }
}

// Splits text at its first two "~": where no further "~" follows, the later targets stay as
// they are, and the rest of the text goes to the last target reached.
void SplitThree(const Str& text, Str& first, Str& second, Str& third) {
    const std::size_t a = text.find('~');
    if (a == Str::npos) {
        first = text;
        return;
    }
    first = text.substr(0, a);
    const std::size_t b = text.find('~', a + 1);
    if (b == Str::npos) {
        second = text.substr(a + 1);
        return;
    }
    second = text.substr(a + 1, b - a - 1);
    third = text.substr(b + 1);
}

void Save(Slot& slot, const Str& key, std::int32_t mode) {
    auto& g = G();
    const Str kept = g.WorkString;
    std::int32_t fileNumber = -1, extension = -1, scramble = 0;
    WriteRecord(fileNumber, extension, scramble);
    slot.record = g.WorkString;
    slot.key = key;
    g.WorkString = kept;
    if (mode >= kQueueSent) {
        slot.startTick.clear();
        RtTicksSince(slot.startTick);
        if (mode == kQueueWithReply) {
            slot.state = kFinished;
            slot.message = g.ExtensionValue3;
        } else {
            slot.state = mode == kQueueUnsent ? kUnsent : kSentOnce;
        }
        slot.slotText =
            StrFromInt(g.CardTypeSlot) + "~" + g.ExtensionValue6 + "~" + g.ExtensionValue4;
    } else {
        slot.state = kSnapshotState;
        slot.startTick.clear();
    }
    slot.fileText = g.RequestPath + "~" + g.AnswerFileName + "~" + g.CurrentAnswerFile;
}

// Brings the slot's transaction back as the current one. A queue entry also gets its merchant,
// entry form and card check again, which may have changed since it was queued.
void Restore(const Slot& slot, Str& key, bool queueEntry) {
    auto& g = G();
    key = slot.key;
    g.WorkString = slot.record;
    std::int32_t fileNumber = 0, readMode = kReadContinuation;
    ReadRecord(fileNumber, readMode);
    if (queueEntry) {
        Str selector = "X";
        SetFileLoad()(selector);
        std::int32_t formMode = kFormByCode;
        EntryFormRun(formMode);
        const std::int32_t index = g.AccountFieldIndex;
        if (index >= 0 && index < static_cast<std::int32_t>(g.FieldValueArray.size())) {
            Str account = g.FieldValueArray[static_cast<std::size_t>(index)];
            AccountNumberCheck(account);
        }
        Str hostSlot = StrFromInt(g.CardTypeSlot);
        SplitThree(slot.slotText, hostSlot, g.ExtensionValue6, g.ExtensionValue4);
        g.CardTypeSlot = StrValInt(hostSlot);
    }
    SplitThree(slot.fileText, g.RequestPath, g.AnswerFileName, g.CurrentAnswerFile);
}

// A finished entry goes back to the caller with its answer as the host reply.
void HandBack(Slot& slot, Str& key) {
    auto& g = G();
    Restore(slot, key, true);
    g.ExtensionValue3 = slot.message;
    g.ExtensionValue3Length = StrLen(slot.message);
    g.AnswerText.clear();
    slot = Slot{};
}

void Queue(State& st, Str& key, std::int32_t mode, std::int32_t& chosen) {
    // A full ring refuses the entry rather than write over the oldest one, which still waits.
    if (st.pending >= kRingSize) {
        ShowStatus("Queue full, refused:" + key);
        key = MsgText(kMsgNotFound);
        return;
    }
    chosen = st.QueueTail;
    st.QueueTail = NextRingSlot(st.QueueTail);
    ++st.pending;
    Save(st.slots[static_cast<std::size_t>(chosen)], key, mode);
}

void Scan(State& st, Str& key, std::int32_t& mode, std::int32_t& chosen, std::int32_t& cursor) {
    auto& g = G();
    const bool snapshots = mode <= kRestoreAndKeep;
    if (mode == kQueuePoll && st.pending == 0) {
        mode = kPollEmpty;
        return;
    }
    const bool cancelled =
        mode == kQueueAnswerSweep && MsgTextEquals(kMsgCancelled, g.ExtensionValue3);
    const std::int32_t count = snapshots ? kSnapshotSlots : st.pending;
    std::int32_t s = snapshots ? 0 : st.QueueHead;
    for (std::int32_t k = 0; k < count; ++k, s = snapshots ? s + 1 : NextRingSlot(s)) {
        cursor = s;
        Slot& slot = st.slots[static_cast<std::size_t>(s)];
        if (slot.state == 0) {
            if (chosen == -1) chosen = s;
            continue;
        }
        if (mode == kQueuePoll) {
            if (slot.state < kFailedUnanswered &&
                (slot.state == kUnsent || slot.state > kResentTwice || Overdue(slot))) {
                if (slot.state == kResentTwice) {
                    slot.state = kFailedUnanswered;
                    slot.message = MsgText(kMsgNoAnswer);
                } else {
                    slot.state = SendState(slot.state);
                    mode = kPollSend;
                    chosen = s;
                    Restore(slot, key, true);
                    return;
                }
            }
            if (s == st.QueueHead && slot.state >= kFailedUnanswered) {
                st.QueueHead = NextRingSlot(st.QueueHead);
                --st.pending;
                chosen = s;
                HandBack(slot, key);
                return;
            }
            continue;
        }
        if (mode == kQueueAnswerSweep && slot.state < kResendFromSent) {
            if (!cancelled && (slot.state == kSentOnce || slot.state == kResentOnce)) {
                slot.state += 3;
            } else {
                slot.state = kFailedOnAnswer;
                slot.message = MsgText(kMsgNoAnswer);
            }
            continue;
        }
        if (key != slot.key) continue;
        if (mode == kQueueAnswered) {
            if (slot.state >= kSentOnce && slot.state <= kResentTwice) {
                slot.state = kFinished;
                slot.message = g.ExtensionValue3;
                chosen = s;
                return;
            }
            continue;
        }
        chosen = s;
        if (mode == kSaveSnapshot) break;
        Restore(slot, key, !snapshots);
        if (mode == kRestoreAndFree) slot = Slot{};
        return;
    }
    if (mode == kQueuePoll || mode == kQueueAnswerSweep) return;
    // An answer whose request is not waiting cannot be paired.
    if (mode == kQueueAnswered && chosen == -1) {
        key = MsgText(kMsgNotFound);
        return;
    }
    if (mode == kSaveSnapshot && chosen != -1) {
        Save(st.slots[static_cast<std::size_t>(chosen)], key, mode);
        return;
    }
    if (snapshots) {
        key = MsgText(kMsgNotFound);
        chosen = -1;
    }
}

}  // namespace

void TransactionSaveQueue(Str& key, std::int32_t& mode) {
    auto& g = G();
    State& st = Module();
    std::int32_t chosen = -1, cursor = -1;
    if (mode == kSaveClear) {
        st = State{};
    } else if (mode >= kQueueSent) {
        Queue(st, key, mode, chosen);
    } else if (mode >= kSaveSnapshot) {
        Scan(st, key, mode, chosen, cursor);
    }
    if (StatusLineSilent()) return;
    ShowStatus("Save:" + key + g.BarText + g.AnswerFileName + StrFromInt(mode) +
               StrFromInt(chosen) + StrFromInt(cursor) + StrFromInt(st.QueueTail) +
               StrFromInt(st.QueueHead));
}

FieldContextState& FieldContext() {
    EngineGlobals& g = G();
    if (!g.FieldContextModule) g.FieldContextModule = std::make_shared<FieldContextState>();
    return *g.FieldContextModule;
}

void SaveRestoreContext(const std::int32_t& flag, std::int32_t& first, std::int32_t& second) {
    FieldContextState& keep = FieldContext();
    Str key = "AZ";
    if (flag == 0) {
        keep.contextFirst = first;
        keep.contextSecond = second;
        std::int32_t mode = 0;
        TransactionSaveQueue(key, mode);
    } else {
        first = keep.contextFirst;
        second = keep.contextSecond;
        std::int32_t mode = 2;
        TransactionSaveQueue(key, mode);
    }
}

void WriteRecordFile(Str& name, std::int32_t& first, std::int32_t& second) {
    std::int32_t mode = kOpenWrite, number = 0, status = 0;
    FileOpen(name, mode, number, status);
    if (status == 0) {
        std::int32_t extension = 0, scramble = 0;
        WriteRecord(number, extension, scramble);
        FileClose(number);
    }
    SaveRestoreContext(1, first, second);
}

}  // namespace zov
