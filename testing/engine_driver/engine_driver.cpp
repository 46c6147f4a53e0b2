// Runs the workstation engine without a user, as the hub carries it: loads the program folder's
// plug-ins, Setup.orl and its workstations, opens the batch index and the hub log and re-opens
// each station's batch; then authorizes one keyed sale on COM1 into a station's batch, keeps
// sales pending for the agency queues and works those queues off on one call, settles a
// station's batch, prints a report, lists the batches, or voids or deletes a stored transaction,
// and prints what a user would have seen.
//
//   orlen-engine-driver FOLDER PRIMARY-AGENCY authorize [--station NAME] ACCOUNT EXPIRY AMOUNT
//   orlen-engine-driver FOLDER PRIMARY-AGENCY queue [--station NAME] (ACCOUNT EXPIRY AMOUNT)...
//   orlen-engine-driver FOLDER PRIMARY-AGENCY process
//   orlen-engine-driver FOLDER PRIMARY-AGENCY settle [--station NAME] [--each]
//   orlen-engine-driver FOLDER PRIMARY-AGENCY report [--station NAME] receipt ITEM|batch|list
//   orlen-engine-driver FOLDER PRIMARY-AGENCY transfer FILE
//   orlen-engine-driver FOLDER PRIMARY-AGENCY batches
//   orlen-engine-driver FOLDER PRIMARY-AGENCY void|delete [--station NAME] ITEM
//
// A station named for the first time is added to the WorkStations record ("Front" when none is
// named). Exit codes: 0 done, 1 refused, 2 a damaged record, 13 files held by another program.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "agency/agency.h"
#include "base/buffers.h"
#include "base/engine_state.h"
#include "base/hub_log.h"
#include "base/platform.h"
#include "base/pstring.h"
#include "batch/batch_list.h"
#include "batch/open_batches.h"
#include "host.h"
#include "line/connection.h"
#include "plugins/plugin_tables.h"
#include "report/print_report.h"
#include "script/script.h"
#include "serial_port.h"
#include "setup/batch.h"
#include "setup/records.h"
#include "setup/setup_file.h"
#include "setup/workstation.h"
#include "shared/plugin_file.h"
#include "startup/startup.h"
#include "transaction/transaction.h"
#include "transaction/transaction_record.h"
#include "win32/message_box.h"

namespace {

using orlen::Byte;

std::string PStr(const Byte* text) {
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

// A host without a user: the progress window is a flag and its last text, alerts are printed
// lines, and an error text that waits for a user is taken as read at once.
class DriverHost : public orlen::Host {
  public:
    bool HasProgressWindow() override { return window_; }
    void CreateProgressWindow(const std::string&) override { window_ = true; }
    void DestroyProgressWindow() override { window_ = false; }
    void SetProgressText(const Byte* text) override {
        lastText = PStr(text);
        if (texts.empty() || texts.back() != lastText) texts.push_back(lastText);
    }
    void BeginAuthorizationWait() override {
        orlen::Byte text[64];
        orlen::CStrToPStr("Wait for authorization...", text);
        orlen::ShowProgressWindow(nullptr, text, 1);
    }
    void PumpMessages() override {
        if (orlen::ScriptErrorWaiting()) orlen::CloseProgressWindow();
    }
    void AppendLogLine(const Byte* text) override { logLines.push_back(PStr(text)); }
    orlen::CConnection* MakeLine() override { return new orlen::CSerialPort(); }
    // Reports are printed as lines.
    void DrawTextBox(const Byte* text, int length, const std::int16_t*, int) override {
        std::string line(reinterpret_cast<const char*>(text), std::size_t(length));
        while (!line.empty() && line.back() == ' ') line.pop_back();
        std::printf("report: %s\n", line.c_str());
    }
    orlen::CBatch* NextListedBatch(int advance) override {
        orlen::CBatchList* list = orlen::BatchList();
        if (list == nullptr) return nullptr;
        listed = advance == 0 || listed == nullptr ? list->First() : list->Next(listed);
        return listed;
    }
    orlen::CTransaction* NextBatchViewTransaction(void*, int advance) override {
        if (viewed == nullptr) return nullptr;
        viewRow = advance == 0 || viewRow == nullptr ? viewed->FirstTransaction()
                                                     : viewed->NextTransaction(viewRow);
        return viewRow;
    }
    // The engine has closed its files: what the user was shown, then the end.
    void ProgramEnd(int code) override {
        PrintAlerts();
        std::printf("program end: %d\n", code);
        std::fflush(stdout);
        std::exit(code);
    }
    void PrintAlerts() {
        for (const std::string& alert : alerts) std::printf("alert: %s\n", alert.c_str());
        alerts.clear();
    }
    void PrintLog() {
        for (std::string line : logLines) {
            while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
            std::printf("hub log: %s\n", line.c_str());
        }
        logLines.clear();
    }

    std::string lastText;
    std::vector<std::string> texts;  // every text shown, a repeat kept once
    orlen::CBatch* listed = nullptr;
    orlen::CBatch* viewed = nullptr;
    orlen::CTransaction* viewRow = nullptr;
    std::vector<std::string> alerts;
    std::vector<std::string> logLines;

  private:
    bool window_ = false;
};

// Prints the alerts and ends the engine; a damaged record seen on the way is exit code 2.
int Finish(DriverHost& host, int result) {
    host.PrintLog();
    host.PrintAlerts();
    std::fflush(stdout);
    if (orlen::BatchState().damagedRecordSeen) result = 2;
    orlen::CloseAllOpenBatches();
    orlen::CHubLog::Close();
    orlen::SetupFile().Close();
    orlen::ResetEngineState();
    orlen::FreePluginResources();
    return result;
}

int Usage() {
    std::fprintf(
        stderr,
        "usage: orlen-engine-driver FOLDER PRIMARY-AGENCY authorize [--station NAME] "
        "ACCOUNT EXPIRY AMOUNT\n"
        "       orlen-engine-driver FOLDER PRIMARY-AGENCY queue [--station NAME] "
        "(ACCOUNT EXPIRY AMOUNT)...\n"
        "       orlen-engine-driver FOLDER PRIMARY-AGENCY process\n"
        "       orlen-engine-driver FOLDER PRIMARY-AGENCY settle [--station NAME] [--each]\n"
        "       orlen-engine-driver FOLDER PRIMARY-AGENCY report [--station NAME] "
        "receipt ITEM|batch|list\n"
        "       orlen-engine-driver FOLDER PRIMARY-AGENCY transfer FILE\n"
        "       orlen-engine-driver FOLDER PRIMARY-AGENCY batches\n"
        "       orlen-engine-driver FOLDER PRIMARY-AGENCY void|delete [--station NAME] "
        "ITEM\n");
    return 2;
}

std::string StationName(orlen::CWorkStation* station) {
    return std::string(reinterpret_cast<const char*>(station->identity + 4),
                       strnlen(reinterpret_cast<const char*>(station->identity + 4), 31));
}

// The station of that name; a new one (the merchant's records of the first station) is added to
// the WorkStations record.
orlen::CWorkStation* Station(const std::string& name) {
    orlen::CWorkStation* unnamed = nullptr;
    std::int32_t highest = 0;
    for (orlen::CWorkStation* s = orlen::FirstWorkStation(); s != nullptr;
         s = orlen::NextWorkStation(s)) {
        if (StationName(s) == name) return s;
        if (StationName(s).empty() && unnamed == nullptr) unnamed = s;
        highest = std::max(highest, s->stationNumber);
    }
    orlen::CWorkStation* station = unnamed;
    if (station == nullptr) {
        const orlen::CWorkStation* first = orlen::FirstWorkStation();
        station = new orlen::CWorkStation;
        std::memcpy(station->recordIds, first->recordIds, sizeof station->recordIds);
        station->context[1] = first->context[1];
        station->context[3] = first->context[3];
        station->cardRecord = first->cardRecord;
        station->printerRecord = first->printerRecord;
        orlen::AddWorkStation(station);
    }
    if (station->stationNumber == 0) station->stationNumber = highest + 1;
    std::memset(station->identity + 4, 0, 32);
    std::memcpy(station->identity + 4, name.data(), std::min<std::size_t>(name.size(), 31));
    orlen::SaveWorkStations();
    return station;
}

// The engine as the hub starts it; false when it cannot work (alerts shown).
bool Start(int primary) {
    orlen::CSetupFile& setup = orlen::SetupFile();
    const int opened = setup.Open(orlen::SetupFilePath());
    if (opened != 0) {
        orlen::FmCheckError(opened);
        return false;
    }
    // The primary agency is the global options' word 14; the record is made with its defaults
    // when the folder has none yet.
    if (!orlen::LoadGlobalOptions()) return false;
    orlen::SetWord(orlen::GlobalOptions(), 14, primary);
    setup.PutResource(orlen::GlobalOptions(), "Opts", orlen::kGlobalOptionsId,
                      orlen::kGlobalOptionsSize, "Global");
    // The hub program writes its ready lines once it listens; the driver does not listen.
    if (!orlen::EngineStartup(orlen::kEngineModeHub, orlen::kStartupHubWritesReadyLines))
        return false;
    // A damaged batch stops the run before any request.
    return !orlen::BatchState().damagedRecordSeen;
}

const char* StateText(int state) {
    static const char* const texts[] = {"None",    "Pending", "Complete",
                                        "Settled", "Delete",  "OK-Must Settle"};
    return state >= 0 && state <= 5 ? texts[state] : "?";
}

std::string Pair(const Byte* record, std::size_t offset) {
    char text[64];
    std::snprintf(text, sizeof text, "%d / %.2f", orlen::PairCount(record, offset),
                  orlen::PairAmount(record, offset));
    return text;
}

// The account with its middle digits masked.
std::string MaskedAccount(const orlen::CTransaction& t) {
    std::string account = PStr(t.record + orlen::txn::kAccount);
    for (std::size_t i = 6; i + 4 < account.size(); ++i) account[i] = '*';
    return account;
}

void PrintTransactions(orlen::CBatch& batch) {
    static const char* const types[] = {"?", "Sale", "Auth Only", "Return", "Void", "Post"};
    static const char* const statuses[] = {"Pending", "Approved", "Declined",  "Call",   "Error",
                                           "Voided",  "Other",    "Hold/Call", "Settled"};
    for (orlen::CTransaction* t = batch.FirstTransaction(); t != nullptr;
         t = batch.NextTransaction(t)) {
        const int type = t->Field16(orlen::txn::kType), status = t->Field16(orlen::txn::kStatus);
        std::printf("  item %d: %s %s %.2f %s\n", t->Field16(orlen::txn::kItemNumber),
                    type >= 0 && type <= 5 ? types[type] : "?",
                    status >= 0 && status <= 8 ? statuses[status] : "?",
                    t->Amount(orlen::txn::kTotal), MaskedAccount(*t).c_str());
    }
}

int Batches() {
    orlen::CBatchList* list = orlen::BatchList();
    // Start-up leaves the list cleared; the index is read again for the listing.
    if (!list->Load()) return 1;
    for (orlen::CBatch* listed = list->First(); listed != nullptr; listed = list->Next(listed)) {
        const Byte* r = listed->record;
        std::printf("batch %s: number %d, %s, items %s, settle value %s\n",
                    PStr(listed->Name()).c_str(), listed->Number(), StateText(listed->State()),
                    Pair(r, orlen::kBatchAllItems).c_str(),
                    Pair(r, orlen::kBatchSettleValue).c_str());
        if (orlen::COpenBatch* open = orlen::FindBatchByName(listed->Name())) {
            if (open->Load()) PrintTransactions(*open);
            continue;
        }
        // A closed batch is read without an owner: listing it writes nothing.
        orlen::CBatch closed;
        if (closed.OpenFromRecord(listed, orlen::BatchState().folder.c_str(), nullptr))
            PrintTransactions(closed);
    }
    return 0;
}

int Authorize(DriverHost& host, orlen::CWorkStation* station, const char* account,
              const char* expiry, const char* amount) {
    orlen::SetCurrentWorkStation(station);
    orlen::CBatch* batch = station->TakeBatch();
    if (batch == nullptr) {
        std::printf("no batch for station %s\n", StationName(station).c_str());
        return 1;
    }
    if (!orlen::CBatch::CanAddTransaction(batch)) {
        std::printf("batch %s is full\n", PStr(batch->Name()).c_str());
        return 1;
    }
    orlen::CTransaction sale(station, batch);
    Byte text[256];
    orlen::CStrToPStr(account, text);
    sale.SetText(orlen::txn::kAccount, orlen::txn::kAccountSlot, text);
    orlen::CStrToPStr(expiry, text);
    sale.SetText(orlen::txn::kExpiry, orlen::txn::kExpirySlot, text);
    sale.SetAmount(orlen::txn::kLineAmount, std::atof(amount));
    sale.CompleteEntry();

    std::unique_ptr<orlen::CConnection> line(host.MakeLine());
    line->AuthorizeTransaction(&sale);

    std::printf("status: %d\n", sale.Field16(orlen::txn::kStatus));
    std::printf("response: %s\n", PStr(sale.record + orlen::txn::kResponse).c_str());
    std::printf("approval code: %s\n", PStr(sale.record + orlen::txn::kApprovalCode).c_str());
    std::printf("item: %d\n", sale.Field16(orlen::txn::kItemNumber));
    std::printf("progress: %s\n", host.lastText.c_str());
    std::printf("batch: %s, items %s\n", PStr(batch->Name()).c_str(),
                Pair(batch->record, orlen::kBatchAllItems).c_str());
    return 0;
}

// A keyed sale of the station's batch, completed for authorization; null when the batch takes no
// more (told).
std::unique_ptr<orlen::CTransaction> KeyedSale(orlen::CWorkStation* station, orlen::CBatch* batch,
                                               const char* account, const char* expiry,
                                               const char* amount) {
    auto sale = std::make_unique<orlen::CTransaction>(station, batch);
    Byte text[256];
    orlen::CStrToPStr(account, text);
    sale->SetText(orlen::txn::kAccount, orlen::txn::kAccountSlot, text);
    orlen::CStrToPStr(expiry, text);
    sale->SetText(orlen::txn::kExpiry, orlen::txn::kExpirySlot, text);
    sale->SetAmount(orlen::txn::kLineAmount, std::atof(amount));
    sale->CompleteEntry();
    return sale;
}

// The station's batch for new sales, or null (told).
orlen::CBatch* SaleBatch(orlen::CWorkStation* station) {
    orlen::SetCurrentWorkStation(station);
    orlen::CBatch* batch = station->TakeBatch();
    if (batch == nullptr) {
        std::printf("no batch for station %s\n", StationName(station).c_str());
        return nullptr;
    }
    return batch;
}

// Sales kept pending in the station's batch, for the agency queues.
int Queue(orlen::CWorkStation* station, const std::vector<const char*>& args) {
    orlen::CBatch* batch = SaleBatch(station);
    if (batch == nullptr) return 1;
    for (std::size_t i = 0; i + 2 < args.size(); i += 3) {
        if (!orlen::CBatch::CanAddTransaction(batch)) {
            std::printf("batch %s is full\n", PStr(batch->Name()).c_str());
            return 1;
        }
        std::unique_ptr<orlen::CTransaction> sale =
            KeyedSale(station, batch, args[i], args[i + 1], args[i + 2]);
        if (sale->Add() == nullptr) {
            std::printf("sale of %s not kept\n", args[i + 2]);
            return 1;
        }
        std::printf("queued: %s %.2f in %s\n", MaskedAccount(*sale).c_str(),
                    sale->Amount(orlen::txn::kTotal), PStr(batch->Name()).c_str());
    }
    return 0;
}

// Every pending transaction of the open batches waits at its agency; one call works the agency
// queues off. What was posted for the stations is printed.
int Process(DriverHost& host) {
    int queued = 0;
    for (orlen::COpenBatch* b = orlen::FirstBatch(); b != nullptr; b = orlen::NextBatch(b)) {
        if (!b->Load()) continue;
        for (orlen::CTransaction* t = b->FirstTransaction(); t != nullptr;
             t = b->NextTransaction(t)) {
            if (t->Field16(orlen::txn::kStatus) != orlen::kStatusPending) continue;
            auto* copy = new orlen::CTransaction(*t, true);
            if (copy->agency == nullptr) copy->ResolveIssuer();
            if (copy->agency == nullptr) {
                delete copy;
                continue;
            }
            orlen::AddWaitingTransaction(copy->agency, copy);
            ++queued;
        }
    }
    std::printf("queued at the agencies: %d\n", queued);
    if (queued == 0) return 0;
    std::unique_ptr<orlen::CConnection> line(host.MakeLine());
    // Nothing more is queued while the call runs: it ends once the queues are empty.
    line->stopWord = 1;
    const bool worked = line->ProcessAllAgencies(nullptr);
    // A call that ended early leaves transactions queued: they are told so and stay pending in
    // their batch for the next run.
    static const Byte kNotSent[] = "\x08Not sent";
    for (orlen::CListItem* a = orlen::AgencyList().First(); a != nullptr; a = a->next)
        static_cast<orlen::CAgency*>(a)->FailAll(kNotSent);
    while (orlen::CListItem* item = orlen::TransactionResponseQueue().PopFirst()) {
        std::unique_ptr<orlen::CTransaction> t(
            static_cast<orlen::CTransaction*>(static_cast<orlen::CStoredItem*>(item)));
        std::printf("posted: item %d, status %d, %s, %s %.2f\n",
                    t->Field16(orlen::txn::kItemNumber), t->Field16(orlen::txn::kStatus),
                    PStr(t->record + orlen::txn::kResponse).c_str(), MaskedAccount(*t).c_str(),
                    t->Amount(orlen::txn::kTotal));
    }
    std::printf("receipts to print: %d\n", orlen::PrintQueue().Count());
    orlen::PrintQueue().Clear();
    std::printf("progress: %s\n", host.lastText.c_str());
    return worked ? 0 : 1;
}

int Settle(DriverHost& host, orlen::CWorkStation* station, bool each) {
    orlen::CBatch* batch = station->CurrentBatch();
    if (batch == nullptr || !batch->Load()) {
        std::printf("station %s has no batch\n", StationName(station).c_str());
        return 1;
    }
    orlen::SetCurrentWorkStation(station);
    std::unique_ptr<orlen::CConnection> line(host.MakeLine());
    const orlen::SettleStageCallback stage = [](orlen::CBatch*, int n) {
        std::printf("settlement stage %d\n", n);
        return 0;
    };
    const bool settled =
        each ? batch->SettleEachAgency(line.get(), stage) : batch->Settle(line.get(), stage);
    std::printf("settled: %s\n",
                settled && batch->State() == orlen::kBatchStateSettled ? "yes" : "no");
    std::printf("batch %s: number %d, %s, items %s, settle value %s, host response %s\n",
                PStr(batch->Name()).c_str(), batch->Number(), StateText(batch->State()),
                Pair(batch->record, orlen::kBatchAllItems).c_str(),
                Pair(batch->record, orlen::kBatchSettleValue).c_str(),
                PStr(batch->record + orlen::kBatchSettleResponse).c_str());
    std::printf("progress: %s\n", host.lastText.c_str());
    return batch->State() == orlen::kBatchStateSettled ? 0 : 1;
}

// The host's report printer on one long page: the header's sections, then the items.
void PrintReport(orlen::CPrintReport& report) {
    orlen::ReportRect rect{0, 0, 640, 32000};
    constexpr int kLine = 12;
    for (int section = 1; report.PrintHeader(1, section, rect, kLine, 0); ++section) {
    }
    while (report.PrintItem(1, 1, rect, kLine, 0)) {
    }
    // With detail printing, the column titles and the lines by card type.
    report.FirstExtraSection(1, 1, rect, kLine);
    for (int section = 1; report.SecondExtraSection(1, section, rect, kLine); ++section) {
    }
}

int Report(DriverHost& host, orlen::CWorkStation* station, const std::vector<const char*>& args) {
    const std::string kind = args[0];
    orlen::CBatch* batch = station->CurrentBatch();
    if (kind == "list") {
        orlen::CBatchList* list = orlen::BatchList();
        if (list == nullptr || !list->Load()) return 1;
        orlen::CBatchListReport report(station);
        PrintReport(report);
        return 0;
    }
    if (batch == nullptr || !batch->Load()) {
        std::printf("station %s has no batch\n", StationName(station).c_str());
        return 1;
    }
    if (kind == "batch") {
        host.viewed = batch;
        orlen::CBatchReport report(station, batch, true);
        PrintReport(report);
        return 0;
    }
    const int item = args.size() > 1 ? std::atoi(args[1]) : 0;
    for (orlen::CTransaction* t = batch->FirstTransaction(); t != nullptr;
         t = batch->NextTransaction(t)) {
        if (t->Field16(orlen::txn::kItemNumber) != item) continue;
        orlen::CReceiptReport report(station, batch, t);
        PrintReport(report);
        return 0;
    }
    std::printf("no item %d in %s\n", item, PStr(batch->Name()).c_str());
    return 1;
}

// Sends the file on COM1 in CRC-16 blocks to a receiver of the XMODEM family: a header block of
// its name, a NUL and its size, then its bytes.
int Transfer(DriverHost& host, const char* path) {
    std::FILE* in = std::fopen(path, "rb");
    if (in == nullptr) {
        std::printf("cannot read %s\n", path);
        return 1;
    }
    std::vector<Byte> data;
    Byte chunk[4096];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, in)) > 0;)
        data.insert(data.end(), chunk, chunk + n);
    std::fclose(in);
    std::string name = path;
    if (const std::size_t slash = name.rfind('/'); slash != std::string::npos)
        name.erase(0, slash + 1);
    std::string header = name;
    header.push_back('\0');
    header += std::to_string(data.size());
    if (header.size() > 128) header.resize(128);

    std::unique_ptr<orlen::CConnection> line(host.MakeLine());
    line->ReserveBuffers(2048, 2048);
    host.texts.clear();
    Byte text[64];
    orlen::CStrToPStr("File transfer", text);
    orlen::ShowProgressWindow(nullptr, text, 1);
    bool sent = line->Open();
    sent = sent && line->BeginTransfer(reinterpret_cast<const Byte*>(header.data()),
                                       std::int32_t(header.size()));
    sent = sent && (data.empty() || line->TransferData(data.data(), std::int32_t(data.size())));
    sent = sent && line->TransferData(nullptr, 0);
    orlen::CloseProgressWindow();
    line->Close();
    std::printf("transfer of %s (%zu bytes): %s\n", name.c_str(), data.size(),
                sent ? "sent" : "failed");
    for (const auto& shown : host.texts) std::printf("progress: %s\n", shown.c_str());
    return sent ? 0 : 1;
}

int Change(const std::string& command, orlen::CWorkStation* station, int item) {
    orlen::CBatch* batch = station->CurrentBatch();
    if (batch == nullptr || !batch->Load()) {
        std::printf("station %s has no batch\n", StationName(station).c_str());
        return 1;
    }
    orlen::CTransaction* found = nullptr;
    for (orlen::CTransaction* t = batch->FirstTransaction(); t != nullptr && found == nullptr;
         t = batch->NextTransaction(t)) {
        if (t->Field16(orlen::txn::kItemNumber) == item) found = t;
    }
    if (found == nullptr) {
        std::printf("no item %d in %s\n", item, PStr(batch->Name()).c_str());
        return 1;
    }
    orlen::CTransaction* changed =
        command == "void" ? batch->VoidTransaction(found) : batch->DeleteTransaction(found);
    if (changed == nullptr) {
        std::printf("item %d not changed\n", item);
        return 1;
    }
    std::printf("%s item %d: status %d\n", command == "void" ? "voided" : "deleted", item,
                changed->Field16(orlen::txn::kStatus));
    std::printf("batch: %s, items %s, settle value %s\n", PStr(batch->Name()).c_str(),
                Pair(batch->record, orlen::kBatchAllItems).c_str(),
                Pair(batch->record, orlen::kBatchSettleValue).c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) return Usage();
    const std::string folder = argv[1];
    const int primary = std::atoi(argv[2]);
    const std::string command = argv[3];
    std::string stationName = "Front";
    std::vector<const char*> args;
    bool each = false;
    for (int i = 4; i < argc; ++i) {
        if (std::strcmp(argv[i], "--station") == 0 && i + 1 < argc) {
            stationName = argv[++i];
        } else if (command == "settle" && std::strcmp(argv[i], "--each") == 0) {
            each = true;
        } else {
            args.push_back(argv[i]);
        }
    }
    const bool known =
        (command == "authorize" && args.size() == 3) || (command == "batches" && args.empty()) ||
        (command == "queue" && !args.empty() && args.size() % 3 == 0) ||
        (command == "transfer" && args.size() == 1) ||
        ((command == "process" || command == "settle") && args.empty()) ||
        (command == "report" && !args.empty() &&
         ((std::strcmp(args[0], "receipt") == 0 && args.size() == 2) ||
          ((std::strcmp(args[0], "batch") == 0 || std::strcmp(args[0], "list") == 0) &&
           args.size() == 1))) ||
        ((command == "void" || command == "delete") && args.size() == 1);
    if (!known || stationName.empty()) return Usage();

    DriverHost host;
    win32::set_message_box_handler([&host](const win32::MessageBoxRequest& box) {
        std::string line = box.caption.empty() ? box.text : box.caption + ": " + box.text;
        for (char& c : line)
            if (c == '\n') c = ' ';
        host.alerts.push_back(line);
        return win32::default_button_answer(box.style);
    });

    orlen::SetHost(&host);
    orlen::E().engineMode = 1;
    orlen::E().programFolder = folder;

    if (!orlen::LoadNetworkPlugins(folder)) return Finish(host, 1);
    if (!Start(primary)) return Finish(host, 1);
    int result = 0;
    if (command == "batches") {
        result = Batches();
    } else if (command == "authorize") {
        result = Authorize(host, Station(stationName), args[0], args[1], args[2]);
    } else if (command == "transfer") {
        result = Transfer(host, args[0]);
    } else if (command == "queue") {
        result = Queue(Station(stationName), args);
    } else if (command == "process") {
        result = Process(host);
    } else if (command == "settle") {
        result = Settle(host, Station(stationName), each);
    } else if (command == "report") {
        result = Report(host, Station(stationName), args);
    } else {
        result = Change(command, Station(stationName), std::atoi(args[0]));
    }
    return Finish(host, result);
}
