#include "tests/hub_fixture.h"

#include <arpa/inet.h>

#include <cstring>

#include "base/diag_log.h"
#include "batch/open_batches.h"
#include "plugin_builder/plugin_builder.h"
#include "plugin_builder/sample.h"
#include "plugins/plugin_tables.h"
#include "setup/records.h"
#include "setup/setup_file.h"
#include "shared/plugin_file.h"
#include "routines/hub_routines.h"
#include "startup/startup.h"
#include "transaction/transaction.h"

namespace orlen::testing {

namespace b = builder;

bool HubHost::Logged(const std::string& text) const {
    for (const std::string& line : lines)
        if (line.find(text) != std::string::npos) return true;
    return false;
}

namespace {

struct Entry {
    std::int32_t number;
    const char* address;  // null: a merchant account
    const char* name;
    std::int16_t services;
};
const Entry kEntries[] = {
    {1001, "127.0.0.1", "WS1", 131},
    {1002, "127.0.0.2", "WS2", 132},
    {1003, nullptr, "M1", 133},
};

}  // namespace

std::string HubReplyLayouts(bool readsTypeAndStatus) {
    b::PackTemplate transaction;
    transaction.Literal("KifaRT002011\tSTAT=")
        .Text(0x080B)
        .Literal("\tRSPT=")
        .Text(0x0811)
        .Literal("\tAUTH=")
        .Text(0x0804)
        .Literal("\x1E")
        .End();
    b::PackTemplate batch;
    batch.Literal("KifaRS002031\tNAME=").Text(0x0201).Literal("\x1E").End();
    b::PackTemplate end;
    end.Literal("KifaRD002032\tEOF\x1E").End();
    // The header, then TYPE (not read), PANN, EXPD and AMNT in their order, each after its key;
    // or TYPE and STAT as numbers before them.
    b::ParseTemplate read;
    read.Field(0, 0, 13);
    const std::vector<int> items = readsTypeAndStatus
                                       ? std::vector<int>{0x080C, 0x080B, 0x0801, 0x0802, 0x0803}
                                       : std::vector<int>{0, 0x0801, 0x0802, 0x0803};
    for (int item : items) read.Field(0, 0, 5).Field(item, 9);
    read.End();
    b::PluginFile file;
    file.Add("PpcK", 2011, "Transaction", read.bytes())
        .Add("PacK", 2011, "Transaction", transaction.bytes())
        .Add("PacK", 2031, "Batch", batch.bytes())
        .Add("PacK", 2032, "End", end.bytes());
    return file.bytes();
}

std::vector<std::string> HubTest::Plugins() const { return {b::SamplePlugin(), HubReplyLayouts()}; }

void HubTest::SetUp() {
    EngineTest::SetUp();
    win32::clock::use_manual({2026, 12, 30, 10, 0, 0, 0});
    SetHost(&host);
    for (const std::string& bytes : Plugins()) PluginResources().LoadBytes(bytes);
    ASSERT_EQ(SetupFile().Open(SetupFilePath()), 0);
    ASSERT_TRUE(LoadGlobalOptions());
    SetWord(GlobalOptions(), 14, b::kSampleAgency);
    SetupFile().PutResource(GlobalOptions(), "Opts", kGlobalOptionsId, kGlobalOptionsSize,
                            "Global");
    LoadServerSettings();
    std::vector<Byte> record(std::size(kEntries) * kWorkStationEntrySize, 0);
    for (std::size_t i = 0; i < std::size(kEntries); ++i) {
        const Entry& e = kEntries[i];
        Byte* at = record.data() + i * kWorkStationEntrySize;
        SetLong(at, 8, e.number);
        SetLong(at, 12, 1003);
        SetWord(at, 28, kFirstMerchantId);
        SetWord(at, 30, e.services);
        SetWord(at, 34, kFirstCardId);
        SetWord(at, 36, kFirstPrinterId);
        if (e.address != nullptr) ::inet_pton(AF_INET, e.address, at + 68);
        std::memcpy(at + 72, e.name, std::strlen(e.name));
        Byte services[kServicesSettingsSize];
        DefaultServicesSettings(services);
        SetupFile().PutResource(services, "SerV", e.services, kServicesSettingsSize, "Services");
    }
    PutWorkStationsRecord(record.data(), std::int32_t(record.size()));
    SetupFile().Close();
    ASSERT_TRUE(EngineStartup(kEngineModeHub, kStartupHubWritesReadyLines));
    SetRights("WS1", {.settle = true});
    SetRights("WS2", {.batches = true, .viewAll = true});
}

void HubTest::TearDown() {
    DiscardAllAgencyQueues(kHubErrorSettling);
    AnswerQueued();
    CDiagLog::Close();
    CloseAllOpenBatches();
    SetupFile().Close();
    FreePluginResources();
    EngineTest::TearDown();
}

CWorkStationLink* HubTest::Station(const char* name) {
    for (CWorkStation* s = FirstWorkStation(); s != nullptr; s = NextWorkStation(s)) {
        if (std::strcmp(reinterpret_cast<const char*>(s->identity + 4), name) == 0)
            return dynamic_cast<CWorkStationLink*>(s);
    }
    return nullptr;
}

void HubTest::SetRights(const char* name, const Rights& rights) {
    Byte* services = Station(name)->ServicesRecord();
    ASSERT_NE(services, nullptr);
    services[101] = rights.settle;
    services[102] = rights.batches;
    services[103] = rights.viewAll;
    services[104] = rights.switchMerchants;
}

void HubTest::SetReturnOption(Byte option) {
    CTransaction probe;
    probe.workStation = Station("WS1");
    probe.SetText(txn::kAccount, txn::kAccountSlot, "4111111111111111", 16);
    probe.ResolveIssuer();
    ASSERT_NE(probe.issuer, nullptr);
    // Both the plug-in's record and the copy loaded from it.
    int size = 0;
    const Byte* stored = GetPluginResource("Issu", Word(probe.issuer, 14), &size);
    if (stored == nullptr) stored = GetPluginResource("Issu", 5, &size);
    ASSERT_GT(size, 21);
    const_cast<Byte*>(stored)[21] = option;
    const_cast<Byte*>(probe.issuer)[21] = option;
}

std::vector<std::string> HubTest::Ask(const std::string& record, const char* station) {
    replies.clear();
    auto request = std::make_unique<CHubRequest>();
    request->workstation = request->rights = Station(station);
    request->replyFunction = [this](CHubRequest&, const Byte* text, int length) {
        replies.emplace_back(reinterpret_cast<const char*>(text), std::size_t(length));
        return length;
    };
    CHubRequest::Dispatch(std::move(request), reinterpret_cast<const Byte*>(record.data()),
                          record.size());
    std::vector<std::string> got = replies;
    for (const std::string& r : AnswerQueued()) got.push_back(r);
    return got;
}

std::vector<std::string> HubTest::RunUntilAnswered(net::UiLoop& loop,
                                                   std::vector<std::string> got) {
    loop.RunUntil(
        [&] {
            for (const std::string& r : AnswerQueued()) got.push_back(r);
            return !got.empty();
        },
        10000);
    return got;
}

std::vector<std::string> HubTest::AnswerQueued() {
    replies.clear();
    AnswerFinishedTransactions();
    return replies;
}

}  // namespace orlen::testing
