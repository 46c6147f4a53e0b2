#include "plainpay.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "authorizer/authorizer.h"
#include "pipeline/order_extension.h"
#include "registry/registry.h"
#include "win32/clock.h"

namespace fs = std::filesystem;
using registry::Hive;

namespace {

constexpr char kDetails[] = "SOFTWARE\\Microsoft\\MerchantServer\\Constants\\PaymentDetails";
constexpr char kMessages[] = "SOFTWARE\\Microsoft\\MerchantServer\\Messages\\usa";
constexpr char kStandard[] =
    "We cannot process your payment request due to a technical problem.  Please retry by "
    "selecting the checkout option and selecting the 'pay-now' button";

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class PlainPay : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() /
                ("plainpay-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_ / "tmp");
        fs::create_directories(root_ / "trans");
        registry::set_root((root_ / "registry").string());
        events_ = root_ / "events.log";
        ::setenv("ZOV_EVENTLOG_FILE", events_.c_str(), 1);
        SetCounter("00000123");
        Set("TransactionNumberFileName", (root_ / "counter").string());
        Set("NumberRetries", "3");
        Set("TransactionDirectory", (root_ / "trans").string() + "/");
        Set("TransTmpDir", (root_ / "tmp").string() + "/");
        Set("NumberTimeouts", "5");
        registry::write_string(Hive::LocalMachine, kMessages, "pay_StandardErrorMessage",
                               "Payment failed.");
        registry::write_string(Hive::LocalMachine, kMessages, "pay_CardMustbeEntered",
                               "Enter a card.");
        registry::write_string(Hive::LocalMachine, kMessages, "pay_CardAllDigits",
                               "Digits only.");
        win32::clock::use_manual({2026, 12, 30, 9, 5, 0, 3});
        win32::clock::set_manual_wait_hook([this] { authorizer_.AnswerPending(); });

        order_ = pipeline::NewOrderForm();
        order_->PutValue("payment_type", "VISA");
        order_->PutValue("_cc_number", "4111111111111111");
        order_->PutValue("_cc_expyear", "2028");
        order_->PutValue("_cc_expmonth", std::int32_t{12});
        order_->PutValue("_total_total", std::int32_t{1999});
        order_->PutValue("order_id", "ORD42");
        auto items = com::MakeObject<pipeline::SimpleList>();
        auto item = com::MakeObject<pipeline::Dictionary>();
        item->PutValue("_product_merchant_no", "123 456");
        items->Add(com::Ptr<com::Object>(item));
        order_->PutValue("Items", com::Ptr<com::Object>(items));
        pipeline::ResetOrderExtensions();
        ASSERT_EQ(initplainpay(), 0);
    }
    void TearDown() override {
        win32::clock::set_manual_wait_hook({});
        win32::clock::use_real();
        registry::set_root("");
        ::unsetenv("ZOV_EVENTLOG_FILE");
        fs::remove_all(root_);
    }

    void Set(const char* name, const std::string& value) {
        registry::write_string(Hive::LocalMachine, kDetails, name, value);
    }
    void SetCounter(const std::string& text) {
        std::ofstream(root_ / "counter", std::ios::binary | std::ios::trunc) << text;
    }
    void Pay(int event = plainpay::kPaymentEvent) {
        ASSERT_TRUE(pipeline::RunOrderExtension("plainpay", *order_, event));
    }
    std::string Attr(const char* name) {
        std::string v;
        pipeline::GetDictionaryString(order_.get(), name, v);
        return v;
    }
    std::vector<std::string> Errors() {
        pipeline::ISimpleList* list = nullptr;
        pipeline::GetDictionaryList(order_.get(), "_Purchase_Errors", &list);
        std::vector<std::string> out;
        for (std::int32_t i = 0; list && i < list->Count(); ++i) {
            com::Variant v;
            list->Item(i, v);
            out.push_back(v.text() ? *v.text() : "");
        }
        return out;
    }
    // The ids of the events reported, in order.
    std::vector<unsigned> Events() {
        std::vector<unsigned> ids;
        std::istringstream in(readFile(events_));
        for (std::string line; std::getline(in, line);) {
            EXPECT_EQ(line.find("4111111111111111"), std::string::npos) << line;
            unsigned id = 0;
            if (std::sscanf(line.c_str(), "%*c 0x%x", &id) == 1) ids.push_back(id);
        }
        return ids;
    }
    bool HasEvent(unsigned id) {
        const auto ids = Events();
        return std::find(ids.begin(), ids.end(), id) != ids.end();
    }
    bool DirectoriesEmpty() { return fs::is_empty(root_ / "tmp") && fs::is_empty(root_ / "trans"); }

    fs::path root_, events_;
    testing_authorizer::Authorizer authorizer_{""};
    com::Ptr<pipeline::Dictionary> order_;
};

TEST_F(PlainPay, ApprovalDrawsTheNumberAndDeliversTheRecord) {
    authorizer_ = testing_authorizer::Authorizer((root_ / "trans").string());
    authorizer_.Approve("0000000000AB1234");
    Pay();

    EXPECT_EQ(Attr("_payment_auth_code"), "AB1234");
    EXPECT_TRUE(Errors().empty());
    EXPECT_TRUE(HasEvent(9));
    EXPECT_EQ(readFile(root_ / "counter"), "00000124");
    ASSERT_EQ(authorizer_.requests().size(), 1u);
    const auto& request = authorizer_.requests()[0];
    EXPECT_EQ(request.name, "00000123.aut");
    EXPECT_EQ(request.mode, 0600u);
    const std::string& r = request.record;
    ASSERT_EQ(r.size(), 153u);
    EXPECT_EQ(r.substr(0, 4), "0124");
    EXPECT_EQ(r[4], '/');
    EXPECT_EQ(r[45], '/');
    EXPECT_EQ(r[58], '/');
    EXPECT_EQ(r.substr(5, 40), "\x1f" "4111111111111111\x1f" "2812\x1f" + std::string(17, ' '));
    EXPECT_EQ(r.substr(46, 12), "000000001999");
    EXPECT_EQ(r.substr(59, 6), "A/T/P/");
    EXPECT_EQ(r.substr(65, 4), "0905");
    EXPECT_EQ(r.substr(70, 14), "000000000000//");
    EXPECT_EQ(r.substr(84, 6), "3012//");
    EXPECT_EQ(r.substr(90, 32), "ORD42" + std::string(27, ' '));
    EXPECT_EQ(r.substr(122, 10), std::string(10, '/'));
    EXPECT_EQ(r.substr(132, 15), "123456" + std::string(9, ' '));
    EXPECT_EQ(r.substr(147), "//////");
    EXPECT_TRUE(DirectoriesEmpty());
}

TEST_F(PlainPay, CounterWrapsToEightZeros) {
    EXPECT_EQ(plainpay::NextCounter(99999999), "00000000");
    SetCounter("99999999");
    authorizer_ = testing_authorizer::Authorizer((root_ / "trans").string());
    Pay();
    EXPECT_EQ(readFile(root_ / "counter"), "00000000");
    ASSERT_EQ(authorizer_.requests().size(), 1u);
    EXPECT_EQ(authorizer_.requests()[0].name, "99999999.aut");
}

TEST_F(PlainPay, AnswersAndTheirOutcomes) {
    using testing_authorizer::Authorizer;
    struct Case {
        std::string answer;
        std::string error;  // empty: approved
        unsigned event;
        std::string authCode;
    } cases[] = {
        {Authorizer::Answer("00", "0000000000AB1234\r\n"), "", 9, "AB1234"},
        {Authorizer::Answer("00", "0000000000" + std::string(35, 'C')), "", 9,
         std::string(30, 'C')},
        {Authorizer::Answer("05", "NOT AUTHORISED"), "Authorisation Failure: NOT AUTHORISED", 27,
         ""},
        {"0001////////////00/x", "Payment failed.", 28, ""},
        {"0001//////////////0x/x", "Payment failed.", 29, ""},
        {"0001//////////////0", "Payment failed.", 29, ""},
        {"0001//////////////00", "Payment failed.", 30, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        fs::remove(events_);
        SetUp();
        authorizer_ = Authorizer((root_ / "trans").string());
        authorizer_.AnswerRaw(c.answer);
        Pay();
        EXPECT_EQ(Attr("_payment_auth_code"), c.authCode);
        EXPECT_EQ(Errors(), c.error.empty() ? std::vector<std::string>{}
                                            : std::vector<std::string>{c.error});
        EXPECT_TRUE(HasEvent(c.event));
        EXPECT_TRUE(DirectoriesEmpty());
    }
}

TEST_F(PlainPay, NoAnswerDeletesTheDeliveredRequest) {
    for (const char* timeouts : {"0", "3"}) {
        SCOPED_TRACE(timeouts);
        SetUp();
        Set("NumberTimeouts", timeouts);
        authorizer_ = testing_authorizer::Authorizer("/nonexistent");
        const auto before = win32::clock::elapsed_ms();
        Pay();
        EXPECT_EQ(win32::clock::elapsed_ms() - before, std::atoi(timeouts) * 1000);
        EXPECT_TRUE(HasEvent(8));
        EXPECT_EQ(Errors(), std::vector<std::string>{"Payment failed."});
        EXPECT_TRUE(Attr("_payment_auth_code").empty());
        EXPECT_TRUE(DirectoriesEmpty());
    }
}

TEST_F(PlainPay, AHostKilledWhileWaitingLeavesNoCardRecord) {
    // The host is a child process paying one order; it tells us when it waits for the answer
    // and is then killed outright, so none of its own clean-up runs.
    int waiting[2];
    ASSERT_EQ(::pipe(waiting), 0);
    const pid_t host = ::fork();
    ASSERT_GE(host, 0);
    if (host == 0) {
        ::close(waiting[0]);
        win32::clock::set_manual_wait_hook([&] {
            const char byte = 'w';
            if (::write(waiting[1], &byte, 1) != 1) ::_exit(2);
            for (;;) ::pause();
        });
        Pay();
        ::_exit(1);
    }
    ::close(waiting[1]);
    char byte = 0;
    ASSERT_EQ(::read(waiting[0], &byte, 1), 1);
    ::close(waiting[0]);
    const fs::path delivered = root_ / "trans" / "00000123.aut";
    struct stat st {};
    ASSERT_EQ(::stat(delivered.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    const int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, (root_ / "trans").c_str(), IN_DELETE), 0);
    ASSERT_EQ(::kill(host, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(host, &status, 0), host);
    EXPECT_TRUE(WIFSIGNALED(status));
    // The record goes at once; the bound is only for a loaded machine.
    pollfd p{watch, POLLIN, 0};
    while (fs::exists(delivered) && ::poll(&p, 1, 60000) == 1) {
        char events[4096];
        while (::read(watch, events, sizeof events) > 0) {
        }
    }
    ::close(watch);
    EXPECT_FALSE(fs::exists(delivered));
    EXPECT_TRUE(DirectoriesEmpty());
}

TEST_F(PlainPay, CardNumberChecks) {
    struct Case {
        const char* card;
        const char* error;  // null: paid
        unsigned event;
    } cases[] = {
        {"4111 1111-1111 1111", nullptr, 9},
        {"4111\t1111\r\n11111111", nullptr, 9},
        {"4111x111", "Digits only.", 12},
        {"", "Enter a card.", 11},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.card);
        SetUp();
        authorizer_ = testing_authorizer::Authorizer((root_ / "trans").string());
        authorizer_.Approve("0000000000OK1");
        order_->PutValue("_cc_number", c.card);
        Pay();
        EXPECT_TRUE(HasEvent(c.event));
        if (c.error) {
            EXPECT_EQ(Errors(), std::vector<std::string>{c.error});
            EXPECT_TRUE(authorizer_.requests().empty());
        } else {
            EXPECT_EQ(Attr("_payment_auth_code"), "OK1");
            ASSERT_EQ(authorizer_.requests().size(), 1u);
            EXPECT_EQ(authorizer_.requests()[0].record.substr(5, 18),
                      "\x1f" "4111111111111111\x1f");
        }
        EXPECT_TRUE(DirectoriesEmpty());
    }
}

TEST_F(PlainPay, MissingMessagesFallBackToTheStandardText) {
    order_->PutValue("_cc_number", "4111x111");
    registry::delete_value(Hive::LocalMachine, kMessages, "pay_CardAllDigits");
    Pay();
    EXPECT_EQ(Errors(), std::vector<std::string>{kStandard});
    EXPECT_TRUE(HasEvent(25));

    SetUp();
    order_->PutValue("_cc_number", "4111x111");
    for (const char* name : {"pay_StandardErrorMessage", "pay_CardMustbeEntered",
                             "pay_CardAllDigits"})
        registry::delete_value(Hive::LocalMachine, kMessages, name);
    Pay();
    EXPECT_EQ(Errors(), std::vector<std::string>{kStandard});
    EXPECT_TRUE(HasEvent(26));
}

TEST_F(PlainPay, SetPaymentsAreLeftAloneInUpperCaseOnly) {
    order_->PutValue("payment_type", "SET");
    Pay();
    EXPECT_TRUE(HasEvent(32));
    EXPECT_EQ(readFile(root_ / "counter"), "00000123");
    EXPECT_TRUE(Errors().empty());
    EXPECT_TRUE(DirectoriesEmpty());

    SetUp();
    order_->PutValue("payment_type", "set");
    authorizer_ = testing_authorizer::Authorizer((root_ / "trans").string());
    authorizer_.Approve("0000000000S1");
    Pay();
    EXPECT_EQ(Attr("_payment_auth_code"), "S1");
}

TEST_F(PlainPay, SettingAndCounterFailures) {
    // A counter held by another order: each attempt 100 ms apart, then the lock failure.
    {
        const int fd = ::open((root_ / "counter").c_str(), O_RDWR);
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_len = 8;
        ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &lock), 0);
        const auto before = win32::clock::elapsed_ms();
        Pay();
        EXPECT_EQ(win32::clock::elapsed_ms() - before, 200);
        EXPECT_TRUE(HasEvent(15));
        EXPECT_EQ(Errors(), std::vector<std::string>{"Payment failed."});
        ::close(fd);
    }
    struct Case {
        const char* setting;
        unsigned event;
    } cases[] = {
        {"TransactionNumberFileName", 20}, {"NumberRetries", 21}, {"TransactionDirectory", 22},
        {"TransTmpDir", 23},               {"NumberTimeouts", 24},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        SetUp();
        registry::delete_value(Hive::LocalMachine, kDetails, c.setting);
        Pay();
        EXPECT_TRUE(HasEvent(c.event));
        EXPECT_EQ(Errors(), std::vector<std::string>{"Payment failed."});
    }
    SetUp();
    fs::remove(root_ / "counter");
    Pay();
    EXPECT_TRUE(HasEvent(14));
    EXPECT_TRUE(DirectoriesEmpty());
}

TEST_F(PlainPay, OtherEventsOnlyReport) {
    Pay(121);
    EXPECT_EQ(Events(), (std::vector<unsigned>{2}));
    EXPECT_EQ(readFile(root_ / "counter"), "00000123");
}

}  // namespace
