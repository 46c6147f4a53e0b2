#include "setfile/set_file.h"

#include <algorithm>
#include <cstddef>

#include "config/set_file_options.h"
#include "devices/customer_device.h"
#include "hostmsg/merchant_schedule.h"
#include "record/amounts_dates.h"
#include "record/answer_files.h"
#include "record/field_values.h"
#include "record/file_names.h"
#include "record/record_line.h"
#include "runtime/messages.h"
#include "runtime/numbered_files.h"
#include "runtime/screen.h"
#include "runtime/str_runtime.h"

namespace zov {
namespace {

const Str& Field(std::int32_t k) { return G().FieldValueArray[static_cast<std::size_t>(k)]; }
const Str& CodeField() { return G().WorkString; }

// YES and NO are the first two answer letters of the message file.
Str Yes() { return StrLeft(G().AnswerKeys, 1); }
Str No() { return StrMid(G().AnswerKeys, 2, 1); }

bool IsNo(const Str& field) { return field == No(); }
bool IsSet(const Str& field) { return !field.empty() && !IsNo(field); }
std::int32_t NoFlag(const Str& field) { return IsNo(field) ? 0 : -1; }  // -1 unless NO
std::int32_t FirstCode(const Str& field) {
    return field.empty() ? 0 : static_cast<unsigned char>(field[0]);
}
std::int32_t Val(const Str& field) { return StrValInt(field); }

// The stores take the value to keep from WorkString, which holds the line's code field while a
// line is being taken; every store here gives WorkString back unchanged.
class WorkStringKept {
  public:
    explicit WorkStringKept(const Str& value) : kept_(G().WorkString) { G().WorkString = value; }
    ~WorkStringKept() { G().WorkString = kept_; }
    WorkStringKept(const WorkStringKept&) = delete;
    WorkStringKept& operator=(const WorkStringKept&) = delete;

  private:
    Str kept_;
};

void SetTableText(std::int32_t table, std::int32_t element, const Str& value) {
    WorkStringKept w(value);
    StrStore5x12(-table, element);
}
void SetGridA(std::int32_t slot, std::int32_t row, std::int32_t column, const Str& value) {
    WorkStringKept w(value);
    StrStore3x2A(-(slot + 1), row, column);
}
void SetGridB(std::int32_t slot, std::int32_t row, std::int32_t column, const Str& value) {
    WorkStringKept w(value);
    StrStore3x2B(-(slot + 1), row, column);
}
void SetGridNumber(std::int32_t slot, std::int32_t row, std::int32_t column, std::int32_t n) {
    WorkStringKept w(StrFromIntPlain(n));
    IntStore3x4(-(slot + 1), row, column);
}

// Whether a letter (a character code, 0 for none) is one of the set's letters.
bool LetterIn(std::int32_t code, const char* set) {
    return code != 0 && Str(set).find(static_cast<char>(code)) != Str::npos;
}

// Line 10 is taken once a companion file -515 has never been read, outside the pass over
// companion 508, and not for a merchant-number selection while the alternate set file is the
// first merchant's.
bool CommunicationLineTaken(std::int32_t pass, std::int32_t loadMode) {
    const auto& g = G();
    if (pass == kPassCompanionAfter || g.CompanionFileRead != 0) return false;
    if (loadMode != kLoadByNumber) return true;
    return StrFind(StrUpper(g.AltSetFileName), StrLeft(g.SetBaseName, 4) + "0001") == 0;
}

void TakeIndustry(const Str& field) {
    auto& g = G();
    Str industry = field;
    if (!industry.empty() && industry[0] == 'N') industry[0] = 'R';
    const std::int32_t c = FirstCode(industry);
    auto flag = [c](const char* set) { return LetterIn(c, set) ? -1 : 0; };
    g.IndustryFoodOrBar = flag("FB");
    g.IndustryLodgingKind = c == 'H' ? 1 : (c == 'S' ? 2 : 0);
    g.IndustryMailOrder = flag("MDPW");
    g.IndustryAutoRental = flag("A");
    g.IndustryGasKind = c == 'G' ? -1 : (c == 'X' ? 1 : 0);
    g.IndustryAirline = flag("L");
    g.IndustryTravel = flag("T");
    g.IndustryCommunications = flag("C");
    g.IndustryCruise = flag("I");
    if (g.IndustryCruise) g.MerchantField7Mode = 1;
    g.IndustryU = flag("U");
    g.IndustryDigit1 = flag("1");

    // Purchase cards: an empty industry counts as a code below "5".
    const std::int32_t p1 = g.ProcessorLetter1;
    g.PurchaseCardMode = 0;
    g.PurchaseCardLevel3 = 0;
    if ((p1 == '4' && c < '5') || LetterIn(c, "EDQP")) {
        g.PurchaseCardMode = -1;
        if (p1 == '4') {
            if (LetterIn(c, "2QP")) g.PurchaseCardLevel3 = -1;
            if (c < '5') industry = "P" + industry;
        }
    } else if (p1 == 'v' && c < '5') {
        g.PurchaseCardMode = 1;
        if (c > '2') g.PurchaseCardLevel3 = 1;
        industry = "P" + industry;
    }
    StoreFormatSetting(11, industry);
}

void TakeCityLine(const Str& cityLine) {
    Str city, state, zip;
    SplitCityLine(cityLine, city, state, zip);
    StoreFormatSetting(5, city);
    StoreFormatSetting(6, state);
    StoreFormatSetting(7, zip);
}

// Port specs of the first block's code field, separated by "|".
void TakePortList(const Str& list, std::int32_t& portCounter, std::int32_t loadMode,
                  const Str& setFileName) {
    auto& g = G();
    std::size_t start = 0;
    for (std::size_t i = 0;; ++i) {
        const std::size_t bar = list.find('|', start);
        const Str spec = list.substr(start, bar == Str::npos ? Str::npos : bar - start);
        if (i >= g.PortSpecs.size()) SetFileConfigurationError(setFileName, spec);
        Str& kept = g.PortSpecs[i];
        kept = spec;
        std::int32_t slot = 0, otherSlot = 0, mode = loadMode;
        PortSpecSelect(kept, portCounter, slot, otherSlot, mode);
        if (i == 0) g.HostPortSlot = slot;
        if (bar == Str::npos) break;
        start = bar + 1;
    }
}

void TakeTiming(const Str& field) {
    auto& g = G();
    Str a = field, b, c;
    const std::int32_t p1 = StrFindText(field, " ");
    if (p1 > 0) {
        a = StrLeft(field, p1 - 1);
        b = StrMidFrom(field, p1 + 1);
        const std::int32_t p2 = StrFindText(b, " ");
        if (p2 > 0) {
            c = StrMidFrom(b, p2 + 1);
            b = StrLeft(b, p2 - 1);
        }
    }
    g.PromptWaitTicks = SecondsToTicks(Val(a));
    if (g.PromptWaitTicks == 0) g.PromptWaitTicks = 55;
    g.PromptWaitTicks2 = SecondsToTicks(Val(b));
    if (g.StationRequestDirectory.empty() && !c.empty()) {
        Str directory = c;
        ExpandMessageText(directory, -1, kDirProgram);
        g.StationRequestDirectory = directory;
        // Made sure of without its final separator, as the start-up settings do.
        Str bare = StrLeft(directory, StrLen(directory) - 1);
        std::int32_t mode = -1, fileNumber = 0, status = 0;
        FileOpenChecked(bare, mode, fileNumber, status);
    }
}

void TakeFirstCommunicationBlock(std::int32_t loadMode, const Str& setFileName) {
    auto& g = G();
    Str code = CodeField();
    const Str head = StrLeft(code, 4);
    g.HostLinkCleo = head == "CLEO" ? -1 : 0;
    if (head == "CLEO" || head == MsgText(729)) {
        g.HostLinkPrefixed = -1;
        code = StrMidFrom(code, 5);
    } else {
        g.HostLinkPrefixed = 0;
    }
    // The port counter gives each named port the next slot in the order of the line.
    std::int32_t portCounter = 0;
    if (g.StationMode != 0) {
        g.HostLinkCleo = 0;
        g.HostLinkPrefixed = 0;
    } else {
        if (g.MasterMode == 0) g.HostLinkPrefixed = 0;
        TakePortList(code, portCounter, loadMode, setFileName);
    }

    Str modemInit = Field(0);
    const std::size_t quotes = modemInit.find("''");
    if (quotes != Str::npos) modemInit.replace(quotes, 2, "\"");
    g.ModemInitString = modemInit;
    g.CommField1Flag = (!IsNo(Field(1)) && g.StationMode == 0) ? -1 : 0;
    g.HostWaitTicks = SecondsToTicks(Val(Field(2)));

    g.AuxPortSpec = Field(9);
    std::int32_t otherSlot = 0, mode = loadMode;
    PortSpecSelect(g.AuxPortSpec, portCounter, g.AuxPortSlot, otherSlot, mode);
    if (g.AuxPortSlot != 0) {
        const std::int32_t p = LetterSetPosition("YxLBSDA", Field(10));
        g.AuxDeviceMode = p != 0 ? p - 2 : 0;
    }

    // The device session reads field 12 itself and reports the port slot it got.
    std::int32_t deviceSlot = -1;
    Str loadModeText = StrFromInt(loadMode);
    CustomerDevice(deviceSlot, portCounter, loadModeText);
    g.DeviceType = Val(Field(13));
    if (g.DeviceType != 4 && deviceSlot < 1) g.DeviceType = -1;

    TakeTiming(Field(14));
}

void TakeSecondCommunicationBlock(std::int32_t loadMode) {
    auto& g = G();
    // The report printer, the receipt printer, the receipt's style (NO the full receipt, "B" the
    // reply as received), its copies and the printer kind, as the setup program writes them.
    g.PrinterSetting = Field(3);
    g.ReceiptPrinterSetting = Field(4);
    g.ReceiptStyle = LetterSetPosition(No() + "B", Field(5));
    g.ReceiptCopies = Val(Field(6));
    g.PrinterKind = Val(Field(7));
    g.CommField8Flag = IsNo(Field(8)) ? -1 : 0;
    const std::int32_t p = LetterSetPosition(Yes() + No() + "B", Field(11));
    g.CommField11Mode = p != 0 ? p - 2 : -1;
    if (g.CommField11Mode == 0 && g.PurchaseCardMode == 1) g.CommField11Mode = 1;
    if (loadMode != kLoadStartup) return;
    g.ScreenColor1 = Val(Field(15));
    g.ScreenColor2 = Val(Field(16));
    g.ScreenColor3 = Val(Field(17));
    if (g.ScreenColor3 == 0) {
        g.ScreenColor1 = 1;
        g.ScreenColor2 = 7;
        g.ScreenColor3 = 4;
    }
    g.ScreenFillChar1 = Val(Field(18));
    if (g.ScreenFillChar1 == 0) g.ScreenFillChar1 = g.SwitchCAbsent == 0 ? 177 : 46;
    g.ScreenFillChar2 = Val(Field(19));
    if (g.ScreenFillChar2 == 0)
        g.ScreenFillChar2 = (g.ScreenFillChar1 == 46 || g.ScreenFillChar1 == 177) ? 32 : 176;
}

bool NumberedFileExists(std::int32_t number) {
    Str name = StrFromInt(number);
    std::int32_t status = 0;
    FileCheckExists(name, status);
    return status == 0;
}

void DropTrailingColon(Str& spec) {
    if (!spec.empty() && spec.back() == ':') spec.pop_back();
}

}  // namespace

std::int32_t LetterSetPosition(const Str& set, const Str& field) {
    return field.empty() ? 0 : StrFind(set, field);
}

std::int32_t SecondsToTicks(std::int32_t seconds) {
    return static_cast<std::int32_t>(static_cast<std::int64_t>(seconds) * 182 / 10);
}

Str SeparatorPairFor(const Str& amountFormatCode) {
    if (amountFormatCode == "1") return ",,";
    if (amountFormatCode == "2") return ".";
    if (amountFormatCode == "3") return ",";
    return "..";
}

Str WidenCardRange(const Str& range) {
    if (StrLen(range) >= 22) return range;
    return StrLeft(range, 4) + "0000" + StrMid(range, 5, 4) + "9999" + StrMidFrom(range, 9);
}

void SplitCityLine(const Str& cityLine, Str& city, Str& state, Str& zip) {
    Str line = StrUpper(StrRTrim(cityLine));
    const std::size_t comma = line.find(',');
    if (comma != Str::npos) line[comma] = ' ';

    // The zip is the last word of the last ten characters.
    zip = StrLTrim(StrRight(line, 10));
    const std::size_t lastBlank = zip.rfind(' ');
    if (lastBlank != Str::npos) zip = zip.substr(lastBlank + 1);
    Str cityState = StrRTrim(line.substr(0, line.size() - zip.size()));

    if (cityState.find(' ') == Str::npos) {
        cityState += "   ";
        if (zip.size() >= 10) {
            cityState.replace(cityState.size() - 2, 2, zip.substr(0, 2));
            zip.erase(0, 2);
        }
    }
    const std::size_t stateStart = cityState.rfind(' ') + 1;  // a blank is always there now
    state = cityState.substr(stateStart);
    if (state.size() == 3 && state[2] == '.') state.resize(2);
    if (state.size() == 2) {
        city = StrRTrim(cityState.substr(0, stateStart));
    } else {
        state = "  ";
        city = cityState;
    }

    const std::size_t hyphen = zip.find('-');
    if (hyphen != Str::npos) zip.erase(hyphen, 1);
    if (zip.size() < 9) zip.append(9 - zip.size(), '9');
}

Str HotKeyDisplayName(const Str& field, std::int32_t scanCode) {
    Str name = field;
    std::int32_t bits = 8;
    if (StrLen(field) >= 2) {
        bits = StrValInt(StrRight(field, 2));
        std::int32_t p = scanCode;
        if (p >= 120 && p <= 131) p -= 118;
        static constexpr std::int32_t kNamedKeys[] = {14, 28, 71, 73, 79, 81, 82, 83, 87, 88};
        const auto* named = std::find(std::begin(kNamedKeys), std::end(kNamedKeys), p);
        const Str keys = MsgText(315);
        if (p == 0) {
            name.clear();
        } else if (named != std::end(kNamedKeys)) {
            name = MsgText(301 + static_cast<std::int32_t>(named - std::begin(kNamedKeys)));
        } else if (p < StrLen(keys)) {
            name = StrMid(keys, p, 1);
        } else if (p < 69) {
            name = "F" + StrFromIntPlain(p - 58);
        } else {
            name = "{" + StrLeft(field, 3) + "}";
        }
    }
    static constexpr std::int32_t kBits[] = {1, 2, 4, 8};
    for (std::int32_t i = 0; i < 4; ++i)
        if (bits & kBits[i]) name = MsgText(311 + i) + name;
    return name;
}

// Line 1: locale texts, the default processor letters, station count.
void TakeFormatLine(std::int32_t pass, std::int32_t loadMode) {
    auto& g = G();
    if (pass == kPassCompanionBefore) return;
    if (pass == kPassCompanionAfter) {
        SetTableText(4, 2, Field(2));
        return;
    }
    SetTableText(4, 0, CodeField());
    for (std::int32_t k = 0; k <= 5; ++k) SetTableText(4, k + 1, Field(k));
    for (std::int32_t k = 6; k <= 8; ++k) StoreFormatSetting(k + 2, Field(k));
    if (loadMode == kLoadStartup) g.StationCount = std::max(1, Val(Field(9)));
    for (std::int32_t k = 10; k <= 12; ++k) StoreFormatSetting(k + 22, Field(k));
    g.ProcessorLetter1 = FirstCode(Field(10));
    // The merchant's own processor is the one whose module runs for "SD".
    g.SettlementProcessorLetter = g.ProcessorLetter1;
    g.ProcessorLetter2 = FirstCode(Field(11));
    g.ProcessorLetter3 = FirstCode(Field(12));

    const Str& version = Field(14);
    StoreFormatSetting(12, version);
    const std::int32_t length = StrLen(g.VersionLine);
    if (length > 0) StrMidAssignAll(g.VersionLine, std::max(1, length - 7), version);
    if (loadMode == kLoadStartup && FirstCode(version) == 'N') g.NetStationNames = -1;
    if (FirstCode(version) == 'J') {
        g.ProcessorLetter2 = '-';
        g.ProcessorLetter3 = '-';
        SetTableText(4, 5, MsgText(162));
        SetTableText(4, 6, MsgText(162));
    }
}

// Line 2: name and address, industry, limits, file names, options.
void TakeMerchantLine(std::int32_t pass, std::int32_t loadMode) {
    auto& g = G();
    if (pass == kPassCompanionBefore) return;
    StoreFormatSetting(1, CodeField());
    StoreFormatSetting(2, Field(0));
    StoreFormatSetting(3, Field(1));
    StoreFormatSetting(4, Field(2));
    TakeCityLine(Field(1));
    if (loadMode == kLoadStartup) {
        const std::int32_t p = LetterSetPosition("S" + Yes() + No() + "B" + "L", Field(7));
        g.MerchantField7Mode = p != 0 ? p - 3 : -1;
    }
    TakeIndustry(Field(9));
    g.MerchantField15Flag = NoFlag(Field(15));
    Str limit = Field(16) + "00";
    if (StrCompareNum(limit, "100") < 0) limit = "9999999";
    StoreFormatSetting(26, limit);
    if (pass != kPassMain) return;

    if (loadMode != kLoadByNumber) {
        g.InboundFileName = Field(3);
        g.OutboundFileName = Field(4);
    }
    g.MerchantField5Value = Val(Field(5));
    g.MerchantField5Not8 = g.MerchantField5Value == 8 ? 0 : -1;
    g.DataDirectory = StrRTrim(Field(6));
    g.SettleHour = Val(Field(8));
    if (g.SettleHour == 0) {
        g.SettleHour = -1;
    } else if (g.SettleHour == 24) {
        g.SettleHour = 0;
    }
    StoreFormatSetting(27, Field(10));
    g.AmountPercent = Val(Field(10));
    if ((g.IndustryLodgingKind != 0 || g.IndustryAutoRental != 0) && g.AmountPercent != 5 &&
        g.AmountPercent != 10 && g.AmountPercent != 15)
        g.AmountPercent = 0;
    g.MerchantField11Flag = (!IsNo(Field(11)) || g.PurchaseCardMode != 0) ? -1 : 0;
    if (g.SwitchBPos == 0) {
        const std::int32_t p = LetterSetPosition("SB" + No() + Yes() + "L", Field(12));
        g.MerchantField12Mode = p != 0 ? p - 3 : 1;
        if (g.ProcessorLetter1 == 'd' && g.MerchantField12Mode == 0) g.MerchantField12Mode = 1;
    }
    g.MerchantField14Value = Val(Field(14));
    g.MerchantField17Flag = NoFlag(Field(17));
    if (g.ExchangeKind == 0) {
        const std::int32_t p = LetterSetPosition(Yes() + No() + "BLSD", Field(18));
        g.ExchangeKind = p != 0 ? p - 2 : -1;
    }
    g.MerchantField19Text = Field(19);
}

// Lines 3 to 9 and 12 to 16: one card-type slot each.
void TakeCardTypeLine(std::int32_t slot, std::int32_t pass) {
    auto& g = G();
    if (pass == kPassCompanionBefore || slot < 0 || slot >= kCardTypeSlots) return;
    const auto s = static_cast<std::size_t>(slot);
    SetTableText(5, slot, CodeField());
    for (std::int32_t cell = 0; cell < 4; ++cell) {
        const std::int32_t row = cell / 2, column = cell % 2, first = cell * 3;
        SetGridB(slot, row, column, StrRTrim(Field(first)));
        SetGridNumber(slot, row, column, Val(Field(first + 1)));
        SetGridA(slot, row, column, StrRTrim(Field(first + 2)));
    }
    SetGridB(slot, 2, 0, StrRTrim(Field(12)));
    SetGridB(slot, 2, 1, StrRTrim(Field(13)));
    SetGridNumber(slot, 2, 0, g.MerchantField14Value);
    SetGridA(slot, 2, 0, StrRTrim(Field(14)));

    const std::int32_t defaultLetter =
        slot == 5 ? g.ProcessorLetter2 : (slot == 6 ? g.ProcessorLetter3 : g.ProcessorLetter1);
    const std::int32_t auth = FirstCode(Field(14));
    const std::int32_t settle = FirstCode(Field(15));
    g.AuthProcessorLetters[s] = auth != 0 ? auth : defaultLetter;
    WalkTablesChanged();
    g.SettleProcessorLetters[s] = settle != 0 ? settle : defaultLetter;

    const Str& names = Field(16);
    const std::int32_t tilde = StrFindText(names, "~");
    if (tilde > 0) {
        SetTableText(1, slot, StrLeft(names, tilde - 1));
        SetTableText(4, slot, StrMidFrom(names, tilde + 1));
    } else {
        SetTableText(1, slot, names);
    }
    SetTableText(2, slot, Field(17));
    SetTableText(3, slot, WidenCardRange(Field(18)));

    if ((slot < 4 || slot > 6) && g.AuthProcessorLetters[s] != defaultLetter &&
        g.AuthProcessorLetters[s] != '-')
        g.SplitProcessorFlag = -1;
    g.CardTableXXFlag =
        (StrLeft(StrStore3x2A(0, 0, 0), 2) == "XX" && g.ProcessorLetter1 == 'V') ? -1 : 0;
}

// Line 10: ports, modem, host timing, request directory.
void TakeCommunicationLine(std::int32_t pass, std::int32_t loadMode, const Str& setFileName) {
    if (!CommunicationLineTaken(pass, loadMode)) return;
    if (CodeField() != MsgText(708)) TakeFirstCommunicationBlock(loadMode, setFileName);
    TakeSecondCommunicationBlock(loadMode);
}

// Line 11: hot key, function keys, screen-field table; only at start-up, from the merchant's file.
void TakeKeyboardLine(std::int32_t pass, std::int32_t loadMode) {
    auto& g = G();
    if (loadMode != kLoadStartup || pass != kPassMain) return;
    g.KeyboardMode = FirstCode(CodeField());
    if (SwitchPos('N') != 0 || g.SystemKind >= 0 || g.KeystrokeFile != 0) g.KeyboardMode = 'N';
    if (g.NoWriteMode == 1) {
        g.KeyboardField0Mode = 0;
    } else {
        const std::int32_t p = LetterSetPosition("S" + No() + Yes() + "BLX", Field(0));
        g.KeyboardField0Mode = p != 0 ? p - 2 : 1;
    }
    g.KeyboardField1Flag = NoFlag(Field(1));

    std::int32_t scanCode = 0, bits = 0;
    HotKeyParse(Field(2), scanCode, bits);
    g.HotKeyName = HotKeyDisplayName(Field(2), scanCode);
    g.HotKeyCode = Str(1, '\0') + static_cast<char>(scanCode & 0xFF);
    g.KeyboardField3Flag = NoFlag(Field(3));
    for (std::int32_t i = 0; i < 3; ++i) {
        HotKeyParse(Field(4 + i), scanCode, bits);
        g.FunctionKeyCodes[static_cast<std::size_t>(i)] = bits * 256 + scanCode;
    }

    // Screen-field rows 0 to 8: three numbers each, separated by ",".
    for (std::int32_t row = 0; row < 9; ++row) {
        Str rest = Field(7 + row);
        for (std::int32_t part = 0; part < 3; ++part) {
            const std::int32_t comma = StrFindText(rest, ",");
            Str item = comma > 0 ? StrLeft(rest, comma - 1) : rest;
            rest = comma > 0 ? StrMidFrom(rest, comma + 1) : Str();
            WorkStringKept w(item);
            Str unused;
            ScrFieldTable(unused, -1, row, part);
        }
    }
}

// After line 11, in every pass: drive letters, the data directory and the request files.
void CompleteAfterKeyboardLine(std::int32_t loadMode) {
    auto& g = G();
    DropTrailingColon(g.PrinterSetting);
    DropTrailingColon(g.ReceiptPrinterSetting);
    if (!g.DataDirectory.empty()) {
        ExpandMessageText(g.DataDirectory, -1, kDirProgram);
    } else {
        g.DataDirectory = g.ProgramDirectory;
    }
    StoreFormatSetting(20, g.DataDirectory);
    if (loadMode != kLoadByNumber) {
        // An empty name is no file: resolved, it would name the data directory itself.
        if (!g.InboundFileName.empty()) ExpandMessageText(g.InboundFileName, 0, kDirData);
        if (!g.OutboundFileName.empty()) ExpandMessageText(g.OutboundFileName, 0, kDirData);
    }
    if (g.StationRequestDirectory.empty())
        g.StationRequestDirectory =
            g.RequestDirectory.empty() ? g.DataDirectory : g.RequestDirectory;
    g.AnswerFileName =
        ResponseFileName(g.StationRequestDirectory + "VANDR" + g.StationId + "." + MsgText(532));
}

// Line 17: general options; only from the merchant's own file.
void TakeOptionsLine(std::int32_t loadMode) {
    auto& g = G();
    RtAlertTone(IsNo(CodeField()) ? 1 : 2);

    g.OptionsField0Text = Field(0);
    if (g.OptionsField0Text.empty() || FirstCode(g.OptionsField0Text) < 'A')
        g.OptionsField0Text = "Y";
    g.OptionsField1Mode = LetterSetPosition("S" + No(), Field(1));
    std::int32_t p = LetterSetPosition("B " + No() + "L", Field(2));
    g.OptionsField2Mode = p != 0 ? p - 3 : -1;
    g.OptionsField3Flag = (IsSet(Field(3)) || g.IndustryCruise != 0) ? -1 : 0;
    p = LetterSetPosition("LB" + No(), Field(4));
    g.OptionsField4Mode = p >= 2 ? p - 4 : p;

    const Str& f5 = Field(5);
    if (f5 == "B") {
        g.OptionsField5Mode = 2;
    } else if (f5 == "L") {
        g.OptionsField5Mode = -1;
    } else if (f5 == "X") {
        g.OptionsField5Mode = 3;
    } else {
        g.OptionsField5Mode = (IsSet(f5) && g.MasterMode == 0) ? 1 : 0;
    }

    std::int32_t mode6 = Val(Field(6));
    if ((g.ProcessorLetter1 == '9' || g.ProcessorLetter1 == 'A') && mode6 != 2) mode6 = 1;
    if (mode6 >= 2 && !(g.SystemKind < 0 && NumberedFileExists(-518))) mode6 -= 2;
    if (mode6 < 2 && g.PurchaseCardMode != 0) mode6 = 4;
    g.OptionsField6Mode = mode6;

    StoreFormatSetting(30, Field(7));
    g.DateOrder = Val(Field(7));
    StoreFormatSetting(29, Field(8));
    StoreFormatSetting(31, SeparatorPairFor(Field(8)));
    g.OptionsField9Flag = (IsSet(Field(9)) || g.KeystrokeFile != 0) ? -1 : 0;
    g.OptionsField10Flag = (IsSet(Field(10)) || g.KeystrokeFile != 0) ? -1 : 0;
    const Str rate = IsSet(Field(11)) ? "1" : "0";
    StoreFormatSetting(28, rate);
    g.OptionsField11Value = Val(rate);
    g.OptionsField12Mode = 0;
    if (IsSet(Field(12))) {
        g.OptionsField12Mode =
            g.IndustryFoodOrBar != 0 ? -1 : LetterSetPosition("CDEMPQR", FormatSetting(11));
    }
    StoreFormatSetting(24, StrLen(Field(13)) == 4 ? Field(13) : Str("0000"));
    StoreFormatSetting(25, StrLen(Field(14)) == 4 ? Field(14) : Str("2359"));

    if (loadMode <= 0 && g.StationMode == 0) {
        std::int32_t mode = 1, n3 = 0, n4 = 0, n5 = 0;
        Str name = g.CurrentSetFileName;
        MerchantScheduleFile(mode, name, n3, n4, n5);
    }
}

void ReadSetFileLines(std::int32_t fileNumber, std::int32_t pass, std::int32_t loadMode,
                      const Str& setFileName) {
    std::int32_t number = fileNumber;
    auto next = [&number] {
        std::int32_t mode = kReadReplace;
        ReadRecord(number, mode);
    };
    next();
    TakeFormatLine(pass, loadMode);
    next();
    TakeMerchantLine(pass, loadMode);
    for (std::int32_t slot = 0; slot <= 6; ++slot) {
        next();
        TakeCardTypeLine(slot, pass);
    }
    next();
    TakeCommunicationLine(pass, loadMode, setFileName);
    next();
    TakeKeyboardLine(pass, loadMode);
    CompleteAfterKeyboardLine(loadMode);
    for (std::int32_t slot = 7; slot <= 11; ++slot) {
        next();
        TakeCardTypeLine(slot, pass);
    }
    if (pass != kPassMain) return;
    next();
    TakeOptionsLine(loadMode);
}

}  // namespace zov
