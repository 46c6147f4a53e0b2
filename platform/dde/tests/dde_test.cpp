#include "dde/dde.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "dde/frames.h"
#include "net/ui_loop.h"

namespace {

using namespace dde;

class DdeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/dde-test-XXXXXX";
        folder_ = ::mkdtemp(pattern);
        set_name_folder(folder_ + "/names");
    }
    void TearDown() override {
        if (instance_ != 0) DdeUninitialize(instance_);
        set_name_folder("");
        std::filesystem::remove_all(folder_);
    }
    void Serve(Callback callback) {
        ASSERT_EQ(DdeInitialize(&instance_, std::move(callback),
                                kCbfFailAdvises | kCbfSkipRegistrations | kAppcmdFilterInits),
                  kDmlErrNoError);
        const Hsz name = DdeCreateStringHandle(instance_, "Orlenta");
        ASSERT_NE(DdeNameService(instance_, name, 0, kDnsRegister), 0u);
        DdeFreeStringHandle(instance_, name);
    }
    // Runs the client's side on a thread of its own while this thread serves.
    void Client(const std::function<void()>& work) {
        std::atomic<bool> done{false};
        std::thread client([&] {
            work();
            done = true;
        });
        net::UiLoop::Main().RunUntil([&] { return done.load(); });
        client.join();
    }
    Hddedata Text(Hsz item, std::string_view text) {
        return DdeCreateDataHandle(instance_, text.data(), std::uint32_t(text.size()), item,
                                   kCfText);
    }

    std::string folder_;
    std::uint32_t instance_ = 0;
};

TEST_F(DdeTest, ConnectCarriesTopicContextAndPeer) {
    std::string topic;
    std::optional<ConvContext> seen;
    uid_t peer = 12345;
    Serve([&](unsigned type, unsigned, Hconv, Hsz hsz1, Hsz, Hddedata, std::uintptr_t data1,
              std::uintptr_t) -> Hddedata {
        if (type != kXtypConnect) return 0;
        topic = DdeQueryString(instance_, hsz1).value_or("?");
        seen.reset();
        if (data1 != 0) seen = *reinterpret_cast<const ConvContext*>(data1);
        peer = DdeCallbackPeer(instance_)->uid;
        return topic == "Refused" ? 0 : 1;
    });
    EXPECT_EQ(DdeCallbackPeer(instance_), nullptr);
    Client([&] {
        ConvContext context;
        context.codePage = 1252;
        context.security = 7;
        EXPECT_NE(Conversation::Connect("ORLENTA", "System", &context), nullptr);
    });
    EXPECT_EQ(topic, "System");
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->codePage, 1252);
    EXPECT_EQ(seen->security, 7u);
    EXPECT_EQ(peer, ::getuid());
    Client([&] {
        std::string why;
        EXPECT_EQ(Conversation::Connect("Orlenta", "Refused", nullptr, &why), nullptr);
        EXPECT_EQ(why, "refused");
        EXPECT_EQ(Conversation::Connect("Nobody", "System", nullptr, &why), nullptr);
        EXPECT_EQ(why, "no such service");
    });
    EXPECT_FALSE(seen) << "no context was given";
}

TEST_F(DdeTest, RequestsAnswerDataOrNothingAndHandlesIgnoreCase) {
    Serve([&](unsigned type, unsigned format, Hconv, Hsz topic, Hsz item, Hddedata, std::uintptr_t,
              std::uintptr_t) -> Hddedata {
        if (type == kXtypConnect) return 1;
        if (type != kXtypRequest || format != kCfText) return 0;
        const Hsz system = DdeCreateStringHandle(instance_, "System");
        const bool isSystem = DdeCmpStringHandles(topic, system) == 0;
        DdeFreeStringHandle(instance_, system);
        if (!isSystem) return 0;
        const std::string text = DdeQueryString(instance_, item).value_or("") + '\0';
        return Text(item, text);
    });
    Client([&] {
        auto system = Conversation::Connect("Orlenta", "sYsTeM", nullptr);
        ASSERT_NE(system, nullptr);
        EXPECT_EQ(system->Request("Item\tWith CASE"), std::string("Item\tWith CASE\0", 15));
        EXPECT_EQ(system->Request("Item", 13), std::nullopt);
        auto other = Conversation::Connect("Orlenta", "Other", nullptr);
        ASSERT_NE(other, nullptr);
        EXPECT_EQ(other->Request("Item"), std::nullopt);
        EXPECT_EQ(system->Request(std::string(70000, 'x'))->size(), 70001u);
    });
}

TEST_F(DdeTest, ExecutesCarryTheirCommandAndAnswerWhetherItWasTaken) {
    std::vector<std::string> commands;
    Serve([&](unsigned type, unsigned, Hconv, Hsz topic, Hsz, Hddedata data, std::uintptr_t,
              std::uintptr_t) -> Hddedata {
        if (type == kXtypConnect) return 1;
        if (type != kXtypExecute) return 0;
        const std::string command = DdeGetData(data).value_or("?");
        commands.push_back(DdeQueryString(instance_, topic).value_or("") + ":" + command);
        return command.find("[Bad") == 0 ? 0 : kDdeFack;
    });
    Client([&] {
        auto conversation = Conversation::Connect("Orlenta", "Shell", nullptr);
        ASSERT_NE(conversation, nullptr);
        EXPECT_TRUE(conversation->Execute(std::string("[CreateGroup (\"G\")]\0", 20)));
        EXPECT_FALSE(conversation->Execute("[Bad]"));
        EXPECT_EQ(conversation->Request("Item"), std::nullopt);  // still talking
    });
    EXPECT_EQ(commands, (std::vector<std::string>{std::string("Shell:[CreateGroup (\"G\")]\0", 26),
                                                  "Shell:[Bad]"}));
}

TEST_F(DdeTest, ABlockedRequestIsDeliveredAgainWhenEnabled) {
    std::map<Hconv, int> calls;
    std::map<Hconv, std::string> ready;
    Serve([&](unsigned type, unsigned, Hconv conv, Hsz, Hsz item, Hddedata, std::uintptr_t,
              std::uintptr_t) -> Hddedata {
        if (type == kXtypConnect) return 1;
        if (type != kXtypRequest) return 0;
        ++calls[conv];
        if (auto found = ready.find(conv); found != ready.end()) {
            const std::string text = found->second;
            ready.erase(found);
            return Text(item, text);
        }
        const std::string request = DdeQueryString(instance_, item).value_or("");
        // The second conversation's answer comes first; each gets its own.
        net::UiLoop::Main().Post([this, &ready, conv, request] {
            ready[conv] = "for " + request;
            DdeEnableCallback(instance_, conv, kEcEnableAll);
        });
        return kCbrBlock;
    });
    Client([&] {
        auto first = Conversation::Connect("Orlenta", "T", nullptr);
        auto second = Conversation::Connect("Orlenta", "T", nullptr);
        std::optional<std::string> one, two;
        std::thread other([&] { two = second->Request("two"); });
        one = first->Request("one");
        other.join();
        EXPECT_EQ(one, "for one");
        EXPECT_EQ(two, "for two");
    });
    for (auto& [conv, count] : calls) EXPECT_EQ(count, 2) << "blocked, then delivered again";
}

TEST_F(DdeTest, AWaitThatRunsTheLoopTakesAnotherConversationNested) {
    bool nested = false;
    int depth = 0;
    std::atomic<bool> secondAnswered{false}, slowStarted{false};
    Serve([&](unsigned type, unsigned, Hconv, Hsz, Hsz item, Hddedata, std::uintptr_t,
              std::uintptr_t) -> Hddedata {
        if (type == kXtypConnect) return 1;
        if (type != kXtypRequest) return 0;
        ++depth;
        if (depth > 1) nested = true;
        if (DdeQueryString(instance_, item) == "slow") {
            slowStarted = true;
            net::UiLoop::Main().RunUntil([&] { return secondAnswered.load(); });
        }
        --depth;
        return Text(item, "done");
    });
    Client([&] {
        auto slow = Conversation::Connect("Orlenta", "T", nullptr);
        auto quick = Conversation::Connect("Orlenta", "T", nullptr);
        std::optional<std::string> slowAnswer;
        std::thread waiting([&] { slowAnswer = slow->Request("slow"); });
        while (!slowStarted) std::this_thread::yield();
        EXPECT_EQ(quick->Request("quick"), "done");
        secondAnswered = true;
        waiting.join();
        EXPECT_EQ(slowAnswer, "done");
    });
    EXPECT_TRUE(nested);
}

TEST_F(DdeTest, ANameHasOneLiveServerAndAStaleOneIsReplaced) {
    Serve([](unsigned, unsigned, Hconv, Hsz, Hsz, Hddedata, std::uintptr_t,
             std::uintptr_t) -> Hddedata { return 1; });
    std::uint32_t second = 0;
    ASSERT_EQ(DdeInitialize(
                  &second,
                  [](unsigned, unsigned, Hconv, Hsz, Hsz, Hddedata, std::uintptr_t,
                     std::uintptr_t) -> Hddedata { return 1; },
                  0),
              kDmlErrNoError);
    const Hsz name = DdeCreateStringHandle(second, "orlenta");
    EXPECT_EQ(DdeNameService(second, name, 0, kDnsRegister), 0u) << "taken by a live server";
    // The first one's file left behind by a crash: taken over.
    DdeUninitialize(instance_);
    instance_ = 0;
    ::close(::creat((name_folder() + "/orlenta").c_str(), 0600));
    EXPECT_NE(DdeNameService(second, name, 0, kDnsRegister), 0u);
    EXPECT_NE(DdeNameService(second, name, 0, kDnsUnregister), 0u);
    EXPECT_FALSE(std::filesystem::exists(name_folder() + "/orlenta"));
    DdeFreeStringHandle(second, name);
    DdeUninitialize(second);
}

TEST(DdeFrames, ReaderCutsFramesFromSingleBytesAndRefusesHugeOnes) {
    frames::Frame request;
    request.kind = frames::kRequest;
    request.format = 1;
    request.item = "Status";
    const std::string bytes = frames::Encode(request) + frames::Encode(request);
    frames::Reader reader;
    int frames = 0;
    for (char c : bytes) {
        reader.Feed(&c, 1);
        while (auto body = reader.Next()) {
            auto frame = frames::Decode(*body);
            ASSERT_TRUE(frame);
            EXPECT_EQ(frame->item, "Status");
            ++frames;
        }
    }
    EXPECT_EQ(frames, 2);
    EXPECT_EQ(frames::Decode(std::string("R\1\0\0\0\5\0\0\0ab", 11)), std::nullopt);
    frames::Reader huge;
    huge.Feed("\xff\xff\xff\x7f", 4);
    EXPECT_EQ(huge.Next(), std::nullopt);
    EXPECT_TRUE(huge.Broken());
}

}  // namespace
