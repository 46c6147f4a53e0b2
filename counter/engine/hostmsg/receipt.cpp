#include "hostmsg/receipt.h"

#include <cstdlib>

#include "devices/customer_device.h"
#include "devices/pin_pad_link.h"
#include "hostmsg/classify.h"
#include "hostmsg/reply_interpret.h"
#include "hostmsg/report_printer.h"
#include "record/amounts_dates.h"
#include "record/card_tracks.h"
#include "record/display.h"
#include "record/field_values.h"
#include "runtime/keyboard.h"
#include "runtime/messages.h"
#include "runtime/number_strings.h"
#include "runtime/printer.h"
#include "runtime/screen.h"
#include "runtime/str_runtime.h"

namespace zov {
namespace {

constexpr char kEsc = 27;

Str Field(std::int32_t index) {
    return index >= 0 && index < 27 ? G().FieldValueArray[static_cast<std::size_t>(index)] : Str();
}

bool IsZero(const Str& cents) { return StrValInt(cents) == 0; }

// Every character but the last four becomes "X".
Str MaskedAccount(const Str& account) {
    Str masked = account;
    for (std::size_t i = 0; i + 4 < masked.size(); ++i) masked[i] = 'X';
    return masked;
}

// Where the lines of one receipt go, and the state that stops it.
struct ReceiptOutput {
    std::int32_t screen = 0;  // nonzero: packed into the record
    std::int32_t counter = 0, margin = 0, width = 35, status = 0;

    bool Line(Str text, bool centred = false) {
        if (centred) status = kCentreNextLine;
        PrintReportLine(text, screen, counter, margin, width, status);
        return status == 0;
    }
    // Printer codes without a line end; nothing in screen mode.
    bool Codes(const Str& codes) {
        if (screen != 0 || codes.empty()) return status == 0;
        std::int32_t mode = -1;
        status = 0;
        PrinterOutput(mode, codes, status);
        return status == 0;
    }
    bool Wide() {
        SendWideTextCodes(screen == 0 ? -1 : 0, status);
        return status == 0;
    }
};

// The device name, left margin and count of top lines of the receipt printer setting.
void SplitPrinterSetting(const Str& setting, Str& name, std::int32_t& margin, std::int32_t& top) {
    name = setting;
    margin = top = 0;
    if (G().ScreenStyle >= 0) return;
    const std::int32_t blank = StrFind(setting, " ");
    if (blank == 0) return;
    name = StrLeft(setting, blank - 1);
    const Str rest = StrLTrim(StrMidFrom(setting, blank + 1));
    margin = StrValInt(rest);
    const std::int32_t next = StrFind(rest, " ");
    if (next != 0) top = StrValInt(StrLTrim(StrMidFrom(rest, next + 1)));
}

std::int32_t ReceiptWidth() {
    const EngineGlobals& g = G();
    switch (g.PrinterKind) {
        case 10:
            return 30;
        case 20:
            return 20;
        case 22:
            return 22;
        default:
            return g.CurrentProcessorCode == 'R' ? 40 : 35;
    }
}

// The debit amounts: second amount, fee and the total that adds them.
bool DebitAmounts(ReceiptOutput& out, const Str& typeText, Str& total, Str& second) {
    const EngineGlobals& g = G();
    if (!out.Line(typeText)) return false;
    const Str amount = total;
    second =
        g.SecondAmountFieldIndex != -1 ? AmountToCents(Field(g.SecondAmountFieldIndex)) : Str();
    Str fee = g.DebitFeeSetting;
    const Str& fs = kFieldSeparatorText;
    const char code = static_cast<char>(g.CurrentProcessorCode);
    if (code == 'D') {
        Str r = StrMid(g.ExtensionValue3, 4, g.ExtensionValue3Length - 3);
        const std::int32_t first = StrFind(r, fs);
        r = first != 0 ? StrMidFrom(r, first + 1) : Str();
        const std::int32_t p = StrFind(r + fs, fs);
        if (p > 2) {
            second = StrSumInt(second, g.DebitFeeSetting);
            fee = StrDiffInt(StrDiffInt(StrLeft(r, p - 1), total), second);
        }
    } else if (code == 'E') {
        fee = StrMid(g.ExtensionValue3, 204, 3);
    } else if (g.WorkString == "DB") {
        fee.clear();
    }
    total = StrSumInt(total, StrSumInt(second, fee));
    const Str none;
    if (!IsZero(amount))
        ReceiptAmountLine(amount, 151, none, out.screen, out.counter, out.margin, out.width,
                          out.status);
    if (out.status == 0 && !IsZero(second))
        ReceiptAmountLine(second, 152, none, out.screen, out.counter, out.margin, out.width,
                          out.status);
    if (out.status == 0 && !IsZero(fee))
        ReceiptAmountLine(fee, 153, none, out.screen, out.counter, out.margin, out.width,
                          out.status);
    if (out.status == 0) {
        Str rule(static_cast<std::size_t>(18), ' ');
        out.Line(rule);
    }
    if (out.status == 0)
        ReceiptAmountLine(total, 154, none, out.screen, out.counter, out.margin, out.width,
                          out.status);
    return out.status == 0;
}

// The host's answer as the receipt shows it, wrapped at blanks.
bool ReplyLines(ReceiptOutput& out) {
    const EngineGlobals& g = G();
    Str t = StrLeft(g.ExtensionValue3, g.ExtensionValue3Length);
    if (g.ReplyAsReceivedSwitch == 0 || g.ExchangeKind == 0) {
        if (g.ReceiptStyle != 2) {
            std::int32_t cls = -1;
            Str extra;
            InterpretHostResponse(t, cls, extra);
        }
    } else if (StrLeft(t, 1) == "Y" || StrLeft(t, 1) == "N") {
        t = StrMidFrom(t, 2);
    }
    Str overflow;
    const Str word = MsgText(35) + " ";
    if (StrLen(t) > 20) {
        overflow = StrMidFrom(t, 7);
        t = word + StrLeft(t, 6);
    } else if (g.FormKind >= 1 && g.FormKind <= 5 && g.ReceiptStyle != 2) {
        AvsResultText(t);
        if (g.FormKind != 5) t = word + t;
    }
    const char code = static_cast<char>(g.CurrentProcessorCode);
    if (code == 'M' || code == 'B') {
        const std::int32_t bal = StrFindFrom(11, t, "BAL ");
        if (bal != 0) t = StrLeft(t, bal - 1);
    }
    // A line too wide breaks at its last blank from the width down to column 20, or at the
    // width when it has none there; no word is split and no character is lost.
    while (!t.empty()) {
        Str carry;
        if (StrLen(t) > out.width) {
            std::int32_t cut = 0;
            for (std::int32_t p = out.width; p >= 20 && cut == 0; --p)
                if (StrMid(t, p, 1) == " ") cut = p;
            carry = cut != 0 ? StrMidFrom(t, cut + 1) : StrMidFrom(t, out.width + 1);
            t = cut != 0 ? StrLeft(t, cut - 1) : StrLeft(t, out.width);
        }
        if (!out.Line(t)) return false;
        if (!carry.empty()) {
            t = carry;
        } else {
            t = overflow;
            overflow.clear();
        }
    }
    return true;
}

// The optional request fields of a printed receipt, right-justified under their prompts.
bool FieldLines(ReceiptOutput& out) {
    const EngineGlobals& g = G();
    const std::int32_t size = out.width < 31 ? out.width : 31;
    const std::int32_t last = std::abs(g.DrawingFlag) - 1;
    for (std::int32_t i = g.FirstOptionalFieldIndex; i <= last && i >= 0 && i < 21; ++i) {
        const Str& code = g.FieldCodes[static_cast<std::size_t>(i)][0];
        const char first = code.empty() ? '\0' : code[0];
        if ((first != 'C' && first != 'c') || code == "cmo" || code == "cmv" || code == "cmh")
            continue;
        const std::int32_t type = g.FieldTypes[static_cast<std::size_t>(i)];
        const Str value = StrRTrim(Field(i));
        if (type == 9 || value.empty()) continue;
        Str line = value;
        if (StrLen(value) <= size) {
            line = StrRight(Str(static_cast<std::size_t>(size), ' ') + value, size);
            if (type == 5)
                StrMidAssign(line, size - 9, StrLen(g.AmountPrefixText), g.AmountPrefixText);
        }
        StrMidAssign(line, 1, StrLen(line), g.FieldLabels[static_cast<std::size_t>(i)] + "=");
        if (!out.Line(line)) return false;
    }
    return true;
}

bool SignatureArea(ReceiptOutput& out, char kind) {
    const EngineGlobals& g = G();
    if (g.FormLetter == 'D' || g.WorkString == "C7") return true;
    const Str mark = g.PrinterKind >= 11 && g.PrinterKind <= 17 ? "-" : "_";
    const auto across = [&](std::int32_t n) { return StrRepeatChar(n, mark.c_str()); };
    if (out.screen == 0 && g.ReceiptStyle != 0 && g.SignatureLinesOff == 0 &&
        g.PadFieldEntry == 0) {
        const Str label = MsgText(156);
        if (!out.Line(label + across(out.width - StrLen(label)))) return false;
        if (!out.Line(across(out.width)) || !out.Line(across(out.width))) return false;
    }
    if (out.screen != 0) out.counter = 24;
    if (out.screen == 0 && g.FormKindC != 0) {
        const bool plain = g.DeviceType != 0 && g.DeviceType != 2 && g.DeviceType != 4;
        if (g.ExtensionValue5.empty() || (plain && kind == 'A')) {
            if (!out.Line("") || !out.Line("") || !out.Line("X " + across(33))) return false;
            if (g.PadFieldEntry != 0 && !out.Line(MsgText(707))) return false;
        } else {
            if (!out.Line("")) return false;
            std::int32_t mode = 5, port = 0;
            Str signature = g.ExtensionValue5;
            CustomerDevice(mode, port, signature);
        }
    }
    return out.Line("");
}

// One copy of the receipt; false when a line stopped it.
bool ReceiptCopy(ReceiptOutput& out, std::int32_t copy, std::int32_t topLines, char kind,
                 Str& total, Str& second) {
    EngineGlobals& g = G();
    const bool printer = out.screen == 0;
    bool skipTop = false;
    if (printer) {
        PrintFileToPrinter(g.SetBaseName + MsgText(496));
        if (g.PrinterKind != 6) {
            if (g.EntryScreenFlag != 0 && g.StepChainFlag == 0 &&
                ((g.PrinterKind == 7 && kind != 'R') || g.PrinterKind == 17 || copy >= 2)) {
                ShowPromptMessage(150, -1);
                Str key;
                std::int32_t ticks = 0;
                KbdWaitKey(ticks, key, 0);
                skipTop = key == Str(1, kEsc);
            } else if (g.PrinterKind == 10) {
                if (!out.Codes(Str(1, kEsc) + "z" + Str(1, '\x01'))) return false;
            } else if (g.PrinterKind == 2) {
                if (!out.Codes(Str(1, kEsc) + "1")) return false;
            }
        }
    }
    if (!skipTop)
        for (std::int32_t i = 0; i < topLines; ++i)
            if (!out.Line("")) return false;

    total = g.AmountFieldIndex != -1 ? AmountToCents(Field(g.AmountFieldIndex)) : Str();
    if (g.TrainingMode != 0) {
        if (!out.Wide() || !out.Line(MsgText(40), true) || !out.Line("")) return false;
    }
    if (printer && g.ReceiptStyle != 0)
        for (std::int32_t n = 1; n <= 4; ++n)
            if (!out.Line(FormatSetting(n), true)) return false;
    if (!out.Line(StrStore5x12(5, g.CardTypeSlot), true) || !out.Wide() ||
        !out.Line(FormatSetting(15), true) || !out.Line(""))
        return false;

    // Card, account and expiry lines.
    Str cardLine = g.CardTypeName, expiry, track;
    const bool hasExpiry = g.ExpiryFieldIndex != -1;
    if (hasExpiry) {
        expiry = StrLeft(Field(g.ExpiryFieldIndex), 4);
        track = StrMidFrom(Field(g.ExpiryFieldIndex), 5);
    }
    const bool swiped = !track.empty();
    if (swiped) {
        Str t1, t2;
        ParseCardTrack(track, t1, t2);
        cardLine += " " + g.CardholderName;
        expiry.clear();
        track.clear();
    }
    if (!out.Line(cardLine)) return false;
    std::int32_t accountIndex = g.AccountFieldIndex;
    if (g.FormKindD != 0 && accountIndex == -1) accountIndex = g.FormFieldTotal + 1;
    Str accountLine;
    if (accountIndex != -1) {
        const Str account = Field(accountIndex);
        accountLine =
            MsgText(12) + (g.FormKindD != 0 ? StrRight(account, 4) : MaskedAccount(account));
    }
    if (hasExpiry) {
        if (!swiped) accountLine += "*";
        if (!out.Line(accountLine)) return false;
        accountLine = MsgText(13) + g.ColonText + Str(expiry.size(), 'X');
    }
    if (!out.Line(accountLine)) return false;

    const Str kindText = kind == 'R' ? MsgText(726) : kind == '\0' ? Str() : Str(1, kind);
    if (!out.Line(MsgText(10) + " " + g.ExtensionValue1 + "  #" + g.ExtensionValue6 + " " +
                  kindText) ||
        !out.Line(MsgText(11) + " " + g.ExtensionValue2))
        return false;
    if (kind == 'D' && !out.Line(MsgText(88))) return false;

    std::int32_t itemMode = 0;
    const Str typeText = MenuItemText(itemMode, g.FormMenu, g.FormItem);
    if (g.FormKindD != 0) {
        if (!DebitAmounts(out, typeText, total, second)) return false;
    } else {
        ReceiptAmountLine(total, 0, typeText, out.screen, out.counter, out.margin, out.width,
                          out.status);
        if (out.status != 0) return false;
    }
    if (g.IndustryFoodOrBar != 0 && g.ThirdAmountFieldIndex != -1) {
        const std::int32_t i = g.ThirdAmountFieldIndex;
        const Str extra = AmountToCents(Field(i));
        const Str label = i < 21 ? g.FieldLabels[static_cast<std::size_t>(i)] : Str();
        ReceiptAmountLine(extra, 0, label, out.screen, out.counter, out.margin, out.width,
                          out.status);
        if (out.status != 0) return false;
        if (!IsZero(extra)) {
            total = StrSumInt(total, extra);
            ReceiptAmountLine(total, 50, Str(), out.screen, out.counter, out.margin, out.width,
                              out.status);
            if (out.status != 0) return false;
        }
    }
    if (!ReplyLines(out)) return false;

    if (printer) {
        const char code = static_cast<char>(g.CurrentProcessorCode);
        const Str name = Str("RECEIPT.") + (g.FormKind == 4 || g.FormKind == 5 ? "1" : "0") +
                         (static_cast<unsigned char>(code) >= 97 ? "1" : "0") + Str(1, code);
        PrintFileToPrinter(name);
    }
    if (!out.Line("")) return false;

    if (g.PadFieldEntry != 0) {
        const std::int32_t i = CodeListIndex("cmh");
        if (i >= 0 && i < 21) {
            if (!out.Line(g.FieldLabels[static_cast<std::size_t>(i)] + ": " + Field(i)) ||
                !out.Line(""))
                return false;
        }
    }
    if (printer && g.FieldLinesSwitch != 0 && !FieldLines(out)) return false;
    if (!SignatureArea(out, kind)) return false;

    if (printer) {
        PrintFileToPrinter(g.FileDirectory + MsgText(528));
        const std::int32_t k = g.PrinterKind;
        Str codes = k == 7 || k == 9 ? Str(1, '\f') : Str();
        if (k == 7) codes += Str(1, kEsc) + "q";
        if (k == 6) codes += Str(1, kEsc) + "1";
        if (k == 17) codes += Str(1, kEsc) + "[1;0!v";
        if (!out.Codes(codes)) return false;
    }
    return true;
}

}  // namespace

void ReceiptAmountLine(const Str& amount, std::int32_t messageNumber, const Str& label,
                       std::int32_t screenFlag, std::int32_t& lineCounter, std::int32_t leftMargin,
                       std::int32_t width, std::int32_t& status) {
    const std::int32_t amountWidth = G().PrinterKind == 10 ? 12 : 13;
    const Str name = messageNumber != 0 ? MsgText(messageNumber) : label;
    const Str figure = IsZero(amount) ? StrRepeatChar(amountWidth, "_")
                                      : StrRight(AmountDisplay(amount), amountWidth);
    Str line = StrLeft(name + Str(18, ' '), 18) + figure;
    PrintReportLine(line, screenFlag, lineCounter, leftMargin, width, status);
    if (status == 0) {
        Str empty;
        PrintReportLine(empty, screenFlag, lineCounter, leftMargin, width, status);
    }
}

void BuildReceipt(Str& total, Str& second, Str& kind) {
    EngineGlobals& g = G();
    const char letter = kind.empty() ? '\0' : kind[0];
    ReceiptOutput out;
    out.screen = g.ExtensionValue5 == g.YesLetter ? -1 : 0;
    const bool printer = out.screen == 0;
    if (g.NoWriteMode == -1) return;
    if (printer && (g.ReceiptPrinterSetting.empty() || (g.ReceiptCopies == 0 && letter == 'A')))
        return;

    std::int32_t copies = 1, topLines = 0;
    Str device;
    if (printer) {
        copies = std::abs(g.ReceiptCopies);
        if (copies < 1 && letter != 'A') copies = 1;
        SplitPrinterSetting(g.ReceiptPrinterSetting, device, out.margin, topLines);
        std::int32_t mode = 1, status = 0;
        PrinterOutput(mode, device, status);
        g.ReportToPrinter = -1;
    }
    out.width = ReceiptWidth();
    const bool pen = g.CustomColours != -1 &&
                     (printer ? (StrLen(g.ExtensionValue5) >= 21 || g.DeviceType != -1) &&
                                    (g.DeviceType == 1 || g.DeviceType == 3 || copies != 0)
                              : g.DeviceType == 1 || g.DeviceType == 3);
    if (pen) ScrPenLine(2, 0, 0);

    bool stopped = false;
    for (std::int32_t copy = 1; copy <= copies && !stopped; ++copy)
        stopped = !ReceiptCopy(out, copy, topLines, letter, total, second);

    if (printer) {
        if (!stopped) {
            if (g.PrinterKind == 8) out.Codes(Str(1, '\f'));
            PrintFileToPrinter(g.SetBaseName + MsgText(495));
        }
        std::int32_t mode = 0, status = 0;
        PrinterOutput(mode, Str(), status);
        g.ReportToPrinter = 0;
    }
}

void BuildReceipt(const Str& kind) {
    Str total, second, letter = kind;
    BuildReceipt(total, second, letter);
}

}  // namespace zov
