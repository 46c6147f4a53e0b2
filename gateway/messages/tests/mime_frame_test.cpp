#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "acq_serv_if.h"
#include "jw_talking_socket.h"
#include "mime_frame.h"

namespace {

using namespace std::string_literals;

std::string Written(const std::string& set_message) {
    AcqServIPCMsg message(nullptr, reinterpret_cast<const std::uint8_t*>(set_message.data()),
                          static_cast<unsigned>(set_message.size()));
    return message.Text();
}

std::string ReadBack(const std::string& text) { return ReadAcqServPayload(text, nullptr).set; }

TEST(AcqServIPCMsg, WritesItsFieldsAndReadsBackAnyByte) {
    EXPECT_EQ("000700000000000000000000000003abc", Written("abc"));
    EXPECT_EQ("000700000000000000000000000000", Written(""));
    const std::string binary = "a\0b\nc\r\n"s;
    EXPECT_EQ(binary, ReadBack(Written(binary)));
}

TEST(AcqServIPCMsg, RefusesALengthPastTheBytesAndSkipsALongRawField) {
    struct Case {
        std::string body;
        std::string set;
    } cases[] = {
        {"00000000", ""},
        {"000000000003abc", "abc"},
        {"000000000009abc", ""},  // more announced than sent
        {"9999" + std::string(9999, 'r') + "00000002hi", "hi"},
        {"0003xyz00000002hi", "hi"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.set, ReadBack("000700000000000000" + c.body)) << c.body.substr(0, 20);
}

TEST(MimeFramer, BuildsTransportAndPaymentHeaders) {
    CMimeFramerObj mime;
    ASSERT_TRUE(mime.bSetSETTransportFields("bye", "CLOSE", "7bit"));
    EXPECT_STREQ("close", mime.pszGetControl());
    ASSERT_TRUE(mime.bMimeEncode());
    EXPECT_EQ(
        "MIME-version: 1.0\r\nContent-Type: text/set-transport;control=close\r\nContent-Length: "
        "3\r\nContent-transfer-encoding: 7bit\r\n\r\nbye",
        mime.RawMessage());

    ASSERT_TRUE(mime.bSetSETPaymentFields("x\0y", 3, "binary", "T1"));
    ASSERT_TRUE(mime.bMimeEncode());
    EXPECT_EQ(
        "MIME-version: 1.0\r\nContent-Type: application/set-payment;msg-tag=\"T1\"\r\n"
        "Content-transfer-encoding: binary\r\nContent-Length: 3\r\n\r\nx\0y"s,
        mime.RawMessage());

    ASSERT_TRUE(mime.bSetSETPaymentHTTPReqFields("abc", 3, "http://h/x", "binary", "T1"));
    ASSERT_TRUE(mime.bMimeEncode());
    EXPECT_EQ(
        "Content-Type: application/set-payment\r\nContent-transfer-encoding: binary\r\n"
        "Content-Length: 3\r\n\r\nabc",
        mime.RawMessage());
    EXPECT_STREQ("http://h/x", mime.pszGetURL());
}

TEST(MimeFramer, RefusesWhatATransportMessageMayNotBe) {
    CMimeFramerObj mime;
    EXPECT_FALSE(mime.bSetSETTransportFields("x", "status", "7bit", nullptr));
    EXPECT_STREQ("There must be a msg-tag field if the Control=status", mime.pszGetLastError());
    EXPECT_TRUE(mime.bSetSETTransportFields("x", "status", "7bit", ""));
    EXPECT_FALSE(mime.bSetSETTransportFields("x", "echo", "binary"));
    EXPECT_FALSE(mime.bSetSETTransportFields("x", "hello", "7bit"));
    EXPECT_STREQ("Invalid Control type [hello]", mime.pszGetLastError());
    EXPECT_FALSE(mime.bSetSETPaymentFields("x", 1, "uuencode", nullptr));
    // An empty msg-tag goes unsent, and a received status without one does not decode.
    ASSERT_TRUE(mime.bSetSETTransportFields("x", "status", "7bit", ""));
    ASSERT_TRUE(mime.bMimeEncode());
    CMimeFramerObj received(mime.RawMessage().data(), mime.ulGetRawLength());
    EXPECT_FALSE(received.bMimeDecode());
}

TEST(MimeFramer, DecodesLowerCaseFieldsAndEachEncoding) {
    CMimeFramerObj mime;
    const std::string tagged =
        "MIME-Version: 1.0\r\nContent-Type: application/SET-Payment; msg-tag=\"AbC\"\r\n"
        "Content-Transfer-Encoding: binary\r\nContent-Length: 3\r\n\r\nA\0Bjunk"s;
    ASSERT_TRUE(mime.bSetMIMEMessage(tagged.data(), tagged.size()));
    ASSERT_TRUE(mime.bMimeDecode());
    EXPECT_STREQ("set-payment", mime.pszGetContentType());
    EXPECT_STREQ("abc", mime.pszGetMsgTag());
    EXPECT_EQ("A\0B"s, mime.Body());

    struct Case {
        const char* encoding;
        std::string wire;
        std::string body;
    } cases[] = {
        {"base64", "YWJj\n", "abc"},
        {"quoted-printable", "a=3Db=\nc", "a=bc"},
        {"7bit", "plain", "plain"},
    };
    for (const auto& c : cases) {
        const std::string raw = "MIME-version: 1.0\nContent-Type: text/set-transport;control=echo;"
                                "class=info;delay=5\nContent-transfer-encoding: " +
                                std::string(c.encoding) + "\n\n" + c.wire;
        ASSERT_TRUE(mime.bSetMIMEMessage(raw.data(), raw.size()));
        ASSERT_TRUE(mime.bMimeDecode()) << c.encoding;
        EXPECT_EQ(c.body, mime.Body()) << c.encoding;
        EXPECT_STREQ("echo", mime.pszGetControl());
        EXPECT_STREQ("info", mime.pszGetClass());
        EXPECT_STREQ("5", mime.pszGetDelay());
    }
    const std::string latin = "MIME-version: 1.0\nContent-Type: text/set-transport;control=echo;"
                              "charset=iso-8859-1\nContent-transfer-encoding: 8bit\n\n\xC5\xE9\x85";
    ASSERT_TRUE(mime.bSetMIMEMessage(latin.data(), latin.size()));
    ASSERT_TRUE(mime.bMimeDecode());
    EXPECT_EQ("Ae ", mime.Body());
    const std::string unknown = "MIME-version: 1.0\nContent-Type: text/plain\n\nx";
    ASSERT_TRUE(mime.bSetMIMEMessage(unknown.data(), unknown.size()));
    EXPECT_FALSE(mime.bMimeDecode());
}

TEST(MimeFramer, CodersFollowTheLineRules) {
    EXPECT_EQ("YWJj\n", CMimeFramerObj::Base64Encode("abc"));
    EXPECT_EQ("YQ==\n", CMimeFramerObj::Base64Encode("a"));
    EXPECT_EQ("\n", CMimeFramerObj::Base64Encode(""));
    const std::string long_text(120, 'x');
    const std::string b64 = CMimeFramerObj::Base64Encode(long_text);
    EXPECT_EQ('\n', b64[76]);
    EXPECT_EQ(long_text, CMimeFramerObj::Base64Decode(b64));

    EXPECT_EQ("a=3Db", CMimeFramerObj::QuotedPrintableEncode("a=b"));
    EXPECT_EQ("a =\n\nb\t=\n", CMimeFramerObj::QuotedPrintableEncode("a \nb\t"));
    EXPECT_EQ("=0D\n", CMimeFramerObj::QuotedPrintableEncode("\r\n"));
    const std::string qp = CMimeFramerObj::QuotedPrintableEncode(std::string(200, '\xE9'));
    for (std::size_t at = 0, end; at < qp.size(); at = end + 1) {
        end = qp.find('\n', at);
        if (end == std::string::npos) end = qp.size();
        EXPECT_LE(end - at, 76u);
    }
    EXPECT_EQ(std::string(200, '\xE9'), CMimeFramerObj::QuotedPrintableDecode(qp));
}

// One peer writes, the framer reads from the other end of a socket pair.
int ReadFromPeer(const std::string& bytes, CMimeFramerObj& mime) {
    int fds[2];
    EXPECT_EQ(0, ::socketpair(AF_UNIX, SOCK_STREAM, 0, fds));
    std::thread writer([&] {
        [[maybe_unused]] auto n = ::write(fds[1], bytes.data(), bytes.size());
    });
    JwTalkingSocket socket(fds[0], nullptr);
    const int result = mime.nReadMimeMsgFromSocket(socket, 5);
    writer.join();
    ::close(fds[1]);
    return result;
}

TEST(MimeFramer, ReadsOneMessageFromASocket) {
    CMimeFramerObj mime;
    const std::string one = "MIME-version: 1.0\r\nContent-Length: 3\r\n\r\nabcNEXT";
    EXPECT_EQ(3, ReadFromPeer(one, mime));
    EXPECT_EQ(one.substr(0, one.size() - 4), mime.RawMessage());
    EXPECT_EQ(5, ReadFromPeer("HELLO\r\n\r\n", mime));
    // Back to back: with a carry the second is read from what came with the first.
    int fds[2];
    ASSERT_EQ(0, ::socketpair(AF_UNIX, SOCK_STREAM, 0, fds));
    const std::string two = one.substr(0, one.size() - 4) + "MIME-version: 1.0\nContent-Length: 2\n\nxy";
    ASSERT_EQ(static_cast<ssize_t>(two.size()), ::write(fds[1], two.data(), two.size()));
    JwTalkingSocket socket(fds[0], nullptr);
    std::string carry;
    ASSERT_EQ(3, mime.nReadMimeMsgFromSocket(socket, 5, &carry));
    ASSERT_EQ(3, mime.nReadMimeMsgFromSocket(socket, 5, &carry));
    EXPECT_EQ("MIME-version: 1.0\nContent-Length: 2\n\nxy", mime.RawMessage());
    EXPECT_EQ("", carry);
    ::close(fds[1]);
    EXPECT_EQ(5, ReadFromPeer("MIME-version: 1.0\r\nContent-Length: 99990\r\n\r\nabc", mime));
}

// Python's email package reads each of our messages with the same type, parameters and body.
TEST(MimeFramer, PythonsEmailPackageReadsOurMessages) {
    struct Case {
        std::function<bool(CMimeFramerObj&)> build;
        std::string expected;
    } cases[] = {
        {[](CMimeFramerObj& m) { return m.bSetSETPaymentFields("a\xE9=b", 4, "quoted-printable", "T9"); },
         "application/set-payment|msg-tag=T9|a\xE9=b"},
        {[](CMimeFramerObj& m) { return m.bSetSETPaymentFields("\x01\x02 xyz", 6, "base64", "7"); },
         "application/set-payment|msg-tag=7|\x01\x02 xyz"},
        {[](CMimeFramerObj& m) {
             return m.bSetSETTransportFields("resend", "status", "7bit", "42", "retry", "3");
         },
         "text/set-transport|control=status,class=retry,delay=3,msg-tag=42|resend"},
    };
    const std::string folder = ::testing::TempDir();
    for (const auto& c : cases) {
        CMimeFramerObj mime;
        ASSERT_TRUE(c.build(mime));
        ASSERT_TRUE(mime.bMimeEncode());
        const std::string in = folder + "/h88-mime.in", out = folder + "/h88-mime.out",
                          script = folder + "/h88-mime.py";
        std::ofstream(in, std::ios::binary) << mime.RawMessage();
        std::ofstream(script)
            << "import email,sys\n"
               "m=email.message_from_bytes(open(sys.argv[1],'rb').read())\n"
               "p=','.join(k+'='+v for k,v in m.get_params()[1:])\n"
               "sys.stdout.buffer.write((m.get_content_type()+'|'+p+'|').encode()"
               "+m.get_payload(decode=True))\n";
        ASSERT_EQ(0, std::system(("python3 " + script + " " + in + " > " + out).c_str()));
        std::ifstream result(out, std::ios::binary);
        std::stringstream text;
        text << result.rdbuf();
        EXPECT_EQ(c.expected, text.str());
    }
}

// And the other way: what Python's email package writes, we read.
TEST(MimeFramer, ReadsWhatPythonsEmailPackageWrites) {
    const std::string folder = ::testing::TempDir();
    const std::string script = folder + "/h88-mime-out.py", out = folder + "/h88-mime-py.out";
    std::ofstream(script)
        << "from email.message import Message\nimport sys\n"
           "m=Message()\nm['MIME-Version']='1.0'\n"
           "m.set_payload(bytes(range(1,40)))\n"
           "import email.encoders\nemail.encoders.encode_base64(m)\n"
           "m.set_type('application/set-payment')\nm.set_param('msg-tag','Q5')\n"
           "sys.stdout.buffer.write(m.as_bytes())\n";
    ASSERT_EQ(0, std::system(("python3 " + script + " > " + out).c_str()));
    std::ifstream in(out, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    CMimeFramerObj mime;
    const std::string raw = text.str();
    ASSERT_TRUE(mime.bSetMIMEMessage(raw.data(), raw.size()));
    ASSERT_TRUE(mime.bMimeDecode());
    EXPECT_STREQ("set-payment", mime.pszGetContentType());
    EXPECT_STREQ("q5", mime.pszGetMsgTag());
    std::string expected;
    for (int i = 1; i < 40; ++i) expected += static_cast<char>(i);
    EXPECT_EQ(expected, mime.Body());
}

}  // namespace
