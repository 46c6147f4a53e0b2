// The settlement record builder, its short detail records and the field template formatter.
#include "program/settle_builder.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

#include "hostmsg/classify.h"
#include "hostmsg/industry_addendum.h"
#include "hostmsg/reply_interpret.h"
#include "hostmsg/stored_answer_walk.h"
#include "program/batch_file.h"
#include "program/settle_layouts.h"
#include "program/settle_records.h"
#include "record/amounts_dates.h"
#include "record/card_tracks.h"
#include "record/field_values.h"
#include "record/record_line.h"
#include "runtime/messages.h"
#include "runtime/number_strings.h"
#include "runtime/str_runtime.h"

namespace zov {
namespace {

bool ShortDetailProcessor(char processor) { return LetterIn(processor, "50c"); }

Str Blanks(std::int32_t n) { return n > 0 ? Str(static_cast<std::size_t>(n), ' ') : Str(); }

const Str* Field(std::int32_t index) {
    return index >= 0 && index <= 20 ? &G().FieldValueArray[static_cast<std::size_t>(index)]
                                     : nullptr;
}

// Text left-justified in width characters, blank-filled and cut.
Str LeftIn(const Str& text, std::int32_t width) {
    Str out = StrLeft(text, width);
    out.resize(static_cast<std::size_t>(std::max(0, width)), ' ');
    return out;
}

// A value of the length the kept text has (the last record's) is written in its room.
void AssignKept(Str& kept, std::string_view value) {
    if (kept.size() == value.size())
        StrMoveBytes(kept.data(), value.data(), value.size());
    else
        kept.assign(value);
}

void Overwrite(Str& record, std::int32_t position, const Str& value) {
    StrMidAssign(record, position, StrLen(value), value);
}

// A three-character code as a number, so that a field's code is told from every listed one at
// once.
constexpr std::uint32_t CodeNumber(std::string_view code) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(code[0])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(code[1])) << 8 |
           static_cast<unsigned char>(code[2]);
}

// Step 13: the last field of each code list wins.
void TakeFieldIndexes(SettleModuleState& s) {
    const auto& g = G();
    s.cmsField = s.cmtField = s.cmrField = s.ad1Field = s.steField = -1;
    // "STE" in any case, as StrUpper would have it.
    const auto ste = [](std::string_view code) {
        const auto up = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
        return up(code[0]) == 'S' && up(code[1]) == 'T' && up(code[2]) == 'E';
    };
    const std::string_view list = g.FieldCodeList;
    for (std::int32_t i = 0; i <= g.FormFieldTotal && i <= 20; ++i) {
        // The code of record field i as the field-code list holds it; a shorter one is no code.
        const std::size_t at = static_cast<std::size_t>(i) * 4;
        if (at + 3 > list.size()) continue;
        const std::string_view text = list.substr(at, 3);
        // No code is in two of the lists.
        switch (CodeNumber(text)) {
            case CodeNumber("CMS"):
            case CodeNumber("CMs"):
            case CodeNumber("CMZ"):
            case CodeNumber("cmZ"):
            case CodeNumber("a01"):
                s.cmsField = i;
                break;
            case CodeNumber("CMt"):
            case CodeNumber("CMT"):
            case CodeNumber("CMI"):
            case CodeNumber("CMQ"):
            case CodeNumber("CMi"):
                s.cmtField = i;
                break;
            case CodeNumber("CMr"):
            case CodeNumber("CMB"):
            case CodeNumber("CMw"):
            case CodeNumber("CMW"):
            case CodeNumber("CMP"):
            case CodeNumber("CMp"):
                s.cmrField = i;
                break;
            case CodeNumber("AD1"):
            case CodeNumber("t01"):
            case CodeNumber("CMY"):
            case CodeNumber("CMR"):
            case CodeNumber("CMa"):
                s.ad1Field = i;
                break;
            case CodeNumber("CMe"):
                s.steField = i;
                break;
            default:
                if (ste(text)) s.steField = i;
        }
    }
}

// The indexes depend on the code list and the field total alone: they are taken again whenever
// either differs from what they were taken from.
struct FieldIndexes {
    bool taken = false;
    Str list;
    std::int32_t total = 0, cms = -1, cmt = -1, cmr = -1, ad1 = -1, ste = -1;
};

}  // namespace

void FindFieldIndexes(SettleModuleState& s) {
    static FieldIndexes kept;
    const auto& g = G();
    if (!kept.taken || kept.total != g.FormFieldTotal || kept.list != g.FieldCodeList) {
        TakeFieldIndexes(s);
        kept = {true,       g.FieldCodeList, g.FormFieldTotal, s.cmsField,
                s.cmtField, s.cmrField,      s.ad1Field,       s.steField};
        return;
    }
    s.cmsField = kept.cms;
    s.cmtField = kept.cmt;
    s.cmrField = kept.cmr;
    s.ad1Field = kept.ad1;
    s.steField = kept.ste;
}

namespace {

// Steps 10 to 12 and 13's dates: the working values of the transaction just read. True when the
// industry values of a batch-file processor were taken without changing anything.
bool WorkingValues(SettleModuleState& s, char processor) {
    auto& g = G();
    g.CardSwiped = g.FormKindD;
    s.extraCents.clear();
    g.Track1Present = g.Track2Present = 0;
    if (const Str* expiryField = Field(g.ExpiryFieldIndex)) {  // sets the expiry whole
        s.track1.clear();
        s.track2.clear();
        if (expiryField->size() > 4) {  // a track after the expiry
            Str track = StrMidFrom(*expiryField, 5);
            ParseCardTrack(track, s.track1, s.track2);
        }
        const bool turned =
            !(processor == 'g' || processor == 'p' || (processor == '4' && g.CardSwiped != 0));
        std::string_view yymm = std::string_view(*expiryField).substr(0, 4);  // StrLeft(..., 4)
        if (yymm == "2222") yymm = "1212";
        if (turned && yymm.size() == 4) {  // its two halves change places, in the kept room
            const char mmyy[4] = {yymm[2], yymm[3], yymm[0], yymm[1]};
            AssignKept(s.expiry, std::string_view(mmyy, 4));
        } else {
            s.expiry.assign(yymm);
            if (turned) s.expiry = StrRight(s.expiry, 2) + StrLeft(s.expiry, 2);
        }
    } else {
        s.expiry.clear();
        if (const Str* trackField = g.FormKindD != 0 ? Field(g.AccountFieldIndex + 2) : nullptr) {
            const Str afterSemicolon = StrMidFrom(*trackField, StrFindText(*trackField, ";") + 1);
            const std::int32_t equals = StrFindText(afterSemicolon, "=");
            if (equals > 0) s.expiry = StrMid(afterSemicolon, equals + 1, 4);
        }
    }
    if (const Str* extra = Field(g.CashBackFieldIndex)) {
        const Str cents = AmountToCents(*extra);
        if (StrSignOfAmount(cents) != 0) s.extraCents = cents;
    }
    StrAssign(s.statusField, g.ExtensionValue4);
    if (StrLen(s.statusField) > 1) {
        const std::string_view rest = std::string_view(s.statusField).substr(1);
        const std::size_t tilde = rest.find('~');
        if (tilde == std::string_view::npos) {
            AssignKept(s.firstStored, rest);
            StrAssign(s.secondStored, s.cents);
        } else {
            s.firstStored.assign(rest.substr(0, tilde));
            const std::string_view after = rest.substr(tilde + 1);
            s.secondStored.assign(after.substr(0, after.find('~')));
        }
    } else {
        StrAssign(s.firstStored, s.cents);
    }
    if (g.ThirdAmountFieldIndex != -1) {
        s.totalCents = StrSumInt(s.cents, s.secondCents);
        StrAssign(s.secondStored, s.firstStored);
        if (Field(g.AmountFieldIndex))
            g.FieldValueArray[static_cast<std::size_t>(g.AmountFieldIndex)] =
                AmountDisplay(s.totalCents);
    } else {
        StrAssign(s.totalCents, s.cents);
    }
    // The batch file takes its dates from the record itself; only the detail layouts of the
    // other processors read the date and time keys and the code-list fields. Each record they
    // go to takes them again.
    const bool batchFile = LetterIn(processor, "9A"), shortDetail = ShortDetailProcessor(processor);
    const bool layout = !batchFile && !shortDetail;
    if (!batchFile) DateToMMDDYYInto(g.ExtensionValue1, s.dateMMDDYY);
    if (layout) {
        DateToKeyInto(g.ExtensionValue1, s.dateKey);
        if (StrLen(g.ExtensionValue2) >= 8) {  // a whole time: TimeToKey leaves it as it is
            TimeToKeyInto(g.ExtensionValue2, s.timeKey);
        } else {
            Str time = g.ExtensionValue2;
            TimeToKeyInto(time, s.timeKey);
        }
    }
    StrAssign(s.sequenceNumber, g.ExtensionValue6);
    if (layout) FindFieldIndexes(s);
    auto& i = s.industry;
    const bool unchanged = (batchFile || shortDetail) && IndustryAddendumChangesNothing();
    // The short detail records read none of the industry values: they are taken only for what
    // taking them changes (the clock stamp, the split track, the reply a mail order reads).
    if (shortDetail && unchanged) return false;
    // The batch file reads only these five of them, and only when they were taken unchanged; the
    // stay values only for a lodging or cruise merchant. A record whose first field may name
    // another set file (loaded after these are taken) takes them all.
    if (batchFile && unchanged) {
        if (g.IndustryCruise != 0 || g.IndustryLodgingKind != 0 ||
            g.FieldValueArray[0].find('~') != Str::npos)
            IndustryStayValues(i[0], i[1], i[2], i[5], i[6]);
        else
            IndustryReferenceInto(i[5]);
        return true;
    }
    BuildIndustryAddendum(i[0], i[1], i[2], i[3], i[4], i[5], i[6], i[7], i[8], i[9], i[10], i[11],
                          i[12]);
    return false;
}

// The walk of the pass input file (mode 1: the next transaction).
void ReadTransaction(SettleModuleState& s) {
    std::int32_t mode = kWalkNext, slot = s.passSlot;
    Str first;
    StoredAnswerWalk(mode, first, s.recordCounter, s.endOfBatch, s.statusLetter, s.pendingItem,
                     s.responseClass, s.approval, s.passOption, s.ps2000, s.cents, s.secondCents,
                     s.account, slot, s.sequenceFilter);
}

void ClearStatus() {
    auto& g = G();
    g.ExtensionValue3.clear();
    g.ExtensionValue3Length = 0;
}

bool BlockComplete(const SettleModuleState& s) {
    const auto& g = G();
    return (!s.savedRecord.empty() && s.settleBlock == s.savedRecord) ||
           StrLen(s.settleBlock) >= s.recordLength || s.messageCount == 2 || s.messageCount == 9 ||
           g.ExtensionValue3Length != 0 || s.endOfBatch != 0 || s.recordCounter < 0;
}

}  // namespace

void FormatFieldsByTemplate(Str& fieldTemplate, Str& output, std::int32_t& mode) {
    const auto& g = G();
    if (fieldTemplate.empty()) fieldTemplate = Blanks(3 * g.FormFieldTotal);
    const char processor = static_cast<char>(g.BatchProcessorCode);
    const std::int32_t length = StrLen(fieldTemplate);
    for (std::int32_t position = 1; position <= length; position += 3) {
        const Str unit = StrMid(fieldTemplate, position, 3);
        std::int32_t index = CodeListIndex(unit);
        if (unit == "   ") {
            index = (position - 1) / 3;
        } else if (unit < Str("999")) {
            output += Blanks(StrValInt(unit));
            continue;
        }
        std::int32_t type = 0, width = 0;
        Str value;
        if (index < 0 || index > 20) {
            Str key = unit;
            const Str descriptor = TextStoreByKey(key);
            type = StrCharCode(descriptor, 1);
            width = StrCharCode(descriptor, 3);
        } else {
            const auto i = static_cast<std::size_t>(index);
            type = g.FieldTypes[i];
            width = g.FieldMaxLengths[i];
            value = g.FieldValueArray[i];
        }
        bool number = type == 0;
        if (type == 2) {
            value = DateToKey(value);
            width = 6;
            number = true;
        } else if (type == 5 || type == 15) {
            value = AmountToCents(value);
            --width;
            if (processor == '4') {
                if (type == 15) value += "00";
                if (mode == 1 && width == 12) width = 9;
            }
            number = true;
        }
        output += number ? StrZeroPadSigned(value, width) : LeftIn(value, width);
    }
}

void ShortDetailRecord(SettleModuleState& s, char processor) {
    const auto& g = G();
    const std::int32_t cls = g.FormKind;
    static const Str none;
    const Str& amountText = Field(g.AmountFieldIndex) ? *Field(g.AmountFieldIndex) : none;
    if (processor == '5') {
        const Str amount = AmountToCents(amountText);
        s.settleBlock += Str(cls == 4 ? "3" : "2") + StrZeroPad(s.account, 19) + s.expiry +
                         StrLeft(s.approval, 6) + s.dateMMDDYY + StrZeroPadSigned(amount, 7) +
                         StrRight(s.sequenceNumber, 4);
        return;
    }
    if (processor == '0') {
        Str& upload = G().SettlementHeaderText;
        if (StrLen(upload) >= 8) upload[7] = '2';
        // StrCharCode(status, 16): the response's 16th character, 0 when it is shorter.
        const Str& status = g.ExtensionValue3;
        char capture = status.size() >= 16 ? status[15] : '\0';
        if (cls == 3 || cls == 4) {
            capture = '4';
            if (s.passSlot == 0) capture = cls == 3 ? 'D' : '9';
        } else if (s.passSlot != 0) {
            capture = '1';
        }
        // Built at the end of the block, put in with one append.
        Str& record = s.settleBlock;
        char piece[48];
        std::size_t n = 0;
        const auto leftIn = [&piece, &n](std::string_view text, std::size_t width) {
            const std::string_view part = text.substr(0, width);  // width is 16 at most
            StrMoveBytes(piece + n, part.data(), part.size());
            n += part.size();
            for (std::size_t k = part.size(); k < width; ++k) piece[n++] = ' ';
        };
        piece[n++] = '2';
        leftIn(s.account, 16);
        const std::string_view date = std::string_view(s.dateMMDDYY).substr(0, 4);
        StrMoveBytes(piece + n, date.data(), date.size());
        n += date.size();
        WriteCentsPadded(piece + n, amountText, 7);
        n += 7;
        piece[n++] = cls == 4 ? 'R' : 'S';
        leftIn(cls == 4 ? std::string_view() : std::string_view(s.approval), 6);
        piece[n++] = capture;
        piece[n++] = '1';
        piece[n++] = g.CardSwiped != 0 ? '2' : '1';
        record.append(piece, n);
        if (g.IndustryFoodOrBar != 0) {
            AppendZeroPadSigned(record, s.cents, 7);
            AppendZeroPadSigned(record, s.secondCents, 5);
        }
        return;
    }
    // "c": one record per block.
    Str record = "T1" + StrZeroPadInt(s.recordCounter, 3) + (cls == 4 ? "B" : "T") + Blanks(31);
    Overwrite(record, 7, StrLeft(s.account, 16));
    const Str amountRight = StrRight(Blanks(10) + amountText, 10);
    Overwrite(record, 23, amountRight);
    Overwrite(record, 33, StrLeft(FieldByCode("CMR", ""), 3));
    Overwrite(record, 36, StrLeft(FieldByCode("CMP", ""), 2));
    s.settleBlock = record;
}

void BuildSettlementRecords(SettleModuleState& s) {
    auto& g = G();
    const char processor = static_cast<char>(g.BatchProcessorCode);
    enum class At { Rewrite, Clear, Test, Number, NoMore };
    At at = At::Test;
    if (s.builderResult == kContinueCall) {
        g.StepChainFlag = s.savedLineMode;
        g.StepChainFlagB = s.savedLastItem;
        std::int32_t kind = -1;
        CheckSpecialReply(kind);
        at = kind != 0 || g.ReviewFlag == 0 ? At::NoMore : At::Rewrite;
    } else {
        s.messageCount = 0;
        // Assigned in place from the table's entry, so that the kept text keeps its room.
        if (const Str* entry = StrStore5x12Element(2, s.passSlot))
            s.slotValue = *entry;
        else
            s.slotValue.clear();
    }
    for (;;) {
        if (at == At::Rewrite) {
            g.ExtensionValue5 = LetterIn(processor, "9A") ? s.batchNumber : s.sequenceText;
            std::int32_t extension = -1, scramble = 0;
            if (s.rewriteFile != 0) WriteRecord(s.rewriteFile, extension, scramble);
            if (s.listed != 0) {
                s.settleBlock.clear();
                at = At::Clear;
            } else {
                s.responseClass = -2;
                Str extra;
                InterpretHostResponse(s.approval, s.responseClass, extra);
                at = s.responseClass != 0 ? At::Number : At::Clear;
            }
        }
        if (at == At::Clear) {
            ClearStatus();
            at = At::Test;
        }
        if (at == At::NoMore) {
            if (g.ExtensionValue3Length == 0) {
                g.ExtensionValue3 = MsgText(5);
                g.ExtensionValue3Length = 5;
            }
            s.builderResult = kNoMoreRecords;
            return;
        }
        if (at != At::Number && BlockComplete(s)) {
            s.builderResult = kBlockReady;
            return;
        }
        if (at != At::Number) ReadTransaction(s);
        if (at != At::Number && g.WorkString.empty()) {
            at = At::Clear;
            continue;
        }
        if (at != At::Number && g.ResponseFieldIndex != -1 && g.FormKind == 3 && s.kindSX &&
            !LetterIn(processor, "*oF"))
            g.StepChainFlagB = s.endOfBatch;
        if (at != At::Number && s.kindSX) {
            if (s.listed == 0) {
                at = At::Rewrite;
                continue;
            }
            s.savedLineMode = g.StepChainFlag;
            s.savedLastItem = g.StepChainFlagB;
            g.StepChainFlagB = 0;
            g.StepChainFlag = -1;
            s.passStatus = 0;
            g.ProgramChain = "A SF" + g.ProgramChain;
            s.builderResult = kAuthorizationQueued;
            return;
        }
        if (s.pendingItem == 0 && !(processor == 'r' && s.passOption != 0 && g.FormKind == 1)) {
            s.recordCounter = s.recordCounter % 10000 + 1;
            if (processor == 'r') g.ExtensionValue6 = StrZeroPadInt(s.recordCounter - 1, 3);
        }
        if (s.sequenceFilter != 0 &&
            StrValInt(StrRight(g.ExtensionValue6, 3)) != s.sequenceFilter) {
            s.settleBlock.clear();
            at = At::Clear;
            continue;
        }
        const bool industryKept = WorkingValues(s, processor);
        if (LetterIn(processor, "9A")) {
            std::int32_t kind = -1, slot = s.passSlot;
            BatchFileRecord(s.uploadFile, kind, s.sequenceText, s.savedRecord, s.batchCounter,
                            s.batchNumber, s.approval, s.cents, s.secondCents, s.account, slot,
                            s.settleBlock, industryKept ? s.industry.data() : nullptr);
        } else if (ShortDetailProcessor(processor)) {
            ShortDetailRecord(s, processor);
        } else {
            LayoutDetailRecord(s, processor);
        }
        // The other processors' layouts are not built: they append nothing.
        at = At::Clear;
    }
}

}  // namespace zov
