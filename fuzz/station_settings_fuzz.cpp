// The station's settings as the profile holds them (values a person or another program may have
// written into the registry). Each input line is the value of the next entry of the table below;
// a line starting with "#" is stored as a number (the rest read as one), any other as text. The
// settings are then read, written back and read again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

#include "harness.h"
#include "station_harness.h"

namespace {

struct Entry {
    const char* section;
    const char* name;
};

constexpr Entry kEntries[] = {
    {"Merchants", "MultiMerchant"}, {"Merchants", "MerchantCount"},
    {"Merchants", "Merchant0"},     {"Merchants", "Merchant1"},
    {"Merchants", "Merchant2"},     {"Station", "StationNumber"},
    {"Station", "MultiUser"},       {"Station", "RequestDirectory"},
    {"Station", "MasterDrive"},     {"Station", "DebugMode"},
    {"Station", "TrainingMode"},    {"Station", "OffLineMode"},
    {"Station", "ReceiptMessage"},  {"Station", "ReceiptCount"},
    {"Station", "ReceiptDriver"},   {"Station", "ReceiptDevice"},
    {"Station", "ReceiptPort"},     {"Station", "ReportDriver"},
    {"Station", "ReportDevice"},    {"Station", "ReportPort"},
    {"Clerks", "ClerkCount"},       {"Clerks", "Clerk0"},
    {"Clerks", "Clerk1"},           {"Clerks", "Clerk2"},
    {"CardReader", "Type"},         {"CardReader", "Port"},
    {"VatRates", "VatRateCount"},   {"VatRates", "VatRate0"},
    {"VatRates", "VatRate1"},       {"VatRates", "VatRate2"},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(zov::fuzz::Text(data, size));
    zov::fuzz::Station s;
    registry::Profile& profile = s.app->Profile();
    std::size_t at = 0;
    for (const Entry& e : kEntries) {
        if (at > input.size()) break;
        const auto lf = input.find('\n', at);
        const std::string value = input.substr(at, lf == std::string::npos ? lf : lf - at);
        at = lf == std::string::npos ? input.size() + 1 : lf + 1;
        if (!value.empty() && value[0] == '#') {
            long long n = std::strtoll(value.c_str() + 1, nullptr, 10);
            if (n > std::numeric_limits<int>::max()) n = std::numeric_limits<int>::max();
            if (n < std::numeric_limits<int>::min()) n = std::numeric_limits<int>::min();
            profile.write_int(e.section, e.name, static_cast<int>(n));
        } else {
            profile.write_string(e.section, e.name, value);
        }
    }
    s.frame->LoadSettings();
    s.frame->WriteSettings();
    s.frame->LoadSettings();
    return 0;
}
