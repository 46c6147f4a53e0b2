#include "entry/card_capture.h"

#include <algorithm>

#include "config/account_check.h"
#include "devices/pin_pad_link.h"
#include "entry/entry_screen.h"
#include "entry/field_context.h"
#include "hostmsg/licence_swipe.h"
#include "record/card_tracks.h"
#include "record/display.h"
#include "record/field_values.h"
#include "record/questions.h"
#include "record/record_helpers.h"
#include "runtime/keyboard.h"
#include "runtime/messages.h"
#include "runtime/str_runtime.h"

namespace zov {
namespace {

constexpr char kCtrlW = '\x17', kEscKey = '\x1b';

bool IsSwipeStart(char c) { return c == ';' || c == '%' || c == '\xA5' || c == '\xA4'; }

bool Contains(const Str& s, const char* part) { return s.find(part) != Str::npos; }

// Two tracks with their end sentinels: a "?" before the end, and a "?" at the end.
bool CaptureComplete(const Str& b) {
    return b.size() >= 2 && b.back() == '?' && b.find('?') < b.size() - 1;
}

// A key may come only from the queue, the script or the cancel while the screen is the engine's.
bool KeySourceLeft(const EngineGlobals& g, const FieldEntryState& s) {
    return !s.entryText.empty() ||
           (g.EntryScreenFlag != 0 && (g.KeyScriptPlay != 0 || g.CancelRequested.load() != 0));
}

// The next queued or keyboard key; empty when none is ready.
Str NextCaptureKey(FieldEntryState& s) {
    if (!s.entryText.empty()) {
        Str c = s.entryText.substr(0, 1);
        s.entryText.erase(0, 1);
        return c;
    }
    Str key;
    if (G().EntryScreenFlag != 0) KbdInkey(key, 0);
    return key;
}

// Four keyed characters after a swipe, or fewer when Esc came or no key can come.
Str KeyLastFour(FieldEntryState& s) {
    const EngineGlobals& g = G();
    Str keyed;
    while (keyed.size() < 4 && KeySourceLeft(g, s)) {
        Str key = NextCaptureKey(s);
        if (key.empty()) continue;
        if (key[0] == kEscKey) break;
        if (key.size() == 1) keyed += key;
    }
    return keyed;
}

// Step 5: a record of the reader with TAB-separated parts.
void ReaderRecord(Str& b) {
    EngineGlobals& g = G();
    std::int32_t t = StrFindText(b, "\t");
    if (StrLen(b) < 200 && b.rfind("M10", 0) != 0) {
        b = "M" + (t > 0 ? StrMidFrom(b, t + 1) : b);
        t = StrFindText(b, "\t");
    }
    const std::int32_t t2 = t > 0 ? StrFindFromText(t + 1, b, "\t") : 0;
    const std::int32_t t2From = t2 > 0 ? t2 - t : 0;
    if ((t > 0 && StrMid(b, t + 1, 1) != "0") || (t2 > 0 && StrMid(b, 139, 2) != "30") ||
        StrMid(b, 3, 1) != "0") {
        b.clear();
        g.EntryMessage = kMsgCardRefused;
        return;
    }
    if (t == 0) {
        b = StrMidFrom(b, 4);
        return;
    }
    b = StrMid(b, 4, t - 4) + " ?" + StrMidFrom(b, t + 3);
    if (t2From != 0) b = StrLeft(b, t + t2From - 5) + "?" + StrMidFrom(b, t + t2From - 2);
}

// Step 6: a track 2 that the reader sent nibble-coded ("D" for "=", "F" for the end sentinel).
void NibbleTrack(Str& b) {
    const bool withB = Contains(b, "?B");
    if (!withB && !(Contains(b, "D") && !Contains(b, "=") && b.rfind("B", 0) != 0)) return;
    std::size_t from = 0;
    if (withB) {
        from = b.find("?B") + 1;
        b[from] = ';';
    } else {
        b.erase(0, 1);
    }
    if (std::size_t d = b.find('D', from); d != Str::npos) b[d] = '=';
    if (!b.empty() && b.back() == 'F') b.back() = '?';
}

enum class Licence { No, Done, AsTyped };

// Step 7: driver's-licence data never goes on to the bank-card steps. A licence in the
// "636014" layout (or the older layouts converted to it) fills the form's licence fields.
Licence LicenceSteps(Str& b) {
    EngineGlobals& g = G();
    const bool l1 = Contains(b, ";600");
    bool l2 = Contains(b, ";636");
    if (!l2) l2 = !b.empty() && Str("CSDIR").find(b[0]) != Str::npos;
    if (!l2) l2 = Contains(b, ";060");
    if (!l1 && !l2) return Licence::No;
    const std::size_t p = b.find(';');
    if (p == Str::npos) {
        for (char& c : b)
            if (c == '=') c = '^';
    } else {
        if (l1 && !l2) {
            Str head = b.substr(0, p), tail = b.substr(p);
            if (head.size() < 102) head.resize(102, ' ');
            if (tail.size() < 143) tail.resize(143, ' ');
            b = head + tail;
        }
        b = "%" + b;
        NormalizeCardSwipe(b);
        b.erase(0, 1);
    }
    if (!Contains(b, ";636") && !Contains(b, ";060")) return Licence::AsTyped;
    ParseLicenceSwipe(b);
    if (g.CurrentField < 0) {
        g.CurrentField = 0;
        return Licence::Done;
    }
    PinPadRest();
    return Licence::AsTyped;
}

std::int32_t FieldByCodes(const char* codes) { return CodeListIndex(codes); }

// Steps 8 to 11: bank-card data to the account field. -1 when the field goes on as typed text.
std::int32_t BankCardSteps(FieldEntryState& s, Str& b) {
    EngineGlobals& g = G();
    const std::int32_t acct = g.AccountFieldIndex;
    if (g.EntryMessage != 0 || (acct == -1 && g.FormKindG != 0)) return -1;

    ParseCardTrack(b, g.Track1Text, g.Track2Text);
    g.CardSwiped = 0;
    const std::int32_t t2 = StrLen(g.Track2Text);
    if (t2 >= 1 && t2 <= 4) {
        g.EntryMessage = StrValInt(g.Track2Text);
        return 0;
    }
    Str account = g.Track2Text;
    if (std::size_t eq = account.find('='); eq != Str::npos)
        account.resize(eq);
    else if (std::size_t caret = account.find('^'); caret != Str::npos)
        account.resize(caret);

    if (g.MerchantField15Flag != 0) {
        ShowMessageNum(kMsgKeyLastFour, 0, 0);
        const Str keyed = KeyLastFour(s);
        ShowMessage(Str(), 0, 0);
        if (keyed.size() != 4 || keyed != StrRight(account, 4)) {
            g.EntryMessage = kMsgNoExpiryRequired;
            return 0;
        }
    }

    std::int32_t day = 0;
    SwipeAccept(day, g.Track2Text, s.cardStepFlag, s.cardTypeInfo, s.expiryRequired, g.EntryMessage,
                account);
    if (s.expiryRequired == 0) s.entryText.clear();
    if (g.CardholderName.empty()) {
        g.CardholderName = MsgText(kMsgNoCardholderName);
    } else if (const std::int32_t nameField = FieldByCodes("CMNCMkCmn"); nameField >= 0) {
        SetRecordField(day, nameField, g.CardholderName);
    }
    if (g.PurchaseCardMatch != 0) g.CardTypeName += " " + MsgText(kMsgPurchaseCard);
    g.CardholderName = g.CardTypeName + ":" + " " + g.CardholderName;
    ShowPromptLine();

    if (g.EntryMessage == 0 && g.CurrentField == acct && acct >= 0 &&
        !g.FieldValueArray[acct].empty()) {
        Str none;
        std::int32_t cleared = 0;
        NextApplicableField(1, -1, none, none, none, cleared, -1, -1);
        // The expiry (YYMM) follows track 2's separator, "=" or, without one, "^".
        std::size_t sep = g.Track2Text.find('=');
        if (sep == Str::npos) sep = g.Track2Text.find('^');
        const Str expiry = sep == Str::npos ? Str() : g.Track2Text.substr(sep + 1, 4);
        if (!g.Track1Text.empty()) {
            const std::int32_t p1 = StrFindText(g.Track1Text, "^") + 1;
            const std::int32_t p2 = p1 > 1 ? StrFindFromText(p1, g.Track1Text, "^") + 1 : 0;
            Str account1 = (b[0] == '0' || b[0] == 'B')
                               ? StrMid(g.Track1Text, 2, p1 - 3)
                               : StrMid(g.Track1Text, p1, p2 > 1 ? p2 - p1 - 1 : 0);
            account1.erase(std::remove(account1.begin(), account1.end(), ' '), account1.end());
            if (account1 != g.FieldValueArray[acct] || p2 <= 1 ||
                StrMid(g.Track1Text, p2, 4) != expiry)
                g.EntryMessage = kMsgCardRefused;
        }
        Str value = expiry;
        if (g.EntryMessage == 0) value += b;
        SetRecordField(day, g.CurrentField, value);
    }
    return 0;
}

}  // namespace

bool CardCaptureStart(FieldEntryState& s, const Str& key) {
    EngineGlobals& g = G();
    if (key.size() != 1 || g.CurrentField < 0 || g.CurrentField > 20) return false;
    const Str& field = g.FieldValueArray[g.CurrentField];
    const Str upper = StrUpper(key);
    if (g.CurrentField == g.AccountFieldIndex && field.empty() && (upper == "A" || upper == "B")) {
        s.cardDataBuffer = upper;
        g.EntryCursor = 0;
        RestartEntryTimer(g.CaptureStartTick);
        return true;
    }
    if (!IsSwipeStart(key[0]) || (s.altEntry != 0 && g.CurrentField <= 5)) return false;
    if (field.empty() || g.EntryCursor == 0) {
        s.cardDataBuffer.clear();
        g.EntryCursor = 0;
        RestartEntryTimer(g.CaptureStartTick);
        return true;
    }
    Str waited;
    KbdWaitKey(15, waited, 1);
    ShowMessageNum(kMsgKeyRefused, 0, 0);
    s.entryText.clear();
    return true;
}

void CardCollect(FieldEntryState& s) {
    EngineGlobals& g = G();
    while (g.CardSwiped != 0 && !CaptureComplete(s.cardDataBuffer)) {
        if (!KeySourceLeft(g, s)) break;
        const Str c = NextCaptureKey(s);
        if (c == Str(1, kCtrlW)) {
            s.entryKey = c;  // a reader ends its record with Ctrl-W: the key that ended input
            break;
        }
        if (!c.empty() && static_cast<unsigned char>(c[0]) >= ' ') {
            s.cardDataBuffer += c;
            g.CaptureStartTick.clear();
            RtTicksSince(g.CaptureStartTick);
            continue;
        }
        if (RtTicksSince(g.CaptureStartTick) > kCaptureQuietTicks) break;
        RtWaitTicks(1);
    }
    s.cardDataBuffer = StrUpper(s.cardDataBuffer);
}

std::int32_t CardDataSteps(FieldEntryState& s) {
    EngineGlobals& g = G();
    Str& b = s.cardDataBuffer;
    const std::int32_t acct = g.AccountFieldIndex;
    if (!b.empty() && b.size() <= 19 && !Contains(b, "=") && !Contains(b, "^") &&
        !Contains(b, "\xA8")) {
        const bool keyed = g.CurrentField == acct && (b[0] == '0' || b[0] == 'B');
        if (keyed)
            SetRecordField(0, g.CurrentField, b.substr(1));
        else
            g.EntryMessage = kMsgCardRefused;
        b.clear();
        g.CardSwiped = 0;
        return keyed ? -1 : 0;
    }
    if (b.empty()) {
        g.CardSwiped = 0;
        return -1;
    }
    if (g.CurrentField == acct && g.CardSwiped == 0)
        g.CardSwiped = StrFind(b, g.FieldValueArray[acct]);
    if (g.CardSwiped == 0) return -1;
    g.CardSwiped = 0;
    g.CardholderName.clear();
    g.Track1Text.clear();
    g.Track2Text.clear();

    if (s.entryKey == Str(1, kCtrlW)) ReaderRecord(b);
    NibbleTrack(b);
    switch (LicenceSteps(b)) {
        case Licence::Done:
            b.clear();
            return 0;
        case Licence::AsTyped:
            b.clear();
            return -1;
        case Licence::No:
            break;
    }
    const std::int32_t outcome = BankCardSteps(s, b);
    PinPadRest();
    return outcome;
}

void SwipeAccept(std::int32_t& dayFlag, Str& track2, std::int32_t& cardStepFlag, Str& cardTypeInfo,
                 std::int32_t& expiryRequired, std::int32_t& entryMessage, Str& account) {
    EngineGlobals& g = G();
    if (g.AccountFieldIndex == -1) {
        account.clear();
        g.CardTypeSuffix.clear();
        return;
    }
    g.CurrentField = g.AccountFieldIndex;
    AccountNumberCheck(account);
    const std::int32_t slot = g.CardTypeSlot;
    const bool slotOk = slot >= 0 && slot < 12;
    if (g.CardTypeName.empty() || !slotOk ||
        g.StrStore5x12Tables[3][slot] == MsgText(kMsgRefusedCardType)) {
        entryMessage = kMsgCardRefused;
    } else {
        const Str& code = g.WorkString;
        const Str& letter = g.ProcessorLetter;
        const bool inList = [&](const char* set) {
            return letter.size() == 1 && Str(set).find(letter[0]) != Str::npos;
        }("049ALNSTVYbfhknqrsu");
        const bool lfhn = letter.size() == 1 && Str("Lfhn").find(letter[0]) != Str::npos;
        const bool cCodes =
            code == "C2" || code == "C3" || code == "C5" || code == "C9" || code == "CO";
        const bool excluded = code == "C1" || code == "C7" || code == "CA";
        cardStepFlag = ((inList && cCodes) || (lfhn && !excluded)) ? -1 : 0;
    }
    g.CardStepFlag = cardStepFlag;
    expiryRequired = -1;
    cardTypeInfo = "0";
    if (entryMessage != 0) {
        account.clear();
        g.CardTypeSuffix.clear();
        return;
    }
    FleetAccountHook(account, track2);
    SetRecordField(dayFlag, g.CurrentField, account);
    account = g.StrStore5x12Tables[2][slot];
    g.CardTypeSuffix = StrLeft(g.CardTypeCode, 1);
    if (slot == 4) {
        if (g.CardTypeCode == "DC" || g.CardTypeCode == "CB")
            g.CardTypeSuffix = StrMid(g.CardTypeCode, 2, 1);
        else if (g.CardTypeCode == "JA")
            g.CardTypeSuffix = "L";
    }
    cardTypeInfo = "0" + StrMidFrom(account, 23) + g.CardTypeSuffix;
    if (slot > 6) {
        expiryRequired = StrMid(account, 22, 1) == "Y" ? -1 : 0;
        if (expiryRequired == 0 && g.CurrentField + 1 == g.ExpiryFieldIndex) {
            ++g.CurrentField;
            SetRecordField(dayFlag, g.CurrentField, "2222");
        }
    }
    g.ExpiryRequiredFlag = expiryRequired;
    account.clear();
    g.CardTypeSuffix.clear();
}

void TypedAccountAccept(FieldEntryState& s) {
    EngineGlobals& g = G();
    const std::int32_t acct = g.AccountFieldIndex;
    if (acct < 0 || acct > 20) return;
    PinPadRest();
    Str account = g.FieldValueArray[acct];
    s.cardTypeInfo = "0";
    if (!(g.ProcessorLetter == "P" || g.ProcessorLetter == "c" || g.FormKindG == 0)) return;
    const std::int32_t cf = g.CurrentField;
    if (cf > 0 && cf <= 20 &&
        ((g.FieldValueArray[cf - 1] != "O" && s.altEntry != 0) ||
         (g.ProcessorLetter == "P" && g.FormKindG != 0)))
        account = StrLeft(account, 9);
    std::int32_t day = 0;
    Str track2 = g.Track2Text;
    SwipeAccept(day, track2, s.cardStepFlag, s.cardTypeInfo, s.expiryRequired, g.EntryMessage,
                account);
    if (s.expiryRequired == 0) s.entryText.clear();
    g.CardholderName = g.CardTypeName;
    if (g.PurchaseCardMatch != 0) g.CardholderName += " " + MsgText(kMsgPurchaseCard);
    ShowPromptLine();
}

}  // namespace zov
