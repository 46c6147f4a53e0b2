#include "shell/station_strings.h"

#include <map>

#include "win32/string_table.h"

namespace station {
namespace {

const std::map<unsigned, std::string>& OwnStrings() {
    static const std::map<unsigned, std::string> own = {
        {10, "VANDRELL"},
        {57344, "VANDRELL"},
        {11446, "You need to configure VANDRELL before running it.\nDo you really want to quit?"},
        {15000, "vandrel"},
        {15001, "dudoroz"},
        {15002, "VANDRELL.SET"},
        {15003, "VANDRELL.DBG"},
        {15004, "ZQRPT%03d.TXT"},
        {15005, "ZQSETUP.EXE"},
        {15013,
         "VANDRELL is about to send all grouped off-line transactions to the processor.\nAfter "
         "the end of transmittion, wait 5 minutes, then retrieve authorization responses.\nDo "
         "you want to transmit now ?"},
    };
    return own;
}

}  // namespace

std::string S(unsigned id) {
    if (auto text = win32::load_string(kResourceModuleName, id)) return *text;
    auto own = OwnStrings().find(id);
    return own == OwnStrings().end() ? std::string() : own->second;
}

std::string SFormat(unsigned id, std::initializer_list<win32::FormatArg> args) {
    return win32::format_text(S(id), args);
}

int StationMessageBox(const std::string& text, unsigned style) {
    return win32::message_box(0, text, S(57344), style);
}

int ShowMessage(unsigned id, unsigned style, std::initializer_list<win32::FormatArg> args) {
    return StationMessageBox(win32::format_text(S(id), args), style);
}

}  // namespace station
