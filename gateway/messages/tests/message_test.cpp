#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "jlt_msg.h"
#include "registry/registry.h"
#include "win32/resource_module.h"

namespace {

namespace fs = std::filesystem;

std::string Written(const CMessage& message) {
    std::string buffer(message.ulGetTotalCMessageLen(), '\0');
    unsigned long length = 0;
    message.vWrite(buffer.data(), length);
    buffer.resize(length);
    return buffer;
}

std::string ReadError(const std::string& bytes) {
    CMessage message(pstVersion1);
    try {
        message.vRead(bytes.data(), bytes.size());
    } catch (const CMessageError& error) {
        return error.what();
    }
    return "";
}

std::string StreamReadError(const std::string& bytes) {
    CMessage message(pstVersion1);
    std::istringstream in(bytes);
    try {
        message.vRead(in);
    } catch (const CMessageError& error) {
        return error.what();
    }
    return "";
}

// The library's records, as the event log keeps them: "<id>" per line.
class MessageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        events_ = fs::temp_directory_path() / ("jltmsg-" + std::to_string(::getpid()));
        fs::remove(events_);
        ::setenv("ZOV_EVENTLOG_FILE", events_.c_str(), 1);
        registry::set_root(events_.string() + ".registry");
        registry::write_string(registry::Hive::LocalMachine,
                               "SOFTWARE\\Vostrane\\JLT\\JLTMsg\\CurrentVersion", "LogGroup",
                               "LOGEVENT");
        win32::load_module("JLTMsg.dll", ZOV_JLTMSG_TEXTS);
    }
    void TearDown() override {
        ::unsetenv("ZOV_EVENTLOG_FILE");
        registry::set_root("");
        fs::remove(events_);
        fs::remove_all(events_.string() + ".registry");
    }
    // The events since the last call, each as "<id> <text>".
    std::vector<std::string> Events() {
        std::ifstream in(events_);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(std::to_string(std::stoul(line.substr(2, 10), nullptr, 16)) + " " +
                            line.substr(13, line.find('\t') - 13));
        fs::remove(events_);
        return lines;
    }
    fs::path events_;
};

TEST_F(MessageTest, WritesUsedSubMessagesInDefinitionOrder) {
    CMessage order(48, pstVersion1);
    ASSERT_TRUE(order.bSetSubMessage(13, "M1", 2));
    ASSERT_TRUE(order.bSetSubMessage(2, "A1", 2));
    EXPECT_EQ(order.ulGetAppDataLen(), 28u);
    EXPECT_EQ(order.ulGetTotalCMessageLen(), 46u);
    EXPECT_EQ(Written(order), "00050048000000002800020002000002A10013000002M1");
    std::ostringstream stream;
    order.vWrite(stream);
    EXPECT_EQ(stream.str(), Written(order));

    for (const std::string& bytes : {Written(order), stream.str()}) {
        CMessage read(pstVersion1);
        std::istringstream in(bytes);
        read.vRead(bytes.data(), bytes.size());
        EXPECT_EQ(read.GetMessageA(), 48u);
        EXPECT_EQ(read.unGetNumUsedSubMsgs(), 2u);
        EXPECT_STREQ(read.pstGetSubMessage(13)->pcData.get(), "M1");
        CMessage streamed(pstVersion1);
        streamed.vRead(in);
        EXPECT_EQ(streamed.pstGetSubMessage(2)->ulDataLen, 2u);
    }

    CMessage reply(41, pstVersion1);
    EXPECT_EQ(Written(reply), "0005004100000000040000");
    EXPECT_EQ(ReadError(Written(reply)), "Mandatory fields have to be filled");
    EXPECT_EQ(StreamReadError(Written(reply)),
              "At least one Mandatory Sub Message was not filled in!");
    EXPECT_EQ(Events(),
              std::vector<std::string>({"105 Mandatory sub-message 8 is not filled in.",
                                        "105 Mandatory sub-message 8 is not filled in."}));
}

TEST_F(MessageTest, SettingRefusesWhatTheSubMessageCannotHold) {
    CMessage order(40, pstVersion1);
    EXPECT_FALSE(order.bSetSubMessage(3, "84a", 3));
    EXPECT_EQ(order.pstGetSubMessage(3)->ulDataLen, 0u);
    EXPECT_TRUE(order.bSetSubMessage(3, "-84", 3));
    EXPECT_TRUE(order.bSetSubMessage(8, "12345678901234567890", 20));
    EXPECT_FALSE(order.bSetSubMessage(8, "123456789012345678901", 21));
    EXPECT_STREQ(order.pstGetSubMessage(8)->pcData.get(), "12345678901234567890");
    EXPECT_EQ(order.pstGetSubMessage(15), nullptr);
    EXPECT_TRUE(order.bSetSubMessage(6, "", 0));
    EXPECT_EQ(order.unGetNumUsedSubMsgs(), 2u);
    EXPECT_EQ(order.unGetMaxNumSubMsgs(), 8u);
    const std::string binary("\0\xff\n", 3);
    EXPECT_TRUE(order.bSetSubMessage(2, binary.data(), 3));
    EXPECT_EQ(Events(),
              std::vector<std::string>(
                  {"107 A numeric sub-message holds a character other than a digit or '-'.",
                   "106 Data of 21 bytes is longer than the sub-message's maximum of 20.",
                   "103 Sub-message 15 is not defined for this message type."}));
    CMessage unknown(99, pstVersion1);
    EXPECT_EQ(unknown.unGetMaxNumSubMsgs(), 0u);
    EXPECT_EQ(Events(),
              std::vector<std::string>({"101 Message type 99 is not in the version table."}));
}

TEST_F(MessageTest, ReadingRefusesMalformedMessages) {
    CMessage without_terminal(40, pstVersion1);
    for (const auto& [number, text] :
         std::vector<std::pair<unsigned, std::string>>{{2, "A1"},
                                                       {3, "978"},
                                                       {4, "000000001999"},
                                                       {5, "2"},
                                                       {6, "ab"},
                                                       {8, "X"},
                                                       {12, "en "}})
        ASSERT_TRUE(without_terminal.bSetSubMessage(number, text.data(), text.size()));
    const std::string order40 = Written(without_terminal);
    struct Case {
        std::string bytes;
        std::string error;
    } cases[] = {
        {"0006004800000000040000", "Invalid Protocol Indicator: 6"},
        {"0005009900000000040000", "Unable to initialise CMessage object!"},
        {"00050048000000001400010015000000", "Unable to find Sub Message!"},
        {"000500480000000014000100020000650A1", "Corrupt data!"},  // past the frame's end
        {"00050041000000000400010008000021" + std::string(21, 'x'), "Corrupt data!"},
        {"0005004100000000040003000800000"
         "1X",
         "Unable to find Sub Message!"},
        // A type 40 without its terminal id (11) fails.
        {order40, "Mandatory fields have to be filled"},
        {"", "Invalid Protocol Indicator: 0"},
    };
    for (const Case& c : cases) EXPECT_EQ(ReadError(c.bytes), c.error) << c.bytes;
    EXPECT_EQ(StreamReadError("0005009900000000040000"),
              "Unknown Message Indicator. Unable to initialise CMessage object!");
    EXPECT_EQ(StreamReadError("000500480000000014000100020000650A1"), "Corrupt data!");
}

}  // namespace
