#include "hostmsg/reply_interpret.h"

#include <cstring>
#include <string_view>

#include "hostmsg/classify.h"
#include "hostmsg/reply_layouts.h"
#include "record/field_values.h"
#include "record/status.h"
#include "runtime/messages.h"
#include "runtime/str_runtime.h"

namespace zov {

namespace {

// Every reader of the verdict (the inbound conversation, the batch-file steps, the request-file
// run) takes it from here, whichever caller interpreted the reply last.
void TakeVerdict(std::int32_t resultClass) { G().HostApproved = resultClass != 0 ? -1 : 0; }

}  // namespace

void InterpretHostResponse(Str& replyText, std::int32_t& resultClass, Str& extraData) {
    const EngineGlobals& g = G();
    ReplyWork w;
    w.resultClass = resultClass;
    w.requestCode = StrLeft(g.WorkString, 2);
    w.R = StrLeft(g.ExtensionValue3, g.ExtensionValue3Length);
    Str extra = extraData;

    const bool interpreted = !(StrLeft(w.requestCode, 1) == "U" && extraData != "~");
    bool classifiedHere = false;
    if (interpreted) {
        if (w.resultClass == -2) {
            classifiedHere = true;
            ClassifyHostResponse(w.resultClass);
        }
        extra.clear();
        w.settlement = StrFindInText("St ST SX SF", w.requestCode) > 0;
        const std::int32_t table = w.settlement ? 1 : 0;
        w.slotX = StrLeft(StrStore3x2A(g.CardTypeSlot, table, 0), 1) == "X";
        w.code = static_cast<char>(g.CurrentProcessorCode);
        w.approved = w.resultClass != 0;

        std::int32_t special = -1;
        CheckSpecialReply(special);
        bool done = special != 0;
        const Str word = MsgText(35);
        if (!done && w.approved) {
            w.A = word + g.SpaceText;
            // A bare approval: the approval word, a blank and at most six characters.
            if (StrFind(w.R, w.A) == 1 && StrLen(w.R) <= StrLen(w.A) + 6) {
                w.R = StrMidFrom(w.R, StrLen(w.A) + 1);
                done = true;
            }
        }
        if (!done) {
            if (g.FormKindD != 0 && w.requestCode == "Db" && w.code != 'Q') {
                if (g.TrainingMode != 0)
                    w.R = Str(11, ' ') + MsgText(579);
                else if (w.code == 'M')
                    w.R = StrMid(w.R, 17, 16);
            } else if (!(StrFindInText("CiClCpCrCsCvCt", w.requestCode) > 0 &&
                         StrFindInText("oP*r", Str(1, w.code)) == 0)) {
                ApplyReplyLayout(w);
            }
            if (w.resultClass == -1 && !word.empty()) {
                const std::int32_t p = StrFind(w.R, word);
                const std::int32_t q = p + StrLen(word) + 1;
                if (p != 0 && StrLen(w.R) > q + 4) w.R = StrLTrim(StrMidFrom(w.R, q));
            }
            AddAvsLetter(w);
            for (char& c : w.R)
                if (c == kFieldSeparator) c = ' ';
            extra = w.E;
            if (classifiedHere) {
                const Str first = StrLeft(g.ExtensionValue3, 1);
                const char code = static_cast<char>(g.CurrentProcessorCode);
                if ((code == '4' && first == "0" && !w.settlement) ||
                    ((code == 'b' || code == 'N') && first == "2"))
                    w.resultClass = 0;
            }
        }
    }
    if (!StatusLineSilent())
        ShowStatus("ps2000:" + extra + "|" + w.R + "|" + StrFromInt(w.resultClass) +
                   StrFromInt(g.CardTypeSlot));
    replyText = w.R;
    extraData = extra;
    resultClass = w.resultClass;
    TakeVerdict(resultClass);
}

namespace {

// Both are read for every key comparison: put in place.
[[gnu::always_inline]] inline std::string_view FieldOrNone(const EngineGlobals& g,
                                                            std::int32_t index) {
    const auto& fields = g.FieldValueArray;
    return index >= 0 && index < static_cast<std::int32_t>(fields.size())
               ? std::string_view(fields[static_cast<std::size_t>(index)])
               : std::string_view();
}

[[gnu::always_inline]] inline bool FirstIs(const Str& text, char c) {
    return !text.empty() && text[0] == c;
}

// Everything the classification, the layouts and the address-verification letter read for a
// processor other than P, Q and c, besides the message texts (by their generation), each handed
// to op with its place in the key: op takes it into the key or tells whether the key holds it.
// counted: the caller's settings count and the tables' count stand for what they cover.
template <bool counted, typename Op>
bool VisitKey(const EngineGlobals& g, ReplyInterpretMemo::Key& k, std::int32_t resultClass,
              const Str& extraData, Op op) {
    // The slot's settings as StrStore3x2A (tables 0 and 1, column 0) and StrStore5x12 (table 4)
    // read them for a slot that is not negative.
    const auto slotFirstIs = [&g](const std::array<Str, 12>& row, char c) {
        return g.CardTypeSlot >= 0 && g.CardTypeSlot < static_cast<std::int32_t>(row.size()) &&
               FirstIs(row[static_cast<std::size_t>(g.CardTypeSlot)], c);
    };
    const bool common =
        op(k.resultClass, resultClass) && op(k.replyLength, g.ExtensionValue3Length) &&
        op(k.processor, g.CurrentProcessorCode) && op(k.slot, g.CardTypeSlot) &&
        op(k.formKind, g.FormKind) && op(k.formKindC, g.FormKindC) &&
        op(k.formKindD, g.FormKindD) && op(k.formKindG, g.FormKindG) &&
        op(k.accountField, g.AccountFieldIndex) && op(k.responseField, g.ResponseFieldIndex) &&
        op(k.roleA, g.RoleFieldIndexA) && op(k.roleB, g.RoleFieldIndexB) &&
        op(k.statusD, FirstIs(g.ExtensionValue4, 'D')) &&
        op(k.extra, std::string_view(extraData)) &&
        op(k.workString, std::string_view(g.WorkString)) &&
        op(k.reply, std::string_view(g.ExtensionValue3)) &&
        op(k.responseValue, FieldOrNone(g, g.ResponseFieldIndex)) &&
        op(k.roleAValue, FieldOrNone(g, g.RoleFieldIndexA)) &&
        op(k.roleBValue, FieldOrNone(g, g.RoleFieldIndexB));
    if (!common) return false;
    // A key of either kind is found only by a call of its kind (its settings count tells).
    if constexpr (counted) return op(k.tables, g.WalkTablesCount);
    return op(k.foodOrBar, g.IndustryFoodOrBar) && op(k.deviceType, g.DeviceType) &&
           op(k.training, g.TrainingMode) && op(k.batchRequest, g.BatchRequest) &&
           op(k.processorLetter1, g.ProcessorLetter1) && op(k.messages, g.MessageGeneration) &&
           op(k.slotX0, slotFirstIs(g.StrStore3x2ATables[0][0], 'X')) &&
           op(k.slotX1, slotFirstIs(g.StrStore3x2ATables[1][0], 'X')) &&
           op(k.slotJ, slotFirstIs(g.StrStore5x12Tables[3], 'J')) &&
           op(k.space, std::string_view(g.SpaceText)) && op(k.colon, std::string_view(g.ColonText));
}

struct TakeIntoKey {
    template <typename T, typename V>
    bool operator()(T& kept, const V& value) const {
        kept = value;
        return true;
    }
};

struct KeyHolds {
    template <typename T, typename V>
    bool operator()(const T& kept, const V& value) const {
        return kept == value;
    }
    // Most kept texts are empty or of a character or two (a code, a separator): the lengths
    // first, and those bytes, in line.
    [[gnu::always_inline]] bool operator()(const Str& kept, std::string_view value) const {
        const std::size_t n = value.size();
        if (kept.size() != n) return false;
        const char* a = kept.data();
        const char* b = value.data();
        if (n <= 2) return n == 0 || (a[0] == b[0] && a[n - 1] == b[n - 1]);
        return std::memcmp(a, b, n) == 0;
    }
};

}  // namespace

namespace {

template <bool counted>
void InterpretWithMemo(Str& replyText, std::int32_t& resultClass, Str& extraData,
                       ReplyInterpretMemo& memo, std::uint64_t settings) {
    const EngineGlobals& g = G();
    const char code = static_cast<char>(g.CurrentProcessorCode);
    // A negative slot makes the slot-setting lookups store the work string: interpreted always.
    memo.last = nullptr;
    if (code == 'P' || code == 'Q' || code == 'c' || g.CardTypeSlot < 0 || !StatusLineSilent())
        return InterpretHostResponse(replyText, resultClass, extraData);
    for (ReplyInterpretMemo::Entry& e : memo.ring) {
        if (e.used && e.key.settings == settings &&
            VisitKey<counted>(g, e.key, resultClass, extraData, KeyHolds{})) {
            // The caller's texts mostly hold the last record's answer, of the same length.
            StrAssign(replyText, e.replyText);
            StrAssign(extraData, e.extraData);
            resultClass = e.resultClass;
            TakeVerdict(resultClass);
            memo.last = &e;
            return;
        }
    }
    ReplyInterpretMemo::Entry& e = memo.ring[memo.next];
    memo.next = (memo.next + 1) % memo.ring.size();
    // The inputs, before they change.
    e.key.settings = settings;
    VisitKey<counted>(g, e.key, resultClass, extraData, TakeIntoKey{});
    InterpretHostResponse(replyText, resultClass, extraData);
    e.used = true;
    e.replyText = replyText;
    e.extraData = extraData;
    e.resultClass = resultClass;
    e.stamp = ++memo.stamps;
    memo.last = &e;
}

}  // namespace

void InterpretHostResponse(Str& replyText, std::int32_t& resultClass, Str& extraData,
                           ReplyInterpretMemo& memo) {
    InterpretWithMemo<false>(replyText, resultClass, extraData, memo, 0);
}

void InterpretHostResponse(Str& replyText, std::int32_t& resultClass, Str& extraData,
                           ReplyInterpretMemo& memo, std::uint64_t settings) {
    if (settings == 0)
        InterpretWithMemo<false>(replyText, resultClass, extraData, memo, 0);
    else
        InterpretWithMemo<true>(replyText, resultClass, extraData, memo, settings);
}

}  // namespace zov
