#include "setup_strings.h"

#include <map>

namespace zqsetup {
namespace {

const std::map<unsigned, std::string>& Table() {
    static const std::map<unsigned, std::string> table = {
        {111, "Wizard"},
        {113, "Error in writing setup file, setup could not be saved!"},
        {114, "VANDRELL.SET"},
        {115, "CHANGE DATA FOR"},
        {116, "R|F|B|H|M|S|A|G|L|T|C|P|Q|D|E|I|1|2|3|4"},
        {117,
         "Retail|Food|Bar|Hotel|Mail Order|Sundries|Auto Rental|Gas|Airline|Travel|"
         "Communications|Mail Order Purchase Card - Level 2 & 3|Retail Purchase Card - Level "
         "2 & 3|Mail Order Purchase Card - Level 2 Only|Retail Purchase Card - Level 2 "
         "Only|Cruise|1|2|3|4"},
        {118,
         "X4|S9=12|E|Q|V|&C1|&D2|N|%C|&B|&K|&M|&Q6|\\N|S37=5|+MS=V22,1,1200,1200;B1|+MS=2,0|"
         "+MS=69,0|+MS=1,0,1200,1200DT|+MS=1,0,1200,1200"},
        {119, "0|1|2|3|4|5|6|7|8|9|10|11|13|17|25"},
        {120,
         "CITIZEN IDP-560-CN|EPSON|CITIZEN 3450|STAR SP300|PEN PLUS (2-up)|PEN PLUS "
         "(1-up)|Cutter, slip TM270 Kestrane 150|generic - form feed after receipt|generic - "
         "form feed after all receipts|TM-930 journal/slip|NCR slip|NCR receipt|NCR "
         "journal|Kestrane P250 (requires delays)"},
        {121,
         "A modem could not be located!  Check to see that it is connected and turned "
         "on.\n\nPress \"Auto Detect\" to try again, or enter the moden port (i.e. COM1) and "
         "select your modem from the list."},
        {123, "VANDRELL Setup Wizard - %2 %1 Setup"},
        {124, "B1|S9=12|E|Q|V|&K|&C1|%C|\\G|\\J1|&Q|&D2|N|S37=5"},
        {125,
         "Setup Wizard will now attempt to generate an modem init string for you. If the "
         "modem init string does not work for you, run Setup Wizard again and press the "
         "Autodetect button. Setup Wizard will  generate a new modem init string."},
        {128,
         "VANDRELL Setup\n\nZQSETUP\nVANDRELL Setup Files (*.set)\n.SET\nZQSETUP.File\n"
         "VANDRELL Setup File"},
        {130,
         "This will set all cards back to the selected processor.\nAre you sure you want to "
         "do this?"},
        {4002, "Save changes to"},
        {4005, "Auto Detected"},
        {4007, "Name of the private label card"},
        {4008,
         "Cards not split properly.\n\n \nProper split:\n\nNon DBO card settle processor "
         "same as the card's authorization processor\n\nOR\n\nNon DBO card settle "
         "processor same as the DBO card settle processor."},
        {4009, "Field size for "},
        {4010, "Minimum Length:  "},
        {4011, "Maximum Length:  "},
        {4012,
         "Cards are in split dial mode. \n \nCan not change data for all cards in split "
         "dial mode. \n \nPlease change data for individual card or use the wizard."},
        {4013,
         "The following screens take the information of each processor you selected. The "
         "processor being configured is named in the title bar; each processor has two or "
         "more screens. Press \"Skip >>\" to bypass the processor screens."},
        {4022, "Unable to open critical data file: "},
        {4023, "Are you sure you want to exit ZQSETUP without saving ?"},
        {4024, "Cannot open setup file. Opened already ?\nFile: %1\n"},
        {4026,
         "New processor selection will erase all previously entered\nCredit Cards, Debit "
         "Cards and Check Guarantee processor-specific information.\nMake sure you have a "
         "copy of this set file.\nDo you want to change processor selection now ?"},
        {4027,
         "Cannot open %s help file.\nPlease make sure this file exists in\n'%s' current "
         "working directory."},
        {61443, "Untitled"},
    };
    return table;
}

}  // namespace

std::string SetupString(unsigned id) {
    const auto& t = Table();
    const auto it = t.find(id);
    return it == t.end() ? std::string() : it->second;
}

std::vector<std::string> SetupStringList(unsigned id) {
    std::vector<std::string> out;
    const std::string s = SetupString(id);
    std::size_t at = 0;
    while (true) {
        const std::size_t bar = s.find('|', at);
        out.push_back(s.substr(at, bar == std::string::npos ? std::string::npos : bar - at));
        if (bar == std::string::npos) break;
        at = bar + 1;
    }
    return out;
}

std::string FormatString(unsigned id, const std::string& first, const std::string& second) {
    std::string s = SetupString(id);
    for (const auto& [mark, value] : {std::pair{"%1", first}, std::pair{"%2", second}}) {
        const std::size_t at = s.find(mark);
        if (at != std::string::npos) s.replace(at, 2, value);
    }
    return s;
}

}  // namespace zqsetup
