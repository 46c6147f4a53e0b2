#include "entry/field_letters.h"

#include "hostmsg/special_fields.h"

namespace zov {
namespace {

bool EntryModeIs(const EngineGlobals& g, const char* letters) {
    return g.CurrentProcessorCode > 0 && g.CurrentProcessorCode < 256 &&
           Str(letters).find(static_cast<char>(g.CurrentProcessorCode)) != Str::npos;
}

}  // namespace

void FieldEntryLetters(const std::int32_t& index, Str& prompt, Str& letters, Str& extra,
                       Str& text) {
    EngineGlobals& g = G();
    prompt.clear();
    extra.clear();
    letters = "X";
    const bool lodgingOrRental = g.IndustryLodgingKind != 0 || g.IndustryAutoRental != 0;
    if (g.FormKindE != 0 || g.FormKindD != 0) {
        letters += "Y";
    } else if (g.CardTypeCode == "VI" && lodgingOrRental) {
        if (g.SetFileHOption != 0) letters = "H";
    } else if (EntryModeIs(g, "dE") && g.PurchaseCardMode != 0) {
        letters = "D";
    } else if (g.AccountFieldIndex != -1 && index >= g.AccountFieldIndex &&
               g.ProcessorLetter1 == 'Q' && g.FormKindC != 0) {
        std::int32_t mode = 10, n1 = 0, n2 = 0, n3 = 0, n4 = 0;
        HostSpecialFields(mode, n1, n2, n3, n4, prompt, letters, extra, text);
    }
}

}  // namespace zov
