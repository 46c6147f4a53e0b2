#include "shared/program_strings.h"

#include <map>

namespace orlen {

namespace {

const std::map<unsigned, std::string>& Table() {
    static const std::map<unsigned, std::string> table = {
        {kStrPluginExtension, ".PLG"},
        {600, "BAT"},
        {601, ".TRX"},
        {606, "/Transact/"},
        {607, "BATCHES.BDI"},
        {616, "This batch appears damaged. \n Please re-check the transactions for missing data."},
        {622, "Too many transactions in this batch."},
        {kStrPortOpenFailed, "Cannot open or access the serial port.  \n"},
        {kStrPortOpenAdvice,
         "Insure your configuration is setup OK, a modem is connected, and no other software is "
         "using the port."},
        {kStrPluginMissing,
         "Your network plugin is missing or damaged.\nInsure you have:\n Installed Orlenta "
         "correctly.\n Your network plugin is in the\n same folder with Orlenta.\n Orlenta is "
         "not on the desktop."},
    };
    return table;
}

}  // namespace

std::string ProgramString(unsigned id) {
    const auto& table = Table();
    const auto it = table.find(id);
    return it == table.end() ? std::string() : it->second;
}

}  // namespace orlen
