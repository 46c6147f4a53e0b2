#include "hostmsg/fixed_fields.h"

#include <array>

#include "record/amounts_dates.h"
#include "record/field_values.h"
#include "runtime/str_runtime.h"

namespace zov {

namespace {

constexpr std::int32_t kFixedRecordLength = 147;

struct FixedField {
    const char* code;
    std::int32_t position;
};

// Positions in the fixed record; the width is the caller's unless the code sets it.
constexpr std::array<FixedField, 8> kFixedFields{{{"ACT", 2},
                                                  {"EXP", 18},
                                                  {"PH2", 22},
                                                  {"AMT", 50},
                                                  {"SEC", 58},
                                                  {"ZIP", 64},
                                                  {"PH3", 73},
                                                  {"ADD", 103}}};

// Starts a new record around the account: the fixed merchant and key parts that every record
// carries, taken from the header, which is spent by it.
void RebuildRecord(Str& record, Str& headerText, const Str& keyNumber) {
    record = StrLeft(record + "  ", 2) + Str(kFixedRecordLength - 2, ' ');
    StrMidAssign(record, 32, 28, "00" + keyNumber + StrMid(headerText, 11, 10));
    StrMidAssign(record, 50, 14, Str(14, '0'));
    StrMidAssign(record, 72, 1, "Z");
    StrMidAssign(record, 93, 10, StrLeft(headerText, 10));
    headerText.clear();
}

bool IsField(std::int32_t fieldIndex, std::int32_t roleIndex) {
    return fieldIndex >= 0 && roleIndex >= 0 && fieldIndex == roleIndex;
}

}  // namespace

void PlaceFixedRecordField(std::int32_t& /*fieldIndex*/, std::int32_t& fieldType,
                           std::int32_t& width, Str& headerText, Str& keyNumber, Str& record,
                           const Str& code, Str& value) {
    const FixedField* field = nullptr;
    for (const FixedField& f : kFixedFields) {
        if (code == f.code) field = &f;
    }
    if (field == nullptr) return;
    const Str name = field->code;
    if (name == "ACT") {
        width = 16;
        fieldType = 1;
        RebuildRecord(record, headerText, keyNumber);
    } else if (name == "AMT") {
        width = 8;
    } else if (name == "ADD" && !StrLTrim(value).empty()) {
        value = "A" + value;
    }
    if (fieldType == 0 || fieldType == 5) {
        value = StrRight(Str(width > 0 ? width : 0, '0') + AmountToCents(value), width);
    }
    if (!StrLTrim(value).empty()) StrMidAssign(record, field->position, width, value);
}

void AppendFieldExtras(std::int32_t& fieldIndex, std::int32_t& skip, Str& fieldText, Str& display,
                       const Str& track) {
    EngineGlobals& g = G();
    const Str& fs = g.FieldSeparatorText;
    const std::int32_t avsA = g.RoleFieldIndexB, avsB = g.RoleFieldIndexA;
    const std::int32_t approval = g.ResponseFieldIndex;
    const bool accountOfGroup =
        IsField(fieldIndex, g.AccountFieldIndex) && (g.FormKind == 3 || g.FormKind == 8);
    const bool swipedExpiry = IsField(fieldIndex, g.ExpiryFieldIndex) && g.CardSwiped != 0;
    if (accountOfGroup || swipedExpiry) {
        display = "*";
        const Str prefix = approval >= 0 ? FieldAt(approval) : StrLeft(track, 6);
        fieldText = prefix + fs + fieldText;
    } else if (IsField(fieldIndex, g.AmountFieldIndex)) {
        fieldText += fs;
        if (avsA >= 0 && avsB >= 0) {
            fieldText += FieldAt(avsA) + fs + FieldAt(avsB);
        } else {
            fieldText += " " + fs + " ";
        }
        fieldText += fs + "ZOV06602" + (g.KeyedIndicatorSwitch != 0 ? "DM" : "RE") + "MBERA#";
        if (g.KeyedIndicatorSwitch != 0) {
            const Str first = StrLeft(g.FieldValueArray[0] + Str(12, ' '), 12);
            const Str second =
                StrRTrim(g.FieldValueArray[1]).empty() ? g.ExtensionValue6 : g.FieldValueArray[1];
            fieldText += fs + "11^1" + first + second;
        }
    } else if (IsField(fieldIndex, avsA) || IsField(fieldIndex, avsB) ||
               IsField(fieldIndex, approval)) {
        skip = -1;
    }
}

}  // namespace zov
