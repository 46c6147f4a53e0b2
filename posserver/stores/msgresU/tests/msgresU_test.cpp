#include "msgresU/msgresU.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "com/com.h"
#include "eventlog/eventlog.h"
#include "registry/registry.h"

namespace {

using registry::Hive;

std::u16string Text(EStatus code, int detailed, int capacity = 1025) {
    std::u16string buffer(static_cast<std::size_t>(capacity) + 4, u'#');
    RetrieveError(code, detailed, buffer.data(), capacity);
    EXPECT_EQ(buffer.substr(static_cast<std::size_t>(capacity)), u"####") << "written past capacity";
    return buffer.c_str();
}

class MsgresTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/msgres-test-XXXXXX";
        folder_ = ::mkdtemp(pattern);
        registry::set_root(folder_ + "/registry");
        log_ = folder_ + "/events.log";
        ::setenv("ZOV_EVENTLOG_FILE", log_.c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("ZOV_EVENTLOG_FILE");
        registry::set_root("");
        MsgresReload();
        std::filesystem::remove_all(folder_);
    }
    void Install(int debug_log) {
        registry::write_integer(Hive::LocalMachine, kProductKey, "DebugLog", debug_log);
        MsgresReload();
    }
    std::string Log() const {
        std::ifstream in(log_);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static std::string Line(eventlog::Type type, const std::string& text) {
        return eventlog::EventLine(type, 1000, text) + "\n";
    }
    std::string folder_, log_;
};

TEST_F(MsgresTest, CodesGiveTheirCustomerOrDetailedTextOrTheFallback) {
    Install(0);
    const std::u16string fallback = u"Internal mTIL Error: Could not get error message";
    const std::u16string internal =
        u"The system is having internal difficulties and could not complete your request. "
        u"Please contact the merchant.  Thank you.";
    struct Case {
        EStatus code;
        int detailed;
        std::u16string text;
    } cases[] = {
        {0x4100F, 0, u"The card you entered is either invalid or not accepted by this merchant."},
        {0x4100F, 1, u"Luhn Check Failed."},
        {0x4102F, 0, u"The system is too busy to service your request.  Please try again later."},
        {0x42801, 0, u"Your Credit Card Has Been Declined.  Please Contact Your Bank."},
        {0x42803, 0, u"Your Credit Card Has Been Declined"},
        {0x42802, 0, internal},
        {0x4200D, 1, u"mTIL Internal Error (#P13]"},
        {0x41801, 1, u"CGI variable missing - %1."},
        {0x41813, 1, fallback},
        {0x42018, 1, fallback},
        {0x41000, 1, fallback},
        {0x41099, 0, fallback},
        {0x40300, 1, fallback},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Text(c.code, c.detailed), c.text) << std::hex << c.code << " " << c.detailed;
    }
    // System numbers, success and negative values included, take the system's texts.
    EXPECT_EQ(Text(2, 1), com::ToUtf16(strerror(2)));
    EXPECT_EQ(Text(-5, 0), com::ToUtf16(strerror(-5)));
    EXPECT_EQ(Text(0x4100F, 1, 10), u"Luhn Chec");
    EXPECT_EQ(Text(0x4100F, 1, 1), u"");
}

TEST_F(MsgresTest, TheThreadsArgumentFillsTheTextAndStaysForLaterTexts) {
    Install(0);
    std::thread([] {
        AddToTLS(kTLSArgument, u"amount");
        EXPECT_EQ(Text(0x41801, 1), u"CGI variable missing - amount.");
        EXPECT_EQ(Text(0x41801, 1, 10), u"CGI varia");
        EXPECT_EQ(Text(2, 1), com::ToUtf16(strerror(2)) + u"amount");
        AddToTLS(kTLSArgument, nullptr);
        const WCHAR16* held = nullptr;
        GetFromTLS(kTLSArgument, held);
        ASSERT_NE(held, nullptr);
        EXPECT_EQ(std::u16string(held), u"amount");
    }).join();
    // Another thread has its own, empty slots.
    std::thread([] {
        const WCHAR16* held = u"x";
        GetFromTLS(kTLSArgument, held);
        EXPECT_EQ(held, nullptr);
        EXPECT_EQ(Text(0x41801, 1), u"CGI variable missing - %1.");
    }).join();
}

TEST_F(MsgresTest, EntriesCarryThePrefixTheContextAndTheirType) {
    Install(0);
    std::thread([] { ErrorLog(u"text"); }).join();
    std::thread([] {
        AddToTLS(kTLSContext0, u"s0");
        AddToTLS(kTLSContext1, u"s1");
        ErrorLog(u"text");
        TraceLog(u"not while DebugLog is 0");
        ErrorLog(EStatus{0x41801}, u"amount", 2);
        const WCHAR16* held = nullptr;
        GetFromTLS(kTLSArgument, held);
        ASSERT_NE(held, nullptr);
        EXPECT_EQ(std::u16string(held), u"amount");
    }).join();
    EXPECT_EQ(Log(), Line(eventlog::Type::kError, "mTIL->text") +
                         Line(eventlog::Type::kError, "mTIL->s0->s1->text") +
                         Line(eventlog::Type::kWarning,
                              "mTIL->s0->s1->CGI variable missing - amount."));

    std::filesystem::remove(log_);
    Install(1);
    std::thread([] { TraceLog(u"traced"); }).join();
    EXPECT_EQ(Log(), Line(eventlog::Type::kInformation, "mTIL->traced"));
}

TEST_F(MsgresTest, WithoutTheProductKeyNothingIsLoggedAndTextsFallBack) {
    MsgresReload();
    std::thread([] {
        ErrorLog(u"text");
        ErrorLog(EStatus{0x41801}, u"amount", 1);
        const WCHAR16* held = nullptr;
        GetFromTLS(kTLSArgument, held);
        EXPECT_EQ(held, nullptr);
        EXPECT_EQ(Text(0x4100F, 1), u"Internal mTIL Error: Could not get error message");
    }).join();
    EXPECT_EQ(Log(), "");
}

}  // namespace
