// Runs the workstation engine without a user: loads the program folder's plug-ins and
// Setup.orl as the client does, authorizes one keyed sale on COM1 and prints what a user would
// have seen.
//
//   orlen-engine-driver FOLDER PRIMARY-AGENCY authorize ACCOUNT EXPIRY AMOUNT
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/engine_state.h"
#include "base/platform.h"
#include "base/pstring.h"
#include "host.h"
#include "line/connection.h"
#include "plugins/plugin_tables.h"
#include "script/script.h"
#include "serial_port.h"
#include "setup/batch.h"
#include "setup/records.h"
#include "setup/setup_file.h"
#include "setup/workstation.h"
#include "shared/plugin_file.h"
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
    void SetProgressText(const Byte* text) override { lastText = PStr(text); }
    void BeginAuthorizationWait() override {
        orlen::Byte text[64];
        orlen::CStrToPStr("Wait for authorization...", text);
        orlen::ShowProgressWindow(nullptr, text, 1);
    }
    void PumpMessages() override {
        if (orlen::ScriptErrorWaiting()) orlen::CloseProgressWindow();
    }
    orlen::CConnection* MakeLine() override { return new orlen::CSerialPort(); }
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

    std::string lastText;
    std::vector<std::string> alerts;

  private:
    bool window_ = false;
};

// Prints the alerts and ends the engine.
int Finish(DriverHost& host, int result) {
    host.PrintAlerts();
    std::fflush(stdout);
    orlen::SetupFile().Close();
    orlen::ResetEngineState();
    orlen::FreePluginResources();
    return result;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: orlen-engine-driver FOLDER PRIMARY-AGENCY authorize ACCOUNT EXPIRY "
                 "AMOUNT\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 7 || std::strcmp(argv[3], "authorize") != 0) return Usage();
    const std::string folder = argv[1];
    const int primary = std::atoi(argv[2]);

    DriverHost host;
    win32::set_message_box_handler([&host](const win32::MessageBoxRequest& box) {
        std::string line = box.caption.empty() ? box.text : box.caption + ": " + box.text;
        for (char& c : line)
            if (c == '\n') c = ' ';
        host.alerts.push_back(line);
        return win32::default_button_answer(box.style);
    });

    orlen::SetHost(&host);
    orlen::E().engineMode = 2;
    orlen::E().programFolder = folder;

    if (!orlen::LoadNetworkPlugins(folder)) return Finish(host, 1);
    {
        // The primary agency is the global options' word 14; the record is made with its
        // defaults when the folder has none yet.
        orlen::CSetupFile& setup = orlen::SetupFile();
        if (setup.Open(orlen::SetupFilePath()) == 0 && orlen::LoadGlobalOptions()) {
            orlen::SetWord(orlen::GlobalOptions(), 14, primary);
            setup.PutResource(orlen::GlobalOptions(), "Opts", orlen::kGlobalOptionsId,
                              orlen::kGlobalOptionsSize, "Global");
        }
        if (!orlen::LoadSetup()) return Finish(host, 1);
        // The client's own station works in one batch held in memory.
        orlen::CWorkStation* station = orlen::LocalWorkStation();
        orlen::CBatch batch(station, nullptr);
        batch.InitRecord();
        station->AttachBatch(&batch);
        orlen::CTransaction sale(station, &batch);
        Byte text[256];
        orlen::CStrToPStr(argv[4], text);
        sale.SetText(orlen::txn::kAccount, orlen::txn::kAccountSlot, text);
        orlen::CStrToPStr(argv[5], text);
        sale.SetText(orlen::txn::kExpiry, orlen::txn::kExpirySlot, text);
        sale.SetAmount(orlen::txn::kLineAmount, std::atof(argv[6]));
        sale.CompleteEntry();

        std::unique_ptr<orlen::CConnection> line(host.MakeLine());
        line->AuthorizeTransaction(&sale);

        std::printf("status: %d\n", sale.Field16(orlen::txn::kStatus));
        std::printf("response: %s\n", PStr(sale.record + orlen::txn::kResponse).c_str());
        std::printf("approval code: %s\n", PStr(sale.record + orlen::txn::kApprovalCode).c_str());
        std::printf("item: %d\n", sale.Field16(orlen::txn::kItemNumber));
        std::printf("progress: %s\n", host.lastText.c_str());
        line.reset();
        station->DetachBatch(&batch);
    }
    return Finish(host, 0);
}
