#include "entry/card_type_files.h"

#include "record/amounts_dates.h"
#include "runtime/messages.h"
#include "runtime/str_runtime.h"

namespace zov {
namespace {

// The two range dates taken out of the backup copy for the length of a month walk.
struct MonthWalk {
    Str start, end;
};
MonthWalk& Walk() {
    static MonthWalk walk;
    return walk;
}

// Last year digit followed by the month: 712 for December of a year ending in 7.
std::int32_t MonthCounter(const Str& date) {
    return StrValInt(StrMidFrom(date, StrLen(date)) + StrLeft(DateToMMDDYY(date), 2));
}

Str MonthWalkName(std::int32_t& month, char letter) {
    EngineGlobals& g = G();
    auto& copy = g.FieldBackupCopy;
    if (month == 0) {
        Walk().start = copy[0];
        Walk().end = copy[1];
        month = MonthCounter(Walk().start);
        g.MonthLimit = MonthCounter(Walk().end);
        g.RangeStartKey = DateToKey(Walk().start);
        g.RangeEndKey = DateToKey(Walk().end);
        for (std::size_t i = 2; i <= 18; ++i) copy[i - 2] = copy[i];
    } else if (g.MonthLimit >= month) {
        ++month;
        if (month % 100 == 13) month += 88;
    } else {
        month = 0;
        for (std::size_t i = 17; i-- > 0;) copy[i + 2] = copy[i];
        copy[0] = Walk().start;
        copy[1] = Walk().end;
    }
    if (month == 0) return " ";
    return g.DataFileBase + Str(1, letter) + "." + StrMidFrom(StrFromIntPlain(month + 1000), 2);
}

}  // namespace

void CardTypeDataFileName(std::int32_t& position, std::int32_t& month) {
    EngineGlobals& g = G();
    std::int32_t message = 0;
    Str name;
    switch (g.CurrentProcessorCode) {
        case 'E': name = g.InboundFileName; break;
        case 'I': name = g.DataFileBase + "Y.", message = kMsgNameSuffixI; break;
        case 'L': name = g.DataFileBase + "G.000"; break;
        case 'F': name = g.DataFileBase + "Y.", message = kMsgNameSuffixF; break;
        case 'M': name = g.SetBaseName, message = kMsgNameSuffixM; break;
        case 'R': name = g.SetBasePath, message = kMsgNameSuffixR; break;
        case 'V': name = g.SetBaseName, message = kMsgNameSuffixV; break;
        default: {
            const char letter = position >= 1 && position <= StrLen(g.DataFileLetters)
                                    ? g.DataFileLetters[static_cast<std::size_t>(position - 1)]
                                    : ' ';
            if (letter == ' ')
                name = " ";
            else if (g.CurrentProcessorCode == 'H')
                name = MonthWalkName(month, letter);
            else
                name = g.DataFileBase + Str(1, letter) + ".000";
        }
    }
    if (message != 0) name += MsgText(message);
    g.CardTypeFileName = name;
}

}  // namespace zov
