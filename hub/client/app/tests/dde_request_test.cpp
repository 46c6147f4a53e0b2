#include "dde_request.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/engine_state.h"
#include "batch/open_batches.h"
#include "client_app.h"
#include "client_ui.h"
#include "dde/dde.h"
#include "hub_peer.h"
#include "masked_card.h"
#include "net/ui_loop.h"
#include "serial/port_names.h"
#include "serial/pty_pair.h"
#include "setup/batch.h"
#include "setup/setup_file.h"
#include "setup/workstation.h"
#include "shared/plugin_file.h"
#include "win32/clock.h"
#include "win32/message_box.h"

namespace orlen {
namespace {

class HeadlessUi : public ClientUi {
  public:
    bool CreateMainFrame() override { return frame = true; }
    bool MainFrameExists() override { return frame; }
    bool RunSetupSheet(ClientSetupSheet&) override { return false; }
    bool frame = false;
};

constexpr const char* kRules =
    "on KifaIA000000\\tLOGON\n"
    "  send KifaIA000000\\tOPTIONS\\tTRANSOK\\tSETTLEOK\\t\\x1e\n"
    "  send KifaRA000000\\tLOGON\\t\\x1e\n"
    "on KifaID002031\\t0\\t1\\t\n"
    "  send KifaRD002031\\tBNUM=12\\tBNAM=Front~12.TRX\\tBSTA=1\\tBCIT=0\\tBCAM=0.00\\t\\x1e\n"
    "on KifaID002011\\t1\\t\n"
    "  send KifaRD002011\\tEOF\\x1e\n";

class DdeRequestTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetEngineState();
        char cwd[PATH_MAX];
        ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
        start = cwd;
        std::string pattern = (std::filesystem::temp_directory_path() / "orlen-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern + "/";
        std::filesystem::create_directory(folder + "registry");
        ::setenv("ZOV_REGISTRY_ROOT", (folder + "registry").c_str(), 1);
        dde::set_name_folder(folder + "dde");
        std::filesystem::copy_file(CLIENT_PLUGIN, folder + "CLIENT.PLG");
        win32::clock::use_manual({2003, 1, 5, 14, 7, 9, 0});
        net::UiLoop::Main().SetPumpHook([] { win32::clock::advance_ms(50); });
        previousBoxes = win32::set_message_box_handler([this](const win32::MessageBoxRequest& r) {
            boxes.push_back(r.text);
            return win32::default_button_answer(r.style);
        });
        hubpeer::Rules parsed;
        ASSERT_TRUE(hubpeer::ParseRules(kRules, parsed));
        peer = std::make_unique<hubpeer::HubPeer>(net::UiLoop::Main(), parsed);
        ASSERT_EQ(peer->Listen(0), 0);
        registry::Profile profile = ClientProfile();
        profile.write_int("NetworkID", "port", peer->Port());
        profile.write_string("NetworkID", "IPAddr", "127.0.0.1");
        ASSERT_EQ(SetupFile().Open(folder + "Setup.orl"), 0);
        SetupFile().Close();
        app = std::make_unique<CClientApp>(ui, ClientProfile());
        ASSERT_TRUE(app->InitInstance(folder)) << (boxes.empty() ? "" : boxes.back());
        // Logged on, the batch downloaded (empty).
        ASSERT_TRUE(net::UiLoop::Main().RunUntil(
            [&] {
                int headers = 0;
                for (int i = 1; i <= peer->Connections(); ++i)
                    for (const std::string& r : peer->Received(i))
                        headers += r == "KifaID002031\t0\t1\t\x1e";
                return Batch() != nullptr && headers >= 2;
            },
            30000));
        net::UiLoop::Main().RunUntil([] { return false; }, 1000);
    }
    void TearDown() override {
        if (app) app->ExitInstance();
        app.reset();
        peer.reset();
        serial::clear_port_paths();
        net::UiLoop::Main().SetPumpHook(nullptr);
        CloseAllOpenBatches();
        SetupFile().Close();
        FreePluginResources();
        ResetEngineState();
        dde::set_name_folder("");
        win32::set_message_box_handler(previousBoxes);
        win32::clock::use_real();
        ::unsetenv("ZOV_REGISTRY_ROOT");
        ASSERT_EQ(::chdir(start.c_str()), 0);
        std::filesystem::remove_all(folder);
    }
    CBatch* Batch() const { return app->Station() ? app->Station()->CurrentBatch() : nullptr; }
    int Held() const {
        int n = 0;
        for (CTransaction* t = Batch()->FirstTransaction(); t; t = Batch()->NextTransaction(t)) ++n;
        return n;
    }
    // One request from a requester of its own while this thread is the program's.
    std::optional<std::string> Ask(const std::string& topic, const std::string& item,
                                   const std::function<bool()>& meanwhile = {}) {
        std::optional<std::string> answer;
        std::atomic<bool> done{false};
        std::thread requester([&] {
            if (auto conversation = dde::Conversation::Connect("Orlenta", topic, nullptr))
                answer = conversation->Request(item);
            done = true;
        });
        net::UiLoop::Main().RunUntil([&] { return (meanwhile && meanwhile()) || done.load(); });
        requester.join();
        if (answer && !answer->empty() && answer->back() == '\0') answer->pop_back();
        return answer;
    }

    std::string start, folder;
    HeadlessUi ui;
    std::unique_ptr<hubpeer::HubPeer> peer;
    std::unique_ptr<CClientApp> app;
    std::vector<std::string> boxes;
    win32::MessageBoxHandler previousBoxes;
};

TEST_F(DdeRequestTest, AVoidStoresNothingAndAReturnThatNeedsNoAuthorizationIsSaved) {
    ASSERT_NE(Batch(), nullptr);
    ASSERT_TRUE(CBatch::IsModifiable(Batch()));
    const int before = Held();
    const auto voided =
        Ask("AuthorizeTransaction", "KifaIT002011\tTYPE=VD\tPANN=4111111111111111\tAMNT=1.00\x1e");
    ASSERT_TRUE(voided);
    EXPECT_EQ(voided->rfind("KifaIT002011\tTYPE=VD\tPANN=4111111111111111\t", 0), 0u)
        << testing_tools::MaskedCardNumbers(*voided);
    EXPECT_EQ(Held(), before);

    const auto credit = Ask("AuthorizeTransaction",
                            "KifaIT002011\tTYPE=RC\tPANN=4111111111111111\tEXPD=1230\tAMNT=1.00"
                            "\tMRCH=\tSEQN=\tAUTH=\tSTAT=1\x1e");
    ASSERT_TRUE(credit);
    EXPECT_EQ(
        credit->rfind("KifaIT002011\tTYPE=RC\tPANN=4111111111111111\tEXPD=1230\tAMNT=1.00", 0), 0u)
        << testing_tools::MaskedCardNumbers(*credit);
    EXPECT_EQ(Held(), before + 1);
    // Without its own number the request kept the one it was given.
    EXPECT_EQ(credit->find("\tSEQN=0"), std::string::npos)
        << testing_tools::MaskedCardNumbers(*credit);
    EXPECT_NE(credit->find("\tSEQN="), std::string::npos);
}

TEST_F(DdeRequestTest, ASettlementRunsOnALineOfItsOwnAndARequestMeanwhileDoesNoWork) {
    ASSERT_TRUE(Ask("AuthorizeTransaction",
                    "KifaIT002011\tTYPE=RC\tPANN=4111111111111111\tEXPD=1230\tAMNT=1.00"
                    "\tMRCH=\tSEQN=\tAUTH=\tSTAT=1\x1e"));
    ASSERT_EQ(Held(), 1);
    ASSERT_TRUE(Batch()->CanSettle());
    serial::PtyPair line;
    ASSERT_TRUE(serial::set_port_path(1, line.device_path()));
    // The host's side waits on the line in real time, so the program's line wait runs in it too.
    net::UiLoop::Main().SetPumpHook(nullptr);
    win32::clock::use_real();

    std::string received;
    std::optional<std::string> meanwhile;
    std::thread host([&] {
        while (received.find('\x1e') == std::string::npos) {
            pollfd wait{line.far_fd(), POLLIN, 0};
            if (::poll(&wait, 1, 10000) <= 0) return;
            received += line.read_available();
        }
        // The answer is withheld while another request comes.
        if (auto conversation =
                dde::Conversation::Connect("Orlenta", "AuthorizeTransaction", nullptr))
            meanwhile = conversation->Request(
                "KifaIT002011\tTYPE=RC\tPANN=4111111111111111\tEXPD=1230\tAMNT=2.00\tMRCH=\tSEQN="
                "\tAUTH=\tSTAT=1\x1e");
        line.write("KifaRS002031\tBNUM=12\tBNAM=Front~12.TRX\tBSTA=3\tBCIT=1\tBCAM=1.00\x1e");
    });
    const auto settled = Ask("Settle", "KifaIS001011\t\x1e");
    host.join();
    EXPECT_EQ(received.rfind("KifaIS002031", 0), 0u) << received;
    ASSERT_TRUE(meanwhile);
    EXPECT_EQ(meanwhile->rfind("KifaRS001011\t", 0), 0u) << "built from the state, not read";
    EXPECT_EQ(Held(), 1) << "the request meanwhile stored nothing";
    ASSERT_TRUE(settled);
    EXPECT_EQ(settled->rfind("KifaRS001011\tBNUM=12\tBNAM=Front~12.TRX\tBSTA=", 0), 0u)
        << testing_tools::MaskedCardNumbers(*settled);
}

}  // namespace
}  // namespace orlen
