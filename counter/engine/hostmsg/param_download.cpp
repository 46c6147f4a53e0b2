#include "hostmsg/param_download.h"

#include "record/field_values.h"
#include "runtime/str_runtime.h"

namespace zov {

namespace {

constexpr std::int32_t kDownloadSlots = 6;  // slots 0 to 5 share downloaded settings
constexpr std::int32_t kShortestValue = 7;  // a value needs at least this many characters

bool ProcessorIsY() { return G().CurrentProcessorCode == 'Y'; }

// Host text that would break the record line of the settings file, or the dial string, is
// refused whole rather than mended.
bool Acceptable(const Str& value) {
    for (unsigned char c : value) {
        if (c < 32 || c == 127 || c == '"') return false;
    }
    return true;
}

Str Trim(const Str& text) { return StrRTrim(StrLTrim(text)); }

// A dial setting keeps its leading part up to "," (or else "W") and what followed the old
// number from its 12th character.
void UpdateDialSetting(std::int32_t column, const Str& value) {
    EngineGlobals& g = G();
    const std::int32_t slot = g.CardTypeSlot;
    if (slot < 0 || slot > 11) return;
    const Str before = StrStore3x2B(slot, 0, column);
    Str old = before, prefix;
    std::int32_t p = StrFindText(old, ",");
    if (p == 0) p = StrFindText(old, "W");
    if (p > 0) {
        prefix = StrLeft(old, p);
        old = StrMidFrom(old, p + 1);
    }
    const Str setting = prefix + value + StrMidFrom(old, 12);
    for (std::int32_t group = 0; group < 2; ++group) {
        for (std::int32_t s = 0; s < kDownloadSlots; ++s) {
            Str& cell = g.StrStore3x2BTables[group][column][s];
            if (cell == before) cell = setting;
            WalkTablesChanged();
        }
    }
}

void UpdateMerchantId(const Str& value) {
    EngineGlobals& g = G();
    const std::int32_t slot = g.CardTypeSlot;
    StrMidAssign(g.SettlementHeaderText, 3, 12, StrLeft(value + Str(12, ' '), 12));
    if (slot < 0 || slot > 11) return;
    auto& table4 = g.StrStore5x12Tables[3];
    const Str before = table4[slot];
    for (std::int32_t s = 0; s < kDownloadSlots; ++s) {
        if (table4[s] == before) table4[s] = value;
        WalkTablesChanged();
    }
}

}  // namespace

std::int32_t ParamDownloadRequest(const Str& reply, Str& message, std::int32_t& continueFlag) {
    EngineGlobals& g = G();
    if (StrMid(reply, 4, 2) != "18" || !ProcessorIsY() || g.SettlementPhase != 0) return 0;
    message = g.SettlementHeaderText + "960";
    continueFlag = -1;
    return -1;
}

std::int32_t ParamDownloadAnswer(Str& reply, std::int32_t& replyLength,
                                 std::int32_t& continueFlag) {
    EngineGlobals& g = G();
    const bool answer =
        (ProcessorIsY() && StrFind(reply, g.SettlementHeaderText + "960") > 0) || continueFlag != 0;
    if (!answer || StrLen(reply) < 11 || g.TrainingMode != 0) return 0;

    g.ExtensionValue3 = reply;
    g.ExtensionValue3Length = replyLength;
    reply = StrMidFrom(reply, 11);
    const Str keptRecordLine = g.WorkString;
    for (std::int32_t part = 0; part < 3; ++part) {
        const Str& separator =
            g.FieldSeparatorText.empty() ? kFieldSeparatorText : g.FieldSeparatorText;
        const std::int32_t t = StrFind(reply, separator);
        if (t > kShortestValue) {
            const Str value = Trim(StrLeft(reply, t - 1));
            if (Acceptable(value)) {
                if (part < 2) {
                    UpdateDialSetting(part, value);
                } else {
                    UpdateMerchantId(value);
                }
            }
        }
        reply = StrMidFrom(reply, t + 1);
    }
    g.WorkString = keptRecordLine;

    if (continueFlag != 0) return 1;
    reply = g.ExtensionValue3;
    replyLength = g.ExtensionValue3Length;
    return -1;
}

}  // namespace zov
