// Writes a hub folder's Setup.orl for a trial run: agency 7 as the default, merchant account M1,
// workstation WS1 on 127.0.0.1 that may settle and WS2 on 127.0.0.2 that may list batches and
// sees every station's transactions, both on M1.
//
//   orlen-hub-setup FOLDER [PORT [SOUTH-PORT,BACKUP-PORT]]
//
// PORT (default 0: the profile's) is the one the hub listens on. A Setup.orl already there keeps
// its stations and merchants (the folder goes on from run to run); only its port is set, and
// South's hosts when given: the TCP/IP agency 5's communications record then names 127.0.0.1 at
// both ports.
#include <arpa/inet.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "app/hub_app.h"
#include "base/engine_state.h"
#include "setup/records.h"
#include "setup/setup_file.h"

namespace {

using namespace orlen;

struct Entry {
    std::int32_t number;
    const char* address;  // null: a merchant account
    const char* name;
    std::int16_t services;
    bool settle, batches, viewAll;
};
const Entry kEntries[] = {
    {1001, "127.0.0.1", "WS1", 131, true, false, false},
    {1002, "127.0.0.2", "WS2", 132, false, true, true},
    {1003, nullptr, "M1", 133, false, false, false},
};
constexpr std::int32_t kMerchantNumber = 1003;
constexpr int kDefaultAgency = 7;
constexpr std::int16_t kSouthAgency = 5;

}  // namespace

int main(int argc, char** argv) {
    int south = 0, backup = 0;
    if ((argc != 2 && argc != 3 && argc != 4) ||
        (argc == 4 && (std::sscanf(argv[3], "%d,%d", &south, &backup) != 2 || south <= 0 ||
                       south > 65535 || backup <= 0 || backup > 65535))) {
        std::fprintf(stderr, "usage: orlen-hub-setup FOLDER [PORT [SOUTH-PORT,BACKUP-PORT]]\n");
        return 2;
    }
    E().programFolder = argv[1];
    const bool existed = std::filesystem::exists(SetupFilePath());
    if (SetupFile().Open(SetupFilePath()) != 0 || !LoadGlobalOptions()) {
        std::fprintf(stderr, "orlen-hub-setup: cannot open %s\n", SetupFilePath().c_str());
        return 1;
    }
    SetWord(GlobalOptions(), 14, kDefaultAgency);
    SetLong(GlobalOptions(), kGlobalHubPort, argc >= 3 ? std::atoi(argv[2]) : 0);
    SetupFile().PutResource(GlobalOptions(), "Opts", kGlobalOptionsId, kGlobalOptionsSize,
                            "Global");
    if (south != 0) {
        Byte comm[kCommSettingsSize];
        DefaultCommSettings(comm);
        const std::string address = "127.0.0.1";
        const std::pair<std::size_t, std::string> texts[] = {
            {22, address}, {58, std::to_string(south)}, {94, address}, {130, std::to_string(backup)}};
        for (const auto& [at, text] : texts) {
            comm[at] = Byte(text.size());
            std::memcpy(comm + at + 1, text.data(), text.size());
        }
        SetupFile().PutResource(comm, "ComM", kSouthAgency, kCommSettingsSize, "Comm");
    }
    if (existed) {
        SetupFile().Close();
        return 0;
    }
    std::vector<Byte> record(std::size(kEntries) * kWorkStationEntrySize, 0);
    for (std::size_t i = 0; i < std::size(kEntries); ++i) {
        const Entry& e = kEntries[i];
        Byte* at = record.data() + i * kWorkStationEntrySize;
        SetLong(at, 8, e.number);
        SetLong(at, 12, kMerchantNumber);
        SetWord(at, 28, kFirstMerchantId);
        SetWord(at, 30, e.services);
        SetWord(at, 34, kFirstCardId);
        SetWord(at, 36, kFirstPrinterId);
        if (e.address != nullptr) ::inet_pton(AF_INET, e.address, at + 68);
        std::memcpy(at + 72, e.name, std::strlen(e.name));
        Byte services[kServicesSettingsSize];
        DefaultServicesSettings(services);
        services[101] = e.settle;
        services[102] = e.batches;
        services[103] = e.viewAll;
        SetupFile().PutResource(services, "SerV", e.services, kServicesSettingsSize, "Services");
    }
    PutWorkStationsRecord(record.data(), std::int32_t(record.size()));
    // The account's name, which the hub's records carry as MRCH.
    std::vector<Byte> merchant(kMerchantRecordSize, 0);
    if (const Byte* kept = GetMerchantRecord(kFirstMerchantId))
        std::copy(kept, kept + kMerchantRecordSize, merchant.begin());
    merchant[9] = 2;
    merchant[10] = 'M';
    merchant[11] = '1';
    SetupFile().PutResource(merchant.data(), "MerC", kFirstMerchantId, kMerchantRecordSize,
                            "Merch");
    SetupFile().Close();
    return 0;
}
