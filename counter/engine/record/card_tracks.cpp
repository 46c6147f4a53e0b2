#include "record/card_tracks.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "runtime/messages.h"
#include "runtime/str_runtime.h"

namespace zov {
namespace {

// Processor letters whose missing track 2 is rebuilt from track 1.
constexpr std::int32_t kRebuildTrack2Letters = 356;

// Characters that readers deliver in place of sentinels and separators, and the track
// character each stands for.
const std::pair<char, char> kSwipeSubstitutionTable[] = {
    {'\xA4', ';'}, {'\xA5', ';'}, {'_', '?'},    {'\xA8', '='},
    {'&', '^'},    {'\x90', '?'}, {'\x82', '/'},
};

void RemoveAll(Str& s, char ch) {
    Str out;
    for (char c : s)
        if (c != ch) out += c;
    s = std::move(out);
}

void RepairCharacters(Str& data) {
    std::vector<std::pair<char, char>> table;
    if (data.find('\x90') != Str::npos) table.push_back({'?', '^'});
    table.insert(table.end(), std::begin(kSwipeSubstitutionTable),
                 std::end(kSwipeSubstitutionTable));
    bool nothingReplaced = true;
    for (std::size_t i = 0; i < table.size(); ++i) {
        // An "&" is a caret only in data that showed one of the reader's other substitutions.
        if (i == 4 && nothingReplaced) continue;
        for (char& c : data) {
            if (c == table[i].first) {
                c = table[i].second;
                nothingReplaced = false;
            }
        }
    }
}

// Step 7: the data ends at the last "?" near its end; a second track after the first "?" is
// joined to the first directly, or stands alone when the first is too short to be a track.
void CutAtEndSentinels(Str& data) {
    std::int32_t q = StrFindText(data, "?");
    if (q == 0) return;
    std::int32_t len = StrLen(data);
    for (std::int32_t j = len; j >= 1 && j >= len - 10; --j) {
        if (data[static_cast<std::size_t>(j - 1)] == '?') {
            data = StrLeft(data, j);
            break;
        }
    }
    if (StrLen(data) == q) return;
    std::int32_t s = StrFindText(data, ";");
    if (s == 0) return;
    if (s < 18)
        data = StrMidFrom(data, s + 1);
    else
        data = StrLeft(data, q) + StrMidFrom(data, s);
}

}  // namespace

void ParseCardTrack(Str& cardData, Str& track1, Str& track2) {
    EngineGlobals& g = G();
    g.CardSwiped = 0;
    g.Track1Present = 0;
    g.Track2Present = 0;
    track1.clear();
    track2.clear();
    g.CardholderName.clear();
    std::int32_t error = 0;

    Str& data = cardData;
    if (StrLen(data) < 20) {
        if (!data.empty()) error = kTrackTooShort;
    } else {
        RepairCharacters(data);
        while (!data.empty() && (data[0] == ';' || data[0] == '%' || data[0] == '?'))
            data.erase(0, 1);
        if (std::int32_t d = StrFindText(data, ";;"); d > 0)
            data.erase(static_cast<std::size_t>(d), 1);
        if (!data.empty() && data.back() == ';') data.pop_back();
        CutAtEndSentinels(data);

        track2 = data;
        std::int32_t p = StrFindText(data, ";");
        if (p == 0) p = StrFindText(data, "?");
        if (p == 0) p = StrFindText(data, "\xA5");
        data = StrUpper(data);

        if (p == 0 && !data.empty() && (data[0] == 'B' || data[0] == '0' || data[0] == 'A')) {
            if (StrFindText(data, "=") > 0 && g.ProcessorLetter1 != 'Q') data.erase(0, 1);
            p = StrLen(data) + 1;
        }

        if (p != 0) {
            track2 = StrMidFrom(data, p + 1);
            if (p >= 2 && data[static_cast<std::size_t>(p - 2)] == '?') --p;
            track1 = StrLeft(data, p - 1);

            if (StrFindText(track1, "^") == 0) {
                track2 = track1;
                track1.clear();
                g.CardholderName.clear();
            } else {
                std::int32_t k = StrFindText(track1, "^");
                if (track1[0] == 'A') {
                    std::int32_t k2 = StrFindFromText(k + 1, track1, "^");
                    if (k2 > 0) {
                        Str name = StrMid(track1, 2, k - 2);
                        Str account = StrMid(track1, k + 1, k2 - k - 1);
                        track1 = "B" + account + "^" + name + "^" + StrMidFrom(track1, k2 + 1);
                        data = track1 + ";" + track2;
                        k = StrFindText(track1, "^");
                    }
                }
                if (StrLen(track2) < 10) track2.clear();
                if (track2.empty()) {
                    Str letters = MsgText(kRebuildTrack2Letters);
                    if (StrFind(letters, g.ProcessorLetter) > 0) {
                        if (data.empty() || data.back() != '?') data += '?';
                        std::int32_t k2 = StrFindFromText(k + 1, track1, "^");
                        track2 = StrMid(track1, 2, k - 2) + "=" +
                                 (k2 > 0 ? StrMidFrom(track1, k2 + 1) : Str());
                        RemoveAll(track2, ' ');
                    } else {
                        error = kTrackNoTrack2;
                    }
                }
                g.CardholderName = StrMidFrom(track1, k + 1);
                if (std::int32_t caret = StrFindText(g.CardholderName, "^"); caret > 0)
                    g.CardholderName = StrLeft(g.CardholderName, caret - 1);
                else if (error == 0)
                    error = kTrackNoName;
            }
        }
    }

    if (error != 0) {
        track2 = StrFromInt(error);
        return;
    }
    g.Track1Present = track1.empty() ? 0 : -1;
    g.Track2Present = track2.empty() ? 0 : -1;
    g.CardSwiped = (g.Track1Present || g.Track2Present) ? -1 : 0;
    if (!track2.empty()) {
        RemoveAll(track2, ' ');
        if (!track2.empty() && track2.back() == '?') track2.pop_back();
        if (std::size_t d = track2.find('D'); d != Str::npos) track2[d] = '=';
    }
}

void ForgetDebitCardData(EngineGlobals& g) {
    if (g.FormKindD == 0) return;
    const auto field = [&g](std::int32_t index) -> Str* {
        return index >= 0 && index < static_cast<std::int32_t>(g.FieldValueArray.size())
                   ? &g.FieldValueArray[static_cast<std::size_t>(index)]
                   : nullptr;
    };
    if (Str* pinBlock = field(g.FormFieldTotal + 4)) pinBlock->clear();
    const std::int32_t slot = g.CardTypeSlot;
    if (slot >= 0 && slot < 12 && g.SettleProcessorLetters[static_cast<std::size_t>(slot)] == '4')
        return;
    Str* track = field(g.FormFieldTotal + 3);
    if (track == nullptr) return;
    const std::size_t separator = track->find('=');
    if (separator != Str::npos && track->size() > separator + 5) track->resize(separator + 5);
}

}  // namespace zov
