// A wallet's purchase through the whole gateway road, every piece a child process on loopback:
// the merchant service MSGWORKER sends the AuthReq in a 52 to PgwySvc, which carries it to the
// acquirer by TCP (FrontServ, AcqServ, the acquirer program) or by HTTP (settest, an HTTP
// acquirer that runs the same program), and the AuthRes comes back as the purchase's outcome.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "db/recordsets.h"
#include "forward_db/data_source.h"
#include "jlt_msg.h"
#include "jw_talking_socket.h"
#include "odbc/database.h"
#include "service_fixture.h"
#include "setacquirer/set_wallet.h"
#include "win32/process.h"

namespace {

using namespace svctest;
constexpr char kMerchantPin[] = "merchant-4711";
constexpr char kJltKey[] = "SOFTWARE\\Vostrane\\JLT\\Service\\CurrentVersion";

std::string Payload(unsigned type, std::initializer_list<std::pair<unsigned, std::string>> subs) {
    CMessage message(type, pstVersion1);
    for (const auto& [number, data] : subs)
        EXPECT_TRUE(message.bSetSubMessage(number, data.data(), data.size())) << number;
    std::string bytes(message.ulGetTotalCMessageLen(), '\0');
    unsigned long length = 0;
    message.vWrite(bytes.data(), length);
    bytes.resize(length);
    return bytes;
}

std::string Sub(CMessage& message, unsigned number) {
    const SubMessage* sub = message.pstGetSubMessage(number);
    return sub && sub->pcData ? std::string(sub->pcData.get(), sub->ulDataLen) : std::string();
}

// The output of a shell command, and its exit status in `status`.
std::string Shell(const std::string& command, int& status) {
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    std::string out;
    char buffer[512];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    status = pipe ? ::pclose(pipe) : -1;
    return out;
}

class PurchaseRoad : public ServiceFolder {
  protected:
    void SetUp() override {
        ServiceFolder::SetUp();
        ::setenv("ACQUIRER_PIN_ROUNDS", "1000", 1);
        forward_db::DataSourceOptions options;
        options.name = "JltDB";
        ASSERT_TRUE(
            forward_db::WriteDataSource(folder_.string(), (folder_ / "jlt.db").string(), options));
        const std::string pki = SETPKI_DIR "/";
        std::vector<std::string> install{SETKIT_INSTALL, "DSN=JltDB", "--iterations",
                                         "1000",         "--schema",  JLT_TABLES_SQLITE};
        for (const auto& [flag, file] : std::vector<std::pair<std::string, std::string>>{
                 {"--merchant-key", "merchant42.key"},
                 {"--merchant-cert", "merchant42.der"},
                 {"--exchange-key", "merchant42x.key"},
                 {"--exchange-cert", "merchant42x.der"},
                 {"--gateway-cert", "gateway.der"},
                 {"--ca-cert", "mca.der"},
                 {"--ca-cert", "gca.der"},
                 {"--ca-cert", "bca.der"},
                 {"--ca-cert", "root.der"}}) {
            install.push_back(flag);
            install.push_back(pki + file);
        }
        ASSERT_EQ(0,
                  win32::run_with_input(SETKIT_INSTALL, install, std::string(kMerchantPin) + "\n"));
        ASSERT_TRUE(db_.OpenEx("DSN=JltDB", jlt::kOpenOptions));
        db_.ExecuteSQL(
            "INSERT INTO jlt_merchant_map (stMerchantID, szBrandID, stSETMerchantId) "
            "VALUES ('M1', 'VISA', 'MER-0042')");
        db_.ExecuteSQL(
            "INSERT INTO jlt_merchant_set (stSETMerchantId, nAcquirerBin) VALUES ('MER-0042', 42)");
        {
            jlt::COrderJLTSet order(&db_);
            order.SelectNone();
            order.Open();
            order.AddNew();
            order.m_stOrderID = "A17";
            order.m_stMerchantID = "M1";
            order.m_tOrderDesc = "Two tickets";
            order.m_nAmount = "000000001500";
            order.m_nCurrency = 840;
            order.m_nExponent = 2;
            order.m_snJLTStatus = 0;
            order.SetLidM(lid_m_.data, lid_m_.length);
            ASSERT_TRUE(order.Update());
        }
        Numbers(kJltKey, {{"PortNo", 0},
                          {"MaxSocketThreadsAllowed", 2},
                          {"SocketReadTimeout", 120},
                          {"ThreadExitTimeout", 2},
                          {"CaptureStartTime", 0},
                          {"CaptureIntervalTime", 3600},
                          {"CaptureLevel", 0}});
        Texts(kJltKey, {{"SQLOpenString", "DSN=JltDB"}, {"pin", ""}, {"LogGroup", "LOGDEBUG"}});
    }
    void TearDown() override {
        int status = 0;
        Shell("cd " + folder_.string() + " && sh " SOURCE_DIR "/testing/gateway_services.sh stop",
              status);
        merchant_.reset();
        db_.Close();
        ServiceFolder::TearDown();
    }

    // MSGWORKER started with its PIN on standard input: its port, 0 when it did not start.
    std::uint16_t StartMerchant() {
        merchant_ = std::make_unique<Child>(MSGWORKER_PROGRAM, std::vector<std::string>{"run"});
        const std::string pin = std::string(kMerchantPin) + "\n";
        EXPECT_EQ(static_cast<ssize_t>(pin.size()), ::write(merchant_->in, pin.data(), pin.size()));
        return merchant_->Port();
    }
    // The services road on the folder; false (with what it said) when it did not start.
    ::testing::AssertionResult StartServices(const std::string& transport = "0",
                                             const std::string& url = "") {
        int status = 0;
        const std::string out =
            Shell("cd " + folder_.string() +
                      " && sh " SOURCE_DIR "/testing/gateway_services.sh start " BUILD_DIR
                      " " SOURCE_DIR " " +
                      transport + " '" + url + "'",
                  status);
        if (status != 0 || out.find("services: ") == std::string::npos)
            return ::testing::AssertionFailure() << out;
        return ::testing::AssertionSuccess();
    }
    // One request frame to the merchant service and its answer.
    std::unique_ptr<CMessage> Exchange(std::uint16_t port, const std::string& payload) {
        JwTalkingSocket client("127.0.0.1", port);
        EXPECT_TRUE(client.Open());
        EXPECT_TRUE(client.bWriteIPC(payload.data(), payload.size()));
        unsigned char* bytes = nullptr;
        unsigned long length = 0;
        auto message = std::make_unique<CMessage>(pstVersion1);
        if (client.nReadIPC(&bytes, &length, 180) == JwTalkingSocket::kReadDone)
            message->vRead(reinterpret_cast<const char*>(bytes), length);
        delete[] bytes;
        return message;
    }
    // The wallet's purchase of order A17 with the card: the merchant service's reply.
    std::unique_ptr<CMessage> Buy(std::uint16_t port, const std::string& pan) {
        setwallet::Wallet wallet(SETPKI_DIR "/", folder_.string());
        auto pinit = Exchange(port, Payload(42, {{1, wallet.PInitReq(lid_m_)}}));
        EXPECT_EQ(43u, pinit->GetMessageA());
        EXPECT_TRUE(wallet.TakePInitRes(Sub(*pinit, 1)));
        const std::string preq = wallet.PReq("Two tickets", 1500, pan);
        EXPECT_FALSE(preq.empty());
        return Exchange(port, Payload(42, {{1, preq}}));
    }
    // Rows of a table of the acquirer's database.
    int Rows(const char* table) {
        int status = 0;
        const std::string out =
            Shell(std::string("echo 'SELECT COUNT(*) FROM ") + table + ";' | isql -b -d, AcqServ",
                  status);
        return status == 0 ? std::atoi(out.c_str()) : -1;
    }

    // What the services and the acquirer program said, for a failure's reader.
    std::string Said() {
        std::string text;
        for (const char* name : {"acqserv.out", "frontserv.out", "pgwysvc.out"})
            text +=
                std::string("\n") + name + ":\n" + setwallet::ReadFile((folder_ / name).string());
        return text;
    }

    gwodbc::CDatabase db_;
    std::unique_ptr<Child> merchant_;
    setkit::SetId lid_m_ = setwallet::Id(0x5A);
};

TEST_F(PurchaseRoad, TheAcquirerApprovesThroughFrontServAndAcqServ) {
    const std::uint16_t port = StartMerchant();
    ASSERT_NE(0, port);
    ASSERT_TRUE(StartServices());
    auto reply = Buy(port, "4111111111111111");
    ASSERT_EQ(3u, reply->GetMessageA()) << Sub(*reply, 9) << Said();
    EXPECT_EQ("0", Sub(*reply, 16));
    EXPECT_EQ("123456", Sub(*reply, 17).substr(0, 6));
    // The gateway remembers the authorization it gave in the acquirer's tables.
    EXPECT_EQ(1, Rows("AcqAuthTrans"));
    // The card number went through enveloped: it is in no file the road left in clear.
    for (const auto& entry : fs::recursive_directory_iterator(folder_)) {
        if (!entry.is_regular_file() || entry.path().extension() == ".db") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(std::string::npos, text.find("4111111111111111")) << entry.path();
    }
}

TEST_F(PurchaseRoad, TheAcquirerApprovesOverHttpThroughSettest) {
    const std::uint16_t port = StartMerchant();
    ASSERT_NE(0, port);
    // The HTTP acquirer runs the acquirer program on what it is posted, with the acquirer's
    // tables and PIN the services road lays out.
    ASSERT_TRUE(StartServices());
    fs::create_directories(folder_ / "http");
    Child http("/usr/bin/python3",
               {HTTP_ACQUIRER, (folder_ / "http").string(), "--program",
                BUILD_DIR "/gateway/setkit/acquirer", "AcqServ", (folder_ / "acqpin").string()});
    const std::uint16_t http_port = http.Port();
    ASSERT_NE(0, http_port);
    int status = 0;
    Shell("cd " + folder_.string() + " && sh " SOURCE_DIR "/testing/gateway_services.sh stop",
          status);
    ASSERT_TRUE(StartServices("1", "http://127.0.0.1:" + std::to_string(http_port) + "/set"));

    auto reply = Buy(port, "4111111111111111");
    ASSERT_EQ(3u, reply->GetMessageA()) << Sub(*reply, 9) << Said();
    EXPECT_EQ("0", Sub(*reply, 16));
    EXPECT_EQ("123456", Sub(*reply, 17).substr(0, 6));
    EXPECT_TRUE(fs::exists(folder_ / "http" / "posted"));
}

}  // namespace

namespace {

// The kit's database module reports through the payment service: an acquirer database without
// the kit's tables stops the start with the driver's reasons logged.
TEST_F(PurchaseRoad, AnAcquirerDatabaseWithoutTheKitsTablesStopsThePaymentService) {
    {
        std::ofstream ini(std::getenv("ODBCINI"), std::ios::app);
        ini << "\n[AcqServ]\nDriver=SQLite3\nDatabase=" << (folder_ / "acq.db").string() << "\n";
    }
    {
        gwodbc::CDatabase acquirer;
        ASSERT_TRUE(acquirer.OpenEx("DSN=AcqServ"));
        acquirer.ExecuteSQL("CREATE TABLE other (x integer)");
    }
    const auto started = StartServices();
    EXPECT_FALSE(started);
    const auto records = Records();
    ASSERT_FALSE(records.empty()) << started.message();
    const auto text =
        std::find_if(records.begin(), records.end(), [](const Record& r) { return r.id == 5018; });
    ASSERT_NE(records.end(), text);
    ASSERT_EQ(2u, text->strings.size());
    EXPECT_EQ("1", text->strings[0]);
    EXPECT_EQ(0u, text->strings[1].find("*** ODBC SQL Error ***")) << text->strings[1];
    EXPECT_NE(std::string::npos, text->strings[1].find("no such table: Config"));
    EXPECT_TRUE(Has(3022));
    EXPECT_FALSE(Has(1041));
}

}  // namespace
