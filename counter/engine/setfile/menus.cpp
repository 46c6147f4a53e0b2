#include "setfile/menus.h"

#include <array>
#include <cstdio>

#include "config/set_file_options.h"
#include "entry/prepared_entry.h"
#include "record/field_values.h"
#include "record/file_names.h"
#include "record/record_line.h"
#include "runtime/fatal.h"
#include "runtime/messages.h"
#include "runtime/numbered_files.h"
#include "runtime/str_runtime.h"

namespace zov {
namespace {

constexpr std::int32_t kCommonRow = 12;
constexpr std::int32_t kLastMenu = 10;
constexpr std::int32_t kNoSlot = -1;
constexpr std::int32_t kSelected = -1, kCodesOnly = 1, kIgnored = 0;

// A letter of the set file as text; 0 is an empty field.
Str Letter(std::int32_t code) { return code == 0 ? Str() : Str(1, static_cast<char>(code)); }

// The slots of the card types that may have processors of their own (4 is the default slot, 5
// and 6 belong to the D and G groups).
bool OwnSlot(std::int32_t i) { return i != 4 && i != 5 && i != 6; }

Str SlotSignature(const std::array<std::int32_t, 12>& letters, const Str& industry,
                  std::int32_t splitFlag) {
    const std::int32_t base = letters[4];
    Str sig = "4 C" + Letter(base) + industry + " ";
    if (splitFlag == 0) return sig;
    for (std::int32_t i = 0; i < 12; ++i) {
        const std::int32_t a = letters[static_cast<std::size_t>(i)];
        if (!OwnSlot(i) || a == base || a == '-') continue;
        sig += Str(1, static_cast<char>('0' + i)) + " C" + Letter(a) + industry + " ";
    }
    return sig;
}

// The slots of the first and the next entry of the slot signature that the header names; the
// second is kNoSlot when it is missing or the same slot.
void MatchSlots(const Str& signature, const Str& word, std::int32_t& first, std::int32_t& second) {
    first = second = kNoSlot;
    const std::int32_t p = StrFind(signature, word);
    if (p == 0) return;
    first = p > 1 ? StrCharCode(signature, p - 1) - '0' : kNoSlot;
    const std::int32_t q = StrFindFrom(p + 1, signature, word);
    if (q > 1) second = StrCharCode(signature, q - 1) - '0';
    if (second == first) second = kNoSlot;
}

void Append(std::int32_t row, std::int32_t pair, const Str& code, const Str& value) {
    if (row == kNoSlot) return;
    G().WorkString = code;
    G().StoreValueText = value;
    StrStore2x2x13(-1, row, pair);
}

void StoreMenuItem(const Str& text, std::int32_t menu, std::int32_t item) {
    G().WorkString = text;
    std::int32_t mode = 0;
    MenuItemText(mode, menu, item);
}

void RecordItemMessage(std::int32_t number, std::int32_t menu, std::int32_t item) {
    // Mode 0 would store a text: a message number 0 is recorded with the mode meant for it.
    std::int32_t mode = number == 0 ? -9999 : -number;
    MenuItemText(mode, menu, item);
}

[[noreturn]] void EndBuild(const Str& text) {
    G().RtMessageText = text;
    RtFatalError(0);
    throw EngineFatalEnd{0};  // RtFatalError does not return for an application error
}

void CloseDefinitionFile() {
    Str none;
    std::int32_t mode = kReadReplace, status = 0;
    ReadScrambledRecord(none, mode, status);
}

// Codes that slots with the same processor letter share: a later slot gets the codes of every
// earlier one with its letter, in slot order.
void ShareSlotCodes() {
    auto& g = G();
    for (std::int32_t i = 0; i < 12; ++i) {
        if (!OwnSlot(i)) continue;
        for (std::int32_t j = i + 1; j < 12; ++j) {
            if (!OwnSlot(j)) continue;
            for (std::int32_t pair = 0; pair < 2; ++pair) {
                const auto& letters = pair == 0 ? g.AuthProcessorLetters : g.SettleProcessorLetters;
                if (letters[static_cast<std::size_t>(i)] != letters[static_cast<std::size_t>(j)])
                    continue;
                std::int32_t row = i;
                const Str keys = StrStore2x2x13(1, row, pair);
                const Str values = StrStore2x2x13(2, row, pair);
                Append(j, pair, keys, values);
            }
        }
    }
}

void Build(std::int32_t mode) {
    auto& g = G();
    Str overrides, overrideName = g.SetBasePath + MsgText(kMsgMenuOverrideFile);
    std::int32_t status = 0;
    FileReadNextLine(overrideName, status, overrides);
    Str none;
    Str rest;
    FileReadNextLine(none, status, rest);

    if (mode == kMenuLoadStartup) {
        Str name = g.SetBaseName + MsgText(kMsgMenuFileExtension);
        SwitchArgument(name, 'Q');
        ExpandMessageText(name, 0, kDirProgram);
        g.MenuDefinitionFileName = name;
        Str check = name;
        std::int32_t exists = 0;
        FileCheckExists(check, exists);
        if (exists != 0) {
            const Str text = MsgText(kMsgMenuFileMissing) + StrFromInt(ErrTakeFlag()) + ": " + name;
            std::printf("%s%s\n", text.c_str(), g.CarriageReturn.c_str());
            EndBuild(text);
        }
    }

    std::int32_t cursor = 0;
    StrStore2x2x13(0, cursor, 0);
    std::int32_t menuMode = 0;
    MenuItemText(menuMode, -2, 0);
    std::int32_t m = 0, n = 0, k = 0;
    std::int32_t a = kNoSlot, a2 = kNoSlot, s = kNoSlot, s2 = kNoSlot;
    std::int32_t groupC = g.ProcessorLetter1 == '-' ? -1 : 0;
    std::int32_t groupD = g.ProcessorLetter2 == '-' ? -1 : 0;
    std::int32_t groupG = g.ProcessorLetter3 == '-' ? -1 : 0;
    std::int32_t& S = g.MenuBlockState;
    Str fileName = g.MenuDefinitionFileName;

    while (m <= kLastMenu) {
        std::int32_t readMode = kReadReplace, readStatus = 0;
        ReadScrambledRecord(fileName, readMode, readStatus);
        Str label = g.WorkString;
        const Str field = g.FieldValueArray[0];
        if (readStatus != 0 || label.empty()) break;

        if (StrLeft(label, 1) == "~" && S < 0) {
            RecordItemMessage(StrValInt(StrMid(label, 2, 3)), m, n);
            label = StrMidFrom(label, 6);
        }

        if (label == "END") {
            if (n != 0 && S < 0) {
                StoreMenuItem("END| |", m, n);
                ++m;
            }
            n = 0;
            continue;
        }

        if (n == 0) {
            const Str word = " " + field + " ";
            S = StrFind(g.MenuProcessorSignature, word) > 0 || field == "XX" ? kSelected : kIgnored;
            if (S == kSelected && !(field.size() == 3 && field[2] == 'X')) {
                const Str first = StrLeft(field, 1);
                if (first == "C") groupC = -1;
                if (first == "D") groupD = -1;
                if (first == "G") groupG = -1;
            }
            MatchSlots(g.MenuAuthSignature, word, a, a2);
            if (a != kNoSlot && S == kIgnored) S = kCodesOnly;
            MatchSlots(g.MenuSettleSignature, word, s, s2);
            if (s != kNoSlot && S == kIgnored) S = kCodesOnly;
        } else if (S == kIgnored) {
            ++n;
            continue;
        } else if (StrGreaterText(StrLeft(field, 1), "9")) {
            const Str code = StrMid(field, 3, 2) + "|";
            const std::int32_t comma = StrFindFromText(6, field, ",");
            Str value = comma > 0 ? StrMid(field, 6, comma - 6) : StrMidFrom(field, 6);
            if (value.empty()) value = "  ";
            value += "|";
            Append(a, 0, code, value);
            Append(s, 1, code, value);
            Append(a2, 0, code, value);
            Append(s2, 1, code, value);
            std::int32_t common = kCommonRow;
            if (S == kSelected && StrFind(StrStore2x2x13(1, common, 0), code) == 0) {
                ++k;
                Append(kCommonRow, 0, code, value);
                Append(kCommonRow, 1, code, value);
                IntTable100x2(-m, k, 0);
                IntTable100x2(-n, k, 1);
                if (StrLeft(code, 1) == "G" &&
                    (g.Slot6TextA.empty() || g.Slot6TextB.empty() || g.Slot6TextD.empty())) {
                    if (StrFindText(field, ",DL") > 0) {
                        (g.Slot6TextA.empty() ? g.Slot6TextA : g.Slot6TextD) = code;
                    } else {
                        g.Slot6TextB = code;
                    }
                }
            }
        }

        if (S == kCodesOnly) {
            ++n;
            continue;
        }
        if (S == kSelected) {
            const Str key = StrHex((m + 16) * 256 + n);
            const std::int32_t p = StrFind(overrides, key);
            if (p > 0) RecordItemMessage(StrValInt("&H" + StrMid(overrides, p + 4, 2)), m, n);
            StoreMenuItem(label + "|" + field + "|", m, n);
        }
        ++n;
    }

    if (groupC == 0 || groupD == 0 || groupG == 0) {
        const Str text = MsgText(kMsgMenuGroupMissing);
        std::printf("%s\n", text.c_str());
        EndBuild(text);
    }
    menuMode = 0;
    MenuItemText(menuMode, -1, 0);
    ShareSlotCodes();
    CloseDefinitionFile();
}

}  // namespace

Str MenuIndustrySelector() {
    auto& g = G();
    const Str setting = FormatSetting(11);
    if (g.IndustryFoodOrBar != 0) return "T";
    if (g.IndustryGasKind == 1) return "G";
    if (g.IndustryAirline != 0) return "F";
    if (StrFindInText("JKSZ", setting) > 0 || setting.empty()) return "R";
    if (g.IndustryTravel != 0) return "V";
    if (setting == "W") return "M";
    if (StrFindInText("EQD", setting) > 0) return "P";
    return StrLeft(setting, 1);
}

void MenuSelectionSignatures(const Str& industry, std::int32_t splitFlag, Str& processors,
                             Str& authSlots, Str& settleSlots) {
    auto& g = G();
    const Str l1 = Letter(g.ProcessorLetter1), l2 = Letter(g.ProcessorLetter2),
              l3 = Letter(g.ProcessorLetter3);
    const Str i2 = g.IndustryGasKind != 0 && l2 == "Q" ? industry : Str();
    const Str i3 = g.IndustryGasKind != 0 && l3 == "Q" ? industry : Str();
    processors = " C" + l1 + industry + " C" + l1 + "X D" + l2 + i2 + " G" + l3 + i3 + " D+ G+ C+" +
                 industry + " ";
    authSlots = SlotSignature(g.AuthProcessorLetters, industry, splitFlag);
    settleSlots = SlotSignature(g.SettleProcessorLetters, industry, splitFlag);
}

void TransactionMenuLoad(std::int32_t& mode, std::int32_t& splitFlag) {
    auto& g = G();
    Str industry = MenuIndustrySelector();
    if (g.HostModeFlag == 0 && g.SwitchGPos == 0) {
        Str text = "~." + StrLeft(industry, 1) + (g.ProcessorLetter1 > 96 ? "1" : "0") +
                   Letter(g.ProcessorLetter1);
        Str key;
        TestEntryLine(text, key);
    }
    if (industry == "R") industry.clear();

    Str processors, authSlots, settleSlots;
    MenuSelectionSignatures(industry, splitFlag, processors, authSlots, settleSlots);
    if (processors == g.MenuProcessorSignature && authSlots == g.MenuAuthSignature &&
        settleSlots == g.MenuSettleSignature)
        return;
    if (mode == kMenuLoadNoRebuild) {
        mode = kMenuSelectionChanged;
        return;
    }
    g.MenuProcessorSignature = processors;
    g.MenuAuthSignature = authSlots;
    g.MenuSettleSignature = settleSlots;
    try {
        Build(mode);
    } catch (const EngineFatalEnd&) {
        // The request ends but the engine stays loaded: a failed build must not count as built,
        // and the reader must not stay in the middle of the definition file.
        g.MenuProcessorSignature.clear();
        g.MenuAuthSignature.clear();
        g.MenuSettleSignature.clear();
        CloseDefinitionFile();
        throw;
    }
}

}  // namespace zov
