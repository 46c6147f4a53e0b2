// The script interpreter on a fuzzed 'ScrP' resource and the bytes its line receives, run as an
// agency's authorization script for a keyed sale, so that the commands on the transaction and
// its packets run too, then as the agency's queue script with two sales queued (the wait queue
// fills there) and as its batch script over a batch file holding two sales.
// Input: a 16-bit little-endian count n, n bytes that arrive on the line (a few at a time),
// then the script. The engine runs as the hub, so configuration errors do not wait for a user;
// a script that loops without reading is ended as a user would end it, by closing the call.
#include <stdlib.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "agency/agency.h"
#include "base/buffers.h"
#include "base/engine_state.h"
#include "host.h"
#include "line/connection.h"
#include "plugins/plugin_tables.h"
#include "setup/batch.h"
#include "setup/records.h"
#include "setup/setup_file.h"
#include "setup/workstation.h"
#include "shared/plugin_file.h"
#include "transaction/transaction.h"
#include "win32/clock.h"
#include "win32/message_box.h"

namespace {

class FuzzLine : public orlen::CConnection {
  public:
    std::string arrived;
    std::size_t at = 0;

    bool IsOpen() const override { return open_; }
    void Idle() override { win32::clock::advance_ms(20); }
    int Read(std::uint8_t* buffer, std::int32_t& count, std::int32_t,
             const orlen::KeepWaiting&) override {
        std::int32_t n = 0;
        while (n < count && n < 7 && at < arrived.size())
            buffer[n++] = static_cast<std::uint8_t>(arrived[at++]);
        count = n;
        if (n == 0) Idle();
        return 0;
    }
};

std::string Resource(const char* type, int id, const std::string& data) {
    const std::size_t size = data.size() > 32767 ? 32767 : data.size();
    std::string h(44, '\0');
    h.replace(0, 4, type, 4);
    h[4] = static_cast<char>(id);
    h[6] = static_cast<char>(size & 0xFF);
    h[7] = static_cast<char>(size >> 8);
    return h + data.substr(0, size);
}

// Agency 7 with a block check, its authorization script 1, issuer 5 and the sample's request
// and answer templates.
std::string Plugin(const std::string& script) {
    std::string agency(66, '\0');
    agency[6] = 1;   // authorization script
    agency[26] = 0;  // buffer size 512
    agency[27] = 2;
    agency[28] = 2;  // error limit
    agency[63] = 0x02;
    agency[64] = 0x03;
    agency[65] = 1;
    const std::string account("\xFF\x01\x08\x00\x00\x00", 6), expiry("\xFF\x02\x08\x00\x00\x00", 6),
        total("\xFF\x03\x08\x00\x08\x00", 6), end("\xFD\x00\x00\x00\x00\x00", 6);
    const std::string request = "\x02" + account + "\x1C" + expiry + "\x1C" + total + "\x03" + end;
    const std::string answer = std::string("\xFF\x11\x08\x00\x00\x1C", 6) +
                               std::string("\xFF\x04\x08\x00\x00\x1C", 6) + end;
    return Resource("AgcY", 7, agency) + Resource("Issu", 5, std::string(24, '\0')) +
           Resource("ScrP", 1, script) + Resource("PacK", 1, request) + Resource("PpcK", 1, answer);
}

const std::string& Folder() {
    // Never destroyed: the exit handler that removes the folder reads it.
    static const std::string* const folder = new std::string([] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "orlen-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        win32::set_message_box_handler([](const win32::MessageBoxRequest& r) {
            return win32::default_button_answer(r.style);
        });
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(Folder(), ignored);
        });
        return pattern;
    }());
    return *folder;
}

// Runs `run` on a fresh line, ended as a user would end it when it has not ended by itself.
template <class Run>
void WithWatchdog(const Run& run) {
    std::mutex lock;
    std::condition_variable done;
    bool finished = false;
    std::thread watchdog([&] {
        std::unique_lock<std::mutex> hold(lock);
        if (!done.wait_for(hold, std::chrono::milliseconds(300), [&] { return finished; }))
            orlen::CloseProgressWindow();
    });
    run();
    {
        std::lock_guard<std::mutex> hold(lock);
        finished = true;
    }
    done.notify_one();
    watchdog.join();
}

std::unique_ptr<orlen::CTransaction> Sale(orlen::CWorkStation* station, orlen::CBatch* batch,
                                          double amount) {
    auto sale = std::make_unique<orlen::CTransaction>(station, batch);
    sale->SetText(orlen::txn::kAccount, orlen::txn::kAccountSlot, "4111111111111111", 16);
    sale->SetText(orlen::txn::kExpiry, orlen::txn::kExpirySlot, "1227", 4);
    sale->SetAmount(orlen::txn::kLineAmount, amount);
    sale->CompleteEntry();
    return sale;
}

// The queues hold the sales without owning them here: they are emptied before the sales go.
void ReleaseQueued(orlen::CAgency* agency) {
    while (orlen::TransactionResponseQueue().PopFirst() != nullptr) {
    }
    while (agency != nullptr && agency->PopTransaction() != nullptr) {
    }
    orlen::PrintQueue().Clear();
}

void Authorize(const std::string& arriving) {
    orlen::CSetupFile& setup = orlen::SetupFile();
    if (setup.Open(orlen::SetupFilePath()) != 0 || !orlen::LoadGlobalOptions()) return;
    orlen::SetWord(orlen::GlobalOptions(), 14, 7);
    setup.PutResource(orlen::GlobalOptions(), "Opts", orlen::kGlobalOptionsId,
                      orlen::kGlobalOptionsSize, "Global");
    if (!orlen::LoadSetup()) return;
    orlen::CWorkStation* station = orlen::LocalWorkStation();
    orlen::CBatch batch(station, nullptr);
    if (!batch.CreateNew(orlen::E().programFolder.c_str(), nullptr)) batch.InitRecord();
    station->AttachBatch(&batch);
    orlen::CAgency* agency = orlen::GetAgency(7);
    {
        std::unique_ptr<orlen::CTransaction> sale = Sale(station, &batch, 12.34);
        FuzzLine line;
        line.arrived = arriving;
        WithWatchdog([&] { line.AuthorizeTransaction(sale.get()); });
    }
    if (agency != nullptr) {
        std::vector<std::unique_ptr<orlen::CTransaction>> queued;
        queued.push_back(Sale(station, &batch, 12.31));
        queued.push_back(Sale(station, &batch, 5.00));
        for (auto& t : queued) orlen::AddWaitingTransaction(agency, t.get());
        {
            FuzzLine line;
            line.arrived = arriving;
            line.SetRunMode(orlen::kRunAgencyQueue);
            line.Bind(nullptr, agency, nullptr, nullptr);
            WithWatchdog([&] { line.RunAgencyScript(1); });
        }
        ReleaseQueued(agency);
    }
    if (agency != nullptr && batch.IsFileOpen()) {
        for (double amount : {3.00, 4.00}) {
            std::unique_ptr<orlen::CTransaction> sale = Sale(station, &batch, amount);
            sale->ResolveIssuer();
            sale->Add();
        }
        FuzzLine line;
        line.arrived = arriving;
        line.SetRunMode(orlen::kRunBatch);
        line.Bind(station, agency, &batch, nullptr);
        WithWatchdog([&] { line.RunAgencyScript(1); });
        line.Unbind();
        ReleaseQueued(agency);
    }
    station->DetachBatch(&batch);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    std::size_t lineBytes = static_cast<std::size_t>(data[0] | (data[1] << 8));
    data += 2;
    size -= 2;
    if (lineBytes > size) lineBytes = size;
    const std::string arriving(reinterpret_cast<const char*>(data), lineBytes);
    const std::string script(reinterpret_cast<const char*>(data + lineBytes), size - lineBytes);

    const std::string& folder = Folder();
    std::error_code ignored;
    // Each input starts without the last one's Setup.orl and batch files.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
        std::filesystem::remove_all(entry.path(), ignored);
    win32::clock::use_manual({2026, 12, 29, 10, 30, 0, 2});
    orlen::FreePluginResources();
    orlen::ResetEngineState();
    orlen::E().engineMode = 1;
    orlen::E().programFolder = folder;
    orlen::PluginResources().LoadBytes(Plugin(script));
    Authorize(arriving);
    orlen::SetupFile().Close();
    orlen::FreePluginResources();
    orlen::ResetEngineState();
    win32::clock::use_real();
    return 0;
}
