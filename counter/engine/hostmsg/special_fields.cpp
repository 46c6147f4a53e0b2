#include "hostmsg/special_fields.h"

#include <memory>

#include "config/account_check.h"
#include "hostmsg/special_fields_state.h"
#include "record/field_values.h"
#include "runtime/messages.h"
#include "runtime/str_runtime.h"

namespace zov {
namespace {

bool StartsWith(const Str& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// The character at position, or '\0' past the end.
char At(const Str& s, std::int32_t position) {
    return position >= 1 && position <= StrLen(s) ? s[static_cast<std::size_t>(position - 1)]
                                                  : '\0';
}

// The character's code less that of "0": a digit's value, and for any other character simply
// the difference. A position past the end counts 0.
std::int32_t DigitValue(const Str& s, std::int32_t position) {
    if (position < 1 || position > StrLen(s)) return 0;
    return static_cast<unsigned char>(s[static_cast<std::size_t>(position - 1)]) - '0';
}

// A number read from the card shortened to the form the entry field keeps.
void AccountAsKept(Str& account, const Str& track) {
    if (track.empty()) return;
    const std::int32_t length = StrLen(account);
    if (StartsWith(account, "69") && length > 16) {
        account = StrMidFrom(account, 7);
        return;
    }
    if (StartsWith(account, "7070") && length == 14) {
        const char c = At(account, 6);
        if ((c != '7' && c != '4') || At(account, 5) != '3') account = StrMidFrom(account, 5);
        if (StrLen(track) == 37) account += StrMid(track, 32, 5);
        return;
    }
    if (StartsWith(account, "76") && length == 19) {
        account = StrMid(account, 5, 14);
        return;
    }
    if (StartsWith(account, "7") && length > 16) {
        const char c = At(account, 6);
        if ((c != '7' && c != '4') || !StartsWith(account, "70703"))
            account = StrMidFrom(account, 5);
    }
}

// The issuer prefix in front of a keyed or read number, and the part that carries the check
// digit. The cases look at the number as passed in.
void AccountWithPrefix(std::int32_t& length, std::int32_t& checkStart, std::int32_t& checkEnd,
                       Str& account) {
    const std::int32_t f3 = StrValInt(StrLeft(account, 3));
    const std::int32_t f4 = StrValInt(StrLeft(account, 4));
    std::int32_t prefix = 0;
    if (At(account, 1) != '4' && length == 13) {
        length = 19;
        account = "690046" + account;
    } else if (length == 14) {
        if (f3 == 1) {
            length = 18;
            prefix = 7601;
        } else if (f3 <= 3) {
            length = 18;
            prefix = 7602;
        } else if (f3 == 5) {
            length = 18;
            prefix = 7603;
        }
    } else if (length == 15) {
        if (At(account, 1) == '8' && static_cast<unsigned char>(At(account, 2)) >= '5') {
            length = 19;
            prefix = 7088;
        } else {
            // The host keeps counting these as 14-digit numbers.
            length = 14;
            prefix = 7070;
        }
    } else if (StartsWith(account, "7070") && length == 19) {
        checkStart = 5;
        checkEnd = 14;
    }
    if (prefix != 0) account = StrFromIntPlain(prefix) + account;
    if (StrValInt(StrLeft(account, 2)) == 76) {
        checkStart = 5;
        checkEnd = 14;
    } else if (StrValInt(StrLeft(account, 3)) == 690) {
        checkStart = 13;
    } else if (f4 == 3062) {
        checkStart = length;
    }
}

// The prompt-letter groups of the current fleet card: bit 0 of the prompt bits asks for the
// first entry, bit 1 for the second; the second flag moves the "X" to the third group.
void FleetPromptGroups(Str& first, Str& second, Str& third, const Str& track) {
    const EngineGlobals& g = G();
    const Str& type = g.CardTypeCode;
    const std::int32_t c = g.AccountFieldIndex;
    const Str card = c >= 0 && c < static_cast<std::int32_t>(g.FieldValueArray.size())
                         ? g.FieldValueArray[static_cast<std::size_t>(c)]
                         : Str();
    std::int32_t bits = 0, secondFlag = 0;
    second.clear();
    if (type == "TE" || type == "VO") {
        if (track.empty()) {
            bits = 3;
        } else {
            const std::int32_t at = type == "VO" ? 25 : 30;
            bits = DigitValue(track, at);
            secondFlag = DigitValue(track, at + 1);
        }
    } else if (type == "PH" || type == "AP") {
        bits = 3;
    } else if (type == "FL") {
        bits = DigitValue(card, 8) + (At(card, 9) == '2' ? 2 : 0);
    } else if (type == "QU" || type == "WE") {
        bits = At(card, StrLen(card) == 19 ? 12 : 6) == '1' ? 0 : 3;
        if (!track.empty() && At(track, 27) == '0') secondFlag = 1;
    }
    const Str plus = (type == "QU" || type == "WE") && track.empty() ? "+" : "";
    const bool groups = g.DevicePromptFlag == 0;
    if ((bits & 1) == 0) {
        first = "*";
        if (groups) {
            third = "*" + plus;
            second.clear();
        }
    } else if (groups) {
        second = "*" + plus;
    }
    if ((bits & 2) == 0) {
        first += "@";
        third += "@";
    } else if (groups) {
        second += "@";
    }
    if (secondFlag != 0)
        third += "X";
    else
        second += "X";
}

// Decline test of a host reply: a first character "0" or from "2" up, or the text of message
// 709 anywhere, sets the flag; code receives the first character's code (0 for none).
void ReplyDeclineTest(const Str& reply, std::int32_t& flag, std::int32_t& code) {
    code = reply.empty() ? 0 : static_cast<unsigned char>(reply[0]);
    if (code == '0' || code >= '2') {
        flag = -1;
        return;
    }
    const Str marker = MsgText(709);
    if (!marker.empty() && StrFind(reply, marker) != 0) flag = -1;
}

// The result text of a reply: an accepted reply keeps its last six characters (of the first 48
// for a long one) and, after a "0", the six from 13; a settlement says "OK"; a "Db" request or a
// refused reply loses its leading status characters.
void ReplyResultText(std::int32_t resultClass, std::int32_t& avsPosition, std::int32_t keptLength,
                     const Str& reply, Str& result, Str& message, const Str& code) {
    result = reply;
    if (code != "Db" && resultClass != 0) {
        if (code == "ST") {
            result = "OK";
        } else {
            if (keptLength >= 75) result = StrRTrim(StrLeft(result, 48));
            result = StrRight(result, 6);
            if (StartsWith(reply, "0")) result += StrMid(reply, 13, 6);
        }
    } else {
        if (!result.empty() && static_cast<unsigned char>(result[0]) >= '2')
            result = StrMidFrom(result, 2);
        result = StrMidFrom(result, 3);
    }
    message.clear();
    avsPosition = 63;
}

// A locally composed reply in the common layout.
void CommonLayoutReply(std::int32_t approved, Str& reply, const Str& ref, const Str& word) {
    if (approved == 0) {
        reply = "10" + reply;
        return;
    }
    reply = "00" + StrLeft(ref, 10) + "123456" + word + "  " + StrRight(ref, 6);
}

// The two header texts of a settlement pass: "983", four "1", six characters of the pass's
// identification and six fill characters ("9" while a settlement runs, else from the form's last
// field), then the first 16 of those with six "2".
void SettlementHeaderTexts(std::int32_t settling, std::int32_t& passFlag, const Str& ident,
                           Str& first, Str& second) {
    const auto& g = G();
    char fill = '9';
    if (settling != 0) {
        passFlag = FieldByCode("SFT", "") == "Y" ? 0 : -1;
    } else {
        const std::int32_t last = g.FormFieldTotal - 1;
        const Str work = last >= 0 && last < static_cast<std::int32_t>(g.FieldValueArray.size())
                             ? g.FieldValueArray[static_cast<std::size_t>(last)]
                             : Str();
        fill = StrLen(work) == 6 ? work[0] : '3';
    }
    const Str& fs = g.FieldSeparatorText;
    first = "983" + fs + "1111" + fs + StrLeft(ident, 6) + fs + Str(6, fill);
    second = StrLeft(first, 16) + "222222";
}

}  // namespace

SpecialFieldsState& SpecialFieldsModuleState() {
    auto& g = G();
    if (!g.SpecialFieldsModule) g.SpecialFieldsModule = std::make_shared<SpecialFieldsState>();
    return *g.SpecialFieldsModule;
}

void HostSpecialFields(std::int32_t& mode, std::int32_t& num1, std::int32_t& num2,
                       std::int32_t& num3, std::int32_t& num4, Str& text1, Str& text2, Str& text3,
                       Str& text4) {
    switch (mode) {
        case 0:
            SpecialFieldsMessageCode(text1);
            break;
        case 1:
            SpecialFieldsDataBlock(num1, num3, text1, text4);
            break;
        case 2:
            ReplyDeclineTest(text1, num1, num2);
            break;
        case 3:
            ReplyResultText(num1, num2, num3, text1, text2, text3, text4);
            break;
        case 4:
            CommonLayoutReply(num1, text1, text2, text3);
            break;
        case 5:
            SettlementHeaderTexts(num1, num2, text2, text3, text4);
            break;
        case 6:
            AccountAsKept(text1, text2);
            break;
        case 7:
            AccountWithPrefix(num1, num2, num3, text1);
            break;
        case 8:
            SpecialFieldsReportStart(num1, num2, text3, text4);
            break;
        case 9:
            SpecialFieldsReportReply(num1, num2, num3, num4, text1, text3, text4);
            break;
        case 10:
            FleetPromptGroups(text1, text2, text3, text4);
            break;
        default:
            break;
    }
}

// The account check, below the host messages, asks the special fields through its routine.
[[maybe_unused]] const bool g_fieldsInPlace =
    (HostSpecialFieldsRoutine() = HostSpecialFields, true);

}  // namespace zov
