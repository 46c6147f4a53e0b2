// Installment billing through the bridge and the real engine on a copy of the sample
// installation, whose host on the modem line is the simulated one.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "form/form_view.h"
#include "hostsim/processor_host.h"
#include "hostsim/simulator.h"
#include "installments/installment_pages.h"
#include "registry/registry.h"
#include "shell/main_frame.h"
#include "shell/station_app.h"
#include "shell/station_strings.h"
#include "shell/station_ui.h"
#include "win32/clock.h"
#include "win32/message_box.h"
#include "win32/resource_module.h"

namespace station {
namespace {

namespace fs = std::filesystem;

std::string Plan(const std::string& account, const std::string& amount) {
    // Billed every day since 2020, no payment yet: due today.
    return InstallmentRecord({"ANN", "INV 7", account, "12/49", amount, "", "", "-1", "01/01/2020",
                              "1", "0", "0/0/0", "JO SMITH", "", ""});
}

struct Seen {
    std::string text;
    uintptr_t callback;
};

TEST(InstallmentsEndToEnd, DuePlansAreBilledAsSalesOfTheSaleDefinitionAndApprovalsRecorded) {
    std::string pattern = (fs::temp_directory_path() / "zov-installments-XXXXXX").string();
    ASSERT_NE(nullptr, mkdtemp(pattern.data()));
    const fs::path dir = pattern, install = dir / "install";
    fs::create_directories(install);
    for (const auto& entry : fs::directory_iterator(ZOV_ENGINE_DATA_DIR))
        fs::copy_file(entry.path(), install / entry.path().filename());
    fs::copy_file(fs::path(ZOV_STATION_BUILD_DIR) / "vandrell.mdb", install / "vandrell.mdb");
    registry::set_root((dir / "registry").string());
    ASSERT_TRUE(win32::load_module(kResourceModuleName,
                                   std::string(ZOV_STATION_DATA_DIR) + "/vandrell.dll"));
    std::vector<std::string> boxes;
    win32::set_message_box_handler([&](const win32::MessageBoxRequest& r) {
        boxes.push_back(r.text);
        return win32::default_button_answer(r.style);
    });
    zov::hostsim::Simulator simulator;
    ASSERT_TRUE(simulator.ok()) << simulator.error();
    ::setenv("ZOV_SERIAL_COM1", simulator.slave_path().c_str(), 1);
    win32::clock::use_manual({2026, 3, 15, 10, 0, 0, 0});
    win32::clock::set_manual_wait_hook([&] { simulator.WaitIdle(); });
    zov::hostsim::ProcessorHostAnswers answers;
    answers.declined_accounts = {"4012888888881881"};
    zov::hostsim::ModemScript modem;
    modem.OnOtherDial(zov::hostsim::DialOutcome::Connect("2400"),
                      zov::hostsim::ProcessorHostScript(answers));
    ASSERT_TRUE(simulator.StartModem(std::move(modem)));
    const fs::path previous = fs::current_path();
    fs::current_path(install);
    {
        std::ofstream(install / "VANDRELL.INS", std::ios::binary)
            << Plan("4111111111111111", "12.50") << "\r\n"
            << Plan("4012888888881881", "7.00") << "\r\n";
        CZOVgui32App app(registry::Profile("ZOVWIN20", "ZOVGUI32"));
        RecordingUi ui;
        CMainFrame frame(app, ui);
        TransactionFormView view(&ui);
        frame.AttachView(&view);
        app.Attach(&frame, &view, &ui);
        app.m_strDebugLog = (dir / "debug.log").string();
        app.ParseCommandLine("-E " + install.string());
        frame.ChangeSettings([&](StationSettings& s) { s.m_strProgramDir = install.string(); });
        app.CompleteWorkDir(install.string());
        ASSERT_TRUE(app.StartEngine()) << (boxes.empty() ? "" : boxes[0]);
        std::vector<Seen> seen;
        app.SetEngineEntry([&](ZQREQUEST* r) {
            seen.push_back({r->lpszRequestString, r->pNotifyTarget});
            return D32ZQProcess(r);
        });
        CInstallmentsForm* form = view.InstallmentsForm();
        ASSERT_NE(nullptr, form) << "the credit pages make the installments form";
        ASSERT_EQ(2, form->m_list.Count());
        const std::string before = form->m_list.RecordOf(1);

        form->transmit->OnTransmit();
        EXPECT_EQ("Done: 2 transactions due. 1 approved.", form->transmit->m_strStatus)
            << simulator.failure();
        ASSERT_EQ(2u, seen.size());
        EXPECT_EQ(reinterpret_cast<uintptr_t>(&CZOVgui32App::LogProgressText), seen[0].callback);
        // The request follows the sale definition's fields in their order.
        const CTransactionDef* sale = nullptr;
        for (const auto& t : view.GetPageSet(0)->m_arrTransactions)
            if (!sale && t->m_strCode == "C1") sale = t.get();
        ASSERT_NE(nullptr, sale);
        std::string expected = "\"C1\"";
        for (const auto& def : sale->m_arrFields) {
            if (!def || def->m_strCode.rfind("00", 0) == 0) continue;
            const std::string& c = def->m_strCode;
            expected += ",\"" +
                        std::string(c == "ACT"   ? "4111111111111111"
                                    : c == "EXP" ? "1249"
                                    : c == "AMT" ? "12.50"
                                    : c == "CMc" ? "ANN"
                                                 : "") +
                        "\"";
        }
        EXPECT_EQ(expected + "\n", seen[0].text);
        EXPECT_NE(std::string::npos, seen[0].text.find("\"4111111111111111\",\"1249\",\"12.50\""));

        // The approval is in the file; the refused plan is as it was.
        std::ifstream in(install / "VANDRELL.INS", std::ios::binary);
        const std::string file{std::istreambuf_iterator<char>(in), {}};
        CInstallmentList read;
        ReadInstallmentRows(file, read);
        ASSERT_EQ(2, read.Count());
        EXPECT_EQ("1", read.rows[0][plan::kPaymentsMade]);
        EXPECT_EQ(before, read.RecordOf(1));
        frame.AttachView(nullptr);
        app.Attach(nullptr, nullptr, nullptr);
    }
    simulator.Stop();
    win32::clock::set_manual_wait_hook({});
    win32::clock::use_real();
    ::unsetenv("ZOV_SERIAL_COM1");
    fs::current_path(previous);
    win32::set_message_box_handler({});
    registry::set_root({});
    fs::remove_all(dir);
}

}  // namespace
}  // namespace station
