#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "jlt_msg_older.h"

namespace {

using jlt_older::CMessage;
using jlt_older::CMessageReadError;
using jlt_older::SubMessage;

std::string Written(const CMessage& message) {
    std::ostringstream out;
    message.vWrite(out);
    return out.str();
}

TEST(OlderMessageTest, LengthsAndTheStreamOfABuiltMessage) {
    const char* texts[] = {"a", "bb", "ccc", "dddd", "eeeee", "ffffff", "ggggggg", "hhhhhhhh"};
    SubMessage subs[8];
    for (int i = 0; i < 8; ++i) subs[i] = {const_cast<char*>(texts[i]), i + 1, i + 1};
    const CMessage message(subs, 40);
    EXPECT_EQ(message.nGetNumSubMsgs(), 8);
    EXPECT_EQ(message.ulGetAppDataLen(), 120u);
    EXPECT_EQ(message.GetTotalStreamLen(), 138u);
    EXPECT_NE(message.pastGetSub()[0].pcData, texts[0]);  // copies
    EXPECT_EQ(Written(message).size(), 138u);

    // Empty sub-messages are written too, in array order.
    SubMessage two[2] = {{nullptr, 9, 0}, {const_cast<char*>("xy"), 3, 2}};
    const CMessage pair(two, 6);
    EXPECT_EQ(Written(pair),
              "000500060000000026"
              "0002"
              "0009000000"
              "0003000002xy");

    std::istringstream in(Written(pair));
    CMessage read;
    read.vRead(in);
    EXPECT_EQ(read.GetMessageA(), 6u);
    ASSERT_EQ(read.nGetNumSubMsgs(), 2);
    EXPECT_EQ(read.pastGetSub()[0].nNumber, 9);
    EXPECT_EQ(read.pastGetSub()[0].nDataLen, 0);
    EXPECT_STREQ(read.pastGetSub()[1].pcData, "xy");
    EXPECT_EQ(read.GetTotalStreamLen(), 44u);

    std::istringstream none(
        "000500070000000004"
        "0000");
    read.vRead(none);
    EXPECT_EQ(read.nGetNumSubMsgs(), 0);
    EXPECT_EQ(read.pastGetSub(), nullptr);
}

TEST(OlderMessageTest, AShortOrMalformedStreamFailsAndKeepsNothing) {
    // The header (protocol 5, type 6, no user data, 24 application bytes), then the body.
    const std::string header = "000500060000000024";
    const char* bodies[] = {
        "000200090000000003000002x",  // ends inside the data
        "99990009000000",             // a count far beyond the bytes
        "00010003999999abc",          // a length beyond the bytes
        "000100x3000002xy",           // not digits
        "00",                         // ends inside the count
    };
    std::vector<std::string> streams;
    for (const char* body : bodies) streams.push_back(header + body);
    // A header number with a sign, which could not be written back as read.
    for (const char* negative :
         {"-00100060000000000", "0005-0060000000000", "00050006-001000000", "000500060000-00001"})
        streams.push_back(std::string(negative) + "0000");
    for (const std::string& stream : streams) {
        CMessage message;
        std::istringstream good(
            "000500020000000015"
            "0001"
            "0001000001z");
        message.vRead(good);
        ASSERT_EQ(message.nGetNumSubMsgs(), 1);
        std::istringstream in(stream);
        EXPECT_THROW(message.vRead(in), CMessageReadError) << stream;
        EXPECT_EQ(message.nGetNumSubMsgs(), 0) << stream;
        EXPECT_EQ(message.pastGetSub(), nullptr);
    }
}

TEST(OlderMessageTest, CountsPerTypeAndAnUnknownTypeReported) {
    const auto events =
        std::filesystem::temp_directory_path() / ("jltolder-" + std::to_string(::getpid()));
    ::setenv("ZOV_EVENTLOG_FILE", events.c_str(), 1);
    const struct {
        int type, count;
    } cases[] = {{2, 1}, {49, 1}, {6, 2}, {51, 2}, {3, 4}, {50, 4}, {40, 8}};
    for (const auto& c : cases) EXPECT_EQ(CMessage::nGetNumSubMsgsForMsg(c.type), c.count);
    EXPECT_FALSE(std::filesystem::exists(events));
    EXPECT_EQ(CMessage::nGetNumSubMsgsForMsg(20), 0);
    std::ifstream in(events);
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_EQ(line.substr(0, 12), "E 0x00000064");
    EXPECT_NE(line.find("JLTMsg"), std::string::npos);
    ::unsetenv("ZOV_EVENTLOG_FILE");
    std::filesystem::remove(events);
}

}  // namespace
