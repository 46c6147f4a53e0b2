// The card-type code of a processor "Q" message and the data block that follows its amount:
// fleet-card data with a fuel purchase priced from the set's price file, or purchase-card data.
#include "devices/pin_pad_dialogue.h"
#include "hostmsg/reply_interpret.h"
#include "hostmsg/special_fields.h"
#include "hostmsg/special_fields_state.h"
#include "record/amounts_dates.h"
#include "record/field_values.h"
#include "runtime/messages.h"
#include "runtime/number_strings.h"
#include "runtime/numbered_files.h"
#include "runtime/str_runtime.h"

namespace zov {
namespace {

Str Element(std::int32_t index) {
    const auto& f = G().FieldValueArray;
    return index >= 0 && index < static_cast<std::int32_t>(f.size())
               ? f[static_cast<std::size_t>(index)]
               : Str();
}

Str Separators(std::int32_t count) {
    Str out;
    for (std::int32_t i = 0; i < count; ++i) out += G().FieldSeparatorText;
    return out;
}

bool QuOrWe(const Str& code) { return code == "QU" || code == "WE"; }

// The ZIP code in nine columns, then the address; empty unless the form has both.
Str AddressElement() {
    const auto& g = G();
    if (g.RoleFieldIndexA == -1 || g.RoleFieldIndexB == -1) return Str();
    Str zip = StrLeft(Element(g.RoleFieldIndexA), 9);
    zip.resize(9, ' ');
    return zip + Element(g.RoleFieldIndexB);
}

// Four 7-bit constants of one phase: exclusive-or value, or value, multiplier, mask.
struct PhaseConstants {
    std::int32_t xorValue = 0, orValue = 0, multiplier = 0, mask = 0;
};

PhaseConstants PhaseFromMessage(std::int32_t message) {
    const Str text = MsgText(message);
    std::int32_t values[4] = {0, 0, 0, 0};
    std::size_t at = 0;
    for (std::int32_t& v : values) {
        while (at < text.size() && (text[at] < '0' || text[at] > '9')) ++at;
        const std::size_t start = at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
        v = StrValInt(text.substr(start, at - start)) & 0x7F;
    }
    return {values[0], values[1], values[2], values[3]};
}

}  // namespace

void AppendAmountFields(Str& text, const Str& letters) {
    for (char letter : letters) {
        const Str value = FieldByCode(Str("cm") + letter, "");
        text += G().FieldSeparatorText;
        if (StrSignOfAmount(value) != 0) text += AmountToCents(value);
    }
}

void FuelPriceLookup(const Str& amount, Str& price, Str& quantity, Str& unit) {
    price.clear();
    quantity.clear();
    unit.clear();
    const std::int32_t product = StrValInt(FieldByCode("cmh", ""));
    if (StrSignOfAmount(amount) == 0 || product == 0) return;
    Str name = G().SetBaseName + "GAS";
    std::int32_t mode = kOpenRead, number = 0, status = 0;
    Str check = name;
    std::int32_t exists = 0;
    FileCheckExists(check, exists);
    if (exists != 0) return;
    FileOpen(name, mode, number, status);
    if (status != 0 || number == 0) return;
    Str item;
    std::int32_t itemMode = 0;
    FileReadItem(number, item, itemMode);
    FileClose(number);
    const std::int32_t comma = StrFindText(item, ",");
    if (comma > 0) item = StrLeft(item, comma - 1);
    price = StrMid(item, 5 * product - 4, 4);
    unit = StrMid(item, 5 * product, 1);
    // The product's own price is the divisor: the quantity must match the price sent with it.
    quantity = StrDivInt(amount + "000", StrValInt(price));
}

void ScrambleFleetText(Str& text) {
    auto& g = G();
    Str key;
    std::int32_t slot = g.CardTypeSlot;
    PinPadWorkingKey(key, slot);
    // Phase i mod 4: 1, 2, 3, 0 read key characters 2, 4, 3, 1.
    static constexpr std::int32_t kKeyPosition[4] = {1, 2, 4, 3};
    PhaseConstants phases[4];
    phases[1] = PhaseFromMessage(kMsgFleetScramblePhase);
    phases[2] = PhaseFromMessage(kMsgFleetScramblePhase + 1);
    phases[3] = PhaseFromMessage(kMsgFleetScramblePhase + 2);
    phases[0] = PhaseFromMessage(kMsgFleetScramblePhase + 3);
    for (std::int32_t i = 1; i <= StrLen(text); ++i) {
        const std::int32_t phase = i % 4;
        const PhaseConstants& c = phases[phase];
        const std::int32_t keyChar = StrCharCodeAt(key, kKeyPosition[phase]);
        const std::int32_t phaseKey = ((keyChar * c.multiplier) ^ c.mask) & 0x7F;
        auto& ch = text[static_cast<std::size_t>(i - 1)];
        const std::int32_t code = static_cast<unsigned char>(ch);
        ch = static_cast<char>(((code ^ c.xorValue ^ phaseKey) | c.orValue) & 0x7F);
    }
}

void SpecialFieldsMessageCode(Str& message) {
    const auto& g = G();
    if (g.FormKindD != 0) {
        message += g.FieldSeparatorText + Element(g.FormFieldTotal + 3) + g.FieldSeparatorText +
                   Element(g.FormFieldTotal + 4);
        if (g.WorkString == "Db") message += Separators(6);
        return;
    }
    std::int32_t code = StrValInt(StrMid(message, 2, 2));
    if (g.FormKindC != 0 && g.PurchaseCardMode != 0 && g.CardRangeFlag != 0) code = 22;
    const Str& type = g.CardTypeCode;
    if (type == "FL")
        code = 1;
    else if (type == "TE")
        code = 51;
    else if (QuOrWe(type))
        code = 59;
    else if (type == "VO")
        code = 60;
    else if (type == "PH" || type == "AP")
        code = 71;
    const Str digits = StrZeroPad(StrFromIntPlain(code), 2);
    for (std::int32_t k = 0; k < 2 && 2 + k <= StrLen(message); ++k)
        message[static_cast<std::size_t>(1 + k)] = digits[static_cast<std::size_t>(k)];
}

void SpecialFieldsDataBlock(std::int32_t& fieldIndex, std::int32_t addressFlag, Str& block,
                            const Str& amount) {
    auto& g = G();
    if (fieldIndex != g.AmountFieldIndex) return;
    SpecialFieldsState& s = SpecialFieldsModuleState();
    const Str& fs = g.FieldSeparatorText;
    const Str code = g.CardTypeCode;
    const bool zero = StrSignOfAmount(amount) == 0;
    const bool fleet = g.IndustryGasKind != 0;
    if (zero) block = fs;
    s.pending.clear();
    s.fleetValue.clear();

    if (fleet) {
        s.fleetValue = FieldByCode("cmv", "");
        g.TraceHiddenTexts[0] = s.fleetValue;
        if (QuOrWe(code) && g.CardTypeSlot >= 7) ScrambleFleetText(s.fleetValue);
        g.TraceHiddenTexts[1] = s.fleetValue;
        const bool keep =
            code != "TE" && code != "VO" && (StrLen(s.fleetValue) != 16 || QuOrWe(code));
        s.fleetText = keep ? s.fleetValue : Str();
        block = FieldByCode("cmo", "") + fs + s.fleetText + fs + FieldByCode("cmh", "") + block;
        AppendAmountFields(block, "sxn");
    } else {
        block = Separators(3) + block + Separators(2);
    }
    if (!QuOrWe(code)) {
        if (StrLen(s.fleetValue) == 16 || code == "VO")
            block = s.fleetValue + fs + block;
        else if (g.FormKindD == 0)
            block = fs + block;
    }
    s.extraValue = code == "TE" ? s.fleetValue : Str();

    if (g.ResponseFieldIndex != -1) {
        block += fs + Element(g.ResponseFieldIndex) + fs + fs;
        s.pending.clear();
    } else if (g.FormKind == 8) {
        Str reply, extra;
        std::int32_t mode = -1;
        InterpretHostResponse(reply, mode, extra);
        block += fs + StrLeft(reply, 6) + fs + fs;
        s.pending.clear();
    } else {
        s.pending = Separators(3);
    }
    // The fleet value is not needed past this point: it must not outlive the block.
    s.fleetValue.clear();

    s.customerRef = StrUpper(StrLTrim(FieldByCode("E02CMbCMOCMWCMI", Element(1))));
    if (s.customerRef.empty()) s.customerRef = g.BatchNumberText;

    if (fleet) {
        if (!zero && g.FormKind != 2) {
            FuelPriceLookup(amount, s.price, s.quantity, s.unit);
            block += s.pending + s.price + fs + s.unit + fs + s.quantity;
            s.pending.clear();
        } else {
            s.pending += Separators(2);
        }
        if (code == "TE") {
            block += s.pending + Separators(4) + s.extraValue;
            s.pending.clear();
        }
    } else if (g.FormKindC != 0 && g.PurchaseCardMode != 0 && g.CardRangeFlag != 0) {
        block += s.pending + FieldByCode("cmW", "");
        AppendAmountFields(block, "XYZ");
        block += fs + FieldByCode("cmU", "USA") + fs + FieldByCode("cmp", "") + fs +
                 FieldByCode("cmP", "") + fs;
        block += AddressElement();
        block += fs + s.customerRef;
    } else if (addressFlag != 0) {
        block += s.pending + Separators(7) + AddressElement() + fs + s.customerRef;
    }

    fieldIndex = g.FormFieldTotal;
    s.pending.clear();
    s.fleetText.clear();
    s.extraValue.clear();
    s.price.clear();
    s.quantity.clear();
    s.unit.clear();
}

}  // namespace zov
