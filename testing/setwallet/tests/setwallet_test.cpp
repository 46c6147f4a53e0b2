#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "jw_listening_socket.h"
#include "program_output.h"
#include "wallet.h"

namespace {

namespace fs = std::filesystem;

TEST(WakeUp, TheWalletReadsWhatThePurchaseNeeds) {
    const std::string good =
        "MIME-version: 1.0\r\nContent-type: text/plain\r\nContent-length: 8\r\n"
        "SET-SET-URL: http://127.0.0.1:1/IIS2JLT?s=1&LIDM=0A0B&ShopperID=s\r\n"
        "SET-PurchAmt: 840, 000000001999, -2\r\nSET-LID_M: 0A0B\r\nSET-Brand: Atlas\r\n\r\n"
        "One book\r\n";
    setwallet::WakeUp wake_up;
    std::string error;
    ASSERT_TRUE(setwallet::ParseWakeUp(good, wake_up, error)) << error;
    EXPECT_EQ("http://127.0.0.1:1/IIS2JLT?s=1&LIDM=0A0B&ShopperID=s", wake_up.set_url);
    EXPECT_EQ(840, wake_up.currency);
    EXPECT_EQ(1999u, wake_up.amount);
    EXPECT_EQ(-2, wake_up.exponent);
    EXPECT_EQ("Atlas", wake_up.brand);
    EXPECT_EQ("One book", wake_up.description);
    ASSERT_EQ(2, wake_up.lid_m.length);
    EXPECT_EQ(0x0B, wake_up.lid_m.data[1]);

    const struct {
        const char* from;
        const char* to;
        const char* error;
    } broken[] = {
        {"SET-SET-URL: http://127.0.0.1:1/IIS2JLT?s=1&LIDM=0A0B&ShopperID=s\r\n", "", "SET-SET-URL"},
        {"SET-LID_M: 0A0B", "SET-LID_M: 0A0", "SET-LID_M"},
        {"SET-LID_M: 0A0B", "SET-LID_M: 0A0B0A0B0A0B0A0B0A0B0A0B0A0B0A0B0A0B0A0B0A", "SET-LID_M"},
        {"SET-PurchAmt: 840, 000000001999, -2", "SET-PurchAmt: 840, 1999", "SET-PurchAmt"},
        {"SET-PurchAmt: 840, 000000001999, -2", "SET-PurchAmt: 1840, 000000001999, -2", "SET-PurchAmt"},
        {"\r\n\r\nOne book", "\r\nOne book", "header block"},
    };
    for (const auto& c : broken) {
        std::string message = good;
        message.replace(message.find(c.from), std::strlen(c.from), c.to);
        EXPECT_FALSE(setwallet::ParseWakeUp(message, wake_up, error)) << c.to;
        EXPECT_NE(std::string::npos, error.find(c.error)) << error;
    }
}

std::uint16_t FreePort() {
    JwListeningSocket probe;
    EXPECT_TRUE(probe.Open("127.0.0.1", 0));
    return probe.GetPort();
}

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Without a wake-up message or with a card it cannot use the wallet buys nothing and says why.
TEST(SetWallet, RefusesWhatItCannotBuyWith) {
    const std::string nothing = "http://127.0.0.1:" + std::to_string(FreePort()) + "/IISNUDGE";
    const struct {
        std::vector<std::string> args;
        std::string says;  // on standard output; usage goes to standard error
    } cases[] = {
        {{"--pan", "41111111", nothing}, ""},
        {{"--expiry", "12", nothing}, ""},
        {{}, ""},
        {{"--shopper", "s1", nothing}, "setwallet: fetching " + nothing + "?ShopperID=s1 failed"},
    };
    for (const auto& c : cases) {
        const auto run = testing_tools::RunProgram(SETWALLET_PROGRAM, c.args);
        EXPECT_EQ(1, run.status) << run.out;
        EXPECT_NE(std::string::npos, run.out.find(c.says)) << run.out;
    }
}

// The whole chain as a shopper meets it, each part its own process: the web host with IISNUDGE
// and IIS2JLT, MSGWORKER, the simulated gateway, and the wallet buying twice.
TEST(WalletChain, AnOddCardIsApprovedAndAnEvenOneDeclined) {
    char pattern[] = "/tmp/setwallet-chain-XXXXXX";
    const fs::path folder = ::mkdtemp(pattern);
    const std::string web = std::to_string(FreePort()), gateway = std::to_string(FreePort()),
                      service = std::to_string(FreePort());
    const std::string order =
        " MerchantID=M1 Currency=840 Amount=1999 Exponent=2 OrderDesc=T25lIGJvb2s= "
        "TerminalID=00000001 Language=en Brand=Atlas SetSetUrl=http://127.0.0.1:" +
        web + "/IIS2JLT?store=M1 SetSuccessUrl=https://shop.example/thanks "
              "SetServiceUrl=https://shop.example/service";
    const std::string purchase = SOURCE_DIR "/testing/gateway_purchase.sh ";
    const std::string command =
        purchase + "4111111111111111 OrderID=A17 ShopperID=s17" + order + "; echo \"wallet $?\"; " +
        purchase + "4000000000000002 OrderID=A18 ShopperID=s18" + order + "; echo \"wallet $?\"";
    const auto run = testing_tools::RunProgram(
        "/bin/sh",
        {SOURCE_DIR "/testing/gateway_session.sh", BUILD_DIR, SOURCE_DIR, service, command},
        {{"RUN_FOLDER", folder.string()},
         {"KIT_ITERATIONS", "1000"},
         {"WEB_PORT", web},
         {"GATEWAY_PORT", gateway},
         {"GATEWAY", std::string(SETGATEWAY_PROGRAM) + " --port " + gateway}});
    const std::string& out = run.out;
    EXPECT_EQ(0, run.status) << out;
    const std::size_t approved = out.find("setwallet: order A17 approved");
    const std::size_t declined = out.find("setwallet: order A18 declined");
    EXPECT_NE(std::string::npos, approved) << out;
    EXPECT_NE(std::string::npos, declined) << out;
    EXPECT_NE(std::string::npos, out.find("acquirer BIN 000042")) << out;
    EXPECT_NE(std::string::npos, out.find("wallet 0\n")) << out;
    EXPECT_NE(std::string::npos, out.find("wallet 2\n")) << out;
    // The rows: no card number with the merchant; the approval with its code, the decline
    // with status 2 in both tables.
    EXPECT_NE(std::string::npos, out.find("  0,1,1,0,123456\n", approved)) << out;
    EXPECT_NE(std::string::npos, out.find("  0,2,2,", declined)) << out;
    EXPECT_EQ(std::string::npos, out.find("4111111111111111")) << out;
    for (const char* file : {"jlt.db", "events.log", "msgworker.out", "webhost.out"})
        EXPECT_EQ(std::string::npos, ReadAll(folder / file).find("4111111111111111")) << file;
    fs::remove_all(folder);
}

// The trial run's own road: MSGWORKER's gateway is PgwySvc, FrontServ, AcqServ and the acquirer
// program. The approved order is captured; a second session on the same folder (a restart, with
// the databases and the acquirer's tables kept) buys and captures again.
TEST(WalletChain, TheServicesRoadApprovesAndCapturesAcrossARestart) {
    char pattern[] = "/tmp/setwallet-services-XXXXXX";
    const fs::path folder = ::mkdtemp(pattern);
    const std::string web = std::to_string(FreePort()), service = std::to_string(FreePort());
    const std::string command =
        SOURCE_DIR
        "/testing/gateway_purchase.sh 4111111111111111 OrderID=A17 ShopperID=s17 "
        "MerchantID=M1 Currency=840 Amount=1999 Exponent=2 OrderDesc=T25lIGJvb2s= "
        "TerminalID=00000001 Language=en Brand=Atlas SetSetUrl=http://127.0.0.1:" +
        web +
        "/IIS2JLT?store=M1 SetSuccessUrl=https://shop.example/thanks "
        "SetServiceUrl=https://shop.example/service && " SOURCE_DIR
        "/testing/gateway_capture.sh A17 1";
    for (int session = 1; session <= 2; ++session) {
        const auto run = testing_tools::RunProgram(
            "/bin/sh",
            {SOURCE_DIR "/testing/gateway_session.sh", BUILD_DIR, SOURCE_DIR, service, command},
            {{"RUN_FOLDER", folder.string()},
             {"KIT_ITERATIONS", "1000"},
             {"ACQUIRER_PIN_ROUNDS", "1000"},
             {"WEB_PORT", web},
             {"SERVICES", "1"}});
        const std::string& out = run.out;
        EXPECT_EQ(0, run.status) << "session " << session << "\n" << out;
        const std::size_t approved = out.find("setwallet: order A17 approved");
        ASSERT_NE(std::string::npos, approved) << out;
        EXPECT_NE(std::string::npos, out.find("  0,1,1,0,123456\n", approved)) << out;
        const std::size_t captured = out.find("  reply type 51\n", approved);
        ASSERT_NE(std::string::npos, captured) << out;
        EXPECT_NE(std::string::npos, out.find("    23=0\n", captured)) << out;
        EXPECT_NE(std::string::npos, out.find("  4,4,1999\n", captured)) << out;
        EXPECT_NE(std::string::npos, out.find("gateway services ended with exit status 0")) << out;
        EXPECT_FALSE(fs::exists(folder / "services.pids"));
    }
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file() || entry.path().filename() == "acq.db") continue;
        EXPECT_EQ(std::string::npos, ReadAll(entry.path()).find("4111111111111111"))
            << entry.path();
    }
    fs::remove_all(folder);
}

}  // namespace
