#include "record/file_names.h"

#include "record/amounts_dates.h"
#include "runtime/messages.h"
#include "runtime/str_runtime.h"

namespace zov {

void ExpandMessageText(Str& name, std::int32_t directoryFlag, std::int32_t kind) {
    auto& g = G();

    // A number of the message file's file-name range names the file that message names.
    std::int32_t number = StrValInt(name);
    // In 64 bits: the smallest 32-bit number has no 32-bit magnitude.
    const std::int64_t magnitude = number < 0 ? -static_cast<std::int64_t>(number) : number;
    if (magnitude >= 301 && magnitude <= 999) {
        name = MsgText(static_cast<std::int32_t>(magnitude));
        if (!name.empty()) name = (number > 0 ? g.SetBaseName : g.SetBasePath) + name;
    }

    // A drive or a device (anything with ":") is taken as it stands.
    if (name.find(':') == Str::npos) {
        const Str& directory = kind == kDirProgram           ? g.ProgramDirectory
                               : kind == kDirStationRequests ? g.StationRequestDirectory
                                                             : g.DataDirectory;
        bool rooted = !name.empty() && !g.PathSeparator.empty() && name[0] == g.PathSeparator[0];
        if (!rooted)
            name = directory + name;
        else if (g.SystemKind < 0)
            name = StrLeft(directory, 2) + name;  // the drive of the directory
    }

    if (directoryFlag != 0 && !g.PathSeparator.empty() &&
        (name.empty() || name.back() != g.PathSeparator[0]))
        name += g.PathSeparator;
}

void AmountFieldsDisplay() {
    auto& g = G();
    const std::int32_t positions[3] = {g.AmountFieldIndex, g.SecondAmountFieldIndex,
                                       g.ThirdAmountFieldIndex};
    for (std::int32_t i = 0; i <= 17; ++i) {
        if (i != positions[0] && i != positions[1] && i != positions[2]) continue;
        Str& field = g.FieldValueArray[static_cast<std::size_t>(i)];
        Str cents = AmountToCents(field);
        if (StrValInt(cents) == 0 && g.WorkString != "CT" && g.SwitchGPos == 0)
            field.clear();
        else
            field = AmountDisplay(cents);
    }
}

void HotKeyParse(const Str& text, std::int32_t& keyCode, std::int32_t& shiftCode) {
    if (text.size() == 1) {
        keyCode = StrFind(MsgText(315), text);
        if (keyCode < 14) keyCode += 118;  // Alt with the top row of keys
        shiftCode = 8;
        return;
    }
    keyCode = StrValInt(StrLeft(text, 3));
    shiftCode = StrValInt(StrRight(text, 2));
}

std::int32_t FieldValInt(std::int32_t n) {
    if (n < 0 || n > 26) return 0;
    return StrValInt(G().FieldValueArray[static_cast<std::size_t>(n)]);
}

}  // namespace zov
